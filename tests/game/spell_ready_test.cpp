/*
 * Checks the gem timers, which all count in milliseconds. A cast request sets a pending cast and
 * holds the asked gem and all others for ten seconds. Server acknowledgements set a gem's ready
 * time and the global recovery from a spell's Timing. Linked reuse fills timer groups. A zone
 * entry rebuilds gems and raises groups from stored spells and refresh times. remaining_ms reads
 * the result, and requests or acknowledgements for a bad gem or spell change nothing.
 */
#include "game/spell_ready.hpp"

#include <gtest/gtest.h>

namespace ov::spell_ready {
namespace {

// Large enough that kNow - 100 stays positive.
constexpr std::uint64_t kNow = 50000;

TEST(SpellGems, CastRequestHoldsTheGemAndEveryOtherUntilTheRecoveryPasses) {
    Gems g;
    // The 10000 ms hold covers every gem: gem 1 asked 4000 ms later has 6000 ms left.
    ASSERT_TRUE(g.requested(3, 100, kNow));
    EXPECT_EQ(g.pending, (PendingCast{3, 100}));
    EXPECT_EQ(g.remaining_ms(3, 100, kNow), 10000u);
    EXPECT_EQ(g.remaining_ms(1, 200, kNow + 4000), 6000u) << "another gem waits for the recovery only";
    EXPECT_FALSE(g.requested(3, 100, kNow + 9999)) << "not ready again";
    EXPECT_TRUE(g.requested(3, 100, kNow + 10000));
    // Bad gems and spells are refused without effect and report nothing remaining.
    EXPECT_FALSE(g.requested(8, 100, kNow + 30000));
    // Gem 8 is out of range and 0xFFFFFFFF is no spell, so both are refused.
    EXPECT_FALSE(g.requested(2, 0xFFFFFFFF, kNow + 30000));
    EXPECT_EQ(g.remaining_ms(8, 100, kNow), 0u);
    EXPECT_EQ(g.remaining_ms(3, 0, kNow), 0u);
}

TEST(SpellGems, AcknowledgementsUseTheSpellTiming) {
    // The first field is the recovery and the second the refresh. Traced: the gem is ready at
    // 50000 + 6000 = 56000, and recovery ends at 50000 + 2500 = 52500.
    const Timing timing{2500, 6000};
    Gems g;
    ASSERT_TRUE(g.requested(2, 100, kNow - 100));
    ASSERT_TRUE(g.acknowledged(2, 100, kRefresh, timing, /*bard=*/false, kNow));
    EXPECT_EQ(g.gems[2], (Gem{true, 100, 56000}));
    EXPECT_EQ(g.recovery_until, 52500u);
    EXPECT_FALSE(g.pending) << "the refresh answers the request";

    // For a bard the recovery end is set to now rather than now + 2500.
    ASSERT_TRUE(g.acknowledged(2, 100, kRefresh, timing, /*bard=*/true, kNow));
    EXPECT_EQ(g.recovery_until, kNow) << "no global recovery after a song";

    // A memorize with a 10000 ms refresh is ready 11000 ms later.
    ASSERT_TRUE(g.acknowledged(4, 300, kMemorize, Timing{0, 10000}, false, kNow));
    EXPECT_EQ(g.gems[4], (Gem{true, 300, kNow + 11000}));

    // Forgetting needs no timing and only deactivates the gem.
    ASSERT_TRUE(g.acknowledged(4, 0, kForget, std::nullopt, false, kNow));
    EXPECT_FALSE(g.gems[4].active);

    // The four refusals that follow (bad gem, spell 0, missing timing, kScribe) must leave the
    // gems and the recovery untouched.
    const Gems before = g;
    EXPECT_FALSE(g.acknowledged(8, 100, kMemorize, timing, false, kNow));
    EXPECT_FALSE(g.acknowledged(1, 0, kMemorize, timing, false, kNow));
    EXPECT_FALSE(g.acknowledged(1, 100, kMemorize, std::nullopt, false, kNow)) << "no timing: gem unchanged";
    EXPECT_FALSE(g.acknowledged(1, 100, kScribe, timing, false, kNow));
    EXPECT_EQ(g.gems, before.gems);
    EXPECT_EQ(g.recovery_until, before.recovery_until);
}

TEST(SpellGems, RemainingTimeCountsOnlyAGemHoldingTheAskedSpell) {
    Gems g;
    g.gems[0] = Gem{true, 100, kNow + 5000};
    g.recovery_until = kNow + 1000;
    // A gem holding the asked spell reports its own 5000 ms, which runs past the recovery. For
    // another spell only the 1000 ms recovery counts.
    EXPECT_EQ(g.remaining_ms(0, 100, kNow), 5000u);
    EXPECT_EQ(g.remaining_ms(0, 200, kNow), 1000u);
    EXPECT_EQ(g.remaining_ms(0, 100, kNow + 9000), 0u);
}

// Groups 0 and 20 are refused, and so is a second value below the first. Otherwise the group is
// ready at now + (130 - 100) * 1000 = kNow + 30000.
TEST(SpellGems, LinkedReuseSetsOneTimerGroup) {
    Gems g;
    EXPECT_FALSE(g.linked_update(0, 100, 130, kNow));
    EXPECT_FALSE(g.linked_update(20, 100, 130, kNow));
    EXPECT_FALSE(g.linked_update(5, 130, 100, kNow));
    EXPECT_EQ(g.group_ready, Gems{}.group_ready);
    EXPECT_TRUE(g.linked_update(5, 100, 130, kNow));
    EXPECT_EQ(g.group_ready[5], kNow + 30000);
    // Here the sum would pass UINT64_MAX and is clamped to it.
    EXPECT_TRUE(g.linked_update(5, 0, 0xFFFFFFFF, UINT64_MAX - 5));
    EXPECT_EQ(g.group_ready[5], UINT64_MAX) << "saturates";
}

TEST(SpellGems, ZoneEntryRestoresGemsAndRaisesTheirGroups) {
    Gems g;
    g.requested(1, 7, 10);
    g.group_ready[3] = kNow + 90000;
    g.group_ready[4] = 5;
    const std::array<std::uint32_t, kGems> spells{100, 0, 0xFFFFFFFF, 200, 300, 400, 0, 0};
    const std::array<std::uint32_t, kGems> refresh{1000, 500, 500, 0, 2000, 3000, 0, 0};
    // restore drops the pending cast and the recovery. A gem becomes active only with a real spell
    // (not 0 or 0xFFFFFFFF) and a nonzero refresh, ready at now + refresh.
    g.restore(spells, refresh, kNow);
    EXPECT_FALSE(g.pending);
    EXPECT_EQ(g.recovery_until, 0u);
    EXPECT_EQ(g.gems[0], (Gem{true, 100, kNow + 1000}));
    EXPECT_FALSE(g.gems[1].active);
    EXPECT_FALSE(g.gems[2].active) << "0xFFFFFFFF holds no spell";
    EXPECT_FALSE(g.gems[3].active) << "nothing left to refresh";
    EXPECT_EQ(g.gems[4], (Gem{true, 300, kNow + 2000}));

    Timings timings;
    timings.timer_groups = {{300, 3}, {400, 4}, {200, 6}};
    // Each gem's spell is looked up in timer_groups, and its group is raised to now + refresh only
    // if that is later. Group 4 goes from 5 to kNow + 3000, while group 3 keeps kNow + 90000 over
    // kNow + 2000.
    g.restore_groups(spells, refresh, timings, kNow);
    EXPECT_EQ(g.group_ready[3], kNow + 90000) << "only ever raised";
    EXPECT_EQ(g.group_ready[4], kNow + 3000);
    EXPECT_EQ(g.group_ready[6], 0u) << "gem 3 has no refresh left";

    g.reset();
    EXPECT_EQ(g.group_ready, Gems{}.group_ready);
    EXPECT_EQ(g.gems, Gems{}.gems);
}

}  // namespace
}  // namespace ov::spell_ready
