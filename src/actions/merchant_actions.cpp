/*
 * Turns shop clicks into shop requests on the front-door connection and guards them with the
 * session's merchant state. Opening and closing pair the session's begin and clear with the open
 * and end messages. Buying and selling check the stock, the purse or the carried item, then claim
 * the session's single transaction with begin_transaction before sending, and release it with
 * complete_transaction when the send fails, so the shop does not stay waiting until the time-out.
 * Refusals become one chat line; a missing connection is silent.
 */
#include "actions/merchant_actions.hpp"

#include "common/log.hpp"
#include "game/coins.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "ui/interface_state.hpp"
#include "ui/window_codes.hpp"

namespace ov::merchant_actions {
namespace {

using merchant::TransactionKind;

spdlog::logger& app_log() { return log::get("ov_client"); }

/// The pack's coins in copper; 0 without a profile.
std::uint64_t pack_copper(const actions::Parts& p) {
    const auto& profile = p.session.character.profile;
    return profile ? coins::total_copper(profile->coins) : 0;
}

// Slots 22 to 29 are the general slots and 251 to 330 their bag sub-slots, ten per general slot:
// 22 holds 251 to 260, 29 holds 321 to 330.
bool general_or_bag_slot(std::uint32_t slot) { return (slot >= 22 && slot <= 29) || (slot >= 251 && slot <= 330); }

/// Whether any of the ten sub-slots of a container in general slot `slot` holds an item (a bag
/// inside a bag has none).
bool holds_items(const actions::Parts& p, std::uint32_t slot) {
    if (slot < 22 || slot > 29) return false;
    const auto& items = p.session.inventory.items;
    // Sub-slots are slot*10+31 to slot*10+40; for general slot 23 that is 261 to 270.
    for (std::uint32_t sub = slot * 10 + 31; sub <= slot * 10 + 40; ++sub)
        if (items.contains(sub)) return true;
    return false;
}

}  // namespace

void open_merchant(actions::Parts& p) {
    const auto target = p.session.player.target;
    if (!target) return p.session.chat.push(kNoTarget);
    // An open shop is closed first, which tells its merchant.
    if (p.session.merchant.open) close_merchant(p);
    auto& c = p.door.connection;
    if (!c) return;
    if (!c->send_raw(kOpenOpcode, net::build_shop_request(*target, p.session.player.spawn_id))) return;
    // The session begins only once the open request was queued, so a failed send leaves no
    // half-open shop.
    p.session.merchant.begin(*target);
    p.session.chat.push(kRequesting);
    app_log().info("merchant open request: merchant={}", *target);
}

void close_merchant(actions::Parts& p) {
    // clear hands back whether a shop was open and which merchant it was, so the end message can
    // still name it after the state is gone.
    const merchant::Closed closed = p.session.merchant.clear();
    if (auto& c = p.door.connection; closed.was_open && c)
        c->send_raw(kCloseOpcode,
                    net::build_shop_end(static_cast<std::uint16_t>(closed.merchant), p.session.player.spawn_id));
    if (p.interface.open_window == window_code::kMerchant) p.interface.open_window = window_code::kNone;
}

void buy_item(actions::Parts& p, std::uint32_t stock_slot, std::uint32_t quantity, std::uint64_t now_ms) {
    merchant::MerchantSession& shop = p.session.merchant;
    // purchase_quantity builds the whole buy message, or nothing when the slot or quantity is not
    // valid; the price is then read back out of that message.
    const auto message = shop.purchase_quantity(stock_slot, p.session.player.spawn_id, quantity);
    if (!message) return p.session.chat.push(kSelectFirst);
    ByteReader total_field(*message);
    // The total is the 32-bit field after the message's first 20 bytes.
    total_field.skip(20);
    const std::uint32_t total = total_field.u32();
    // The purse is checked before the connection, so a player without the money is told so even
    // without a connection.
    if (pack_copper(p) < total) return p.session.chat.push(kTooPoor);
    auto& c = p.door.connection;
    if (!c) return;
    // begin_transaction refuses while another buy or sale waits; ready and open also refuse a shop
    // still loading or already closed.
    if (!shop.ready || !shop.open || !shop.begin_transaction(stock_slot, TransactionKind::Buy, now_ms))
        return p.session.chat.push(kWaiting);
    if (!c->send_raw(kBuyOpcode, *message)) {
        // The transaction just claimed is released, so the next buy is not blocked.
        if (shop.open) shop.complete_transaction(shop.merchant, stock_slot, TransactionKind::Buy);
        return;
    }
    app_log().info("merchant buy request: merchant={} slot={} quantity={} total={}", shop.merchant, stock_slot,
                   quantity, total);
}

void sell_item(actions::Parts& p, std::uint32_t slot, std::uint32_t quantity, std::uint64_t now_ms) {
    merchant::MerchantSession& shop = p.session.merchant;
    // Sales stay silent until the shop is both open and ready.
    if (!shop.open || !shop.ready) return;
    if (p.session.inventory.cursor) return p.session.chat.push(kCursorBusy);
    if (!general_or_bag_slot(slot)) return;
    const net::InvItem* item = p.session.inventory.find(slot);
    if (!item) return;
    if (!item->droppable) return p.session.chat.push(kNoDrop);
    // Zero and anything above the item's sale limit are refused with the same message.
    if (quantity == 0 || quantity > merchant::sale_limit(*item)) return p.session.chat.push(kGone);
    // For an item of class 1 in a general slot, anything in its ten sub-slots blocks the sale.
    if (item->item_class == 1 && holds_items(p, slot)) return p.session.chat.push(kNotEmpty);
    auto& c = p.door.connection;
    if (!c) return;
    if (!shop.begin_transaction(slot, TransactionKind::Sell, now_ms)) return p.session.chat.push(kWaiting);
    const auto merchant_id = static_cast<std::uint16_t>(shop.merchant);
    if (!c->send_raw(kSellOpcode, net::build_shop_player_sell(merchant_id, slot, quantity))) {
        // The transaction just claimed is released on a failed send.
        shop.complete_transaction(shop.merchant, slot, TransactionKind::Sell);
        return;
    }
    app_log().info("merchant sell request: merchant={} slot={} quantity={}", shop.merchant, slot, quantity);
}

}  // namespace ov::merchant_actions
