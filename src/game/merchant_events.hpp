// The server's side of a shop visit: the merchant's answer to the open request, the end of the
// session, a completed purchase or sale, and a sold-out offer. The merchant's stock itself
// arrives as item messages (inventory_events.hpp).
#pragma once

#include <cstdint>

#include "game/chat_log.hpp"
#include "game/coins.hpp"
#include "game/inventory.hpp"
#include "game/merchant.hpp"
#include "net/event.hpp"

namespace ov::merchant {

/// The open-window code of the merchant window.
inline constexpr std::uint8_t kMerchantWindow = 3;

/// A matching answer shows the merchant window while the session stays open, and closes it
/// when the merchant refused.
void apply(MerchantSession& session, std::uint8_t& open_window, const connect::Event::MerchantOpen& e);
void apply(MerchantSession& session, std::uint8_t& open_window, const connect::Event::MerchantEnd& e);
/// The pending transaction's answer: a sale takes the quantity off the sold stack, a purchase
/// takes the price off the purse (`pocket`, platinum first; nullptr without a profile), in 64-bit
/// copper. Answers that match no pending transaction change nothing.
void apply(MerchantSession& session, inventory::Items& inventory, coins::PlatinumFirst* pocket, chat_log::Log& chat,
           const connect::Event::ShopTransaction& e);
void apply(MerchantSession& session, const connect::Event::MerchantStockRemoved& e);

}  // namespace ov::merchant
