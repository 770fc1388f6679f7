#include "settings/camera_zoom.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov::camera_zoom {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A wheel whose clock has started at `now` (the first update only starts the clocks).
Wheel started(float distance, std::uint32_t now = 1000) {
    Wheel w = Wheel::at_distance(distance);
    w.update(now, 6, 0.0f, 3.0f);
    return w;
}

TEST(CameraZoom, DistancesAreClampedToTheWheelRange) {
    struct Case {
        float in, out;
    };
    for (const Case c : {Case{-1.0f, 0.0f}, Case{80.0f, 53.0f}, Case{kNaN, 0.0f}, Case{12.5f, 12.5f}}) {
        const Wheel w = Wheel::at_distance(c.in);
        EXPECT_EQ(w.distance, c.out) << c.in;
        EXPECT_EQ(w.target, c.out) << c.in;
        EXPECT_FALSE(w.last_update_ms || w.last_notch_ms);
    }
    Wheel w = Wheel::at_distance(10.0f);
    w.set_distance(kNaN);
    EXPECT_EQ(w.distance, 10.0f);
    w.set_distance(99.0f);
    EXPECT_EQ(w.distance, 53.0f);
    EXPECT_EQ(w.target, 53.0f);
}

TEST(CameraZoom, QuickNotchesMoveFiveTimesAsFar) {
    Wheel w = started(20.0f, 1000);
    std::vector<float> moves;
    float before = w.target;
    for (std::uint32_t t : {1100u, 1120u, 1140u}) {
        w.update(t, 6, 1.0f, 3.0f);
        moves.push_back(before - w.target);
        before = w.target;
    }
    EXPECT_EQ(moves, (std::vector<float>{1.0f, 5.0f, 5.0f}));

    // Only the sign of the notches counts.
    Wheel once = started(20.0f);
    once.update(2000, 6, 7.0f, 3.0f);
    EXPECT_EQ(once.target, 19.0f);

    // Right after start-up the notch clock starts at the first update: a quick notch.
    Wheel fresh = Wheel::at_distance(20.0f);
    fresh.update(5000, 6, 1.0f, 3.0f);
    EXPECT_EQ(fresh.target, 15.0f);

    // Times wrap at 32 bits.
    Wheel wrap = started(20.0f, 0xFFFFFFF0u);
    wrap.update(0xFFFFFFF8u, 6, 1.0f, 3.0f);
    wrap.update(0x10u, 6, 1.0f, 3.0f);  // 24 ms later, across the wrap: still quick
    EXPECT_EQ(wrap.target, 10.0f);
}

TEST(CameraZoom, EasingIsQuickFarOffAndSlowsNearTheTarget) {
    Wheel w = started(20.0f, 0);
    w.target = 10.0f;
    auto r = w.update(10, 6, 0.0f, 3.0f);  // gap 10: 100 units a second
    EXPECT_NEAR(r.distance, 19.0f, 1e-5f);
    EXPECT_FALSE(r.first_person);

    Wheel near = started(12.0f, 0);
    near.target = 10.0f;
    r = near.update(20, 6, 0.0f, 3.0f);  // gap 2: 10 + 2 x 0.2 x 90 = 46 units a second
    EXPECT_NEAR(r.distance, 12.0f - 0.92f, 1e-5f);
    r = near.update(1050, 6, 0.0f, 3.0f);  // never past the target
    EXPECT_EQ(r.distance, 10.0f);

    Wheel out = started(10.0f, 0);
    out.target = 60.0f;  // beyond the range: stops at 53
    for (std::uint32_t t = 100; t <= 2000; t += 100) out.update(t, 6, 0.0f, 3.0f);
    EXPECT_EQ(out.distance, 53.0f);
}

TEST(CameraZoom, ZoomingPastTheMinimumEntersFirstPersonAndBack) {
    Wheel w = started(4.0f, 0);
    w.update(100, 6, 1.0f, 3.0f);  // target 3: the camera stops at the minimum
    auto r = w.update(1100, 6, 0.0f, 3.0f);
    EXPECT_EQ(r.distance, 3.0f);
    EXPECT_FALSE(r.first_person);
    r = w.update(1200, 6, 1.0f, 3.0f);  // asked closer while at the minimum
    EXPECT_EQ(r, (Update{0.0f, 0.0f, true}));
    // In first person a roll towards the screen changes nothing.
    r = w.update(1300, 0, 1.0f, 3.0f);
    EXPECT_EQ(r, (Update{0.0f, 0.0f, true}));
    // A roll away leaves first person at the minimum.
    r = w.update(1400, 0, -1.0f, 3.0f);
    EXPECT_EQ(r.distance, 3.0f);
    EXPECT_FALSE(r.first_person);
}

TEST(CameraZoom, ABadMinimumCountsAsThree) {
    for (float minimum : {0.0f, -2.0f, kNaN}) {
        Wheel w = started(10.0f, 0);
        w.target = 0.0f;
        const auto r = w.update(5000, 6, 0.0f, minimum);
        EXPECT_EQ(r.distance, 3.0f) << minimum;
    }
}

TEST(CameraZoom, FromDistanceZeroOnlyZoomingOutActs) {
    Wheel w = started(0.0f, 0);
    auto r = w.update(100, 6, 1.0f, 5.0f);
    EXPECT_EQ(r, (Update{0.0f, 0.0f, false}));
    r = w.update(200, 6, -1.0f, 5.0f);
    EXPECT_EQ(r, (Update{5.0f, 5.0f, false}));
}

TEST(CameraZoom, ACycleModeCollapsesTheWheel) {
    Wheel w = started(20.0f, 0);
    const auto r = w.update(100, 3, -1.0f, 3.0f);
    EXPECT_EQ(r, (Update{0.0f, 0.0f, false}));
    EXPECT_EQ(w.distance, 0.0f);
    EXPECT_EQ(w.target, 0.0f);
}

TEST(CameraZoom, MinimumDistanceByRaceModel) {
    struct Case {
        std::optional<std::string_view> code;
        float minimum;
    };
    const Case cases[] = {{"bea", 6.0f}, {"BEA", 6.0f}, {"Bas", 5.0f}, {"bear", 3.0f},
                          {"be", 3.0f},  {"hum", 3.0f}, {"", 3.0f},    {std::nullopt, 3.0f}};
    for (const auto& c : cases) EXPECT_EQ(minimum_distance(c.code), c.minimum) << c.code.value_or("(none)");
}

TEST(CameraZoom, WheelPitchKeepsTheViewWithinItsLimits) {
    EXPECT_FLOAT_EQ(orbit_pitch(false, 0.22f, 10.0f, 0.01f), 0.32f);
    EXPECT_FLOAT_EQ(orbit_pitch(true, 0.22f, 10.0f, 0.01f), 0.12f);
    // The view pitch 0.22 - p stays within -120..64 units.
    EXPECT_FLOAT_EQ(orbit_pitch(false, 0.22f, 1000.0f, 1.0f), 0.22f + 1.4726216f);
    EXPECT_FLOAT_EQ(orbit_pitch(false, 0.22f, -1000.0f, 1.0f), 0.22f - 0.7853982f);
    EXPECT_EQ(orbit_pitch(false, 0.5f, kNaN, 1.0f), 0.5f);
    EXPECT_EQ(orbit_pitch(false, 0.5f, 1.0f, std::numeric_limits<float>::infinity()), 0.5f);
}

}  // namespace
}  // namespace ov::camera_zoom
