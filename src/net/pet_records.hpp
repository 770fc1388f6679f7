// What the server tells the client about the player's pet: its buffs (0x4e31) and charm
// changes (0x12e5).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "common/result.hpp"

namespace ov::pet {

struct Buff {
    std::uint32_t spell_id = 0;
    std::uint32_t duration = 0;  ///< as the server sends it
    bool operator==(const Buff&) const = default;
};

/// The decoded pet-buff message: the pet and its buffs in message order.
struct BuffList {
    std::vector<Buff> buffs;
    std::uint16_t pet_id = 0;
    bool operator==(const BuffList&) const = default;
};

struct Charm {
    std::uint16_t owner = 0;
    std::uint16_t pet = 0;
    bool charmed = false;  ///< false: released
    bool operator==(const Charm&) const = default;
};

inline constexpr std::size_t kBuffMessageSize = 248;
inline constexpr std::size_t kMaxBuffs = 30;

/// Exactly 248 bytes: [0] u32 pet id  [4] 30 x u32 spell ids  [124] 30 x u32 durations
/// [244] u32 count (<= 30). Listed spells must be real ids, unlisted slots zero; otherwise the
/// message is refused whole, with the reason.
Result<BuffList> parse_buffs(std::span<const std::uint8_t> payload);

/// Exactly 12 bytes: [0] u32 owner  [4] u32 pet (both 1..65535, different)  [8] u32 flag (0 or 1).
std::optional<Charm> parse_charm(std::span<const std::uint8_t> payload);

}  // namespace ov::pet
