/*
 * Reads the status file that other programs write into the observer's group rows, its current
 * target and a status line, and decides when to follow the mentor into another zone. Lenient JSON
 * helpers read every key as optional, so a key of the wrong type counts as absent; parse_status
 * collects the results into a StatusFile, and read_group reduces that to a Reading. Observer keeps
 * two timers over the same fleet_file: step_status replaces the shown state on every good read,
 * and step_follow answers a zone name to switch to. follow_pose computes, from the actor table,
 * where the observer's own character stands.
 */
#include "game/observer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/ascii.hpp"
#include "common/json.hpp"
#include "common/log.hpp"
#include "common/read_file.hpp"
#include "game/appearance_origin.hpp"
#include "game/entity.hpp"
#include "game/entity_names.hpp"
#include "net/dispatch.hpp"

namespace ov::observer {
namespace {

using json::Json;

spdlog::logger& logger() { return log::get("ov_client"); }

// Null when the value is not an object or lacks the key; each helper below builds on this.
const Json* member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> text(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v ? json::get_string(*v) : std::nullopt;
}

std::optional<bool> flag(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v ? json::get_bool(*v) : std::nullopt;
}

std::optional<double> number(const Json& object, const char* key) {
    const Json* v = member(object, key);
    return v ? json::get_f64(*v) : std::nullopt;
}

std::optional<std::uint64_t> unsigned_integer(const Json& object, const char* key) {
    const Json* v = member(object, key);
    // Only an unsigned JSON number passes, so a negative or fractional "level" or "id" reads as
    // absent.
    if (!v || !v->is_number_unsigned()) return std::nullopt;
    return v->get<std::uint64_t>();
}

std::optional<Position> position(const Json& object) {
    auto x = number(object, "x"), y = number(object, "y"), z = number(object, "z");
    if (!x || !y || !z) return std::nullopt;
    return Position{*x, *y, *z};
}

// "target" as a text, or as an object with a text "name" and an optional id below 65536.
std::optional<Target> target(const Json& bot) {
    const Json* t = member(bot, "target");
    if (!t) return std::nullopt;
    // A bare string is the name itself; an object must carry a text "name".
    std::optional<std::string> name = t->is_string() ? json::get_string(*t) : text(*t, "name");
    if (!name) return std::nullopt;
    const std::string_view trimmed = ascii::trim(*name);
    if (trimmed.empty()) return std::nullopt;
    Target out{std::string(trimmed), 0};
    // An id of 65536 or more is dropped, leaving 0, which means no id.
    if (const auto id = t->is_object() ? unsigned_integer(*t, "id") : std::nullopt; id && *id < 65536)
        out.id = static_cast<std::uint16_t>(*id);
    return out;
}

Bot read_bot(const Json& j) {
    Bot b;
    b.name = text(j, "name");
    // Comparing the optional with false holds only when "online" is present and false, so a
    // missing key counts as online.
    b.offline = flag(j, "online") == false;
    b.zone_short = text(j, "zone_short");
    b.hp_pct = number(j, "hp_pct").value_or(100.0);
    // Keeps the low 8 bits: a level of 300 becomes 44.
    b.level = static_cast<std::uint8_t>(unsigned_integer(j, "level").value_or(0) & 0xFF);
    if (auto c = text(j, "class")) b.class_name = std::move(*c);
    b.in_combat = flag(j, "in_combat").value_or(false);
    b.position = position(j);
    b.target = target(j);
    return b;
}

// The nearest fighting member near the mentor that has a target; the first on a tie.
const Bot* nearest_fighter(const StatusFile& file) {
    const auto& m = file.mentor;
    if (!m.position) return nullptr;
    const Bot* best = nullptr;
    double best_distance = 0.0;
    for (const Bot& b : file.bots) {
        // Two absent zones compare equal, so a bot without a zone matches a mentor without one.
        if (!b.in_combat || b.zone_short != m.zone_short || !b.position || !b.target) continue;
        const double dx = (*b.position)[0] - (*m.position)[0];
        const double dy = (*b.position)[1] - (*m.position)[1];
        const double dz = (*b.position)[2] - (*m.position)[2];
        // Horizontal distance only; the height is checked on its own. For dx 60 and dy 80 the
        // distance is 100, which is over kFighterReach, so the bot is skipped.
        const double distance = std::sqrt(dx * dx + dy * dy);
        if (distance > kFighterReach || std::abs(dz) > kFighterHeight) continue;
        // A strict comparison keeps the earlier bot on a tie.
        if (!best || distance < best_distance) {
            best = &b;
            best_distance = distance;
        }
    }
    return best;
}

// A missing path, a failed read and unparsable text all give none, and callers leave their state
// unchanged.
std::optional<StatusFile> read_and_parse(const std::optional<std::string>& path, FileReader read) {
    if (!path) return std::nullopt;
    const auto content = read(*path);
    if (!content) return std::nullopt;
    return parse_status(*content);
}

}  // namespace

std::optional<StatusFile> parse_status(std::string_view content) {
    auto parsed = json::parse(content);
    if (!parsed) return std::nullopt;
    const Json& root = parsed->value;
    StatusFile file;
    // Without an object "mentor_view" the mentor keeps its defaults: no zone, no position, not in
    // combat.
    if (const Json* m = member(root, "mentor_view"); m && m->is_object()) {
        file.mentor.zone_short = text(*m, "zone_short");
        file.mentor.in_combat = flag(*m, "in_combat").value_or(false);
        file.mentor.position = position(*m);
        file.mentor.status = text(*m, "status");
    }
    if (const Json* bots = member(root, "bots"); bots && bots->is_array()) {
        file.bots.reserve(bots->size());
        for (const Json& j : *bots)
            if (j.is_object()) file.bots.push_back(read_bot(j));
    }
    return file;
}

Reading read_group(const StatusFile& file, const std::optional<std::string>& spectate_target) {
    Reading r;
    const auto& mentor_zone = file.mentor.zone_short;
    // An empty zone string turns the filter off, just as an absent one does.
    const bool zone_filter = mentor_zone && !mentor_zone->empty();
    for (const Bot& b : file.bots) {
        if (b.offline || !b.name) continue;
        // With the filter on, a bot without a zone differs from the mentor's zone and is left out.
        if (zone_filter && b.zone_short != mentor_zone) continue;
        r.members.push_back(SpectateMember{
            *b.name, b.class_name, static_cast<float>(std::clamp(b.hp_pct / 100.0, 0.0, 1.0)), b.in_combat, b.level});
    }

    const Bot* followed = nullptr;
    for (const Bot& b : file.bots) {
        // This search ignores "online" and zone, so the followed bot can be one that is not listed
        // among the members.
        if (b.name && (!spectate_target || *b.name == *spectate_target)) {
            followed = &b;
            break;
        }
    }
    const Target* found = followed && followed->target ? &*followed->target : nullptr;
    // The nearest fighter is used only when the followed bot has no target, or when no bot is
    // followed.
    if (!found)
        if (const Bot* fighter = nearest_fighter(file)) found = &*fighter->target;

    if (found) {
        if (found->id != 0) r.target = found->id;
        r.target_name = found->name;
        // The status line shows the cleaned name, while target_name keeps the trimmed name from
        // the file.
        r.status = "ENGAGED  \u2022  " + entity::clean_name(found->name);
    } else if (file.mentor.in_combat) {
        r.status = "ENGAGED";
    } else {
        std::string s = file.mentor.status.value_or("exploring");
        // Upper-cases ASCII letters and turns underscores into spaces: "pulling_mobs" becomes
        // "PULLING MOBS".
        for (char& c : s) c = c == '_' ? ' ' : (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        r.status = std::move(s);
    }
    return r;
}

std::optional<std::string> read_status_file(const std::string& path) {
    auto content = read_file::whole(path, kMaxStatusFileBytes, "larger than 1 MiB");
    if (!content) return std::nullopt;
    return std::move(content).value();
}

std::optional<FollowPose> follow_pose(const entity::World& actors, std::string_view target,
                                      const std::array<float, 3>& player_position) {
    const entity::Entity* e = actors.living_player_by_name(target);
    if (!e) return std::nullopt;
    FollowPose p;
    p.spawn_id = e->spawn_id;
    // Lowers z by the model-origin offset for the race and its usable size.
    const float offset = appearance::server_origin_offset(e->race, appearance::usable_size(e->race, e->size)).offset;
    p.position = {e->x, e->y, e->z - offset};
    // The heading counts 512 units per turn: 128 becomes π/2.
    p.heading = e->heading * 2.0f * std::numbers::pi_v<float> / 512.0f;
    p.gap = std::hypot(e->x - player_position[0], e->y - player_position[1]);
    return p;
}

void Observer::step_status(float dt, const std::optional<std::string>& spectate_target, FileReader read) {
    // The timer resets to zero rather than dropping one interval, so leftover time is lost. It
    // resets even when the read then fails, so a retry waits a full interval.
    fleet_timer += dt;
    if (fleet_timer < kReadInterval) return;
    fleet_timer = 0.0f;
    const auto file = read_and_parse(fleet_file, read);
    if (!file) return;
    Reading r = read_group(*file, spectate_target);
    members = std::move(r.members);
    target = r.target;
    target_name = std::move(r.target_name);
    status = std::move(r.status);
}

std::optional<std::string> Observer::step_follow(float dt, bool in_world, std::string_view zone_name, FileReader read) {
    mentor_follow_timer += dt;
    // Out of world the timer keeps growing, so the check fires on the first frame in world.
    if (mentor_follow_timer < kFollowInterval || !in_world) return std::nullopt;
    mentor_follow_timer = 0.0f;
    const auto file = read_and_parse(fleet_file, read);
    if (!file) return std::nullopt;
    const auto& zone = file->mentor.zone_short;
    // When the zone is unknown or unchanged, the timer is already reset and the next check comes
    // after kFollowInterval.
    if (!zone || zone->empty() || zone_name.empty() || *zone == zone_name) return std::nullopt;
    // The name goes into a server command: a space or a "#" would make it another command.
    if (!connect::is_safe_zone_short_name(*zone)) {
        // Logs each distinct unsafe zone once; a different unsafe zone logs again.
        if (refused_zone != *zone) {
            logger().warn("spectator: mentor zone {} is not a zone short name; not following", log::quoted(*zone));
            refused_zone = *zone;
        }
        return std::nullopt;
    }
    logger().info("spectator: Mentor moved from '{}' to '{}'; following", zone_name, *zone);
    // Starting at -25, the timer takes 30 s to reach kFollowInterval.
    mentor_follow_timer = kFollowPause;
    return *zone;
}

}  // namespace ov::observer
