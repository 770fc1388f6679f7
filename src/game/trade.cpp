/*
 * Keeps the client's trade state: the partner's offer, an incoming request, and the accept and
 * cancel actions. accept and cancel send their packets through `send` and change state only when
 * the send succeeds. Any change to the partner's offer clears both acceptances, so the changed
 * offer must be accepted again.
 */
#include "game/trade.hpp"

#include "game/chat_log.hpp"
#include "net/builders.hpp"

namespace ov::trade {
namespace {

// The third field of the busy reply.
constexpr std::uint32_t kBusyMarker = 0xFFFFEF01u;

// Inclusive ranges: 8 slots and then 80.
bool trade_slot(std::uint32_t slot) { return (slot >= 3000 && slot <= 3007) || (slot >= 3031 && slot <= 3110); }

}  // namespace

bool PartnerOffer::item(net::InvItem offered) {
    // An item landing on an occupied slot replaces what was there; an empty item or an
    // out-of-range slot is refused.
    if (offered.slot >= kTradeSlots || offered.item_id == 0) return false;
    const std::uint32_t slot = offered.slot;
    items.insert_or_assign(slot, std::move(offered));
    partner_accepted = false;
    own_accepted = false;
    return true;
}

bool PartnerOffer::add_coins(std::size_t denomination, std::uint32_t amount) {
    if (denomination > 3 || amount == 0) return false;
    // The sum is widened to 64 bits so it cannot wrap before the kMaxCount check; denominations
    // run from 0 to 3.
    const std::uint64_t after = std::uint64_t{coins[denomination]} + amount;
    if (after > coins::kMaxCount) return false;
    coins[denomination] = static_cast<std::uint32_t>(after);
    partner_accepted = false;
    own_accepted = false;
    return true;
}

void State::reset() {
    partner.reset();
    incoming_request.reset();
    own_coins = {};
    offer = PartnerOffer{};
    session_open = false;
}

std::optional<coins::Plan> plan_coin_offer(bool enabled, const coins::ByCode& pocket, const coins::ByCode& offered,
                                           std::size_t denomination, std::uint32_t amount) {
    return coins::plan_move(enabled, coins::kPocket, coins::kTrade, pocket, offered, denomination, amount);
}

// Twelve bytes: the requester, our own id, then the marker.
Bytes busy(std::uint32_t requester, std::uint32_t own_id) {
    ByteWriter w(12);
    w.u32(requester).u32(own_id).u32(kBusyMarker);
    return w.take();
}

void clear_trade_items(inventory::Items& inventory) {
    std::erase_if(inventory, [](const auto& entry) { return trade_slot(entry.first); });
}

void accept(State& trade, chat_log::Log& chat, std::uint8_t& open_window, std::uint16_t own_id, outgoing::Send send) {
    // Does nothing while a trade is already open.
    if (trade.partner) return;
    if (!trade.incoming_request) {
        chat.push("No one is trying to trade with you.");
        return;
    }
    const std::uint32_t requester = *trade.incoming_request;
    // The acknowledgement: [0] u32 requester  [4] u32 own spawn id.
    ByteWriter ack(8);
    ack.u32(requester).u32(own_id);
    // The state changes only after the acknowledgement is queued, so a failed send keeps the
    // request available to accept again.
    if (!send(kAcknowledgeOpcode, ack.take())) return;
    trade.incoming_request.reset();
    trade.partner = requester;
    trade.session_open = true;
    trade.own_coins = {};
    trade.offer = PartnerOffer{};
    open_window = kTradeWindow;
}

void cancel(State& trade, inventory::Items& inventory, chat_log::Log& chat, std::uint8_t& open_window,
            std::uint16_t own_id, outgoing::Send send) {
    if (!trade.partner) return;
    // A failed send leaves the whole trade in place: the server still has it open.
    if (!send(kCancelOpcode, net::build_cancel_trade(own_id))) {
        chat.push(kCancelNotQueued);
        return;
    }
    trade.reset();
    // Removes the local copies of our offered items from the inventory.
    clear_trade_items(inventory);
    chat.push("Trade cancelled; the server returns offered items and coins.");
    if (open_window == kTradeWindow) open_window = 0;
}

}  // namespace ov::trade
