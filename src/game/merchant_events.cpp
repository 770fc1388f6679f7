#include "game/merchant_events.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "common/log.hpp"
#include "game/db.hpp"

namespace ov::merchant {
namespace {

spdlog::logger& logger() { return log::get("ov_client"); }

void sell_from(inventory::Items& inventory, std::uint32_t slot, std::uint32_t quantity) {
    auto it = inventory.find(slot);
    if (it == inventory.end()) return;
    net::InvItem& item = it->second;
    if (item.stackable) {
        const std::int64_t sold = std::min<std::int64_t>(quantity, std::numeric_limits<std::int32_t>::max());
        const std::int64_t left = std::int64_t{item.count} - sold;
        if (left > 0) {
            item.count = static_cast<std::int32_t>(left);
            return;
        }
    }
    inventory.erase(it);
}

}  // namespace

void apply(MerchantSession& session, std::uint8_t& open_window, const connect::Event::MerchantOpen& e) {
    if (!session.reply(e.merchant_id, e.reply)) return;
    if (session.open) {
        open_window = kMerchantWindow;
    } else if (open_window == kMerchantWindow) {
        open_window = 0;
    }
    logger().info("merchant reply: npc={} command={}", e.merchant_id, e.reply);
}

void apply(MerchantSession& session, std::uint8_t& open_window, const connect::Event::MerchantEnd&) {
    // The merchant ended the visit (a server refuses a purchase or sale this way, with a line
    // saying why): the answer a transaction waits for will not come, so it is given up now rather
    // than with the delayed line; a reply that comes after all is still applied.
    if (session.give_up_transaction()) logger().info("merchant transaction ended by the merchant");
    session.clear();
    if (open_window == kMerchantWindow) open_window = 0;
}

void apply(MerchantSession& session, inventory::Items& inventory, coins::PlatinumFirst* pocket, chat_log::Log& chat,
           const connect::Event::ShopTransaction& e) {
    const net::ShopTransaction& t = e.transaction;
    const TransactionKind kind = e.sell ? TransactionKind::Sell : TransactionKind::Buy;
    if (!session.complete_transaction(t.merchant_id, t.slot, kind)) {
        // The server did answer a transaction given up for being overdue: what it did still counts.
        if (!session.complete_late(t.merchant_id, t.slot, kind)) return;
        logger().info("merchant reply after its time-out: npc={} slot={} sold={}", t.merchant_id, t.slot, e.sell);
    }
    if (e.sell) {
        sell_from(inventory, t.slot, t.quantity);
    } else if (pocket) {
        const std::uint64_t total = coins::total_copper(*pocket);
        *pocket = coins::split_copper(total > t.price ? total - t.price : 0);
    }
    chat.push(fmt::format("{} {} item(s) for {}.", e.sell ? "Sold" : "Bought", t.quantity, db::coin(t.price)));
    logger().info("merchant transaction: npc={} slot={} sold={} quantity={} price={}", t.merchant_id, t.slot, e.sell,
                  t.quantity, t.price);
}

void apply(MerchantSession& session, const connect::Event::MerchantStockRemoved& e) {
    session.remove_stock(e.merchant_id, e.slot);
}

}  // namespace ov::merchant
