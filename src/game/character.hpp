// The player's own character as the server reports it: the profile of the current zone entry,
// the buffs with their caster levels and types, mana, endurance, air, skills,
// experience, food and water, and the surname. Replaced as a whole by each profile (every zone
// entry) and patched in place by the events in between (game/character_events.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/profile.hpp"

namespace ov::character {

/// Experience values are progress toward the next level in 330ths.
inline constexpr std::uint32_t kExperienceScale = 330;

struct Buff {
    std::uint32_t slot = 0;
    std::uint32_t spell = 0;
    std::int32_t duration = 0;
    bool operator==(const Buff&) const = default;
};

struct BuffLevel {
    std::uint8_t caster_level = 0;
    std::uint8_t modifier = 0;  ///< instrument modifier in tenths
    bool operator==(const BuffLevel&) const = default;
};

/// The profile's air supply and when it arrived.
struct Air {
    std::uint64_t received_ms = 0;
    std::uint32_t value = 0;
    bool operator==(const Air&) const = default;
};

struct State {
    std::optional<profile::Profile> profile;
    std::vector<Buff> buffs;                           ///< in arrival order
    std::map<std::uint32_t, BuffLevel> buff_levels;    ///< by buff slot
    std::map<std::uint32_t, std::uint8_t> buff_types;  ///< by buff slot
    std::optional<Air> air;
    std::optional<std::uint32_t> endurance;
    std::map<std::uint32_t, std::uint32_t> skills;  ///< skill values received after the profile
    std::int32_t mana = 0;
    std::int32_t mana_max = -1;                 ///< negative while unknown
    std::array<std::uint32_t, 2> experience{};  ///< each 0..330
    std::uint32_t food = 0;
    std::uint32_t water = 0;
    std::string surname;  ///< shown after the name when not empty

    /// The player's class from the profile, 0 before one has arrived.
    std::uint32_t class_id() const { return profile ? profile->class_ : 0; }
};

}  // namespace ov::character
