// The breath rules of the classic air supply: what the player's stamina, worn items, food and
// drink and breath-related spell effects make of the air maximum and of water breathing. Every
// computation is exact or refuses with a short reason (the caller then suspends the meter); the
// countdown itself runs in the frame (frame/breath_stage.hpp).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "common/bytes.hpp"
#include "common/result.hpp"
#include "game/character.hpp"
#include "game/inventory.hpp"
#include "game/spell_tables.hpp"

namespace ov::breath {

/// What the breath-related effects add up to.
struct Accumulator {
    std::int32_t stamina = 0;
    std::int32_t capacity = 0;  ///< percent; the largest capacity effect seen
    bool water_breathing = false;
};

/// Adds one spell's breath effects (stamina, water breathing, capacity) at caster `level`;
/// the reason when the spell or one of its effects cannot be counted exactly.
std::optional<std::string> add_effects(const SpellEffects& table, std::uint32_t spell, std::uint32_t level,
                                       std::uint8_t instrument, Accumulator& acc);

struct Effective {
    std::int32_t stamina = 1;   ///< 1..255
    std::int32_t capacity = 0;  ///< percent, 0 when no effect gave one
    bool water_breathing = false;

    /// The air maximum of a character of `race`.
    std::uint32_t maximum(std::uint32_t race) const;
    bool operator==(const Effective&) const = default;
};

/// The player's effective breath inputs from the profile's stamina, the worn items, the first
/// food and drink carried, and `entries` (buffs already accepted by `effective_with_types`).
Result<Effective> effective(const profile::Profile& profile, const inventory::State& inventory,
                            std::span<const character::Buff> entries,
                            const std::map<std::uint32_t, character::BuffLevel>& casters, const SpellEffects& table);

/// The same over the whole buff list: buffs of kind 0 and buffs with no breath-related effect are
/// left out; the others must be of kind 2, with their caster and an unscaled instrument.
Result<Effective> effective_with_types(const profile::Profile& profile, const inventory::State& inventory,
                                       std::span<const character::Buff> buffs,
                                       const std::map<std::uint32_t, character::BuffLevel>& casters,
                                       const std::map<std::uint32_t, std::uint8_t>& kinds, const SpellEffects& table);

/// The drowning damage message (opcode 0x31b3), 31 bytes.
inline constexpr std::uint16_t kDrowningOpcode = 0x31b3;
Bytes drowning_packet(std::uint16_t spawn_id, std::uint32_t damage);

}  // namespace ov::breath
