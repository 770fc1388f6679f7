// The server events that change the player's items: the full inventory at zone entry, removals
// and charge or stack decrements, and the item messages the server sends for many purposes
// (merchant stock, the trade partner's offer, loot, summoned and moved items, the open world
// container). One handler per event kind, taking the states it changes.
#pragma once

#include <array>
#include <cstdint>

#include "game/crafting.hpp"
#include "game/inventory.hpp"
#include "game/loot.hpp"
#include "game/merchant.hpp"
#include "game/trade.hpp"
#include "net/event.hpp"

namespace ov::inventory {

/// Purposes of an item message.
inline constexpr std::uint32_t kMerchantStock = 100;
inline constexpr std::uint32_t kPartnerTradeItem = 101;
inline constexpr std::uint32_t kCorpseItem = 102;
inline constexpr std::uint32_t kReceivedItem = 103;
inline constexpr std::uint32_t kMovedItem = 105;
inline constexpr std::uint32_t kSummonedItem = 106;
inline constexpr std::uint32_t kWorldContainerItem = 107;

/// The worn appearance slot (0..6) an equipment slot shows in, if any.
std::optional<std::size_t> appearance_slot(std::uint32_t equipment_slot);

/// Replaces the inventory and the cursor item, empties the cursor queue and takes the visible
/// equipment's materials into `worn_materials`. True when a worn material changed (the player
/// model is then dressed again by the caller).
bool apply(State& inventory, std::array<std::uint32_t, 9>& worn_materials, const connect::Event::CharInventory& e);
/// One charge or one of a stack used up, or the item removed (with its container's contents;
/// removing the cursor item brings the next queued batch onto the cursor).
void apply(State& inventory, const connect::Event::ItemRemoved& e);
/// Routes the items by the message's purpose; items for a session that is not open are dropped.
void apply(State& inventory, merchant::MerchantSession& merchant, trade::State& trade, loot::State& loot,
           crafting::WorldState& container, const connect::Event::ItemPacket& e);

}  // namespace ov::inventory
