/*
 * Keeps one merchant session's state and the buy or sell in flight. begin and clear wrap
 * reset_view, which empties the offers, the item records and the window's choices. reply makes the
 * session ready, and only a ready session takes offers and item records. limit derives how much of
 * a slot one purchase may take, and purchase_quantity builds the buy payload only within it. A
 * transaction moves from pending to given_up on time-out or give-up, and complete_transaction or
 * complete_late end it by matching merchant, slot and kind.
 */
#include "game/merchant.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "common/log.hpp"
#include "game/chat_log.hpp"
#include "net/builders.hpp"

namespace ov::merchant {

void MerchantSession::reset_view() {
    ready = false;
    offers.clear();
    items.clear();
    selection.reset();
    quantity = 1;
    list_offset = 0;
    selling = false;
}

// reset_view leaves pending and given_up alone, so a reply from an earlier session's transaction
// is still matched.
void MerchantSession::begin(std::uint16_t merchant_id) {
    reset_view();
    open = true;
    merchant = merchant_id;
}

Closed MerchantSession::clear() {
    reset_view();
    // Open and merchant are read before closing, so a second clear reports was_open false.
    const Closed closed{open, merchant};
    open = false;
    return closed;
}

bool MerchantSession::reply(std::uint32_t merchant_id, std::uint32_t command) {
    if (!open || merchant_id != merchant) return false;
    if (command == 1) {
        ready = true;
    } else {
        // Any command but 1 ends the session; the Closed result is dropped.
        clear();
    }
    return true;
}

void MerchantSession::stock(std::uint32_t slot, std::uint32_t item_id, std::int64_t price) {
    if (!ready) return;
    // offers stays sorted by slot, so lower_bound finds the slot's entry or its insertion point;
    // an existing slot is updated even when the list is full.
    auto it = std::lower_bound(offers.begin(), offers.end(), slot,
                               [](const StockEntry& e, std::uint32_t s) { return e.slot < s; });
    if (it != offers.end() && it->slot == slot) {
        it->item_id = item_id;
        it->price = price;
        return;
    }
    if (offers.size() >= kMaxStock) {
        log::get("ov_client").warn("merchant stock full ({} offers): slot {} dropped", offers.size(), slot);
        return;
    }
    offers.insert(it, StockEntry{slot, item_id, price});
}

void MerchantSession::stock_details(std::uint32_t slot, const net::InvItem* item) {
    items.erase(slot);
    if (ready && item && item->slot == slot) {
        auto offer = std::find_if(offers.begin(), offers.end(), [&](const StockEntry& e) { return e.slot == slot; });
        if (offer != offers.end() && offer->item_id == item->item_id) items.insert_or_assign(slot, *item);
    }
    // When the selection is this slot, the quantity is clamped to the new limit; a limit of 0
    // forces it to 0.
    if (!selling && selection == slot) quantity = std::min(limit(slot), std::max<std::uint32_t>(quantity, 1));
}

void MerchantSession::remove_stock(std::uint32_t merchant_id, std::uint32_t slot) {
    if (!open || merchant_id != merchant) return;
    std::erase_if(offers, [&](const StockEntry& e) { return e.slot == slot; });
    items.erase(slot);
    if (!selling && selection == slot) {
        selection.reset();
        quantity = 1;
    }
}

std::uint32_t MerchantSession::limit(std::uint32_t slot) const {
    if (!ready) return 0;
    if (std::none_of(offers.begin(), offers.end(), [&](const StockEntry& e) { return e.slot == slot; })) return 0;
    auto it = items.find(slot);
    // Without an item record the limit is 1. For a stackable item with stack_size 20, header4 5
    // gives 5 and -1 gives 20, while -3 or no header4 gives 1.
    if (it == items.end()) return 1;
    const net::InvItem& item = it->second;
    const std::uint32_t cap = item.stackable ? std::max<std::uint32_t>(item.stack_size, 1) : 1;
    if (!item.header4) return 1;
    const std::int32_t available = *item.header4;
    if (available == -1) return cap;  // unlimited
    if (available < 0) return 1;
    return std::min(static_cast<std::uint32_t>(available), cap);
}

std::uint32_t MerchantSession::selection_limit(const inventory::Items& inventory) const {
    if (!selection) return 0;
    if (!selling) return limit(*selection);
    auto it = inventory.find(*selection);
    return it == inventory.end() ? 0 : sale_limit(it->second);
}

std::optional<Bytes> MerchantSession::purchase_quantity(std::uint32_t slot, std::uint16_t player_id,
                                                        std::uint32_t quantity_wanted) const {
    // Nothing is built while the session is not open or not ready, or for a quantity of 0 or above
    // limit.
    if (!ready || !open || quantity_wanted == 0 || quantity_wanted > limit(slot)) return std::nullopt;
    auto offer = std::find_if(offers.begin(), offers.end(), [&](const StockEntry& e) { return e.slot == slot; });
    if (offer == offers.end()) return std::nullopt;
    constexpr std::int64_t kMaxPrice = std::numeric_limits<std::uint32_t>::max();
    if (offer->price < 0 || offer->price > kMaxPrice) return std::nullopt;
    // The product runs in 64 bits and cannot wrap: price 100 for 3 gives 300, while a total above
    // 4294967295 is refused.
    const std::uint64_t total = static_cast<std::uint64_t>(offer->price) * quantity_wanted;
    if (total > static_cast<std::uint64_t>(kMaxPrice)) return std::nullopt;
    // The session's merchant came from a 16-bit spawn id (begin).
    return net::build_shop_player_buy(static_cast<std::uint16_t>(merchant), player_id, slot, quantity_wanted,
                                      static_cast<std::uint32_t>(total));
}

bool MerchantSession::begin_transaction(std::uint32_t slot, TransactionKind kind, std::uint64_t now_ms) {
    // Only one transaction waits at a time, and kind None cannot be begun.
    if (pending.kind != TransactionKind::None || kind == TransactionKind::None) return false;
    pending = PendingTransaction{merchant, slot, kind, now_ms};
    return true;
}

bool MerchantSession::complete_transaction(std::uint32_t merchant_id, std::uint32_t slot, TransactionKind kind) {
    if (pending.kind == TransactionKind::None || pending.kind != kind || pending.merchant != merchant_id ||
        pending.slot != slot) {
        return false;
    }
    pending.kind = TransactionKind::None;
    return true;
}

bool MerchantSession::complete_late(std::uint32_t merchant_id, std::uint32_t slot, TransactionKind kind) {
    // given_up is oldest first, so find_if takes the oldest match.
    const auto it = std::find_if(given_up.begin(), given_up.end(), [&](const PendingTransaction& t) {
        return t.kind == kind && t.merchant == merchant_id && t.slot == slot;
    });
    if (it == given_up.end()) return false;
    given_up.erase(it);
    return true;
}

bool MerchantSession::expire_transaction(std::uint64_t now_ms) {
    if (pending.kind == TransactionKind::None) return false;
    // A request sent at 1000 ms is given up from 16000 ms on.
    if (now_ms < pending.sent_ms + kReplyTimeoutMs) return false;
    return give_up_transaction();
}

bool MerchantSession::give_up_transaction() {
    if (pending.kind == TransactionKind::None) return false;
    // At 16 entries the oldest is dropped before appending, so given_up never exceeds kMaxGivenUp.
    if (given_up.size() >= kMaxGivenUp) given_up.erase(given_up.begin());
    given_up.push_back(pending);
    pending.kind = TransactionKind::None;
    return true;
}

void MerchantSession::select(std::uint32_t slot) {
    selection = slot;
    quantity = 1;
}

void MerchantSession::set_quantity(std::uint32_t value, const inventory::Items& inventory) {
    // Values below 1 become 1, then selection_limit caps them; with no selection the cap is 0.
    quantity = std::min(selection_limit(inventory), std::max<std::uint32_t>(value, 1));
}

void MerchantSession::set_list_offset(std::uint64_t value) {
    list_offset = value;
    selection.reset();
    quantity = 1;
}

void MerchantSession::set_mode(bool selling_mode) {
    selling = selling_mode;
    list_offset = 0;
    // The selection is a merchant slot when buying and an inventory slot when selling, so a mode
    // change drops it.
    selection.reset();
    quantity = 1;
}

std::uint32_t sale_limit(const net::InvItem& item) {
    if (!item.droppable) return 0;
    if (!item.stackable) return 1;
    // A negative count counts as 0: stack_size 20 with count 35 gives 20, and a stack_size of 0 is
    // taken as 1.
    const auto count = static_cast<std::uint32_t>(std::max<std::int32_t>(item.count, 0));
    return std::min(std::max<std::uint32_t>(item.stack_size, 1), count);
}

void expire_transaction(MerchantSession& session, chat_log::Log& chat, std::uint64_t now_ms) {
    // Copied first because expire_transaction resets pending's kind, and the log line names the
    // transaction that was given up.
    const PendingTransaction given_up = session.pending;
    if (!session.expire_transaction(now_ms)) return;
    log::get("ov_client")
        .warn("merchant transaction without reply: npc={} slot={} kind={}", given_up.merchant, given_up.slot,
              static_cast<unsigned>(given_up.kind));
    chat.push(std::string(kReplyDelayedText));
}

}  // namespace ov::merchant
