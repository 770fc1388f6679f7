/*
 * Tests the merchant session and its event handlers. A session opens with begin and takes offers
 * only after the same merchant replies with command 1. stock keeps offers sorted by slot,
 * stock_details attaches matching item records, and limit, sale_limit and purchase_quantity derive
 * quantities and the buy payload from them. begin_transaction, complete_transaction and
 * expire_transaction allow one buy or sale at a time and give it up after kReplyTimeoutMs.
 * Given-up transactions are kept so that complete_late can still apply a late reply. The
 * MerchantEvents fixture routes shop and window events through apply against an inventory, a purse
 * and a chat log.
 */
#include "game/merchant.hpp"

#include <gtest/gtest.h>

#include "game/chat_log.hpp"
#include "game/merchant_events.hpp"

namespace ov::merchant {
namespace {

using connect::Event;

constexpr std::uint16_t kMerchant = 77;

// header4 carries the available count that limit reads (nullopt, negative or a number, as the
// PurchaseLimits cases show); droppable is set so that sale_limit does not return 0.
net::InvItem item(std::uint32_t slot, std::uint32_t id, std::optional<std::int32_t> available = std::nullopt,
                  std::uint32_t stack_limit = 20, bool stackable = true) {
    net::InvItem i;
    i.slot = slot;
    i.item_id = id;
    i.stack_size = stack_limit;
    i.stackable = stackable;
    i.header4 = available;
    i.droppable = true;
    return i;
}

MerchantSession ready_session() {
    MerchantSession m;
    m.begin(kMerchant);
    // Offers sent before this reply with command 1 are dropped, so every test that stocks offers
    // starts here.
    EXPECT_TRUE(m.reply(kMerchant, 1));
    return m;
}

TEST(MerchantSession, OffersNeedTheMerchantsAcceptanceAndStaySortedBySlot) {
    MerchantSession m;
    m.begin(kMerchant);
    m.stock(4, 1001, 50);
    EXPECT_TRUE(m.offers.empty());  // before the reply with command 1
    EXPECT_FALSE(m.reply(kMerchant + 1, 1));
    EXPECT_TRUE(m.reply(kMerchant, 1));
    // Offers arrive out of order, and the second offer for slot 5 replaces the first, so three
    // remain, sorted by slot.
    m.stock(7, 1007, 70);
    m.stock(2, 1002, 20);
    m.stock(5, 1005, 50);
    m.stock(5, 1055, 55);
    ASSERT_EQ(m.offers.size(), 3u);
    EXPECT_EQ(m.offers[0], (StockEntry{2, 1002, 20}));
    EXPECT_EQ(m.offers[1], (StockEntry{5, 1055, 55}));
    EXPECT_EQ(m.offers[2], (StockEntry{7, 1007, 70}));

    // Another command ends the session as clear does.
    EXPECT_TRUE(m.reply(kMerchant, 0));
    EXPECT_FALSE(m.open);
    EXPECT_TRUE(m.offers.empty());
}

TEST(MerchantSession, ItemRecordsMustMatchTheirOffer) {
    MerchantSession m = ready_session();
    m.stock(3, 1003, 10);
    auto good = item(3, 1003);
    m.stock_details(3, &good);
    EXPECT_TRUE(m.items.contains(3));
    auto other_slot = item(4, 1003);
    // A record for slot 4, or later for item 9999, does not match the slot-3 offer of item 1003,
    // and its arrival erases the matching record too.
    m.stock_details(3, &other_slot);
    EXPECT_FALSE(m.items.contains(3));  // the older record is gone too
    m.stock_details(3, &good);
    auto other_item = item(3, 9999);
    m.stock_details(3, &other_item);
    EXPECT_FALSE(m.items.contains(3));
}

TEST(MerchantSession, PurchaseLimits) {
    MerchantSession m = ready_session();
    m.stock(1, 11, 5);
    EXPECT_EQ(m.limit(1), 1u);  // an offer without an item record is bought one at a time
    EXPECT_EQ(m.limit(2), 0u);  // not offered
    struct Case {
        std::optional<std::int32_t> available;
        bool stackable;
        std::uint32_t want;
    };
    // Available -1 means the stack limit of 20; 5 and 0 are taken as they are; 25 is cut to 20;
    // -3, no value or a non-stackable item allow one.
    const Case cases[] = {
        {-1, true, 20},          {5, true, 5},   {0, true, 0},   {-3, true, 1},
        {std::nullopt, true, 1}, {-1, false, 1}, {25, true, 20},
    };
    for (const auto& c : cases) {
        auto record = item(1, 11, c.available, 20, c.stackable);
        // Each case replaces slot 1's record, so limit reads only the current one.
        m.stock_details(1, &record);
        EXPECT_EQ(m.limit(1), c.want) << c.available.value_or(-99) << " stackable " << c.stackable;
    }
}

TEST(MerchantSession, SaleLimits) {
    // An item that cannot be dropped cannot be sold; a non-stackable one sells one at a time; a
    // stack of 30 sells at most its limit of 20; a negative count sells none.
    auto no_drop = item(22, 1, std::nullopt, 20);
    no_drop.droppable = false;
    EXPECT_EQ(sale_limit(no_drop), 0u);
    EXPECT_EQ(sale_limit(item(22, 1, std::nullopt, 20, false)), 1u);
    auto stack = item(22, 1, std::nullopt, 20);
    stack.count = 30;
    EXPECT_EQ(sale_limit(stack), 20u);
    stack.count = -1;
    EXPECT_EQ(sale_limit(stack), 0u);
}

TEST(MerchantSession, BuyPayloadAndItsRefusals) {
    MerchantSession m = ready_session();
    m.stock(6, 66, 250);
    auto record = item(6, 66, -1);
    m.stock_details(6, &record);
    auto payload = m.purchase_quantity(6, 42, 4);
    ASSERT_TRUE(payload);
    // Six little-endian 32-bit words: merchant 77, the 42 passed in, slot 6, 0, quantity 4, and
    // the total 4 × 250 = 1000 copper as 0xE8 0x03.
    const Bytes want{77, 0, 0, 0, 42, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0xE8, 3, 0, 0};  // 1000 copper
    EXPECT_EQ(*payload, want);

    EXPECT_FALSE(m.purchase_quantity(6, 42, 0));
    EXPECT_FALSE(m.purchase_quantity(6, 42, 21));  // above the limit
    // A price of 2^32 or a negative price is refused; 4294967295 allows one item, but two would
    // total 8589934590.
    m.stock(6, 66, 4294967296);
    EXPECT_FALSE(m.purchase_quantity(6, 42, 1));
    m.stock(6, 66, -1);
    EXPECT_FALSE(m.purchase_quantity(6, 42, 1));
    m.stock(6, 66, 4294967295);
    EXPECT_TRUE(m.purchase_quantity(6, 42, 1));
    EXPECT_FALSE(m.purchase_quantity(6, 42, 2));  // the total passes 32 bits
}

TEST(MerchantSession, RemovalOnlyForTheOpenMerchant) {
    MerchantSession m = ready_session();
    m.stock(6, 66, 1);
    m.select(6);
    // A removal naming another merchant is ignored; from the open one it drops the offer, clears
    // the selection and resets the quantity to 1.
    m.remove_stock(kMerchant + 1, 6);
    EXPECT_EQ(m.offers.size(), 1u);
    m.remove_stock(kMerchant, 6);
    EXPECT_TRUE(m.offers.empty());
    EXPECT_FALSE(m.selection);
    EXPECT_EQ(m.quantity, 1u);
}

TEST(MerchantSession, OneTransactionAtATimeUntilAnsweredOrOverdue) {
    MerchantSession m = ready_session();
    EXPECT_TRUE(m.begin_transaction(6, TransactionKind::Buy, 1000));
    // Refused while the buy begun at 1000 still waits.
    EXPECT_FALSE(m.begin_transaction(7, TransactionKind::Sell, 1001));
    EXPECT_FALSE(m.complete_transaction(kMerchant, 6, TransactionKind::Sell));  // a sell while a buy waits
    EXPECT_EQ(m.pending.kind, TransactionKind::Buy);
    // Closing and reopening keep it waiting.
    m.clear();
    m.begin(kMerchant);
    EXPECT_FALSE(m.begin_transaction(7, TransactionKind::Sell, 2000));
    // The buy completes once; a second completion finds nothing pending.
    EXPECT_TRUE(m.complete_transaction(kMerchant, 6, TransactionKind::Buy));
    EXPECT_FALSE(m.complete_transaction(kMerchant, 6, TransactionKind::Buy));

    // A reply that never comes: given up after 15 s, with a sentence, so trading goes on.
    chat_log::Log chat;
    EXPECT_TRUE(m.begin_transaction(7, TransactionKind::Sell, 10'000));
    // Begun at 10'000, it is given up at 25'000, 15'000 ms later, and not at 24'999; the delayed
    // line is written then, and a new transaction may begin.
    expire_transaction(m, chat, 24'999);
    EXPECT_EQ(m.pending.kind, TransactionKind::Sell);
    EXPECT_TRUE(chat.lines.empty());
    expire_transaction(m, chat, 25'000);
    EXPECT_EQ(m.pending.kind, TransactionKind::None);
    ASSERT_EQ(chat.lines.size(), 1u);
    EXPECT_EQ(chat.lines.back(), "Merchant reply delayed; you may try again.");
    EXPECT_TRUE(m.begin_transaction(8, TransactionKind::Buy, 25'001));
}

// A transaction given up for its overdue reply is remembered: the reply that comes after all is
// applied once (the pack and purse keep matching the server's); one never made is dropped.
TEST(MerchantSession, LateRepliesStillCompleteWhatWasGivenUp) {
    struct Case {
        const char* name;
        std::uint32_t slot;
        TransactionKind kind;
        bool applied;
    };
    const Case cases[] = {
        {"the given-up buy", 6, TransactionKind::Buy, true},
        {"the given-up sale", 24, TransactionKind::Sell, true},
        {"another slot", 7, TransactionKind::Buy, false},
        {"the other kind", 6, TransactionKind::Sell, false},
    };
    for (const Case& c : cases) {
        MerchantSession m = ready_session();
        chat_log::Log chat;
        // The buy expires at kReplyTimeoutMs and the sale begun then expires at twice that, so
        // both are given up and neither is pending.
        ASSERT_TRUE(m.begin_transaction(6, TransactionKind::Buy, 0));
        expire_transaction(m, chat, kReplyTimeoutMs);
        ASSERT_TRUE(m.begin_transaction(24, TransactionKind::Sell, kReplyTimeoutMs));
        expire_transaction(m, chat, 2 * kReplyTimeoutMs);
        EXPECT_FALSE(m.complete_transaction(kMerchant, c.slot, c.kind)) << c.name << ": nothing is pending";
        // A late reply is matched by slot and kind, and each given-up transaction is applied at
        // most once.
        EXPECT_EQ(m.complete_late(kMerchant, c.slot, c.kind), c.applied) << c.name;
        EXPECT_FALSE(m.complete_late(kMerchant, c.slot, c.kind)) << c.name << ": once only";
    }
    // The oldest is forgotten beyond the cap.
    MerchantSession m = ready_session();
    chat_log::Log chat;
    // kMaxGivenUp + 1 transactions on slots 100 upward, each given up exactly when due; the first
    // is dropped to keep the cap.
    for (std::uint32_t k = 0; k <= kMaxGivenUp; ++k) {
        ASSERT_TRUE(m.begin_transaction(100 + k, TransactionKind::Buy, k * kReplyTimeoutMs));
        expire_transaction(m, chat, (k + 1) * kReplyTimeoutMs);
    }
    EXPECT_EQ(m.given_up.size(), kMaxGivenUp);
    EXPECT_FALSE(m.complete_late(kMerchant, 100, TransactionKind::Buy));
    EXPECT_TRUE(m.complete_late(kMerchant, 101, TransactionKind::Buy));
}

TEST(MerchantSession, WindowOperations) {
    MerchantSession m = ready_session();
    m.stock(6, 66, 1);
    auto record = item(6, 66, 5);
    m.stock_details(6, &record);
    inventory::Items inventory;
    m.select(6);
    // Quantity is clamped to 1 from below and, from above, to the limit of 5 taken from the
    // record's available count.
    m.set_quantity(0, inventory);
    EXPECT_EQ(m.quantity, 1u);
    m.set_quantity(9, inventory);
    EXPECT_EQ(m.quantity, 5u);
    // Switching mode clears the selection; slot 23 then refers to a carried stack, whose count of
    // 3 caps the quantity.
    m.set_mode(true);
    EXPECT_FALSE(m.selection);
    auto carried = item(23, 5, std::nullopt, 20);
    carried.count = 3;
    inventory[23] = carried;
    m.select(23);
    m.set_quantity(9, inventory);
    EXPECT_EQ(m.quantity, 3u);
    // Changing the list offset also clears the selection.
    m.set_list_offset(10);
    EXPECT_EQ(m.list_offset, 10u);
    EXPECT_FALSE(m.selection);
}

struct MerchantEvents : ::testing::Test {
    MerchantSession m = ready_session();
    inventory::Items inventory;
    chat_log::Log chat;
    std::uint8_t window = 0;
    // Starts at 1 platinum, which is 1000 copper.
    coins::PlatinumFirst purse{1, 0, 0, 0};

    void transact(bool sell, std::uint32_t slot, std::uint32_t quantity, std::uint32_t price,
                  coins::PlatinumFirst* pocket) {
        // pocket may be null; the purchase test then expects the purse untouched but the pending
        // buy still cleared.
        apply(m, inventory, pocket, chat, Event::ShopTransaction{sell, {kMerchant, slot, quantity, price}});
    }
};

TEST_F(MerchantEvents, ReplyOpensOrClosesTheWindow) {
    MerchantSession fresh;
    fresh.begin(kMerchant);
    // A reply from another merchant leaves the window shut; command 1 opens kMerchantWindow and
    // command 0 closes it.
    apply(fresh, window, Event::MerchantOpen{kMerchant + 1, 1, 1.0f});
    EXPECT_EQ(window, 0);
    apply(fresh, window, Event::MerchantOpen{kMerchant, 1, 1.0f});
    EXPECT_EQ(window, kMerchantWindow);
    apply(fresh, window, Event::MerchantOpen{kMerchant, 0, 1.0f});
    EXPECT_EQ(window, 0);
    fresh.begin(kMerchant);
    window = kMerchantWindow;
    apply(fresh, window, Event::MerchantEnd{});
    EXPECT_FALSE(fresh.open);
    EXPECT_EQ(window, 0);
}

TEST_F(MerchantEvents, PurchasesTakeThePriceOffTheSixtyFourBitPurse) {
    struct Case {
        coins::PlatinumFirst before;
        std::uint32_t price;
        coins::PlatinumFirst after;
    };
    const Case cases[] = {
        {{1, 0, 0, 0}, 5, {0, 9, 9, 5}},
        {{0, 1, 2, 3}, 200, {0, 0, 0, 0}},  // more than the purse: all four at 0
        {{5'000'000, 0, 0, 0}, 1, {4'999'999, 9, 9, 9}},
        {{0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0}, 0, {0xFFFFFFFFu, 5, 0, 0}},  // platinum saturates
    };
    for (const auto& c : cases) {
        purse = c.before;
        // Each case begins its own buy, since the transaction reply completes the pending one.
        ASSERT_TRUE(m.begin_transaction(6, TransactionKind::Buy, 0));
        transact(false, 6, 1, c.price, &purse);
        EXPECT_EQ(purse, c.after) << c.price;
    }
    EXPECT_EQ(chat.lines.front(), "Bought 1 item(s) for 0p  0g  0s  5c.");

    // Without a pending purchase, or without a profile, the purse is left alone.
    purse = {1, 0, 0, 0};
    transact(false, 6, 1, 5, &purse);
    EXPECT_EQ(purse, (coins::PlatinumFirst{1, 0, 0, 0}));
    ASSERT_TRUE(m.begin_transaction(6, TransactionKind::Buy, 0));
    transact(false, 6, 1, 5, nullptr);
    EXPECT_EQ(m.pending.kind, TransactionKind::None);
}

TEST_F(MerchantEvents, AReplyAfterTheTimeOutIsStillApplied) {
    purse = {1, 0, 0, 0};
    ASSERT_TRUE(m.begin_transaction(6, TransactionKind::Buy, 0));
    // Exactly kReplyTimeoutMs after the start is enough to give the buy up and write the delayed
    // line.
    expire_transaction(m, chat, kReplyTimeoutMs);
    ASSERT_EQ(chat.lines.back(), kReplyDelayedText);
    transact(false, 6, 1, 5, &purse);
    EXPECT_EQ(purse, (coins::PlatinumFirst{0, 9, 9, 5})) << "the purse pays for what the server sold";
    EXPECT_EQ(chat.lines.back(), "Bought 1 item(s) for 0p  0g  0s  5c.");
    transact(false, 6, 1, 5, &purse);
    EXPECT_EQ(purse, (coins::PlatinumFirst{0, 9, 9, 5})) << "a second reply for it is dropped";
}

// A merchant that ends the visit (as a server refusing a purchase does) answers the purchase:
// it waits no more, no delayed line follows, a new purchase may go out, and a reply that comes
// after all still counts.
TEST_F(MerchantEvents, TheMerchantsEndGivesUpThePendingPurchaseWithoutTheDelayedLine) {
    purse = {1, 0, 0, 0};
    ASSERT_TRUE(m.begin_transaction(6, TransactionKind::Buy, 0));
    // MerchantEnd clears the pending buy itself, so the later expiry finds nothing to report.
    apply(m, window, Event::MerchantEnd{});
    EXPECT_EQ(m.pending.kind, TransactionKind::None);
    expire_transaction(m, chat, 2 * kReplyTimeoutMs);
    EXPECT_TRUE(chat.lines.empty());
    transact(false, 6, 1, 5, &purse);
    EXPECT_EQ(purse, (coins::PlatinumFirst{0, 9, 9, 5}));
    EXPECT_TRUE(m.begin_transaction(6, TransactionKind::Buy, 1));
}

TEST_F(MerchantEvents, SalesTakeTheQuantityOffTheStack) {
    auto stack = [](std::int32_t count, bool stackable) {
        net::InvItem i;
        i.slot = 24;
        i.item_id = 9;
        i.count = count;
        i.stackable = stackable;
        return i;
    };
    struct Case {
        std::int32_t count;
        bool stackable;
        std::uint32_t sold;
        std::optional<std::int32_t> left;
    };
    // A count of 3 less 3, or a single non-stackable item, leaves the slot empty; 3 less 2 leaves
    // 1; a count of -5 sold with the largest quantity also removes the stack.
    const Case cases[] = {
        {3, true, 3, std::nullopt},
        {3, true, 2, 1},
        {1, false, 1, std::nullopt},
        {-5, true, 0xFFFFFFFFu, std::nullopt},  // the quantity is limited to the largest i32
    };
    for (const auto& c : cases) {
        inventory[24] = stack(c.count, c.stackable);
        ASSERT_TRUE(m.begin_transaction(24, TransactionKind::Sell, 0));
        transact(true, 24, c.sold, 12, &purse);
        if (c.left) {
            ASSERT_TRUE(inventory.contains(24));
            EXPECT_EQ(inventory[24].count, *c.left);
        } else {
            EXPECT_FALSE(inventory.contains(24)) << c.count << " less " << c.sold;
        }
    }
    EXPECT_EQ(purse, (coins::PlatinumFirst{1, 0, 0, 0}));  // the server's money update pays
    // The 12 copper shown for 3 items is the price of the transaction as a whole: 1s 2c.
    EXPECT_EQ(chat.lines.front(), "Sold 3 item(s) for 0p  0g  1s  2c.");
}

TEST_F(MerchantEvents, StockArrivesThroughTheItemMessages) {
    apply(m, Event::MerchantStockRemoved{kMerchant, 5});  // nothing to remove
    m.stock(5, 55, 1);
    apply(m, Event::MerchantStockRemoved{kMerchant, 5});
    EXPECT_TRUE(m.offers.empty());
}

}  // namespace
}  // namespace ov::merchant
