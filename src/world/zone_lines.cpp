/*
 * Decides, after the player has moved, whether it stands in a zone line and what follows from it.
 * find_crossing locates the line: for a standing human with a known pose it first tests the low
 * departure point, keeping that line only when local_transport::resolve finds an arrival for it,
 * and otherwise tests the player's position; terrain without BSP data uses the zone points table's
 * circles instead. run counts the cool-down down, then either asks for another zone through
 * Links::request_zone or sends a same-zone transport as a position history through
 * Links::send_history. The caller owns the cool-down value and applies the returned status and
 * arrival.
 */
#include "world/zone_lines.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "common/log.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone_lines {
namespace {

// Only a Reference-kind line carries a number; any other kind gives nothing, and resolve receives
// that empty value.
std::optional<std::uint32_t> reference_number(const zone::ZoneLine& line) {
    if (const auto* r = std::get_if<zone::ZoneLine::Reference>(&line.line)) return r->number;
    return std::nullopt;
}

}  // namespace

std::optional<zone::ZoneLine> line_at(const zone::ZoneMesh& terrain, const std::array<float, 3>& game) {
    // Game (x, y, z) becomes render (y, z, x), so game (10, 20, 5) is looked up at (20, 5, 10).
    return terrain.zone_line_at({game[1], game[2], game[0]});
}

std::optional<Crossing> find_crossing(const Input& in) {
    if (!in.terrain) return std::nullopt;
    const zone::ZoneMesh& terrain = *in.terrain;
    const auto& p = in.position;
    Crossing c;

    // A standing human is also tested at its feet (the low departure point); a line there counts
    // only when it leads back into this zone.
    std::optional<zone::ZoneLine> line;
    // The foot test needs both the profile and the own pose, and human_departure may give no pair;
    // in either case only the position is tested.
    if (in.profile && in.own_pose) {
        c.departure = local_transport::human_departure(p, in.profile->race, *in.own_pose, in.origin_offset);
        if (c.departure) {
            const auto at_feet = line_at(terrain, c.departure->low);
            if (at_feet && local_transport::resolve(reference_number(*at_feet), in.server_zone_points,
                                                    in.profile->zone_id, in.profile->instance))
                line = at_feet;
        }
    }
    // The position is tested when the feet found no line or their line had no same-zone arrival;
    // c.departure stays set either way.
    if (!line) line = line_at(terrain, p);

    // Without BSP data line_at finds nothing, so the table circles decide, using game x and y
    // only; such a crossing carries no line, so run cannot resolve an arrival for it.
    if (!terrain.bsp) {
        if (!in.zone_points) return std::nullopt;
        const auto target = zone_points::target_at(*in.zone_points, in.zone_name, p[0], p[1]);
        if (!target) return std::nullopt;
        c.target = *target;
        return c;
    }
    if (!line) return std::nullopt;
    const auto target = line->target(in.server_zone_points);
    if (!target) return std::nullopt;
    c.target = *target;
    c.line = line;
    return c;
}

Outcome run(float& cooldown, float raw_dt, const Input& in, const Links& links) {
    // Clamped at 0 so a long frame cannot push the value negative; 0.5 with dt 0.016 leaves 0.484
    // and the test waits.
    cooldown = std::max(0.0f, cooldown - raw_dt);
    if (cooldown > 0.0f) return {};
    const auto crossing = find_crossing(in);
    if (!crossing) return {};
    const auto& p = in.position;
    auto& logger = log::get("ov_client");
    Outcome out;

    // No profile, or a target other than its zone, means a departure; the cool-down is set only
    // after a sent request, so a failed or unconnected request returns nothing and retries on the
    // next frame.
    if (!in.profile || crossing->target != in.profile->zone_id) {
        if (!links.connected || !links.request_zone(crossing->target, p)) return {};
        out.status = fmt::format("at original zone line \u2014 requesting zone {}\u2026", crossing->target);
        logger.info("zone departure: source='{}' target={} position=({:.3f},{:.3f},{:.3f})", in.zone_name,
                    crossing->target, p[0], p[1], p[2]);
        cooldown = kCooldown;
        return out;
    }

    // The line leads back into this zone.
    cooldown = kCooldown;
    // The cool-down was set above, so the dead, observing, no-arrival and unsent cases below also
    // rest for 3 s.
    std::optional<local_transport::Destination> arrival;
    if (crossing->line)
        arrival = local_transport::resolve(reference_number(*crossing->line), in.server_zone_points, crossing->target,
                                           in.profile->instance);
    // Dead or observing: an empty outcome, with no status and no move.
    if (in.dead || in.observing) return out;
    if (!arrival) {
        out.status = std::string(kNoArrival);
        return out;
    }
    // The history runs from the departure's low point to its high one; without a departure both
    // points are the position.
    const local_transport::Point first = crossing->departure ? crossing->departure->low : p;
    const local_transport::Point second = crossing->departure ? crossing->departure->high : p;
    const Bytes history = local_transport::history(first, second, *arrival, in.session_ms);
    // On a failed send no arrival is returned, so the player stays where it is.
    if (!links.connected || !links.send_history(history)) {
        out.status = std::string(kTeleportUnsent);
        return out;
    }
    out.status = std::string(kTeleported);
    out.arrival = arrival;
    logger.info(
        "local teleport: zone='{}' point={} from=({:.3f},{:.3f},{:.3f}) to=({:.3f},{:.3f},{:.3f}) heading={:.3f}",
        in.zone_name, arrival->number, p[0], p[1], p[2], arrival->x, arrival->y, arrival->z, arrival->heading);
    return out;
}

}  // namespace ov::zone_lines
