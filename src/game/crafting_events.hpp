// The server's side of world containers and combines: the answer to opening a container, the
// container emptied after the player closed it, and the acknowledgement of a manual combine
// (its items arrive as inventory events).
#pragma once

#include <cstdint>

#include "game/chat_log.hpp"
#include "game/crafting.hpp"
#include "game/inventory.hpp"
#include "net/event.hpp"

namespace ov::crafting {

/// The open-window code the inventory window has; an opened container shows beside it.
inline constexpr std::uint8_t kInventoryWindow = 1;

/// A matching answer either opens the container (its old contents are cleared and the
/// inventory window opens) or says someone else is using it. True when a container opened: the
/// caller then closes the open bag and ends transient input.
bool apply(WorldState& container, inventory::Items& inventory, chat_log::Log& chat, std::uint8_t& open_window,
           const connect::Event::WorldContainerOpen& e, std::uint16_t own_id);
void apply(WorldState& container, inventory::Items& inventory, const connect::Event::WorldContainerCleared& e);
void apply(Combine& combine, const connect::Event::CombineResult& e);

}  // namespace ov::crafting
