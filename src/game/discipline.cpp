/*
 * Turns what the player typed into a learned discipline id, and reads a discipline's reuse state.
 * resolve first tries a decimal id against a sorted, de-duplicated copy of the learned list.
 * Failing that, it compares spell names from the game data, exact matches before prefixes, and
 * only() turns each match list into an id, an ambiguity error or a fall-through. remaining_ms
 * indexes the Reuse timers with the group that reuse_group finds in the spell timings.
 */
#include "game/discipline.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "common/ascii.hpp"
#include "common/decimal.hpp"
#include "game/db.hpp"
#include "net/inventory_item.hpp"

namespace ov::discipline {
namespace {

// The learned ids that name something, ascending, each once.
std::vector<std::uint32_t> learned_set(const Learned& list) {
    std::vector<std::uint32_t> ids;
    std::copy_if(list.begin(), list.end(), std::back_inserter(ids), usable);
    // Sorting lets resolve binary_search the ids, and removing repeats keeps an id listed twice
    // from reading as two matches.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The one id matching, or the sentence for none or several; `none` when nothing matched and a
// looser match should be tried.
std::optional<Result<std::uint32_t>> only(const std::vector<std::uint32_t>& matches) {
    if (matches.empty()) return std::nullopt;
    if (matches.size() > 1) return Result<std::uint32_t>{fail(kAmbiguous)};
    return Result<std::uint32_t>{matches.front()};
}

}  // namespace

bool learned(const Learned& list, std::uint32_t id) {
    return usable(id) && std::find(list.begin(), list.end(), id) != list.end();
}

Result<std::uint32_t> resolve(const Learned& list, const db::Db* db, std::string_view text) {
    text = ascii::trim(text);
    if (text.empty()) return fail(kUsage);
    const std::vector<std::uint32_t> ids = learned_set(list);
    // Text that parses as a number is judged only as an id and never falls back to name matching.
    if (const auto n = parse_decimal<std::uint32_t>(text)) {
        if (std::binary_search(ids.begin(), ids.end(), *n)) return *n;
        return fail(kNotLearned);
    }
    const std::string wanted = ascii::to_lower(text);
    std::vector<std::uint32_t> exact, prefix;
    if (db) {
        for (const std::uint32_t id : ids) {
            const auto it = db->spells_by_id.find(id);
            if (it == db->spells_by_id.end()) continue;
            const std::string name = ascii::to_lower(it->second.n);
            // An exact name is also a prefix, so exact matches are tried first: with Kick and Kick
            // Flurry learned, "kick" gives Kick rather than an ambiguity.
            if (name == wanted) exact.push_back(id);
            if (name.starts_with(wanted)) prefix.push_back(id);
        }
    }
    if (auto r = only(exact)) return std::move(*r);
    if (auto r = only(prefix)) return std::move(*r);
    return fail(kNoMatch);
}

bool is_tome(const net::InvItem& item) {
    constexpr std::size_t kKindField = 56;
    constexpr std::int64_t kTomeKind = 20;
    if (item.item_class != 0 || !item.details || item.details->fields.size() <= kKindField) return false;
    if (item.details->get(kKindField) != kTomeKind) return false;
    const std::string_view name = item.name;
    return name.starts_with("Tome of ") || name.starts_with("Skill: ");
}

std::optional<std::size_t> reuse_group(const db::Db* db, std::uint32_t id) {
    if (!db || !db->timings) return std::nullopt;
    const auto it = db->timings->reuse_groups.find(id);
    // A group of 20 or more counts as none, since remaining_ms uses it as an index into the 20
    // timers.
    if (it == db->timings->reuse_groups.end() || it->second >= kReuseGroups) return std::nullopt;
    return it->second;
}

std::optional<std::uint64_t> remaining_ms(const Reuse& reuse, const db::Db* db, std::uint32_t id,
                                          std::uint64_t now_ms) {
    const auto group = reuse_group(db, id);
    if (!group) return std::nullopt;
    const std::uint64_t ready = reuse.ready_ms[*group];
    // A ready time already passed gives 0 instead of wrapping the unsigned subtraction: ready 5000
    // gives 0 at now 7000 and 2000 at now 3000.
    return ready > now_ms ? ready - now_ms : 0;
}

}  // namespace ov::discipline
