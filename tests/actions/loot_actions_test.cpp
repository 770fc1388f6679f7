// Looting against a recording zone peer: the request, the item requests with their exact bytes,
// the echo and the item completing a request in either order, and ending the loot.
#include "actions/loot_actions.hpp"

#include <gtest/gtest.h>

#include "actions/targeting.hpp"
#include "actions_fixture.hpp"
#include "common/bytes.hpp"
#include "game/inventory_events.hpp"
#include "game/loot_events.hpp"

namespace ov {
namespace {

struct Looting : test::PeerActionsFixture {
    void SetUp() override {
        door.phase = front_door::Phase::InWorld;
        session.player.spawn_id = 10;
        entity::Entity corpse;
        corpse.spawn_id = 90;
        corpse.name = "a_moss_orc's_corpse";
        corpse.npc = true;
        corpse.corpse = true;
        session.actors.actors[90] = corpse;
        session.player.target = 90;
    }
    /// The corpse's answer opening the loot, with two items.
    void open_with_items() {
        loot::apply(session.loot, session.chat, interface.open_window, connect::Event::LootResponse{1, {1, 2, 3, 0}});
        session.loot.announce({0, 1001});
        session.loot.announce({1, 1006});
        session.loot.announce({0, 1001});  // the same slot twice: both go with it
    }
    void echo(std::uint16_t slot, std::int32_t status) {
        loot::apply(session.loot, connect::Event::LootItemEcho{90, 10, slot, static_cast<std::uint32_t>(status)});
    }
    void item_arrives(std::uint32_t item_id) {
        net::InvItem item;
        item.item_id = item_id;
        item.slot = 22;
        inventory::apply(
            session.inventory, session.merchant, session.trade, session.loot, session.world_container,
            connect::Event::ItemPacket{net::ItemPacketHeader{inventory::kReceivedItem, 22, item_id, 0, 0}, {item}});
    }
    std::vector<std::uint32_t> slots() const {
        std::vector<std::uint32_t> out;
        for (const auto& e : session.loot.list) out.push_back(e.slot);
        return out;
    }
};

TEST_F(Looting, TheRequestEndsAnOpenLootFirstAndNeedsATarget) {
    auto p = parts();
    session.player.target.reset();
    loot_actions::loot_target(p);
    EXPECT_EQ(chat_lines(), std::vector<std::string>{loot_actions::kNoTarget});
    EXPECT_EQ(session.loot.session, 0u);

    session.player.target = 90;
    loot_actions::loot_target(p);  // no connection: the session is set, nothing goes out
    EXPECT_EQ(session.loot.session, 90u);

    connect();
    session.actors.actors[91] = session.actors.actors[90];
    session.actors.actors[91].spawn_id = 91;
    session.player.target = 91;
    targeting::interact_target(p);  // the use of a corpse loots it
    const auto out = sent();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].opcode, loot_actions::kEndLootOpcode);
    EXPECT_EQ(out[0].payload, (Bytes{90, 0, 0, 0}));
    EXPECT_EQ(out[1].opcode, loot_actions::kLootRequestOpcode);
    EXPECT_EQ(out[1].payload, (Bytes{91, 0, 0, 0}));
    EXPECT_EQ(session.loot.session, 91u);
}

TEST_F(Looting, AnItemIsTakenOnceItsEchoAndTheItemHaveComeInEitherOrder) {
    auto p = parts();
    connect();
    loot_actions::loot_target(p);
    open_with_items();
    EXPECT_EQ(interface.open_window, loot::kLootWindow);
    EXPECT_EQ(chat_lines().back(), "You receive 1p  2g  3s  0c from the corpse.");
    sent();

    loot_actions::loot_item(p, 7);  // not on the corpse
    EXPECT_TRUE(sent().empty());

    // Echo first: the slot stays until the item comes; a second click meanwhile does nothing.
    loot_actions::loot_item(p, 0);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, loot_actions::kLootItemOpcode);
    EXPECT_EQ(out[0].payload, (Bytes{90, 0, 0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    loot_actions::loot_item(p, 1);
    EXPECT_TRUE(sent().empty()) << "one request at a time";
    echo(0, 0);
    EXPECT_EQ(slots(), (std::vector<std::uint32_t>{0, 1, 0}));
    item_arrives(1001);
    EXPECT_EQ(slots(), (std::vector<std::uint32_t>{1})) << "both entries of the slot go";

    // Item first: the slot stays until the echo.
    loot_actions::loot_item(p, 1);
    EXPECT_EQ(sent().size(), 1u);
    item_arrives(1006);
    EXPECT_EQ(slots(), (std::vector<std::uint32_t>{1}));
    echo(1, 0);
    EXPECT_TRUE(slots().empty());

    // A refused echo frees the next request and keeps the item listed.
    session.loot.announce({2, 1009});
    loot_actions::loot_item(p, 2);
    echo(2, -1);
    EXPECT_EQ(slots(), (std::vector<std::uint32_t>{2}));
    loot_actions::loot_item(p, 2);
    EXPECT_EQ(sent().size(), 2u);
}

TEST_F(Looting, EndingTellsTheServerEmptiesTheListAndClosesTheWindow) {
    auto p = parts();
    connect();
    loot_actions::loot_target(p);
    open_with_items();
    loot_actions::loot_item(p, 0);
    sent();
    loot_actions::end_loot(p);
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, loot_actions::kEndLootOpcode);
    EXPECT_EQ(out[0].payload, (Bytes{90, 0, 0, 0}));
    EXPECT_EQ(session.loot.session, 0u);
    EXPECT_TRUE(session.loot.list.empty());
    EXPECT_FALSE(session.loot.pending.waiting());
    EXPECT_EQ(interface.open_window, 0);

    loot_actions::end_loot(p);  // nothing open: nothing to say to the server
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace ov
