// Looting a corpse: asking for the corpse's items, taking them one at a time, and ending the
// loot. The server answers with the loot window's contents and with each item taken; those
// answers are applied by the loot events (game/loot_events.hpp), which finish a request once
// both its echo and its item have come.
#pragma once

#include <cstdint>

#include "actions/host.hpp"

namespace ov::loot_actions {

inline constexpr std::uint16_t kLootRequestOpcode = 0x6f90;
inline constexpr std::uint16_t kLootItemOpcode = 0x7081;
inline constexpr std::uint16_t kEndLootOpcode = 0x2316;

inline constexpr const char* kNoTarget = "You have no target to loot.";

/// Asks to loot the current target: a loot already open is ended first; without a target the
/// player is told. The loot session is the target from now on, also without a connection (the
/// request then goes nowhere and no answer opens the window).
void loot_target(actions::Parts& p);

/// Asks for the corpse item in `slot`: only while no other request waits, for a slot the corpse
/// lists, with a loot open and a connection; the request waits once it was queued.
void loot_item(actions::Parts& p, std::uint16_t slot);

/// Ends looting: the waiting request is dropped, the server is told which corpse (when one was
/// open and a connection exists), the list empties and the loot window closes.
void end_loot(actions::Parts& p);

}  // namespace ov::loot_actions
