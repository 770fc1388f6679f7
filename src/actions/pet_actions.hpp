// The player's orders to their pet: one pet command sent for the current target, or the pet made
// the current target. The pet is the one the pet state names (game/pet.hpp); the server answers
// the command with what the pet does.
#pragma once

#include <cstdint>
#include <string_view>

#include "actions/host.hpp"

namespace ov::pet_actions {

/// The pet command message: u32 command code, u32 target spawn id (0 for none).
inline constexpr std::uint16_t kPetCommandOpcode = 0x10a1;
/// The code that targets the pet instead of ordering it (nothing is sent).
inline constexpr std::uint32_t kTargetPet = 0;
/// The attack order, the one that needs a living target other than the player.
inline constexpr std::uint32_t kAttack = 7;

/// The command's name for logs ("Attack", "BackOff" ...), "Unknown" for a code that is none.
std::string_view command_name(std::uint32_t code);

/// Orders the pet (`code` one of pet::Command's) at the current target, or targets the pet for
/// code 0. Needs the player in world, placed (`placed`: the own spawn is placed in the zone) and
/// alive; every refusal is one chat sentence and sends nothing.
void pet_action(actions::Parts& p, bool placed, std::uint32_t code);

}  // namespace ov::pet_actions
