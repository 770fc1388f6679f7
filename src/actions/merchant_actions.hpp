// Shopping: opening and closing a merchant's shop, and buying and selling with quantities. One
// buy or sale waits for the server's answer at a time (the merchant session's pending
// transaction, answered by the merchant events in game/merchant_events.hpp or given up after
// its reply time-out). Refusals are one sentence in the chat log.
#pragma once

#include <cstdint>

#include "actions/host.hpp"

namespace ov::merchant_actions {

inline constexpr std::uint16_t kOpenOpcode = 0x45f9;
inline constexpr std::uint16_t kCloseOpcode = 0x7e03;
inline constexpr std::uint16_t kBuyOpcode = 0x221e;
inline constexpr std::uint16_t kSellOpcode = 0x0e13;

inline constexpr const char* kNoTarget = "You have no target to trade with.";
inline constexpr const char* kRequesting = "Requesting merchant stock. Stand close to the merchant.";
inline constexpr const char* kSelectFirst = "Select an available item and valid quantity first.";
inline constexpr const char* kTooPoor = "You do not have enough money to buy that item.";
inline constexpr const char* kWaiting = "Waiting for the previous merchant transaction.";
inline constexpr const char* kCursorBusy = "Put down the item on your cursor first.";
inline constexpr const char* kNoDrop = "NO DROP items cannot be sold.";
inline constexpr const char* kGone = "That sale quantity is no longer available.";
inline constexpr const char* kNotEmpty = "Empty the container before selling it.";

/// Asks the current target for its shop (ending an open one first). The session begins once the
/// request was queued; without a target the player is told, without a connection nothing happens.
void open_merchant(actions::Parts& p);

/// Ends the session, tells the merchant (when one was open and a connection exists) and closes
/// the merchant window.
void close_merchant(actions::Parts& p);

/// Buys `quantity` of a stock slot: the quantity and price first, then the purse, then one
/// transaction at a time. `now_ms` stamps the transaction for its reply time-out.
void buy_item(actions::Parts& p, std::uint32_t stock_slot, std::uint32_t quantity, std::uint64_t now_ms);

/// Sells `quantity` of a carried item (general slots and their bags only).
void sell_item(actions::Parts& p, std::uint32_t slot, std::uint32_t quantity, std::uint64_t now_ms);

}  // namespace ov::merchant_actions
