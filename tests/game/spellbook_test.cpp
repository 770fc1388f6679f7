#include "game/spellbook.hpp"

#include <gtest/gtest.h>

namespace ov::spellbook {
namespace {

struct SpellbookReplies : ::testing::Test {
    Book book{};
    State state;
    void SetUp() override {
        book[3] = 200;
        book[7] = 300;
    }
};

TEST_F(SpellbookReplies, SwapReplyExchangesWhatWasAskedAndEndsTheRequest) {
    state.pending = Operation{Swap{{3, 200}, {10, 0}}};
    state.stale = true;
    EXPECT_FALSE(state.swapped(book, 10, 3)) << "another pair is not this request";
    ASSERT_TRUE(state.swapped(book, 3, 10));
    EXPECT_EQ(book[10], 200u);
    EXPECT_EQ(book[3], 0u);
    EXPECT_FALSE(state.pending);
    EXPECT_FALSE(state.stale);
    EXPECT_FALSE(state.swapped(book, 3, 10)) << "nothing pending any more";
}

TEST_F(SpellbookReplies, SwapReplyOverAChangedBookMarksItStale) {
    state.pending = Operation{Swap{{3, 200}, {7, 999}}};
    EXPECT_FALSE(state.swapped(book, 3, 7));
    EXPECT_TRUE(state.stale);
    EXPECT_TRUE(state.pending) << "still waiting for a matching reply";
    EXPECT_EQ(book[3], 200u);
    EXPECT_EQ(book[7], 300u);
}

TEST_F(SpellbookReplies, DeleteReplyEmptiesTheSlotAndAnswersOnlyThePendingDelete) {
    state.selection = Selection{7, 300};
    state.confirm_delete = true;
    state.pending = Operation{Delete{{7, 300}}};
    EXPECT_FALSE(state.deleted(book, 3, true)) << "another slot: emptied, not an answer";
    EXPECT_EQ(book[3], 0u);
    EXPECT_TRUE(state.pending);
    EXPECT_FALSE(state.deleted(book, 400, true));

    EXPECT_TRUE(state.deleted(book, 7, false));
    EXPECT_EQ(book[7], 300u) << "a refusal keeps the spell";
    EXPECT_FALSE(state.pending);
    EXPECT_TRUE(state.selection);

    state.pending = Operation{Delete{{7, 300}}};
    EXPECT_TRUE(state.deleted(book, 7, true));
    EXPECT_EQ(book[7], 0u);
    EXPECT_FALSE(state.selection);
    EXPECT_FALSE(state.confirm_delete);
}

TEST_F(SpellbookReplies, DeletionNeedsAConfirmedSelectionTheBookStillHolds) {
    state.selection = Selection{7, 300};
    EXPECT_FALSE(state.deletion(book)) << "not confirmed";
    state.confirm_delete = true;
    EXPECT_EQ(state.deletion(book), (Operation{Delete{{7, 300}}}));
    book[7] = 301;
    EXPECT_FALSE(state.deletion(book));
    book[7] = 300;
    state.stale = true;
    EXPECT_FALSE(state.deletion(book));
}

TEST(SpellbookOperation, Payloads) {
    using Packet = std::array<std::uint8_t, 8>;
    EXPECT_EQ((Operation{Delete{{257, 5}}}.packet()), (Packet{0x01, 0x01, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ((Operation{Swap{{3, 5}, {300, 0}}}.packet()), (Packet{3, 0, 0, 0, 0x2c, 0x01, 0, 0}));
}

}  // namespace
}  // namespace ov::spellbook
