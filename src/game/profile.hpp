// The player profile: the client's picture of its own character, decoded from the large
// little-endian record the zone server sends once per zone entry.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "common/bytes.hpp"

namespace ov::profile {

/// One buff slot as kept by the game state: (0, 0) when the slot holds no buff.
struct BuffEntry {
    std::uint32_t spell_id = 0;
    std::uint32_t duration = 0;

    bool operator==(const BuffEntry&) const = default;
};

inline constexpr std::size_t kGems = 8;
inline constexpr std::size_t kBookSlots = 400;
inline constexpr std::size_t kSkills = 75;
/// The skill the swimming stroke speed grows with.
inline constexpr std::size_t kSwimmingSkill = 50;
inline constexpr std::size_t kInnate = 25;
inline constexpr std::size_t kBuffs = 25;
inline constexpr std::size_t kDisciplines = 100;

/// Records shorter than this are refused; `air` needs `kAirRecordBytes`.
inline constexpr std::size_t kMinRecordBytes = 13300;
inline constexpr std::size_t kAirRecordBytes = 14904;

struct Profile {
    std::string name;
    std::uint32_t gender = 0;
    std::uint32_t race = 0;
    std::uint32_t class_ = 0;  ///< character class (8 sets no global recovery after a cast)
    std::uint8_t level = 0;
    std::uint8_t face = 0;
    std::uint32_t hp = 0;         ///< at zone entry
    std::uint32_t mana = 0;       ///< at zone entry
    std::uint32_t endurance = 0;  ///< at zone entry
    std::uint32_t endurance_block = 0;
    std::array<std::uint32_t, 7> stats{};                   ///< STR, STA, CHA, DEX, INT, AGI, WIS
    std::array<std::uint32_t, 4> coins{};                   ///< platinum, gold, silver, copper
    std::array<std::uint32_t, 4> bank_coins{};              ///< platinum, gold, silver, copper
    std::array<std::uint32_t, kGems> memorized_spells{};    ///< 0 = empty gem
    std::array<std::uint32_t, kGems> gem_refresh_ms{};      ///< remaining recast per gem
    std::array<std::uint32_t, kBookSlots> spell_book{};     ///< 0 = empty slot
    std::array<std::uint32_t, kDisciplines> disciplines{};  ///< 0 = empty
    std::array<std::uint32_t, kSkills> skills{};            ///< by skill id
    std::array<std::uint32_t, kInnate> innate{};            ///< 255 = ability absent
    std::array<BuffEntry, kBuffs> buffs{};
    // Bytes 0, 1 and 2 of each buff record, kept even where `buffs` holds (0, 0).
    std::array<std::uint8_t, kBuffs> buff_effect_types{};
    std::array<std::uint8_t, kBuffs> buff_levels{};
    std::array<std::uint8_t, kBuffs> buff_modifiers{};  ///< instrument modifier in tenths
    std::uint32_t guild_id = 0;
    std::uint16_t zone_id = 0;
    std::uint16_t zone_instance = 0;
    std::optional<std::uint32_t> air;  ///< only in records of at least kAirRecordBytes

    /// Decodes a profile record of any length; none when it is shorter than kMinRecordBytes.
    /// Reads nothing past kAirRecordBytes. Never fails on content.
    static std::optional<Profile> parse(ByteSpan bytes);
};

}  // namespace ov::profile
