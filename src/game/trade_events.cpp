/*
 * Turns the server's trade events into changes of the trade State, the chat log and the
 * open-window code. Each handler first checks that the event fits the current partner and session,
 * and drops it silently otherwise. A request stores incoming_request and may call accept at once,
 * which sets the partner. TradeStarted needs that partner, and the coin and acceptance events need
 * the open session that TradeStarted creates. A cancelled finish hands over to cancel, which sends
 * the cancel to the server; any other finish resets everything locally.
 */
#include "game/trade_events.hpp"

#include <fmt/format.h>

#include <limits>
#include <string>

#include "common/log.hpp"

namespace ov::trade {
namespace {

spdlog::logger& logger() { return log::get("ov_client"); }

// Windows during which a request is not accepted automatically: merchant, loot, bank.
bool window_blocks_acceptance(std::uint8_t open_window) {
    return open_window == 3 || open_window == 5 || open_window == 6;
}

std::string actor_name(const entity::World& actors, std::uint32_t spawn_id) {
    // The actor table is keyed by 16-bit ids, so a larger requester id yields an empty name and
    // the chat line begins " wishes to trade with you.".
    if (spawn_id > std::numeric_limits<std::uint16_t>::max()) return {};
    const entity::Entity* actor = actors.find(static_cast<std::uint16_t>(spawn_id));
    return actor ? actor->name : std::string();
}

}  // namespace

void apply(State& trade, chat_log::Log& chat, std::uint8_t& open_window, const connect::Event::TradeRequest& e,
           const entity::World& actors, const Player& player, outgoing::Send send) {
    // Any set partner counts, whether the trade is only requested or already open. The request is
    // then neither stored nor announced.
    if (trade.partner) {
        send(kBusyOpcode, busy(e.requester_id, player.own_id));
        return;
    }
    // A later request overwrites an earlier unanswered one, so only the newest requester can be
    // accepted.
    trade.incoming_request = e.requester_id;
    chat.push(fmt::format("{} wishes to trade with you. (/tradeaccept)", actor_name(actors, e.requester_id)));
    // Accepted on the player's behalf when nothing else holds the player's attention; the
    // request stays for the command otherwise.
    if (!player.dead && !window_blocks_acceptance(open_window) && !player.cursor_busy) {
        accept(trade, chat, open_window, player.own_id, send);
    }
}

void apply(State& trade, std::uint8_t& open_window, const connect::Event::TradeStarted& e) {
    // Comparing the optional with the id also rejects a start that arrives when no partner is set.
    if (trade.partner != e.partner_id) return;
    // A repeated start for a session that is already open keeps both coin offers. Only a fresh
    // session clears them.
    if (!trade.session_open) {
        trade.own_coins = {};
        trade.offer = PartnerOffer{};
    }
    trade.incoming_request.reset();
    trade.session_open = true;
    open_window = kTradeWindow;
}

void apply(State& trade, const connect::Event::TradeCoins& e, std::uint16_t own_id) {
    // Events whose spawn id is not the player's are dropped, as are amounts of zero or less,
    // because the signed amount is cast to unsigned below.
    if (!trade.session_open || !trade.partner || e.spawn_id != own_id || e.amount <= 0) return;
    // A refused addition (code above 3, or a total past the maximum) is dropped without a log
    // line. For example, adding 5 to 10 logs total=15.
    if (!trade.offer.add_coins(e.coin_kind, static_cast<std::uint32_t>(e.amount))) return;
    logger().info("partner trade coins: denomination={} delta={} total={}", e.coin_kind, e.amount,
                  trade.offer.coins[e.coin_kind]);
}

void apply(State& trade, const connect::Event::TradePartnerAccepted& e) {
    // Only the current partner in an open session can set partner_accepted. own_accepted is left
    // alone.
    if (!trade.session_open || trade.partner != e.spawn_id) return;
    trade.offer.partner_accepted = true;
    logger().info("trade partner accepted: {}", e.spawn_id);
}

void apply(State& trade, chat_log::Log& chat, const connect::Event::TradeBusy& e, std::uint16_t own_id) {
    // word0 names who the answer is for, word1 the player who is busy.
    if (e.word0 != own_id || trade.partner != e.word1 || trade.session_open) return;
    trade.partner.reset();
    chat.push("That player is busy and cannot trade right now.");
}

void apply(State& trade, inventory::Items& inventory, chat_log::Log& chat, std::uint8_t& open_window,
           const connect::Event::TradeFinished& e, std::uint16_t own_id, outgoing::Send send) {
    // Here cancel sends the cancel and does the reset itself, or leaves the whole trade in place
    // when it cannot be queued.
    if (!e.completed && trade.partner) {
        cancel(trade, inventory, chat, open_window, own_id, send);
        return;
    }
    clear_trade_items(inventory);
    trade.reset();
    // The window code is cleared only while it still shows the trade window, so another window the
    // player opened stays.
    if (open_window == kTradeWindow) open_window = 0;
    chat.push(e.completed ? "Trade complete." : "Trade cancelled.");
}

}  // namespace ov::trade
