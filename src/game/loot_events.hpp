// The server's side of looting a corpse: the answer to the loot request, the end of the loot
// session, and the echo of a request for one item. The corpse's items arrive as item messages
// (inventory_events.hpp).
#pragma once

#include <cstdint>

#include "game/chat_log.hpp"
#include "game/loot.hpp"
#include "net/event.hpp"

namespace ov::loot {

/// Response 1 opens the loot window with the corpse's coins; the others are refusals, written
/// to the chat log, that end the session.
void apply(State& loot, chat_log::Log& chat, std::uint8_t& open_window, const connect::Event::LootResponse& e);
void apply(State& loot, std::uint8_t& open_window, const connect::Event::LootSessionEnd& e);
/// Settles the pending request with the echo (a refused echo ends it), then finishes it when
/// its item has come too.
void apply(State& loot, const connect::Event::LootItemEcho& e);

}  // namespace ov::loot
