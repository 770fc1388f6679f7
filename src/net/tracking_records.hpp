// Tracking: the list of spawns the zone server says the player can track (reply 0x5d11).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/result.hpp"

namespace ov::tracking {

struct Entry {
    float distance = 0;
    std::uint16_t spawn_id = 0;
    bool operator==(const Entry&) const = default;
};

/// Entries of 8 bytes: [0] u32 spawn id (1..65535)  [4] f32 distance (finite, not negative).
/// 65535 entries at most, so the server cannot make the client allocate without bound.
inline constexpr std::size_t kMaxListBytes = 524280;

/// The list in payload order, or why it is refused whole: the length is not a multiple of 8 or
/// above the cap, a spawn id is out of range or repeated, or a distance is negative or not finite.
Result<std::vector<Entry>> parse(std::span<const std::uint8_t> payload);

}  // namespace ov::tracking
