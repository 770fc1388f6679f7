// The player's maximum endurance, worked out on the client from the profile, the carried items
// and the active spell effects so that the HUD can draw the endurance bar as a fraction of it
// (the current value comes from the server). The rule refuses to guess: whenever an input it
// needs is missing or a case it does not model applies, there is no maximum and the bar is drawn
// without one.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>

#include "game/character.hpp"
#include "game/inventory.hpp"

namespace ov::breath {
struct SpellEffects;
}

namespace ov::endurance {

/// Strength, stamina, dexterity and agility, in that order.
using Attributes = std::array<std::int32_t, 4>;

/// The maximum from the level and the four attributes alone.
std::uint32_t base(std::uint32_t level, const Attributes& attributes);

/// One effect slot's value at caster level `level`; none for a formula this rule does not know or
/// a value beyond 32 bits.
std::optional<std::int32_t> slot_value(std::int32_t base, std::int32_t limit, std::int32_t formula,
                                       std::uint32_t level);

/// The maximum endurance, or none when it cannot be worked out exactly: a level outside 1..60 or
/// a set endurance block; a worn item or a food or drink without its stat records; a buff without
/// its caster record; an effect the table lacks or that this rule does not model; more weight
/// carried than the strength allows.
std::optional<std::uint32_t> maximum(const profile::Profile& profile, const inventory::State& inventory,
                                     std::span<const character::Buff> buffs,
                                     const std::map<std::uint32_t, character::BuffLevel>& casters,
                                     const breath::SpellEffects* effects);

}  // namespace ov::endurance
