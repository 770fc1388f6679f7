/*
 * Keeps the client's list of trackable spawns, puts it in the window's order, turns it into
 * coloured rows and reports a tracked spawn's direction as numbered chat notices. A list comes in
 * through update, which stores the server's order in `order` before sort_entries rearranges
 * `entries`; the Normal sort restores that order. select, selected_packet and begin require the
 * spawn to be both listed and alive in the actor world. tick ends tracking when the spawn is lost
 * or after kMaxTrackingMs. command answers the chat words with candidate Options and a notice,
 * while apply_options puts options in force under the Ranger restriction and re-sorts.
 */
#include "game/tracking.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "common/ascii.hpp"
#include "game/entity.hpp"
#include "game/entity_names.hpp"

namespace ov::tracking {
namespace {

// A group member's row colour; other players get kPlayerColor, the same value category_color gives
// white (2).
constexpr Color kMemberColor{0.8f, 0.0f, 0.8f};
constexpr Color kPlayerColor{0.95f, 0.95f, 0.95f};

// Clamps to 0 when the clock runs backwards. For example, now 100 and then 500 give 0 instead of a
// wrapped huge value, which would fire a report and the expiry at once.
constexpr std::uint64_t since(std::uint64_t now, std::uint64_t then) { return now > then ? now - then : 0; }

// Only the low byte counts, so class 0x104 is a Ranger because 0x104 & 0xFF is 4.
bool is_ranger(std::uint32_t class_id) { return (class_id & 0xFF) == kRangerClass; }

// Dead actors and corpses count as absent, so rows, selection and tracking all drop them.
const entity::Entity* living_actor(const entity::World& actors, std::uint16_t id) {
    const entity::Entity* e = actors.find(id);
    return e && !e->dead && !e->corpse ? e : nullptr;
}

bool listed_and_living(const std::vector<Entry>& entries, const entity::World& actors, std::uint16_t id) {
    return living_actor(actors, id) &&
           std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.spawn_id == id; });
}

// Swap-based orders, exactly as the window has always shown them: each position takes the
// best of the later ones in turn.
template <class Better>
void exchange_sort(std::vector<Entry>& entries, Better better) {
    // Position i ends up holding the best of i..end, because each later entry that beats it is
    // swapped in. Distances [5,3,4] with nearest-first become [3,5,4] and then [3,4,5]. Ties never
    // swap, but the order is not stable.
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (better(entries[j], entries[i])) std::swap(entries[i], entries[j]);
        }
    }
}

// Players first, then NPCs by level (highest first, or lowest with `reverse`). Positions
// without an actor, or holding a player, are not scanned from; missing actors stay put.
void consider_sort(std::vector<Entry>& entries, const entity::World& actors, bool reverse) {
    // For example, [npc L10, player, npc L20] sorted forwards: at i=0 the player is swapped in and
    // the scan breaks, giving [player, npc10, npc20]; at i=1, 20 > 10 swaps, giving [player,
    // npc20, npc10].
    for (std::size_t i = 0; i + 1 < entries.size(); ++i) {
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            const entity::Entity* a = actors.find(entries[i].spawn_id);
            // Once a player has reached position i, nothing is compared against it.
            if (!a || !a->npc) break;
            const entity::Entity* b = actors.find(entries[j].spawn_id);
            if (!b) continue;
            if (!b->npc) {
                std::swap(entries[i], entries[j]);
                break;
            }
            if (reverse ? b->level < a->level : b->level > a->level) std::swap(entries[i], entries[j]);
        }
    }
}

// The tracking commands' words and the strings of their answers.
struct PlayerWord {
    std::string_view text;
    Players players;
    std::uint32_t id;
};
// Each word's id is the notice that confirms it; notice_strings lists these ids too.
constexpr PlayerWord kPlayerWords[] = {
    {"on", Players::On, 13140}, {"off", Players::Off, 13141}, {"group", Players::Group, 13142}};
struct SortWord {
    std::string_view short_form, long_form;
    Sort sort;
    std::uint32_t id;
};
// Either form of a word is accepted; the id is the confirming notice.
constexpr SortWord kSortWords[] = {{"n", "normal", Sort::Normal, 13149},
                                   {"d", "distance", Sort::Distance, 13150},
                                   {"c", "consider", Sort::Consider, 13151},
                                   {"rd", "rdistance", Sort::ReverseDistance, 13152},
                                   {"rc", "rconsider", Sort::ReverseConsider, 13153}};
struct ColorWord {
    std::string_view short_form, long_form;
    std::uint8_t bit;
};
// A colour word toggles its bit in hidden_colors. It has no id of its own: the reply is
// kColorShown or kColorHidden with the long form as its argument.
constexpr ColorWord kColorWords[] = {{"g", "green", kHideGreen}, {"b", "blue", kHideBlue},
                                     {"w", "white", kHideWhite}, {"y", "yellow", kHideYellow},
                                     {"r", "red", kHideRed},     {"l", "lblue", kHideLightBlue}};
constexpr std::uint32_t kPlayersUsage = 13143;
constexpr std::uint32_t kNotAnOption = 13154;
constexpr std::uint32_t kNotRanger = 13155;
constexpr std::uint32_t kFilterUsage = 13162;
constexpr std::uint32_t kColorShown = 13163;   ///< (colour word)
constexpr std::uint32_t kColorHidden = 13164;  ///< (colour word)

// The side's string number goes into the notice as decimal text, so side 12675 becomes the
// argument "12675".
Notice report(std::uint32_t id, std::string name, std::uint32_t side) {
    return Notice{id, {std::move(name), std::to_string(side)}};
}

}  // namespace

// `order` is taken before any sorting so that the Normal sort can restore the server's order
// later. The list is not checked for living actors here; display_rows and select do that.
void Tracking::update(std::vector<Entry> list) {
    if (list.size() > kMaxEntries) list.resize(kMaxEntries);
    order.clear();
    order.reserve(list.size());
    for (const Entry& e : list) order.push_back(e.spawn_id);
    entries = std::move(list);
    status = kStatusReceived;
    page = 0;
    // A selection whose spawn is missing from the new list is dropped. One still listed survives
    // even if it is now dead.
    if (selected && std::find(order.begin(), order.end(), *selected) == order.end()) selected.reset();
}

void Tracking::sort_entries(const entity::World& actors) {
    // A non-Ranger is kept in server order whatever options.sort holds.
    const Sort sort = advanced ? options.sort : Sort::Normal;
    switch (sort) {
        case Sort::Normal: {
            std::unordered_map<std::uint16_t, std::size_t> position;
            // emplace keeps the first index of a duplicate id, so duplicates share a rank and
            // stable_sort keeps their relative order. Ids missing from `order` rank last.
            for (std::size_t i = 0; i < order.size(); ++i) position.emplace(order[i], i);
            auto rank = [&](const Entry& e) {
                auto it = position.find(e.spawn_id);
                return it == position.end() ? order.size() : it->second;
            };
            std::stable_sort(entries.begin(), entries.end(),
                             [&](const Entry& a, const Entry& b) { return rank(a) < rank(b); });
            return;
        }
        case Sort::Distance:
            // Swaps when the later entry is nearer, so the nearest comes first.
            exchange_sort(entries,
                          [](const Entry& later, const Entry& here) { return here.distance > later.distance; });
            return;
        case Sort::ReverseDistance:
            // Swaps when the later entry is farther, so the farthest comes first.
            exchange_sort(entries,
                          [](const Entry& later, const Entry& here) { return later.distance > here.distance; });
            return;
        case Sort::Consider:
            consider_sort(entries, actors, /*reverse=*/false);
            return;
        case Sort::ReverseConsider:
            consider_sort(entries, actors, /*reverse=*/true);
            return;
    }
}

// Everything goes back to defaults, including the options in force and the status.
void Tracking::reset() { *this = Tracking{}; }

std::vector<Row> Tracking::display_rows(const entity::World& actors, std::uint8_t player_level,
                                        std::span<const std::string> group_members) const {
    std::vector<Row> rows;
    for (const Entry& entry : entries) {
        const entity::Entity* actor = living_actor(actors, entry.spawn_id);
        if (!actor) continue;
        Color color;
        if (actor->npc) {
            const std::uint8_t category = consider_category(actor->level, player_level);
            // Hidden colours filter NPCs only while advanced; bit n hides category n.
            if (advanced && ((options.hidden_colors >> category) & 1) != 0) continue;
            color = category_color(category);
        } else {
            if (options.players == Players::Off) continue;
            // Group membership is a case-insensitive name match against group_members.
            const bool member = std::any_of(group_members.begin(), group_members.end(),
                                            [&](const std::string& name) { return ascii::iequals(name, actor->name); });
            if (options.players == Players::Group && !member) continue;
            color = member ? kMemberColor : kPlayerColor;
        }
        std::string name = entity::clean_name(actor->name);
        // An owner id above 0xFFFF cannot be a spawn id, so there is no lookup. The ':' marks a
        // pet only when its owner exists, is not an NPC and is not a corpse.
        if (actor->owner_id <= 0xFFFF) {
            const entity::Entity* owner = actors.find(static_cast<std::uint16_t>(actor->owner_id));
            if (owner && !owner->npc && !owner->corpse) name.insert(name.begin(), ':');
        }
        rows.push_back(Row{std::move(name), entry.distance, color, actor->spawn_id, actor->level});
    }
    return rows;
}

bool Tracking::select(std::uint16_t spawn_id, const entity::World& actors) {
    // A refusal leaves the previous selection in place.
    if (!listed_and_living(entries, actors, spawn_id)) return false;
    selected = spawn_id;
    return true;
}

std::optional<std::array<std::uint8_t, 4>> Tracking::selected_packet(const entity::World& actors) const {
    if (!selected || !listed_and_living(entries, actors, *selected)) return std::nullopt;
    // Little-endian u32 of the id: 0x1234 gives {0x34, 0x12, 0, 0}.
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(*selected), static_cast<std::uint8_t>(*selected >> 8),
                                       0, 0};
}

std::optional<Notice> Tracking::begin(const entity::World& actors, std::uint64_t now_ms) {
    if (!selected_packet(actors)) return std::nullopt;
    // The second find is what guards the pointer; selected_packet only returned bytes.
    const entity::Entity* actor = actors.find(*selected);
    if (!actor) return std::nullopt;
    // Replaces any tracking in progress. With last_report_ms at 0, the first tick after now_ms
    // exceeds 2000 reports at once.
    tracked = Tracked{*selected, now_ms, 0};
    return Notice{kNoticeBegin, {entity::clean_name(actor->name)}};
}

std::vector<Notice> Tracking::tick(const entity::World& actors, float player_x, float player_y, std::uint64_t now_ms,
                                   float player_heading) {
    std::vector<Notice> out;
    if (!tracked) return out;
    const entity::Entity* actor = living_actor(actors, tracked->spawn_id);
    // The loss check comes first, so no report is made for a spawn that is gone.
    if (!actor) {
        tracked.reset();
        out.push_back(Notice{kNoticeLost, {}});
        return out;
    }
    // The comparison is strict: a tick exactly 2000 ms after the last report waits one more frame.
    if (since(now_ms, tracked->last_report_ms) > kReportIntervalMs) {
        // The report time advances even when direction gives nothing, so non-finite inputs skip a
        // whole interval.
        tracked->last_report_ms = now_ms;
        if (auto d = direction(player_x, player_y, actor->x, actor->y, player_heading))
            out.push_back(report(d->first, entity::clean_name(actor->name), d->second));
    }
    // Checked after the report, so the final frame can yield both a direction report and the
    // expiry notice.
    if (since(now_ms, tracked->started_ms) > kMaxTrackingMs) {
        tracked.reset();
        out.push_back(Notice{kNoticeExpired, {}});
    }
    return out;
}

std::optional<Notice> Tracking::removed(std::uint16_t spawn_id) {
    // `order` keeps the id, which does no harm: the Normal sort ranks by `order` and only reorders
    // `entries`.
    std::erase_if(entries, [&](const Entry& e) { return e.spawn_id == spawn_id; });
    if (selected == spawn_id) selected.reset();
    if (!tracked || tracked->spawn_id != spawn_id) return std::nullopt;
    tracked.reset();
    return Notice{kNoticeLost, {}};
}

void Tracking::apply_options(const Options& wanted, std::uint32_t class_id, const entity::World& actors) {
    const Options before = options;
    advanced = is_ranger(class_id);
    options.players = wanted.players;
    options.sort = advanced ? wanted.sort : Sort::Normal;
    options.hidden_colors = advanced ? static_cast<std::uint8_t>(wanted.hidden_colors & kColorBits) : 0;
    // Only changes to listed players or hidden colours can hide the selected row, so a change of
    // sort alone keeps the selection.
    if (options.players != before.players || options.hidden_colors != before.hidden_colors) selected.reset();
    page = 0;
    sort_entries(actors);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> direction(float player_x, float player_y, float target_x,
                                                                 float target_y, float heading) {
    if (!std::isfinite(player_x) || !std::isfinite(player_y) || !std::isfinite(target_x) || !std::isfinite(target_y) ||
        !std::isfinite(heading))
        return std::nullopt;
    // Heading normalised into [0, 512): -10 becomes 502.
    float h = std::fmod(heading, 512.0f);
    if (h < 0) h += 512.0f;
    // Degrees from the radians with the constants the reports were tuned with.
    const float a = std::atan2(std::fabs(player_x - target_x), std::max(std::fabs(player_y - target_y), 0.000001f)) *
                    180.0f * 0.3183099014828645f;
    float r;
    // Picks the bearing r in 0..360 degrees by the quadrant the target lies in.
    if (player_y >= target_y)
        r = player_x <= target_x ? 180.0f - a : 180.0f + a;
    else
        r = player_x >= target_x ? 360.0f - a : a;
    // Degrees become 512ths of a turn, and v is their difference from the heading folded into
    // 0..256. For example, player (0,0), target (0,10), heading 0: a is 0, r is 360, u is 511.5,
    // and v is 511.5 folded to 0.5, which is ahead.
    const float u = r * 511.5f / 360.0f;
    float v = std::fabs(u - h);
    if (v > 256.0f) v = 512.0f - v;
    std::uint32_t id = kReportBehind;
    // Bands of v: ≤32 is kReportAhead, ≤96 is +1, ≤160 is +2, ≤224 is +3, and beyond that
    // kReportBehind (+4).
    if (v <= 32.0f)
        id = kReportAhead;
    else if (v <= 96.0f)
        id = kReportAhead + 1;
    else if (v <= 160.0f)
        id = kReportAhead + 2;
    else if (v <= 224.0f)
        id = kReportAhead + 3;
    // The side test keeps its rounded constants (6.28, 1.57) and its mixed precision.
    const double b = static_cast<double>(h) * 6.28 / 512.0 + 1.57;
    const float c = static_cast<float>(std::cos(b) * 100.0);
    const float s = std::sin(static_cast<float>(b)) * (target_x - player_x) * 100.0f;
    // The sign of a cross product of the heading and the offset. At heading 0, c is about 0.08 and
    // s about 100·dx, so a target at (10,0) gives a positive value, which is left.
    const std::uint32_t side = c * (target_y - player_y) + s < 0 ? kSideRight : kSideLeft;
    return std::pair{id, side};
}

std::uint8_t consider_category(std::uint8_t npc_level, std::uint8_t player_level) {
    const int level = npc_level;
    const int player = player_level;
    const int d = level - player;
    if (d >= 3) return 4;
    if (d >= 1) return 3;
    if (d == 0) return 2;
    // t is three quarters of the player's level up to 60, and the level minus 15 above that.
    const int t = player <= 60 ? player * 3 / 4 : player - 15;
    // Within three levels below, or at or above t, the NPC is blue.
    if (d > -4 || level >= t) return 1;
    // k counts how many of 31, 41 and 55 the player is below (0..3). For example, a player at 40
    // gives t 30 and k 2: an NPC at 27 gives 27-30-2 = -5, which is light blue, while an NPC at 26
    // is green. Below level 8 a player never sees light blue.
    const int k = (player < 31) + (player < 41) + (player < 55);
    return player >= 8 && level - t - k >= -5 ? 5 : 0;
}

Color category_color(std::uint8_t category) {
    switch (category) {
        case 0:
            return {0.0f, 0.9f, 0.0f};
        case 1:
            return {0.25f, 0.45f, 1.0f};
        case 2:
            return {0.95f, 0.95f, 0.95f};
        case 3:
            return {1.0f, 0.92f, 0.0f};
        case 4:
            return {0.9f, 0.13f, 0.13f};
        // Covers category 5 and any value out of range.
        default:
            return {0.0f, 0.9f, 0.9f};
    }
}

std::vector<std::uint32_t> notice_strings() {
    std::vector<std::uint32_t> ids{kNoticeBegin,  kNoticeLost,  kNoticeExpired, kSideRight,  kSideLeft,   kNotRanger,
                                   kPlayersUsage, kNotAnOption, kFilterUsage,   kColorShown, kColorHidden};
    // Every report id from kReportAhead to kReportBehind inclusive, which is five.
    for (std::uint32_t id = kReportAhead; id <= kReportBehind; ++id) ids.push_back(id);
    for (const auto& w : kPlayerWords) ids.push_back(w.id);
    for (const auto& w : kSortWords) ids.push_back(w.id);
    return ids;
}

CommandReply command(const Options& current, std::string_view word, std::string_view argument, std::uint32_t class_id) {
    const bool ranger = is_ranger(class_id);
    // A non-Ranger may only use trackplayers; every other word gets kNotRanger with no options.
    if (!ranger && word != "trackplayers") return {std::nullopt, Notice{kNotRanger, {}}};
    // Only the argument is lower-cased here, so "ON" matches; the word is compared exactly as
    // given.
    const std::string arg = ascii::to_lower(argument);
    Options next = current;
    // The restriction is applied to `next` up front, so even a non-Ranger's trackplayers reply
    // carries the Normal sort and no hidden colours.
    next.sort = ranger ? current.sort : Sort::Normal;
    next.hidden_colors = ranger ? static_cast<std::uint8_t>(current.hidden_colors & kColorBits) : 0;
    auto reply = [&](std::uint32_t id, std::vector<std::string> args = {}) {
        return CommandReply{next, Notice{id, std::move(args)}};
    };
    auto refuse = [](std::uint32_t id) { return CommandReply{std::nullopt, Notice{id, {}}}; };

    if (word == "trackplayers") {
        for (const auto& w : kPlayerWords) {
            if (arg != w.text) continue;
            next.players = w.players;
            return reply(w.id);
        }
        return refuse(kPlayersUsage);
    }
    if (word == "tracksort") {
        for (const auto& w : kSortWords) {
            if (arg != w.short_form && arg != w.long_form) continue;
            next.sort = w.sort;
            return reply(w.id);
        }
        return refuse(kNotAnOption);
    }
    if (word == "trackfilter") {
        for (const auto& w : kColorWords) {
            if (arg != w.short_form && arg != w.long_form) continue;
            // For example, with the green bit set, "g" clears it and replies kColorShown with
            // "green".
            const bool was_hidden = (next.hidden_colors & w.bit) != 0;
            next.hidden_colors ^= w.bit;
            return reply(was_hidden ? kColorShown : kColorHidden, {std::string(w.long_form)});
        }
        return refuse(kFilterUsage);
    }
    // An unknown command word is refused with the same string as an unknown sort word.
    return refuse(kNotAnOption);
}

}  // namespace ov::tracking
