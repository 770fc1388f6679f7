// The inspection messages: another player asks to see the player's equipment, and the answer
// to the player's own inspection of an actor.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "game/chat_log.hpp"
#include "game/entity.hpp"
#include "game/inspection.hpp"
#include "game/inventory.hpp"
#include "game/outgoing.hpp"
#include "net/event.hpp"

namespace ov::inspection {

/// Another player inspects the player: the worn items and the note stored for this character
/// are sent back (0x2403). Requests about other actors are not answered.
void apply(const inventory::Items& inventory, const connect::Event::InspectionRequest& e, std::uint16_t own_id,
           const Identity& who, const std::map<std::string, std::string>& notes, outgoing::Send send);
/// The equipment lines go to the chat log; for the inspect target the rows and the note are
/// kept and the inspect window opens.
void apply(State& inspection, chat_log::Log& chat, std::uint8_t& open_window, const connect::Event::InspectAnswer& e,
           const entity::World& actors);

}  // namespace ov::inspection
