// Shopping against a recording zone peer: opening and closing with their exact bytes, the order
// of the buy tests (quantity and price before the purse), the purse at and above the total, one
// transaction at a time, and what may be sold.
#include "actions/merchant_actions.hpp"

#include <gtest/gtest.h>

#include "actions_fixture.hpp"
#include "common/bytes.hpp"
#include "game/merchant_events.hpp"
#include "game/profile.hpp"

namespace ov {
namespace {

using test::words;

// Two NPC traders, 91 and 92, stand in world, and the player is spawn 10, targeting 91. The
// profile is created here so that purse() has coins to set.
struct Shopping : test::PeerActionsFixture {
    void SetUp() override {
        door.phase = front_door::Phase::InWorld;
        session.player.spawn_id = 10;
        for (std::uint16_t id : {91, 92}) {
            entity::Entity e;
            e.spawn_id = id;
            e.name = "Trader";
            e.npc = true;
            e.class_id = 41;
            session.actors.actors[id] = e;
        }
        session.player.target = 91;
        session.character.profile.emplace();
    }
    /// Copper in the purse.
    void purse(std::uint64_t copper) { session.character.profile->coins = coins::split_copper(copper); }
    /// The open shop of merchant 91, ready, with rations (slot 0, 5c, stacks of 20, unlimited) and
    /// a ring (slot 1, 2500c).
    void open_shop() {
        // Requests the open, applies the merchant's answer, and then stocks two slots. The final
        // sent() drains the open request, so later checks see only their own packets.
        auto p = parts();
        merchant_actions::open_merchant(p);
        merchant::apply(session.merchant, interface.open_window, connect::Event::MerchantOpen{91, 1, 1.0f});
        net::InvItem ration;
        ration.slot = 0;
        ration.item_id = 1006;
        ration.stackable = true;
        ration.stack_size = 20;
        ration.header4 = -1;
        session.merchant.stock(0, 1006, 5);
        session.merchant.stock_details(0, &ration);
        session.merchant.stock(1, 1008, 2500);
        sent();
    }
    // Item ids are 2000 plus the slot. Class 1 makes the item a bag with 4 slots, and a count
    // above 1 makes it stackable in stacks of 20.
    void give(std::uint32_t slot, bool droppable = true, std::uint8_t item_class = 0, std::int32_t count = 1) {
        net::InvItem i;
        i.slot = slot;
        i.item_id = 2000 + slot;
        i.droppable = droppable;
        i.item_class = item_class;
        i.bag_slots = item_class == 1 ? 4 : 0;
        i.stackable = count > 1;
        i.stack_size = count > 1 ? 20 : 1;
        i.count = count;
        session.inventory.items[slot] = i;
    }
    // Feeds the merchant's transaction answer through merchant::apply, which updates the
    // inventory, the purse and the chat.
    void reply(bool sell, std::uint32_t slot, std::uint32_t quantity, std::uint32_t price) {
        merchant::apply(session.merchant, session.inventory.items, &session.character.profile->coins, session.chat,
                        connect::Event::ShopTransaction{sell, {91, slot, quantity, price}});
    }
    // Returns "" when nothing was said, so the silent cases compare against "".
    std::string last_line() const { return session.chat.lines.empty() ? "" : session.chat.lines.back(); }
};

// Without a target, the merchant replies kNoTarget, and without a connection no shop opens.
// Changing to merchant 92 sends a close to 91 before the new open. Both packets carry the
// merchant, spawn 10, 1 or 0, and 1.0f.
TEST_F(Shopping, OpeningAndClosingTellTheMerchant) {
    auto p = parts();
    session.player.target.reset();
    merchant_actions::open_merchant(p);
    EXPECT_EQ(last_line(), merchant_actions::kNoTarget);
    session.player.target = 91;
    merchant_actions::open_merchant(p);  // no connection: no session
    EXPECT_FALSE(session.merchant.open);

    connect();
    merchant_actions::open_merchant(p);
    EXPECT_EQ(last_line(), merchant_actions::kRequesting);
    session.player.target = 92;
    merchant_actions::open_merchant(p);  // another merchant: the first is told goodbye first
    auto out = sent();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].opcode, merchant_actions::kOpenOpcode);
    EXPECT_EQ(out[0].payload, (ByteWriter().u32(91).u32(10).u32(1).f32(1.0f).take()));
    EXPECT_EQ(out[1].opcode, merchant_actions::kCloseOpcode);
    EXPECT_EQ(out[1].payload, (ByteWriter().u32(91).u32(10).u32(0).f32(1.0f).take()));
    EXPECT_EQ(out[2].opcode, merchant_actions::kOpenOpcode);
    EXPECT_EQ(session.merchant.merchant, 92u);

    // Closing sends exactly one packet and clears both the open flag and the window.
    interface.open_window = window_code::kMerchant;
    merchant_actions::close_merchant(p);
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_FALSE(session.merchant.open);
    EXPECT_EQ(interface.open_window, 0);
}

// Every choice check runs before the purse check. Quantity 0, 21 against a stack of 20, an
// unstocked slot, and two of a non-stacking ring all give kSelectFirst, however full the purse.
// Then 2499 is too poor, while exactly 2500 buys.
TEST_F(Shopping, BuyingTestsTheChoiceThenThePurseThenThePendingTransaction) {
    connect();
    open_shop();
    auto p = parts();
    struct Case {
        std::uint32_t slot, quantity;
        std::uint64_t purse;
        const char* said;  // nullptr: the buy goes out
    };
    const Case cases[] = {
        {0, 0, 0, merchant_actions::kSelectFirst},         // quantity 0, even when poor
        {0, 21, 1000000, merchant_actions::kSelectFirst},  // above a stack
        {7, 1, 1000000, merchant_actions::kSelectFirst},   // not stocked
        {1, 2, 1000000, merchant_actions::kSelectFirst},   // a ring does not stack
        {1, 1, 2499, merchant_actions::kTooPoor},          // one copper short
        {1, 1, 2500, nullptr},                             // exactly the price
    };
    for (const Case& c : cases) {
        session.chat.lines.clear();
        purse(c.purse);
        merchant_actions::buy_item(p, c.slot, c.quantity, 0);
        EXPECT_EQ(last_line(), c.said ? c.said : "") << c.slot << " x" << c.quantity;
    }
    // Only the last case sends anything. Its payload holds merchant 91, spawn 10, slot 1, then
    // quantity 1 and price 2500.
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, merchant_actions::kBuyOpcode);
    EXPECT_EQ(out[0].payload, words({91, 10, 1, 0, 1, 2500}));

    // A buy made before the answer arrives is refused with kWaiting. After the reply, four rations
    // at 5c each go out with a price field of 20.
    merchant_actions::buy_item(p, 0, 4, 0);
    EXPECT_EQ(last_line(), merchant_actions::kWaiting) << "a second buy before the answer";
    EXPECT_TRUE(sent().empty());
    reply(false, 1, 1, 2500);
    EXPECT_EQ(last_line(), "Bought 1 item(s) for 2p  5g  0s  0c.");
    purse(100);
    merchant_actions::buy_item(p, 0, 4, 0);
    out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload, words({91, 10, 0, 0, 4, 20}));
}

TEST_F(Shopping, SellingRefusesWhatCannotBeSold) {
    connect();
    open_shop();
    auto p = parts();
    give(22, true, 0, 5);  // five rations
    give(23, true, 1);     // a bag ...
    give(261, true);       // ... holding something (its first sub-slot)
    give(24, false);       // NO DROP
    give(2);               // worn
    give(2000);            // in the bank
    struct Case {
        std::uint32_t slot, quantity;
        const char* said;  // "" : nothing said
    };
    // A bag that still holds something, a NO DROP item, and a quantity of 0 or above the 5 held
    // are each refused with a message. Worn slot 2, bank slot 2000, slot 30 and the empty slot 25
    // are refused silently.
    const Case cases[] = {
        {23, 1, merchant_actions::kNotEmpty},
        {24, 1, merchant_actions::kNoDrop},
        {22, 6, merchant_actions::kGone},
        {22, 0, merchant_actions::kGone},
        {2, 1, ""},
        {2000, 1, ""},
        {30, 1, ""},
        {25, 1, ""},  // empty general slot
    };
    for (const Case& c : cases) {
        session.chat.lines.clear();
        merchant_actions::sell_item(p, c.slot, c.quantity, 0);
        EXPECT_EQ(last_line(), c.said) << c.slot;
    }
    // None of the refused cases sent a packet.
    EXPECT_TRUE(sent().empty());

    // Removing the bag's only content lets the bag sell. The payload holds merchant 91, slot 23,
    // quantity 1 and 0.
    session.inventory.items.erase(261);  // the emptied bag sells
    merchant_actions::sell_item(p, 23, 1, 0);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, merchant_actions::kSellOpcode);
    EXPECT_EQ(out[0].payload, words({91, 23, 1, 0}));
    // A sale made while the bag's sale is pending is refused with kWaiting.
    merchant_actions::sell_item(p, 22, 5, 0);
    EXPECT_EQ(last_line(), merchant_actions::kWaiting);
    reply(true, 23, 1, 10);
    EXPECT_FALSE(session.inventory.items.contains(23)) << "the sold bag leaves the pack";

    // An item held on the cursor blocks selling, and nothing is sent.
    session.inventory.cursor = session.inventory.items[22];
    merchant_actions::sell_item(p, 22, 5, 0);
    EXPECT_EQ(last_line(), merchant_actions::kCursorBusy);
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace ov
