/*
 * Checks that step_time turns two clock readings into a raw and a clamped step in seconds, moves
 * the previous reading up to now, and advances an optional world clock by a third of the raw
 * seconds, wrapping at 1440.
 */
#include "frame/time_step.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using ov::frame::step_time;

TEST(TimeStep, LimitsTheSimulationStepButAdvancesTheWorldClockByTheRawTime) {
    ov::ManualClock clock;
    auto previous = clock.now();
    clock.advance(2500ms);
    std::optional<float> world = 600.0f;
    auto step = step_time(previous, clock.now(), world);
    EXPECT_FLOAT_EQ(step.raw, 2.5f);
    // The 2.5 s step is clamped to 0.1 for the simulation, but the world clock still moves by 2.5
    // / 3, about 0.833.
    EXPECT_FLOAT_EQ(step.clamped, 0.1f);
    EXPECT_EQ(previous, clock.now());
    EXPECT_NEAR(*world, 600.0f + 2.5f / 3.0f, 1e-4f);
    clock.advance(16ms);
    step = step_time(previous, clock.now(), world);
    // 16 ms is under the 0.1 s limit, so the clamped step equals the raw one.
    EXPECT_FLOAT_EQ(step.clamped, step.raw);
}

TEST(TimeStep, WorldClockWrapsAtTheEndOfTheDayAndStaysUnknownUntilSet) {
    ov::ManualClock clock;
    auto previous = clock.now();
    clock.advance(600ms);
    std::optional<float> world = 1439.9f;
    step_time(previous, clock.now(), world);
    // 1439.9 + 0.6 / 3 = 1440.1, which wraps to 0.1.
    EXPECT_NEAR(*world, 0.1f, 1e-3f);

    std::optional<float> unknown;
    clock.advance(10s);
    step_time(previous, clock.now(), unknown);
    EXPECT_FALSE(unknown);
}

TEST(TimeStep, AClockThatGoesBackGivesAZeroStep) {
    ov::ManualClock clock;
    auto previous = clock.now() + 1s;
    std::optional<float> world;
    EXPECT_EQ(step_time(previous, clock.now(), world).raw, 0.0f);
}

}  // namespace
