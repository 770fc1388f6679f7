/*
 * Tests how the spellbook applies server replies to a Book and how spells are learned. A State
 * holds at most one pending Operation, a stale flag, a Selection and a delete confirmation. The
 * swapped and deleted replies change the book and clear the pending operation only when the reply
 * answers it. The deletion method builds a Delete from a confirmed selection. Learning values come
 * from memorize or scribe, and tick then counts their remaining amount down against a shared table
 * of last-step times, indexed by action.
 */
#include "game/spellbook.hpp"

#include <gtest/gtest.h>

namespace ov::spellbook {
namespace {

// The fixture book starts with spell 200 in slot 3 and spell 300 in slot 7; every other slot is 0.
struct SpellbookReplies : ::testing::Test {
    Book book{};
    State state;
    void SetUp() override {
        book[3] = 200;
        book[7] = 300;
    }
};

TEST_F(SpellbookReplies, SwapReplyExchangesWhatWasAskedAndEndsTheRequest) {
    // The pending swap expects slot 3 to hold 200 and slot 10 to be empty. The reply must name the
    // slots in the same order, so (10, 3) is not an answer but (3, 10) is. A matching reply also
    // clears the stale flag.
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
    // Here the request expects 999 in slot 7, but the book holds 300. The reply is therefore
    // refused and the book is left untouched. The state is flagged stale, and the request stays
    // pending for a later reply.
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
    // A confirmed delete reply for a slot other than the pending one still empties that slot. It
    // returns false and leaves the request pending. Slot 400 also yields false.
    EXPECT_FALSE(state.deleted(book, 3, true)) << "another slot: emptied, not an answer";
    EXPECT_EQ(book[3], 0u);
    EXPECT_TRUE(state.pending);
    EXPECT_FALSE(state.deleted(book, 400, true));

    // A refusal, the false third argument, for the pending slot answers the request: it clears
    // pending but keeps both the spell and the selection.
    EXPECT_TRUE(state.deleted(book, 7, false));
    EXPECT_EQ(book[7], 300u) << "a refusal keeps the spell";
    EXPECT_FALSE(state.pending);
    EXPECT_TRUE(state.selection);

    state.pending = Operation{Delete{{7, 300}}};
    // An accepted delete for the pending slot empties it and also drops the selection and the
    // confirmation.
    EXPECT_TRUE(state.deleted(book, 7, true));
    EXPECT_EQ(book[7], 0u);
    EXPECT_FALSE(state.selection);
    EXPECT_FALSE(state.confirm_delete);
}

// deletion yields an Operation only when three things hold: the delete is confirmed, the selected
// slot still holds the selected spell, and the state is not stale.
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

TEST(SpellbookOperation, PayloadsAndLogText) {
    using Packet = std::array<std::uint8_t, 8>;
    // The slot numbers travel little-endian in an 8-byte packet and the spell numbers are not
    // sent. Slot 257 = 0x0101 gives bytes 01 01. In a swap the source slot fills bytes 0 to 3 and
    // the target fills bytes 4 to 7, so 300 = 0x012C gives 2C 01.
    EXPECT_EQ((Operation{Delete{{257, 5}}}.packet()), (Packet{0x01, 0x01, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ((Operation{Swap{{3, 5}, {300, 0}}}.packet()), (Packet{3, 0, 0, 0, 0x2c, 0x01, 0, 0}));
    // debug_text renders the variant with its nested selections' slot and spell fields.
    EXPECT_EQ(debug_text(Operation{Delete{{257, 5}}}), "Delete(Selection { slot: 257, spell: 5 })");
    EXPECT_EQ(debug_text(Operation{Swap{{3, 5}, {300, 0}}}),
              "Swap { from: Selection { slot: 3, spell: 5 }, to: Selection { slot: 300, spell: 0 } }");
}

TEST(SpellLearning, MemorizePaceFollowsLevelsSkillAndBardValues) {
    struct Case {
        std::uint8_t spell_level, player_level;
        std::uint32_t skill;
        std::optional<std::pair<std::uint32_t, std::uint32_t>> bard;
        std::uint64_t interval;
        std::uint32_t step;
    };
    // Interval: 500 ms at equal levels, plus 100 ms for each level the spell is above the player,
    // with a floor of 100 ms. The expected steps fit skill / 10 + 3, with the skill raised to at
    // least 10, plus the sum of the bard pair divided by 30 when a pair is given. For example
    // 10/10 + 3 + 90/30 = 7, and 55 gives 8. The last case expects the pair's sum to stop at
    // UINT32_MAX rather than wrap.
    const Case cases[] = {
        {10, 10, 0, std::nullopt, 500, 4},                                      // skill below 10 counts as 10
        {12, 10, 55, std::nullopt, 700, 8},                                     // two levels above: 200 ms slower
        {1, 60, 200, std::nullopt, 100, 23},                                    // far below: never faster than 100 ms
        {10, 10, 10, std::pair{60u, 30u}, 500, 7},                              // bard: (60 + 30) / 30 + 3
        {10, 10, 10, std::pair{UINT32_MAX, 5u}, 500, UINT32_MAX / 30 + 3 + 1},  // the sum saturates
    };
    for (const Case& c : cases) {
        // Every memorize case expects action 1 and 92 remaining, whatever the levels.
        const Learning l = Learning::memorize(4, 77, c.spell_level, c.player_level, c.skill, c.bard);
        EXPECT_EQ(l.interval_ms, c.interval) << int(c.spell_level) << " " << int(c.player_level);
        EXPECT_EQ(l.step, c.step) << c.skill;
        EXPECT_EQ(l.remaining, 92u);
        EXPECT_EQ(l.action, 1u);
        EXPECT_EQ(l.slot, 4u);
        EXPECT_EQ(l.spell, 77u);
    }
    const Learning s = Learning::scribe(12, 88);
    // Field order is interval_ms, slot, spell, action, remaining, step. Scribing expects an
    // interval of 1, action 0 and a step of 3.
    EXPECT_EQ(s, (Learning{1, 12, 88, 0, 92, 3}));
}

TEST(SpellLearning, StepsWaitTheirIntervalAndTheLastOneFinishes) {
    // This traces the steps. With no recorded time for action 1, the first tick steps at once: 92
    // - 40 = 52, and 1000 is stored. A step needs more than 100 ms since the last one, so 1100
    // fails and 1101 gives 12. At 1202 only 12 remain, so the step ends at 0 and tick returns
    // true.
    Learning l{.interval_ms = 100, .slot = 2, .spell = 9, .action = 1, .remaining = 92, .step = 40};
    LastSteps last{};
    last[0] = 5;  // scribing keeps its own time
    EXPECT_FALSE(l.tick(last, 1000));
    EXPECT_EQ(l.remaining, 52u);
    EXPECT_EQ(last[1], 1000u);
    EXPECT_FALSE(l.tick(last, 1100)) << "exactly the interval is not enough";
    EXPECT_EQ(l.remaining, 52u);
    EXPECT_FALSE(l.tick(last, 1101));
    EXPECT_EQ(l.remaining, 12u);
    EXPECT_FALSE(l.tick(last, 900)) << "a clock behind the last step counts as no time";
    EXPECT_TRUE(l.tick(last, 1202));
    EXPECT_EQ(l.remaining, 0u);
    EXPECT_FALSE(last[1]) << "a finished learning forgets its time";
    EXPECT_EQ(last[0], 5u);
    EXPECT_FALSE(l.tick(last, 5000)) << "nothing left";

    // A copy carrying action 2 is expected neither to step nor to change its remaining count.
    Learning bad = l;
    bad.remaining = 10;
    bad.action = 2;
    EXPECT_FALSE(bad.tick(last, 9000));
    EXPECT_EQ(bad.remaining, 10u);
}

}  // namespace
}  // namespace ov::spellbook
