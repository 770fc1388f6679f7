// Zone points that lead back into the zone the player stands in: the client moves the player
// itself and reports the move to the server as a three-entry position history.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "common/bytes.hpp"
#include "net/records.hpp"

namespace ov::local_transport {

using Point = std::array<float, 3>;  ///< x, y, z

/// Where a same-zone zone point puts the player.
struct Destination {
    std::uint32_t number = 0;
    float x = 0, y = 0, z = 0;
    float heading = 0;  ///< radians
    bool operator==(const Destination&) const = default;
};

/// The two points the departure is reported from.
struct Departure {
    Point low{};
    Point high{};
    bool operator==(const Departure&) const = default;
};

/// Size of the history message and the kinds of its three entries.
inline constexpr std::size_t kHistorySize = 51;
inline constexpr std::size_t kEntrySize = 17;
inline constexpr std::array<std::uint8_t, 3> kEntryKinds{4, 2, 3};

/// The departure points of a standing human model (race 1, pose 100, origin height 3.75);
/// nothing for any other model or a non-finite input. `position` z includes the origin height.
std::optional<Departure> human_departure(const Point& position, std::uint32_t race, std::uint8_t pose,
                                         float origin_height);

/// The destination of zone point `number` when it leads into this zone (`zone_id`, nonzero,
/// and `instance`) with sane coordinates; nothing when the number is absent, missing,
/// listed twice or the point is unusable.
std::optional<Destination> resolve(std::optional<std::uint32_t> number, std::span<const net::ZonePointInfo> points,
                                   std::uint16_t zone_id, std::uint16_t instance);

/// The 51-byte history: the first point (kind 4), the second (kind 2), the destination (kind 3),
/// each with the same time in milliseconds.
Bytes history(const Point& first, const Point& second, const Destination& destination, std::uint32_t time_ms);

}  // namespace ov::local_transport
