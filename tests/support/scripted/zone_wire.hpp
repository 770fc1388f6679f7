// What several scripted zone features (and the zone server itself) share of the zone's messages:
// the opcodes more than one of them sends or reads, and the little-endian readers of their
// request checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/bytes.hpp"

namespace ov::test {

inline constexpr std::uint16_t kChannelOpcode = 0x1004;  ///< a chat message, either way
inline constexpr std::uint32_t kSayChannel = 8;          ///< its channel number for /say
inline constexpr std::uint16_t kEmoteOpcode = 0x547a;
inline constexpr std::uint16_t kAppearanceOpcode = 0x7c32;
inline constexpr std::uint16_t kPositionOpcode = 0x14cb;
inline constexpr std::uint16_t kInventoryOpcode = 0x5394;
inline constexpr std::uint16_t kCoinMoveOpcode = 0x7657;
inline constexpr std::uint16_t kTargetOpcode = 0x6c47;
inline constexpr std::uint16_t kTargetConfirmOpcode = 0x1477;

/// The player's statistics (each of seven), mana, full, as the profile carries them and the end
/// of a cast restates them.
inline constexpr std::uint32_t kPlayerStatistic = 75;
inline constexpr std::uint32_t kPlayerMana = 100;

/// The player's endurance, full, at a level with those statistics: 15 a level, and three
/// fortieths of the level times a quarter of the four statistics that count (strength, stamina,
/// dexterity, agility), as the client reckons the maximum.
inline constexpr std::uint32_t full_endurance(std::uint32_t level) {
    return 15 * level + 3 * level * (4 * kPlayerStatistic / 4) / 40;
}

/// The little-endian u16 at `at` (the caller checked the size).
inline std::uint16_t read_u16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

/// The little-endian u32 at `at` (the caller checked the size).
inline std::uint32_t read_u32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

/// Writes `v` little-endian at `at` (the caller sized the record).
inline void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
}

/// The little-endian float at `at` (the caller checked the size).
inline float read_f32(const Bytes& b, std::size_t at) {
    const std::uint32_t bits = read_u32(b, at);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

}  // namespace ov::test
