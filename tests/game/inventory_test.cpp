/*
 * Tests the player inventory state and the event handlers that feed it: item batches, the cursor
 * and its capped queue, full replacement with worn materials, removals, and item packets routed by
 * purpose to merchant, trade, loot and world-container state. Content slots belong to a container:
 * slot 22's contents run from 251 to 260, and bank slot 2000's from 2031 to 2040. The ItemPackets
 * fixture passes one of each session to apply.
 */
#include "game/inventory.hpp"

#include <gtest/gtest.h>

#include "game/inventory_events.hpp"

namespace ov::inventory {
namespace {

using connect::Event;

// Builds an item with only slot, id, count and the stackable flag set; count defaults to 1.
net::InvItem item(std::uint32_t slot, std::uint32_t id = 1, std::int32_t count = 1, bool stackable = false) {
    net::InvItem i;
    i.slot = slot;
    i.item_id = id;
    i.count = count;
    i.stackable = stackable;
    return i;
}

bool has(const Items& items, std::uint32_t slot) { return items.contains(slot); }

// Example: the batch starts with slot 22, so 251 to 260 are wiped before the batch is stored. Slot
// 251 then receives the new item 6, and 261 survives.
TEST(Inventory, ABatchClearsTheContentsOfItsFirstItemsContainer) {
    State inv;
    for (std::uint32_t s = 251; s <= 260; ++s) inv.items[s] = item(s);
    inv.items[261] = item(261);
    inv.receive({item(22, 5), item(251, 6)});
    EXPECT_EQ(inv.items[22].item_id, 5u);
    EXPECT_EQ(inv.items[251].item_id, 6u);
    EXPECT_FALSE(has(inv.items, 252));
    EXPECT_FALSE(has(inv.items, 260));
    EXPECT_TRUE(has(inv.items, 261));  // slot 23's contents

    // A batch whose first item is itself a content slot clears nothing.
    inv.items[255] = item(255);
    inv.receive({item(251, 7)});
    EXPECT_TRUE(has(inv.items, 255));

    // Slot 30 goes onto the cursor, never into the map.
    inv.receive({item(30, 9)});
    ASSERT_TRUE(inv.cursor);
    EXPECT_EQ(inv.cursor->item_id, 9u);
    EXPECT_FALSE(has(inv.items, 30));
    // An empty batch changes nothing, not even the cursor.
    inv.receive({});
    EXPECT_TRUE(inv.cursor);
}

// queue_for_cursor accepts batches until kMaxCursorBatches are waiting and rejects any batch past
// that, as well as empty ones. reveal_cursor_queue moves the oldest batch onto the cursor only
// when the cursor is empty.
TEST(Inventory, TheCursorQueueIsCappedAndRevealedInOrder) {
    State inv;
    inv.cursor = item(30, 1);
    for (std::uint32_t i = 0; i < kMaxCursorBatches; ++i) EXPECT_TRUE(inv.queue_for_cursor({item(30, 100 + i)}));
    EXPECT_FALSE(inv.queue_for_cursor({item(30, 999)}));  // dropped (and logged)
    EXPECT_FALSE(inv.queue_for_cursor({}));
    EXPECT_EQ(inv.cursor_queue.size(), kMaxCursorBatches);

    inv.reveal_cursor_queue();  // the cursor is occupied
    EXPECT_EQ(inv.cursor->item_id, 1u);
    inv.cursor.reset();
    inv.reveal_cursor_queue();
    EXPECT_EQ(inv.cursor->item_id, 100u);
    // Revealing takes one batch off the front, so item 100 comes first.
    EXPECT_EQ(inv.cursor_queue.size(), kMaxCursorBatches - 1);
}

// A full inventory replaces the items, empties the cursor queue and sets received. The worn array
// is rebuilt from each item's body57, so the head item in slot 2 sets worn[0] to 3, and entries
// without a visible item become 0.
TEST(InventoryEvents, FullInventoryReplacesItemsCursorAndWornMaterials) {
    State inv;
    inv.items[23] = item(23);
    inv.cursor = item(30, 4);
    inv.cursor_queue.push_back({item(30, 5)});
    std::array<std::uint32_t, 9> worn{};
    worn[1] = 12;

    auto chest = item(17, 70);
    chest.body57 = 12;
    auto head = item(2, 71);
    head.body57 = 3;
    auto ring = item(15, 72);
    ring.body57 = 99;
    // The return is true here, with no slot-30 item, and false below, when one arrives.
    EXPECT_TRUE(apply(inv, worn, Event::CharInventory{{chest, head, ring, item(22, 8), item(22, 9)}}));
    EXPECT_EQ(worn[0], 3u);
    EXPECT_EQ(worn[1], 12u);
    EXPECT_EQ(std::count(worn.begin(), worn.end(), 0u), 7);  // a ring is not visible
    EXPECT_FALSE(has(inv.items, 23));
    EXPECT_EQ(inv.items[22].item_id, 9u);  // a repeated slot: the later item
    EXPECT_TRUE(inv.received);
    EXPECT_FALSE(inv.cursor);  // no slot-30 item clears the cursor
    EXPECT_TRUE(inv.cursor_queue.empty());

    // A slot-30 item in a full inventory goes onto the cursor, as it does in receive.
    EXPECT_FALSE(apply(inv, worn, Event::CharInventory{{chest, item(30, 6)}}));
    ASSERT_TRUE(inv.cursor);
    EXPECT_EQ(inv.cursor->item_id, 6u);
    EXPECT_FALSE(has(inv.items, 30));
}

// A removal with a charge used lowers count but not below 0. Otherwise a stack loses one and is
// removed at 1, an item that does not stack is removed, and a moved removal deletes even a stack.
TEST(InventoryEvents, RemovalsChargesAndStackDecrements) {
    // deleted: the echo of a move to nowhere; consumed: one charge used.
    struct Case {
        const char* what;
        net::InvItem before;
        bool moved, charge;
        std::optional<std::int32_t> count_after;  // none: the item is gone
    };
    const Case cases[] = {
        {"charge of 1 leaves 0", item(22, 1, 1), false, true, 0},
        {"charge of 0 stays 0", item(22, 1, 0), false, true, 0},
        {"stack of 5 loses one", item(22, 1, 5, true), false, false, 4},
        {"stack of 1 goes", item(22, 1, 1, true), false, false, std::nullopt},
        {"an item that does not stack goes", item(22, 1, 5), false, false, std::nullopt},
        {"a move to nowhere removes even a stack", item(22, 1, 5, true), true, false, std::nullopt},
    };
    for (const auto& c : cases) {
        State inv;
        inv.items[22] = c.before;
        apply(inv, Event::ItemRemoved{22, c.moved, c.charge});
        if (c.count_after) {
            ASSERT_TRUE(has(inv.items, 22)) << c.what;
            EXPECT_EQ(inv.items[22].count, *c.count_after) << c.what;
        } else {
            EXPECT_FALSE(has(inv.items, 22)) << c.what;
        }
    }

    // Removing a bank slot also clears its contents: 2000 takes 2031 to 2040 but leaves 2041, and
    // removing 2001 reaches 2045 even though 2001 itself holds nothing.
    State bank;
    bank.items[2000] = item(2000);
    for (std::uint32_t s = 2031; s <= 2041; ++s) bank.items[s] = item(s);
    apply(bank, Event::ItemRemoved{2000, false, false});
    EXPECT_FALSE(has(bank.items, 2000));
    EXPECT_FALSE(has(bank.items, 2031));
    EXPECT_FALSE(has(bank.items, 2040));
    EXPECT_TRUE(has(bank.items, 2041));
    // A removal for an empty slot still clears its contents.
    bank.items[2045] = item(2045);
    apply(bank, Event::ItemRemoved{2001, false, false});
    EXPECT_FALSE(has(bank.items, 2045));
}

// Fixture holding one of each session. packet builds a header whose slot, item id and header3
// price come from its arguments, then routes it with the batch through apply.
struct ItemPackets : ::testing::Test {
    State inv;
    merchant::MerchantSession merchant;
    trade::State trade;
    loot::State loot;
    crafting::WorldState container;

    void packet(std::uint32_t purpose, std::uint32_t a, std::uint32_t b, Batch items, std::int64_t price = 0) {
        net::ItemPacketHeader h;
        h.purpose = purpose;
        h.slot = a;
        h.item_id = b;
        h.header3 = price;
        apply(inv, merchant, trade, loot, container, Event::ItemPacket{h, std::move(items)});
    }
};

// Summoned items queue behind an occupied cursor; an empty summoned batch is not queued.
TEST_F(ItemPackets, SummonedItemsWaitBehindTheCursor) {
    inv.cursor = item(30, 1);
    packet(kSummonedItem, 30, 2, {item(30, 2)});
    packet(kSummonedItem, 30, 3, {});  // an empty batch is dropped
    EXPECT_EQ(inv.cursor->item_id, 1u);
    ASSERT_EQ(inv.cursor_queue.size(), 1u);
    // Removing the cursor item brings the queued one onto the cursor.
    apply(inv, Event::ItemRemoved{30, false, false});
    ASSERT_TRUE(inv.cursor);
    EXPECT_EQ(inv.cursor->item_id, 2u);
    EXPECT_TRUE(inv.cursor_queue.empty());

    packet(kReceivedItem, 30, 4, {item(30, 4)});  // 103 is not queued
    EXPECT_EQ(inv.cursor->item_id, 4u);
    // A moved item lands in its own slot, while an unknown purpose such as 999 stores nothing.
    packet(kMovedItem, 23, 5, {item(23, 5)});
    EXPECT_EQ(inv.items[23].item_id, 5u);
    packet(999, 24, 6, {item(24, 6)});
    EXPECT_FALSE(has(inv.items, 24));
}

// While a session is set, corpse items are listed from the header's slot and item id, even with an
// empty batch. A received item matching the pending item id moves the request to Arrived, but the
// list entry stays until finish_pending runs with accepted set.
TEST_F(ItemPackets, LootedItemAndItsEchoFinishTheRequestInEitherOrder) {
    loot.session = 500;
    packet(kCorpseItem, 0, 11, {item(0, 11)});
    packet(kCorpseItem, 1, 12, {});
    ASSERT_EQ(loot.list.size(), 2u);
    EXPECT_EQ(loot.list[1], (loot::LootItem{1, 12}));
    EXPECT_TRUE(inv.items.empty());  // corpse items are not the player's

    loot.pending = loot::PendingLoot{500, 42, 12, 1, false, loot::Stage::Requested};
    packet(kReceivedItem, 23, 99, {item(23, 99)});  // another item: not the one asked for
    EXPECT_EQ(loot.pending.stage, loot::Stage::Requested);
    packet(kReceivedItem, 23, 12, {item(23, 12)});
    EXPECT_EQ(loot.pending.stage, loot::Stage::Arrived);
    EXPECT_EQ(loot.list.size(), 2u);  // waits for the echo
    loot.pending.accepted = true;
    loot.finish_pending();
    ASSERT_EQ(loot.list.size(), 1u);
    EXPECT_EQ(loot.list[0].slot, 0u);
    EXPECT_EQ(loot.pending.stage, loot::Stage::Idle);

    // With session 0, corpse items are dropped.
    loot.session = 0;
    packet(kCorpseItem, 2, 13, {});
    EXPECT_EQ(loot.list.size(), 1u);  // no session: dropped
}

// Partner items are taken only once a partner is set and the session is open. Only the batch's
// first item is added, and adding it clears own_accepted.
TEST_F(ItemPackets, PartnerItemsOnlyWhileTrading) {
    packet(kPartnerTradeItem, 0, 7, {item(0, 7)});
    EXPECT_TRUE(trade.offer.items.empty());
    trade.partner = 9;
    trade.session_open = true;
    trade.offer.own_accepted = true;
    packet(kPartnerTradeItem, 0, 7, {item(0, 7), item(8, 8)});
    EXPECT_EQ(trade.offer.items.size(), 1u);
    EXPECT_FALSE(trade.offer.own_accepted);
}

// Container contents count only while a station is open and no close is requested. Each item is
// stored at 4000 plus its slot; in this batch slot 10 is not stored, which leaves 4000 and 4009.
TEST_F(ItemPackets, WorldContainerContentsWhileOpenAndNotClosing) {
    packet(kWorldContainerItem, 0, 3, {item(0, 3)});
    EXPECT_TRUE(inv.items.empty());
    container.open = crafting::Station{};
    packet(kWorldContainerItem, 0, 3, {item(0, 3), item(9, 4), item(10, 5)});
    EXPECT_EQ(inv.items.size(), 2u);
    EXPECT_EQ(inv.items[4000].item_id, 3u);
    EXPECT_EQ(inv.items[4009].slot, 4009u);
    container.close_requested = true;
    packet(kWorldContainerItem, 1, 6, {item(1, 6)});
    EXPECT_FALSE(has(inv.items, 4001));
}

// After begin and reply for id 77, a stock packet offers only its first item, priced from header3.
// That item is kept in the merchant's own items keyed by slot, never in the player's.
TEST_F(ItemPackets, MerchantStockCarriesThePriceAndTheFirstItem) {
    merchant.begin(77);
    merchant.reply(77, 1);
    packet(kMerchantStock, 4, 44, {item(4, 44), item(5, 45)}, 1234);
    ASSERT_EQ(merchant.offers.size(), 1u);
    EXPECT_EQ(merchant.offers[0], (merchant::StockEntry{4, 44, 1234}));
    EXPECT_TRUE(merchant.items.contains(4));
    EXPECT_TRUE(inv.items.empty());
}

}  // namespace
}  // namespace ov::inventory
