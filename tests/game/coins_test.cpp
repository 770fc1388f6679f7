/*
 * Exercises the coin helpers: 64-bit copper totals, their saturating split back into
 * denominations, and the reversed order between by-code and platinum-first purses. It also tests
 * the bank and trade planners, which check a move and build its 20-byte record. A planner returns
 * an empty optional on refusal; otherwise it returns a Plan holding the record and the source and
 * destination counts.
 */
#include "game/coins.hpp"

#include <gtest/gtest.h>

#include "game/bank.hpp"
#include "game/trade.hpp"

namespace ov::coins {
namespace {

// Five little-endian u32 fields: from, to, the code written twice, then the amount, as the literal
// bytes below confirm.
Bytes record(std::uint32_t from, std::uint32_t to, std::uint32_t code, std::uint32_t amount) {
    ByteWriter w;
    w.u32(from).u32(to).u32(code).u32(code).u32(amount);
    return w.take();
}

TEST(Coins, TotalsAreSixtyFourBitAndSplitBackSaturating) {
    // A purse above 4,294,967 platinum no longer fits a 32-bit copper total.
    EXPECT_EQ(total_copper({5'000'000, 9, 9, 9}), 5'000'000'999ull);
    // Each unit of all four fields weighs 1000 + 100 + 10 + 1 = 1111 copper, so even the largest
    // purse fits 64 bits.
    EXPECT_EQ(total_copper({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}), 0xFFFFFFFFull * 1111);
    EXPECT_EQ(split_copper(5'000'000'999ull), (PlatinumFirst{5'000'000, 9, 9, 9}));
    EXPECT_EQ(split_copper(995), (PlatinumFirst{0, 9, 9, 5}));
    // Every field of the largest total collapses into platinum, which then saturates.
    EXPECT_EQ(split_copper(0xFFFFFFFFull * 1111), (PlatinumFirst{0xFFFFFFFFu, 7, 4, 5}));
    // ByCode is indexed by denomination code, copper 0 to platinum 3, so it is the platinum-first
    // order reversed.
    EXPECT_EQ(by_code({1, 2, 3, 4}), (ByCode{4, 3, 2, 1}));
    EXPECT_EQ(platinum_first(by_code({1, 2, 3, 4})), (PlatinumFirst{1, 2, 3, 4}));
}

TEST(BankPlan, RecordBytesAndRefusals) {
    const ByCode pocket{0, 10, 0, 0};  // ten silver
    const ByCode bank{0, 0, kMaxCount - 8, 5};

    auto deposit = bank::plan(true, true, pocket, bank, kSilver, 10);
    ASSERT_TRUE(deposit);
    // A deposit runs from endpoint 1 to 2. Source and destination are the counts after the move:
    // pocket silver 10 to 0, bank silver 0 to 10.
    EXPECT_EQ(deposit->record, record(1, 2, 1, 10));
    EXPECT_EQ(deposit->source, 0u);
    EXPECT_EQ(deposit->destination, 10u);
    const Bytes literal{1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 10, 0, 0, 0};
    EXPECT_EQ(deposit->record, literal);

    auto withdrawal = bank::plan(true, false, pocket, bank, kPlatinum, 5);
    ASSERT_TRUE(withdrawal);
    // A withdrawal swaps the endpoints: the bank's 5 platinum leave it at 0 and the pocket at 5.
    EXPECT_EQ(withdrawal->record, record(2, 1, 3, 5));
    EXPECT_EQ(withdrawal->source, 0u);
    EXPECT_EQ(withdrawal->destination, 5u);

    const ByCode rich{0, 0, 100, 0};
    // kMaxCount - 7 gold plus 7 lands exactly on kMaxCount and is allowed. One more is refused
    // below.
    EXPECT_TRUE(bank::plan(true, true, rich, {0, 0, kMaxCount - 7, 0}, kGold, 7));

    struct Case {
        const char* what;
        std::optional<Plan> got;
    };
    const Case refused[] = {
        {"nine silver for ten", bank::plan(true, true, {0, 9, 0, 0}, bank, kSilver, 10)},
        {"bank full: 2^31 - 8 gold plus 8", bank::plan(true, true, rich, {0, 0, kMaxCount - 7, 0}, kGold, 8)},
        {"amount 0", bank::plan(true, true, pocket, bank, kSilver, 0)},
        {"amount 2^31", bank::plan(true, true, {0, 0xFFFFFFFFu, 0, 0}, {}, kSilver, 0x80000000u)},
        {"denomination 4", bank::plan(true, true, {1, 1, 1, 1}, {}, 4, 1)},
        {"disabled", bank::plan(false, true, pocket, bank, kSilver, 10)},
    };
    // Each refused case must give an empty optional, and the streamed label names the case that
    // failed.
    for (const auto& c : refused) EXPECT_FALSE(c.got) << c.what;
}

TEST(TradeCoinOffer, PlansFromPocketToTrade) {
    auto plan = trade::plan_coin_offer(true, {7, 0, 0, 0}, {3, 0, 0, 0}, kCopper, 4);
    ASSERT_TRUE(plan);
    // A trade offer runs from endpoint 1 to 3: pocket copper 7 to 3, trade copper 3 to 7.
    EXPECT_EQ(plan->record, record(1, 3, 0, 4));
    EXPECT_EQ(plan->source, 3u);
    EXPECT_EQ(plan->destination, 7u);
    EXPECT_FALSE(trade::plan_coin_offer(false, {7, 0, 0, 0}, {}, kCopper, 4));  // the trade has not started
    // A trade already holding kMaxCount copper refuses even one more.
    EXPECT_FALSE(trade::plan_coin_offer(true, {7, 0, 0, 0}, {kMaxCount, 0, 0, 0}, kCopper, 1));
}

}  // namespace
}  // namespace ov::coins
