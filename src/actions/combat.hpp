// Fighting: the auto-attack toggle, the skill abilities (hide, sneak, mend, feign death ...) and
// the combat abilities (kick, bash, backstab ...). Each asks the server only while the player can
// act in the world, and counts as done only once its message was queued.
#pragma once

#include <cstdint>
#include <string_view>

#include "actions/host.hpp"
#include "common/bytes.hpp"

namespace ov::combat {

inline constexpr std::uint16_t kAutoAttackOpcode = 0x5e55;
inline constexpr std::uint16_t kCombatAbilityOpcode = 0x5ee8;

/// Whether the player may act: in world, placed in the zone, alive, and connected in world.
bool ready(const actions::Parts& p, bool placed);

/// Asks the server to start or stop auto-attacking. Refusals replace the status line; on success
/// the flag follows, turning it on cancels a camp, and the status line and the chat log say
/// "auto-attack ON" or "auto-attack off".
void set_auto_attack(actions::Parts& p, bool placed, bool on);

/// Sends one ability message when the player may act; the echo line is added once it was queued.
/// Otherwise nothing happens and nothing is said.
void send_ability(actions::Parts& p, bool placed, std::uint16_t opcode, ByteSpan payload, std::string_view echo);

/// A combat ability (the skill id of kick, bash ...) at the target, when the player may act; a
/// player without a target is told to select one.
void combat_ability(actions::Parts& p, bool placed, std::uint32_t skill);

inline constexpr const char* kCannotAttack = "You cannot attack right now.";
inline constexpr const char* kNotConnected = "Not connected in world; no attack request sent.";
inline constexpr const char* kSelectTarget = "You must select a target.";

}  // namespace ov::combat
