// Trading with another player (or handing items to an NPC): asking the target to trade,
// accepting another player's request, putting coins in, and cancelling. The server opens,
// updates and ends the trade through the trade events (game/trade_events.hpp); the player's
// own offered items are moved in and out by the item moves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "actions/host.hpp"

namespace ov::trade_actions {

inline constexpr std::uint16_t kRequestOpcode = 0x372f;

inline constexpr const char* kNoTarget = "You have no target to trade with.";
inline constexpr const char* kWaiting = "Waiting for the current trade request.";
inline constexpr const char* kRequested = "You request to trade.";

/// Asks the current target to trade; with a trade open the window shows again instead, and a
/// request still unanswered is said to wait. The trade is requested once the request was queued.
void trade_request(actions::Parts& p);

/// Accepts another player's request (nothing while a trade exists).
void trade_accept(actions::Parts& p);

/// Cancels the trade: once the cancel was queued every part of it ends, the offered items leave
/// the pack (the server returns them) and the trade window closes. When it could not be queued
/// the trade stays, window and all, and the player is told. True when no trade is left.
bool trade_cancel(actions::Parts& p);

/// Puts `amount` coins of a denomination (0 copper .. 3 platinum) into the open trade window's
/// offer; once the move was queued the purse and the offer change and both acceptances clear.
/// Anything the plan refuses does nothing.
void trade_offer_coin(actions::Parts& p, std::size_t denomination, std::uint32_t amount);

}  // namespace ov::trade_actions
