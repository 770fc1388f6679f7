/*
 * Carries out the player's trade actions against the session's trade state and the door's
 * connection. Each action sends its message first and changes the trade, purse or chat only once
 * the send succeeded. Accepting and cancelling go through the trade module, which gets the sender
 * built by send_to.
 */
#include "actions/trade_actions.hpp"

#include "common/log.hpp"
#include "game/coins.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "game/trade.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "ui/interface_state.hpp"
#include "ui/window_codes.hpp"

namespace ov::trade_actions {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

// The sender is false when there is no connection or the send fails. It holds `p` by reference, so
// it must not outlive the call it is made for.
auto send_to(actions::Parts& p) {
    return [&p](std::uint16_t opcode, ByteSpan payload) {
        return p.door.connection && p.door.connection->send_raw(opcode, payload);
    };
}

}  // namespace

void trade_request(actions::Parts& p) {
    trade::State& t = p.session.trade;
    // With a partner already set, no second request goes out: an open session shows the window
    // again, and an unanswered one gets the wait notice.
    if (t.partner) {
        if (t.session_open)
            p.interface.open_window = window_code::kTrade;
        else
            p.session.chat.push(kWaiting);
        return;
    }
    const auto target = p.session.player.target;
    if (!target) return p.session.chat.push(kNoTarget);
    auto& c = p.door.connection;
    // Without a connection, or when the send fails, nothing changes and nothing is said.
    if (!c || !c->send_raw(kRequestOpcode, net::build_trade_request(*target, p.session.player.spawn_id))) return;
    t.partner = *target;
    t.session_open = false;
    t.own_coins = {};
    t.offer = trade::PartnerOffer{};
    p.session.chat.push(kRequested);
    app_log().info("trade request: target={}", *target);
}

void trade_accept(actions::Parts& p) {
    trade::accept(p.session.trade, p.session.chat, p.interface.open_window, p.session.player.spawn_id, send_to(p));
}

bool trade_cancel(actions::Parts& p) {
    trade::State& t = p.session.trade;
    // With no trade at all, there is nothing to cancel and none is left.
    if (!t.partner) return true;
    // Not queued, the trade stays, window and all, so it can be cancelled again.
    trade::cancel(t, p.session.inventory.items, p.session.chat, p.interface.open_window, p.session.player.spawn_id,
                  send_to(p));
    // The result is read back from the state, because a queued cancel is what clears the partner.
    return !t.partner;
}

void trade_offer_coin(actions::Parts& p, std::size_t denomination, std::uint32_t amount) {
    trade::State& t = p.session.trade;
    auto& profile = p.session.character.profile;
    if (!t.partner || p.interface.open_window != window_code::kTrade || !profile) return;
    const auto plan =
        trade::plan_coin_offer(t.session_open, coins::by_code(profile->coins), t.own_coins, denomination, amount);
    // A refused plan means nothing is sent and nothing changes.
    if (!plan) return;
    auto& c = p.door.connection;
    if (!c || !c->send_raw(coins::kCoinMoveOpcode, plan->record)) return;
    // The purse is rewritten only after the move was queued. The denomination's count becomes the
    // plan's source, and the pack is stored platinum first again.
    coins::ByCode pack = coins::by_code(profile->coins);
    pack[denomination] = plan->source;
    profile->coins = coins::platinum_first(pack);
    t.own_coins[denomination] = plan->destination;
    t.offer.own_accepted = false;
    t.offer.partner_accepted = false;
    app_log().info("trade coin offer: denomination={} amount={} offered={}", denomination, amount, plan->destination);
}

}  // namespace ov::trade_actions
