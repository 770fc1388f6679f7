/*
 * Computes the pieces of a same-zone zone-point move: the departure points of a standing human
 * model, the destination taken from the zone point list, and the history message built from both
 * with one shared time. The first two return nothing on unusable input.
 */
#include "net/local_transport.hpp"

#include <cmath>
#include <numbers>

#include "net/builders.hpp"

namespace ov::local_transport {
namespace {

constexpr std::uint32_t kHumanRace = 1;
constexpr std::uint8_t kStanding = 100;
constexpr float kHumanOrigin = 3.75f;
constexpr float kOriginTolerance = 0.001f;
constexpr float kHeadRise = 1.9f;
constexpr float kFootLift = 0.25f;
constexpr float kMaxCoordinate = 999999.0f;
constexpr float kHeadingUnits = 512.0f;

}  // namespace

std::optional<Departure> human_departure(const Point& position, std::uint32_t race, std::uint8_t pose,
                                         float origin_height) {
    if (race != kHumanRace || pose != kStanding || !std::isfinite(origin_height)) return std::nullopt;
    // Only a standing human's origin height, 3.75 within 0.001, is accepted.
    if (std::fabs(origin_height - kHumanOrigin) > kOriginTolerance) return std::nullopt;
    for (float c : position)
        if (!std::isfinite(c)) return std::nullopt;
    const auto [x, y, z] = position;
    const float z_high = z + kHeadRise;
    // Worked case: z 10 gives z_high 11.9 and z_low 11.9 + 0.25 - 3.75 = 8.4, with the origin
    // height taken back out of z.
    const float z_low = z_high + kFootLift - origin_height;
    return Departure{{x, y, z_low}, {x, y, z_high}};
}

std::optional<Destination> resolve(std::optional<std::uint32_t> number, std::span<const net::ZonePointInfo> points,
                                   std::uint16_t zone_id, std::uint16_t instance) {
    if (!number) return std::nullopt;
    const net::ZonePointInfo* found = nullptr;
    for (const auto& p : points) {
        if (p.number != *number) continue;
        if (found) return std::nullopt;  // two points of one number: which one is meant is unknown
        found = &p;
    }
    // The point must belong to this zone and instance; a zone id of 0 never matches.
    if (!found || zone_id == 0 || found->zone_id != zone_id || found->instance != instance) return std::nullopt;
    for (float c : {found->x, found->y, found->z})
        if (!std::isfinite(c) || std::fabs(c) >= kMaxCoordinate) return std::nullopt;
    const float h = found->heading;
    if (!std::isfinite(h) || h < 0.0f || h >= kHeadingUnits) return std::nullopt;
    // One turn is 512 heading units: 128 becomes 128/512 of 2π, about 1.571 radians.
    const float radians = h * (1.0f / kHeadingUnits) * (2.0f * std::numbers::pi_v<float>);
    return Destination{found->number, found->x, found->y, found->z, radians};
}

Bytes history(const Point& first, const Point& second, const Destination& destination, std::uint32_t time_ms) {
    const std::array<Point, 3> points{first, second, Point{destination.x, destination.y, destination.z}};
    Bytes out;
    out.reserve(kHistorySize);
    for (std::size_t i = 0; i < points.size(); ++i) {
        Bytes entry = net::build_floatlist(points[i][0], points[i][1], points[i][2], time_ms);
        // Byte 12 of each built entry is overwritten with its kind: 4, then 2, then 3 for the
        // destination.
        entry[12] = kEntryKinds[i];
        out.insert(out.end(), entry.begin(), entry.end());
    }
    return out;
}

}  // namespace ov::local_transport
