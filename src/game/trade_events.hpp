// The server's side of a trade with another player: another player's request (answered busy
// while trading, else announced and, when the player is free, accepted at once), the start of
// the trade, the partner's coins and acceptance, a busy partner, and the end of the trade. The
// partner's items arrive as item messages (inventory_events.hpp).
#pragma once

#include <cstdint>

#include "game/chat_log.hpp"
#include "game/entity.hpp"
#include "game/inventory.hpp"
#include "game/outgoing.hpp"
#include "game/trade.hpp"
#include "net/event.hpp"

namespace ov::trade {

/// What the automatic acceptance of a request looks at besides the open window.
struct Player {
    std::uint16_t own_id = 0;
    bool dead = false;
    bool cursor_busy = false;  ///< an item is on the cursor
};

/// While a partner is set the busy answer is sent. Otherwise the request is stored and
/// announced with the requester's name as the actor table has it, and accepted at once (`accept`)
/// unless the player is dead, holds an item on the cursor, or has the merchant, loot or bank
/// window open; the player accepts later with the command then.
void apply(State& trade, chat_log::Log& chat, std::uint8_t& open_window, const connect::Event::TradeRequest& e,
           const entity::World& actors, const Player& player, outgoing::Send send);
/// The server opened the trade with the partner: the session opens (fresh offers unless it was
/// open already) and the trade window shows.
void apply(State& trade, std::uint8_t& open_window, const connect::Event::TradeStarted& e);
void apply(State& trade, const connect::Event::TradeCoins& e, std::uint16_t own_id);
void apply(State& trade, const connect::Event::TradePartnerAccepted& e);
void apply(State& trade, chat_log::Log& chat, const connect::Event::TradeBusy& e, std::uint16_t own_id);
/// A cancel while a partner is set cancels through `cancel` (which answers the server); any
/// other end clears the trade and the offered items and tells the player.
void apply(State& trade, inventory::Items& inventory, chat_log::Log& chat, std::uint8_t& open_window,
           const connect::Event::TradeFinished& e, std::uint16_t own_id, outgoing::Send send);

}  // namespace ov::trade
