#include "net/spectator_recovery.hpp"

#include <gtest/gtest.h>

namespace ov::spectator_recovery {
namespace {

using namespace std::chrono_literals;

Time at(double seconds) { return std::chrono::duration_cast<Time>(std::chrono::duration<double>(seconds)); }

TEST(SpectatorRecovery, BackoffDoublesUpToFiveMinutes) {
    Recovery r;
    EXPECT_FALSE(r.tick(at(100), true, true, false));
    EXPECT_EQ(r.retry_at, at(130));
    EXPECT_FALSE(r.tick(at(129.999), true, true, false));
    EXPECT_TRUE(r.tick(at(130), true, true, false));
    EXPECT_EQ(r.attempts, 1u);
    EXPECT_FALSE(r.retry_at);
    EXPECT_FALSE(r.tick(at(131), true, true, false));
    EXPECT_EQ(r.retry_at, at(191));

    // Each retry waits longer: 60, 120, 240, then 300 seconds every time.
    Time now = at(191);
    for (auto wait : {120s, 240s, 300s, 300s, 300s}) {
        EXPECT_TRUE(r.tick(now, true, true, false));
        EXPECT_FALSE(r.tick(now, true, true, false));
        EXPECT_EQ(*r.retry_at - now, wait) << r.attempts;
        now = *r.retry_at;
    }
    // A failure that clears forgets the deadline but not the attempts.
    const auto attempts = r.attempts;
    EXPECT_FALSE(r.tick(now, true, false, false));
    EXPECT_FALSE(r.retry_at);
    EXPECT_EQ(r.attempts, attempts);
}

TEST(SpectatorRecovery, ResetByHealthAndByLeaving) {
    Recovery r;
    r.attempts = 3;
    r.retry_at = at(5);
    EXPECT_FALSE(r.tick(at(0), true, false, true));
    EXPECT_FALSE(r.retry_at);
    EXPECT_EQ(r.healthy_since, at(0));
    EXPECT_FALSE(r.tick(at(59.9), true, false, true));
    EXPECT_EQ(r.attempts, 3u);
    EXPECT_FALSE(r.tick(at(60), true, false, true));
    EXPECT_EQ(r.attempts, 0u);

    // An interruption restarts the minute.
    r.attempts = 2;
    EXPECT_FALSE(r.tick(at(61), true, true, false));
    EXPECT_FALSE(r.healthy_since);
    EXPECT_FALSE(r.tick(at(62), true, false, true));
    EXPECT_FALSE(r.tick(at(121), true, false, true));
    EXPECT_EQ(r.attempts, 2u);

    EXPECT_FALSE(r.tick(at(0), false, true, false));
    EXPECT_EQ(r.attempts, 0u);
    EXPECT_FALSE(r.retry_at);
    EXPECT_FALSE(r.healthy_since);
}

}  // namespace
}  // namespace ov::spectator_recovery
