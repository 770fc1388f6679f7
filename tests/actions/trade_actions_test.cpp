// Trading against a recording zone peer: the request and its refusals, another player's request
// accepted, coins put in (clearing both acceptances) with their exact bytes, and the cancel that
// takes only the offered items away, or keeps the whole trade when it could not be queued.
#include "actions/trade_actions.hpp"

#include <gtest/gtest.h>

#include "actions_fixture.hpp"
#include "common/bytes.hpp"
#include "game/profile.hpp"
#include "game/trade_events.hpp"

namespace ov {
namespace {

using test::words;

// The player is spawn 10 and targets Pell, spawn 92, who is present in the actor table. The purse
// index 0 holds the five platinum, which the coin case draws from.
struct Trading : test::PeerActionsFixture {
    void SetUp() override {
        door.phase = front_door::Phase::InWorld;
        session.player.spawn_id = 10;
        entity::Entity pell;
        pell.spawn_id = 92;
        pell.name = "Pell";
        session.actors.actors[92] = pell;
        session.player.target = 92;
        session.character.profile.emplace();
        session.character.profile->coins = {5, 0, 0, 0};  // five platinum
    }
    // Puts an item with id 1000 plus the slot into that inventory slot, overwriting whatever was
    // there.
    void give(std::uint32_t slot) {
        net::InvItem i;
        i.slot = slot;
        i.item_id = 1000 + slot;
        session.inventory.items[slot] = i;
    }
    /// The server opens the trade the player asked for.
    void started() { trade::apply(session.trade, interface.open_window, connect::Event::TradeStarted{92}); }
    // Returns an empty string when no chat line exists yet, so the first refusal can be compared
    // directly.
    std::string last_line() const { return session.chat.lines.empty() ? "" : session.chat.lines.back(); }
};

// The first request sends the target's id and then the player's (92 and 10) as words. A second
// request before the server answers only says it is waiting. Once the trade is open, a request
// reopens the trade window and sends nothing. Accepting the incoming request from 93 sends {93,
// 10} and makes 93 the partner.
TEST_F(Trading, ARequestWaitsForTheServerAndAnOpenTradeShowsAgain) {
    auto p = parts();
    connect();
    session.player.target.reset();
    trade_actions::trade_request(p);
    EXPECT_EQ(last_line(), trade_actions::kNoTarget);
    session.player.target = 92;
    trade_actions::trade_request(p);
    EXPECT_EQ(last_line(), trade_actions::kRequested);
    trade_actions::trade_request(p);
    EXPECT_EQ(last_line(), trade_actions::kWaiting) << "a second request before the answer";
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, trade_actions::kRequestOpcode);
    EXPECT_EQ(out[0].payload, words({92, 10}));

    started();
    interface.open_window = window_code::kInventory;
    trade_actions::trade_request(p);
    EXPECT_EQ(interface.open_window, window_code::kTrade) << "the open trade shows again";
    EXPECT_TRUE(sent().empty());

    session.trade.reset();  // another player's request, accepted with the command
    session.trade.incoming_request = 93;
    trade_actions::trade_accept(p);
    out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x4048);
    EXPECT_EQ(out[0].payload, words({93, 10}));
    EXPECT_EQ(session.trade.partner, std::optional<std::uint32_t>(93));
}

TEST_F(Trading, CoinsPutInClearBothAcceptances) {
    auto p = parts();
    connect();
    trade_actions::trade_request(p);
    started();
    sent();
    session.trade.offer.own_accepted = session.trade.offer.partner_accepted = true;
    trade_actions::trade_offer_coin(p, 3, 0);  // nothing
    trade_actions::trade_offer_coin(p, 3, 6);  // more than the purse
    trade_actions::trade_offer_coin(p, 0, 1);  // no copper
    EXPECT_TRUE(sent().empty());
    EXPECT_TRUE(session.trade.offer.own_accepted);

    // Worked example: offering 2 with 5 platinum in the purse leaves the purse's index 0 at 3 and
    // records 2 in `own_coins[3]`. It sends one message under 0x7657, and both acceptances are
    // cleared.
    trade_actions::trade_offer_coin(p, 3, 2);
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x7657);
    EXPECT_EQ(out[0].payload, words({1, 3, 3, 3, 2}));
    EXPECT_EQ(session.character.profile->coins[0], 3u);
    EXPECT_EQ(session.trade.own_coins[3], 2u);
    EXPECT_FALSE(session.trade.offer.own_accepted);
    EXPECT_FALSE(session.trade.offer.partner_accepted);
}

// Of the eight slots given, 3000, 3007, 3031 and 3110 are taken away, while 22, 2999, 3008 and
// 3111 remain.
TEST_F(Trading, CancelTakesOnlyTheOfferedItemsOrKeepsTheTradeWhenItCouldNotGo) {
    auto p = parts();
    connect();
    trade_actions::trade_request(p);
    started();
    sent();
    for (std::uint32_t slot : {22u, 2999u, 3000u, 3007u, 3008u, 3031u, 3110u, 3111u}) give(slot);

    auto& c = door.connection;
    // The connection is moved out and then moved back, so the second cancel runs on the same
    // session. The failed cancel returns false and leaves all eight items in place.
    auto kept = std::move(c);  // the cancel cannot be queued without a connection
    EXPECT_FALSE(trade_actions::trade_cancel(p));
    EXPECT_EQ(last_line(), trade::kCancelNotQueued);
    EXPECT_EQ(interface.open_window, window_code::kTrade) << "the trade stays, window and all";
    EXPECT_EQ(session.inventory.items.size(), 8u);
    c = std::move(kept);

    // The successful cancel sends the player's id and a zero under 0x2dc1. It then clears the
    // partner and closes the window.
    EXPECT_TRUE(trade_actions::trade_cancel(p));
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x2dc1);
    EXPECT_EQ(out[0].payload, words({10, 0}));
    std::vector<std::uint32_t> left;
    for (const auto& [slot, item] : session.inventory.items) left.push_back(slot);
    EXPECT_EQ(left, (std::vector<std::uint32_t>{22, 2999, 3008, 3111}));
    EXPECT_FALSE(session.trade.partner);
    EXPECT_EQ(interface.open_window, 0);
    EXPECT_EQ(last_line(), "Trade cancelled; the server returns offered items and coins.");
}

}  // namespace
}  // namespace ov
