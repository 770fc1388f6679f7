/*
 * Tests loot handling driven by connect events. apply feeds loot responses, item echoes and
 * session ends into a State, writes refusal and coin sentences to the chat log, and opens or
 * closes the loot window. PendingLoot::echo decides whether an echo belongs to the pending
 * request, and announce keeps the loot list bounded.
 */
#include "game/loot.hpp"

#include <gtest/gtest.h>

#include "game/loot_events.hpp"

namespace ov::loot {
namespace {

using connect::Event;

struct LootEvents : ::testing::Test {
    State loot;
    chat_log::Log chat;
    std::uint8_t window = 0;

    LootEvents() {
        loot.session = 500;
        loot.list = {{0, 10}, {1, 11}};
        // A request pending on session 500 for list slot 1, the entry {1, 11}, and not yet
        // accepted.
        loot.pending = PendingLoot{500, 42, 11, 1, false, Stage::Requested};
    }
    void respond(std::uint8_t outcome, std::array<std::uint32_t, 4> coins = {}) {
        apply(loot, chat, window, Event::LootResponse{outcome, coins});
    }
};

TEST_F(LootEvents, ResponsesOpenTheWindowOrRefuse) {
    struct Case {
        std::uint8_t response;
        const char* line;
    };
    const Case refusals[] = {
        {0, "Someone else is already looting that corpse."},
        {2, "You may not loot that corpse at this time."},
        {5, "You are too far away to loot that corpse."},
        {3, "You cannot loot that corpse."},
        {4, "You cannot loot that corpse."},
        {6, "You cannot loot that corpse."},
        {255, "You cannot loot that corpse."},
    };
    for (const auto& c : refusals) {
        // Restored on each pass because every refusal clears the session and returns the request
        // to Idle.
        loot.session = 500;
        loot.pending.stage = Stage::Requested;
        respond(c.response);
        EXPECT_EQ(chat.lines.back(), c.line);
        EXPECT_EQ(loot.session, 0u);
        EXPECT_EQ(loot.pending.stage, Stage::Idle);
        EXPECT_EQ(window, 0);
    }

    chat = {};
    loot.session = 500;
    // Response 1 opens the loot window and empties the list.
    respond(1);
    EXPECT_TRUE(chat.lines.empty());  // no coins, no sentence
    EXPECT_EQ(window, kLootWindow);
    EXPECT_TRUE(loot.list.empty());

    respond(1, {5'000'000, 1, 2, 3});
    // Coins add up in copper, at 1000 per platinum, 100 per gold and 10 per silver: 5,000,000,000
    // + 100 + 20 + 3.
    EXPECT_EQ(loot.coins, 5'000'000'123ull);
    EXPECT_EQ(chat.lines.back(), "You receive 5000000p  1g  2s  3c from the corpse.");
}

TEST_F(LootEvents, EchoesSettleThePendingRequest) {
    // Another corpse or slot: the request keeps waiting.
    apply(loot, Event::LootItemEcho{501, 42, 1, 0});
    apply(loot, Event::LootItemEcho{500, 42, 0, 0});
    EXPECT_EQ(loot.pending.stage, Stage::Requested);
    EXPECT_FALSE(loot.pending.accepted);

    // Accepted before the item: the slot stays until the item arrives.
    apply(loot, Event::LootItemEcho{500, 42, 1, 0});
    EXPECT_TRUE(loot.pending.accepted);
    EXPECT_EQ(loot.list.size(), 2u);
    loot.pending.stage = Stage::Arrived;
    apply(loot, Event::LootItemEcho{999, 1, 1, 0});  // any echo finishes a complete request
    EXPECT_EQ(loot.list, (std::vector<LootItem>{{0, 10}}));
    EXPECT_EQ(loot.pending.stage, Stage::Idle);

    // A refused echo (negative status) ends the request.
    loot.pending = PendingLoot{500, 42, 10, 0, false, Stage::Requested};
    // 0xFFFFFFFF is the status -1; the list keeps its one remaining entry.
    apply(loot, Event::LootItemEcho{500, 42, 0, 0xFFFFFFFFu});
    EXPECT_EQ(loot.pending.stage, Stage::Idle);
    EXPECT_EQ(loot.list.size(), 1u);
}

TEST(PendingLoot, EchoResults) {
    PendingLoot p{500, 42, 11, 1, false, Stage::Requested};
    EXPECT_EQ(p.echo(500, 43, 1, 0), Echo::NotThisRequest);
    EXPECT_EQ(p.echo(500, 42, 1, -1), Echo::Refused);
    EXPECT_FALSE(p.accepted);
    EXPECT_EQ(p.echo(500, 42, 1, 7), Echo::Accepted);
    EXPECT_TRUE(p.accepted);
}

TEST_F(LootEvents, SessionEndClosesTheWindow) {
    window = kLootWindow;
    // Closes the window only when it is the loot window; window 6 is left open below.
    apply(loot, window, Event::LootSessionEnd{});
    EXPECT_EQ(loot.session, 0u);
    EXPECT_TRUE(loot.list.empty());
    EXPECT_EQ(loot.pending.stage, Stage::Idle);
    EXPECT_EQ(window, 0);
    window = 6;
    apply(loot, window, Event::LootSessionEnd{});
    EXPECT_EQ(window, 6);
}

TEST(LootList, AnnouncementsAreBounded) {
    State loot;
    for (std::size_t i = 0; i < kMaxLootEntries; ++i) EXPECT_TRUE(loot.announce({static_cast<std::uint32_t>(i), 1}));
    // Once kMaxLootEntries are listed, further announcements are refused and the list does not
    // grow.
    EXPECT_FALSE(loot.announce({0, 1}));
    EXPECT_EQ(loot.list.size(), kMaxLootEntries);
}

}  // namespace
}  // namespace ov::loot
