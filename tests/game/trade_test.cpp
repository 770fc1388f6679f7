/*
 * Tests the trade flow. A PartnerOffer holds the partner's items by slot and the partner's coins,
 * with two acceptance flags that any accepted change clears. The event handlers (request, start,
 * coins, acceptance, busy and finish) update the State, the chat log and the open window number.
 * They also send through a callable taking an opcode and payload. busy and clear_trade_items are
 * checked on their own. Wire stands in for the connection: it records each send and reports
 * failure once disconnected.
 */
#include "game/trade.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "game/chat_log.hpp"
#include "game/trade_events.hpp"

namespace ov::trade {
namespace {

using connect::Event;

constexpr std::uint16_t kOwn = 42;
constexpr std::uint32_t kBob = 9;

net::InvItem item(std::uint32_t slot, std::uint32_t id) {
    net::InvItem i;
    i.slot = slot;
    i.item_id = id;
    return i;
}

// Slot 8 is refused and so is an item in slot 0 with id 0; refusals leave the acceptance flags
// alone. Slot 7 is accepted and clears both flags, and a second item for slot 7 replaces the
// first. For coins, code 4 and a count of 0 are refused. Adding 2 to kMaxCount - 1 is refused
// outright rather than capped, while adding 1 reaches the maximum.
TEST(TradeOffer, PartnerItemsAndCoinsClearBothAcceptances) {
    PartnerOffer offer;
    offer.partner_accepted = offer.own_accepted = true;
    EXPECT_FALSE(offer.item(item(8, 1)));
    EXPECT_FALSE(offer.item(item(0, 0)));
    EXPECT_TRUE(offer.own_accepted);
    EXPECT_TRUE(offer.item(item(7, 1)));
    EXPECT_FALSE(offer.own_accepted || offer.partner_accepted);
    EXPECT_TRUE(offer.item(item(7, 2)));
    EXPECT_EQ(offer.items.at(7).item_id, 2u);

    offer.own_accepted = true;
    EXPECT_FALSE(offer.add_coins(4, 1));
    EXPECT_FALSE(offer.add_coins(0, 0));
    EXPECT_TRUE(offer.own_accepted);
    EXPECT_TRUE(offer.add_coins(coins::kGold, coins::kMaxCount - 1));
    EXPECT_FALSE(offer.own_accepted);
    EXPECT_FALSE(offer.add_coins(coins::kGold, 2));
    EXPECT_TRUE(offer.add_coins(coins::kGold, 1));
    EXPECT_EQ(offer.coins[coins::kGold], coins::kMaxCount);
}

TEST(TradeRecords, BusyBytesAndOfferedSlots) {
    // The busy reply holds the requester id and then the player's own id, each little-endian over
    // four bytes, followed by four fixed bytes.
    const Bytes want{9, 0, 0, 0, 42, 0, 0, 0, 0x01, 0xEF, 0xFF, 0xFF};
    EXPECT_EQ(busy(kBob, kOwn), want);

    inventory::Items inv;
    // Of these slots, 3000, 3007, 3031 and 3110 count as offered and are removed; 3008, 3030, 3111
    // and 22 stay.
    for (std::uint32_t s : {3000u, 3007u, 3008u, 3030u, 3031u, 3110u, 3111u, 22u}) inv[s] = item(s, 1);
    clear_trade_items(inv);
    std::vector<std::uint32_t> left;
    for (const auto& [slot, _] : inv) left.push_back(slot);
    EXPECT_EQ(left, (std::vector<std::uint32_t>{22, 3008, 3030, 3111}));
}

// A connection that records what is sent.
struct Wire {
    bool connected = true;
    std::vector<std::pair<std::uint16_t, Bytes>> sent;
    // When disconnected, the call returns false and records nothing.
    bool operator()(std::uint16_t opcode, ByteSpan payload) {
        if (!connected) return false;
        sent.emplace_back(opcode, Bytes(payload.begin(), payload.end()));
        return true;
    }
};

struct TradeEvents : ::testing::Test {
    State trade;
    inventory::Items inv;
    chat_log::Log chat;
    entity::World actors;
    std::uint8_t window = 0;
    Wire wire;

    TradeEvents() { actors.actors[kBob].name = "Bob_01"; }

    // Player is {own id, dead, item on the cursor}, and the default is a free, living player.
    void request(std::uint32_t from, Player player = {kOwn, false, false}) {
        apply(trade, chat, window, Event::TradeRequest{from}, actors, player, wire);
    }
};

// Accepting sends the acknowledge with the requester's id and then the player's own id. It makes
// the requester the partner, opens the session, zeroes the player's coins and opens the trade
// window.
TEST_F(TradeEvents, ARequestIsAnnouncedAndAcceptedWhenThePlayerIsFree) {
    trade.own_coins = {1, 0, 0, 0};
    request(kBob);
    EXPECT_EQ(chat.lines.front(), "Bob_01 wishes to trade with you. (/tradeaccept)");  // the name as stored
    ASSERT_EQ(wire.sent.size(), 1u);
    EXPECT_EQ(wire.sent[0].first, kAcknowledgeOpcode);
    EXPECT_EQ(wire.sent[0].second, (Bytes{9, 0, 0, 0, 42, 0, 0, 0}));
    EXPECT_EQ(trade.partner, kBob);
    EXPECT_FALSE(trade.incoming_request);
    EXPECT_TRUE(trade.session_open);
    EXPECT_EQ(trade.own_coins, (coins::ByCode{}));
    EXPECT_EQ(window, kTradeWindow);
}

TEST_F(TradeEvents, RequestCases) {
    struct Case {
        const char* what;
        std::uint8_t window;
        Player player;
        bool connected;
        bool accepted;
    };
    // Only windows 0 and 1 allow an automatic accept. A player who is dead or holds an item on the
    // cursor, or a send that fails, leaves the request stored as incoming. Every case writes
    // exactly one chat line.
    const Case cases[] = {
        {"free", 0, {kOwn, false, false}, true, true},
        {"inventory open", 1, {kOwn, false, false}, true, true},
        {"merchant window", 3, {kOwn, false, false}, true, false},
        {"loot window", 5, {kOwn, false, false}, true, false},
        {"bank window", 6, {kOwn, false, false}, true, false},
        {"dead", 0, {kOwn, true, false}, true, false},
        {"item on the cursor", 0, {kOwn, false, true}, true, false},
        {"no connection", 0, {kOwn, false, false}, false, false},
    };
    for (const auto& c : cases) {
        trade = State{};
        chat = chat_log::Log{};
        window = c.window;
        wire = Wire{c.connected, {}};
        request(kBob, c.player);
        EXPECT_EQ(chat.lines.size(), 1u) << c.what;
        EXPECT_EQ(trade.partner.has_value(), c.accepted) << c.what;
        EXPECT_EQ(trade.incoming_request.has_value(), !c.accepted) << c.what;
        EXPECT_EQ(window, c.accepted ? kTradeWindow : c.window) << c.what;
    }
    // An unknown requester is announced with an empty name.
    trade = State{};
    request(1234);
    EXPECT_EQ(chat.lines.back(), " wishes to trade with you. (/tradeaccept)");
}

// While a partner is already set, a new requester gets a busy reply under opcode 0x6839. Nothing
// is written to chat and nothing is stored as incoming.
TEST_F(TradeEvents, ASecondRequestWhileTradingIsAnsweredBusy) {
    trade.partner = kBob;
    request(77);
    EXPECT_TRUE(chat.lines.empty());
    ASSERT_EQ(wire.sent.size(), 1u);
    EXPECT_EQ(wire.sent[0].first, 0x6839);
    EXPECT_EQ(wire.sent[0].second, busy(77, kOwn));
    EXPECT_EQ(trade.partner, kBob);
    EXPECT_FALSE(trade.incoming_request);
}

TEST_F(TradeEvents, StartCoinsAcceptanceAndBusy) {
    // A start from someone who is not the partner opens nothing. From the partner, it opens the
    // session, zeroes the player's coins, drops any incoming request and opens the trade window.
    apply(trade, window, Event::TradeStarted{kBob});
    EXPECT_FALSE(trade.session_open);  // not the partner
    trade.partner = kBob;
    trade.own_coins = {5, 0, 0, 0};
    trade.incoming_request = 77;
    apply(trade, window, Event::TradeStarted{kBob});
    EXPECT_TRUE(trade.session_open);
    EXPECT_EQ(trade.own_coins, (coins::ByCode{}));
    EXPECT_FALSE(trade.incoming_request);
    EXPECT_EQ(window, kTradeWindow);

    // Coin events count only when addressed to the player's own id; this one puts 3 under coin
    // code 2.
    apply(trade, Event::TradeCoins{kBob, 3, 2}, kOwn);  // for someone else
    apply(trade, Event::TradeCoins{kOwn, 3, 2}, kOwn);
    EXPECT_EQ(trade.offer.coins[2], 3u);
    // A restart of an open trade keeps the offers.
    apply(trade, window, Event::TradeStarted{kBob});
    EXPECT_EQ(trade.offer.coins[2], 3u);

    apply(trade, Event::TradePartnerAccepted{77});
    EXPECT_FALSE(trade.offer.partner_accepted);
    apply(trade, Event::TradePartnerAccepted{kBob});
    EXPECT_TRUE(trade.offer.partner_accepted);

    // Busy only ends a requested trade that has not started.
    apply(trade, chat, Event::TradeBusy{kOwn, kBob}, kOwn);
    EXPECT_EQ(trade.partner, kBob);
    trade.session_open = false;
    apply(trade, chat, Event::TradeBusy{kOwn, 77}, kOwn);
    apply(trade, chat, Event::TradeBusy{kBob, kBob}, kOwn);
    EXPECT_EQ(trade.partner, kBob);
    apply(trade, chat, Event::TradeBusy{kOwn, kBob}, kOwn);
    EXPECT_FALSE(trade.partner);
    EXPECT_EQ(chat.lines.back(), "That player is busy and cannot trade right now.");
}

TEST_F(TradeEvents, FinishedTrades) {
    // Complete: the offered items leave, everything resets, the window closes.
    trade.partner = kBob;
    trade.session_open = true;
    trade.own_coins = {1, 2, 3, 4};
    inv[3000] = item(3000, 1);
    inv[22] = item(22, 2);
    window = kTradeWindow;
    apply(trade, inv, chat, window, Event::TradeFinished{true}, kOwn, wire);
    EXPECT_FALSE(trade.partner);
    EXPECT_FALSE(trade.session_open);
    EXPECT_EQ(trade.own_coins, (coins::ByCode{}));
    EXPECT_FALSE(inv.contains(3000));
    EXPECT_TRUE(inv.contains(22));
    EXPECT_EQ(window, 0);
    EXPECT_EQ(chat.lines.back(), "Trade complete.");
    EXPECT_TRUE(wire.sent.empty());

    // Cancelled without a partner: still cleared, "Trade cancelled."
    trade.incoming_request = 77;
    window = 1;
    apply(trade, inv, chat, window, Event::TradeFinished{false}, kOwn, wire);
    EXPECT_FALSE(trade.incoming_request);
    EXPECT_EQ(window, 1);
    EXPECT_EQ(chat.lines.back(), "Trade cancelled.");

    // Cancelled with a partner: the cancel goes back to the server first; a failed send keeps all.
    trade.partner = kBob;
    inv[3031] = item(3031, 3);
    wire.connected = false;
    apply(trade, inv, chat, window, Event::TradeFinished{false}, kOwn, wire);
    EXPECT_EQ(trade.partner, kBob);
    EXPECT_TRUE(inv.contains(3031));
    EXPECT_EQ(chat.lines.back(), kCancelNotQueued) << "the player is told the trade is still open";
    wire.connected = true;
    window = kTradeWindow;
    // The cancel carries the player's own id followed by four zero bytes, and only after a
    // successful send are the partner, the offered slot 3031 and the window cleared.
    apply(trade, inv, chat, window, Event::TradeFinished{false}, kOwn, wire);
    ASSERT_EQ(wire.sent.size(), 1u);
    EXPECT_EQ(wire.sent[0].first, kCancelOpcode);
    EXPECT_EQ(wire.sent[0].second, (Bytes{42, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(trade.partner);
    EXPECT_FALSE(inv.contains(3031));
    EXPECT_EQ(window, 0);
    EXPECT_EQ(chat.lines.back(), "Trade cancelled; the server returns offered items and coins.");
}

// With no incoming request the player is told so. When a partner already exists, accept writes
// nothing and sends nothing.
TEST_F(TradeEvents, AcceptWithoutARequest) {
    accept(trade, chat, window, kOwn, wire);
    EXPECT_EQ(chat.lines.back(), "No one is trying to trade with you.");
    trade.partner = kBob;
    trade.incoming_request = 77;
    accept(trade, chat, window, kOwn, wire);  // a trade exists: silently nothing
    EXPECT_EQ(chat.lines.size(), 1u);
    EXPECT_TRUE(wire.sent.empty());
}

}  // namespace
}  // namespace ov::trade
