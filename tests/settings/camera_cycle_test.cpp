/*
 * Exercises the camera cycle, in which a Cycle holds a current mode and per-mode records, and
 * turns them into a view (eye, yaw, pitch) for a Subject. A key steps the mode; orbit, pitch and
 * keyboard zoom adjust the records. The view goes through a clip callback that gets the look
 * target and the proposed eye. Adjusters in modes 3 to 5 write into modes[2] to modes[4], and the
 * view reads them back, so the tests adjust first and then call view to see the effect. Mode 5
 * also reads and writes last_eye across calls. Free functions give the wheel camera's view,
 * headings on a 511.5-units-per-turn scale, and table-interpolated cosine and sine, and non-finite
 * input is expected to give false or no view.
 */
#include "settings/camera_cycle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov::camera_cycle {
namespace {

// Quiet NaN, used throughout as the non-finite input each function must refuse.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Clip callback that accepts the proposed eye unchanged; it receives the look target first and the
// eye second, as the recording lambda further down shows.
Vec3 no_clip(const Vec3&, const Vec3& eye) { return eye; }

// Builds a default Cycle forced into a given mode, including 6, which lies past the modes that
// step_mode visits.
Cycle in_mode(std::uint8_t mode) {
    Cycle c;
    c.mode = mode;
    return c;
}

// A Subject with position, height and heading, the flag cleared and no head mount point.
Subject standing(Vec3 p, float h, float heading) { return Subject{p, h, heading, false, std::nullopt}; }

// Compares component by component so a failure names the axis that differs.
void expect_near(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

TEST(CameraCycle, CustomPresetsAreClampedIntoModesThreeAndFour) {
    struct Case {
        Preset in;
        Preset expected;
    };
    // Each row feeds the same preset as both custom records and checks modes[2]. Row one: distance
    // 1 is raised to 2, bearing -10 wraps to 502 (modulo 512) and pitch 300 is held at 128. Row
    // two: distance 500 drops to 200, the second member 40 drops to 30, bearing 1030 wraps to 6
    // and pitch -300 is held at -128. Row three shows the second member floored at 0.
    const Case cases[] = {
        {{1.0f, 5.0f, -10.0f, 300.0f, false}, {2.0f, 5.0f, 502.0f, 128.0f, false}},
        {{500.0f, 40.0f, 1030.0f, -300.0f, true}, {200.0f, 30.0f, 6.0f, -128.0f, true}},
        {{50.0f, -3.0f, 511.5f, 12.0f, true}, {50.0f, 0.0f, 511.5f, 12.0f, true}},
        // A number that is not finite leaves the built-in record.
        {{kNaN, 5.0f, 0.0f, 0.0f, false}, Cycle::built_in()[2]},
        {{10.0f, 5.0f, std::numeric_limits<float>::infinity(), 0.0f, false}, Cycle::built_in()[2]},
    };
    for (const auto& c : cases) {
        // from_custom also selects the wheel mode and leaves modes[0] at its built-in value,
        // whatever the presets hold.
        const Cycle cycle = Cycle::from_custom({c.in, c.in});
        EXPECT_EQ(cycle.modes[2], c.expected) << c.in.distance << " " << c.in.bearing;
        EXPECT_EQ(cycle.mode, kWheel);
        EXPECT_EQ(cycle.modes[0], Cycle::built_in()[0]);
    }
    // Each record is judged on its own: the NaN in the first restores only the built-in modes[2],
    // while the second is kept as given and read back through presets().
    const Cycle mixed = Cycle::from_custom({Preset{kNaN, 0, 0, 0, true}, Preset{20.0f, 2.0f, 100.0f, 3.0f, false}});
    EXPECT_EQ(mixed.modes[2], Cycle::built_in()[2]);
    EXPECT_EQ(mixed.presets()[1], (Preset{20.0f, 2.0f, 100.0f, 3.0f, false}));
}

TEST(CameraCycle, FirstPersonKeyStepsThroughTheModes) {
    // A default Cycle starts in mode 0 and step_mode wraps after mode 5, so seven presses end on
    // 1.
    Cycle c;
    std::vector<int> seen;
    for (int i = 0; i < 7; ++i) {
        c.step_mode();
        seen.push_back(c.mode);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 0, 1}));
}

TEST(CameraCycle, OrbitOnlyInModesThreeToFive) {
    // Modes 0 to 2 and the out-of-range 6 refuse to orbit.
    for (std::uint8_t mode : {0, 1, 2, 6}) {
        Cycle c = in_mode(mode);
        EXPECT_FALSE(c.orbit(0.5f)) << int(mode);
    }
    Cycle c = in_mode(3);  // bearing 192
    // Bearings wrap modulo 512: 192 - 200 = -8 becomes 504, then 504 + 10 = 514 becomes 2.
    EXPECT_TRUE(c.orbit(-200.0f * kUnit));
    EXPECT_NEAR(c.modes[2].bearing, 504.0f, 1e-3f);
    EXPECT_TRUE(c.orbit(10.0f * kUnit));
    EXPECT_NEAR(c.modes[2].bearing, 2.0f, 1e-3f);
    EXPECT_FALSE(c.orbit(kNaN));
}

TEST(CameraCycle, PitchEndsAutomaticPitchForGoodAndClamps) {
    Cycle c = in_mode(3);
    // A zero delta reports true but leaves auto_pitch on. Any nonzero delta turns it off, and
    // turning back by the same amount does not bring it back.
    EXPECT_TRUE(c.pitch(0.0f));
    EXPECT_TRUE(c.modes[2].auto_pitch);
    EXPECT_TRUE(c.pitch(10.0f * kUnit));
    EXPECT_FALSE(c.modes[2].auto_pitch);
    EXPECT_NEAR(c.modes[2].pitch, 10.0f, 1e-3f);
    EXPECT_TRUE(c.pitch(-10.0f * kUnit));
    EXPECT_FALSE(c.modes[2].auto_pitch);
    // 5.0 is far past the range, so the pitch is held at the 128-unit limit.
    EXPECT_TRUE(c.pitch(5.0f));
    EXPECT_EQ(c.modes[2].pitch, 128.0f);
    EXPECT_FALSE(c.pitch(kNaN));
    for (std::uint8_t mode : {0, 6}) EXPECT_FALSE(in_mode(mode).pitch(0.1f)) << int(mode);
}

TEST(CameraCycle, KeyboardZoomMovesFortyUnitsASecondWithinItsLimits) {
    Cycle c = in_mode(3);  // distance 30
    // At 40 units a second, 0.1 s moves 4, so 30 becomes 26. The last argument is the nearest
    // allowed distance.
    EXPECT_TRUE(c.keyboard_zoom(true, false, 0.1f, 2.0f));
    EXPECT_NEAR(c.modes[2].distance, 26.0f, 1e-5f);
    // 5 s would be 200 units, but one call moves at most 24, taking 26 to 2, which is also the 2.0
    // minimum.
    EXPECT_TRUE(c.keyboard_zoom(true, false, 5.0f, 2.0f));  // at most 24 in one call
    EXPECT_NEAR(c.modes[2].distance, 2.0f, 1e-5f);
    // Both held: in first, then out.
    c.modes[2].distance = 10.0f;
    // From 10, zooming in by 4 gives 6, which is raised to the minimum 8, and zooming out by 4
    // then gives 12. The other order would end at 10.
    EXPECT_TRUE(c.keyboard_zoom(true, true, 0.1f, 8.0f));
    EXPECT_NEAR(c.modes[2].distance, 12.0f, 1e-5f);
    c.modes[2].distance = 390.0f;
    // One second out from 390 is limited to 24 and then held at 400, a ceiling above the 200 that
    // a view allows.
    EXPECT_TRUE(c.keyboard_zoom(false, true, 1.0f, 0.0f));
    EXPECT_EQ(c.modes[2].distance, 400.0f);
    // The next view cuts the distance back to 200 and keeps it there.
    ASSERT_TRUE(c.view(standing({0, 0, 0}, 5, 0), no_clip));
    EXPECT_EQ(c.modes[2].distance, 200.0f);

    Cycle d = in_mode(3);
    // Each refusal has one cause: no key held, zero or NaN elapsed time, or a negative or NaN
    // minimum. The distance stays at 30 throughout.
    EXPECT_FALSE(d.keyboard_zoom(false, false, 0.1f, 2.0f));
    EXPECT_FALSE(d.keyboard_zoom(true, false, 0.0f, 2.0f));
    EXPECT_FALSE(d.keyboard_zoom(true, false, kNaN, 2.0f));
    EXPECT_FALSE(d.keyboard_zoom(true, false, 0.1f, -1.0f));
    EXPECT_FALSE(d.keyboard_zoom(true, false, 0.1f, kNaN));
    EXPECT_EQ(d.modes[2].distance, 30.0f);
    for (std::uint8_t mode : {0, 1, 5, 6}) EXPECT_FALSE(in_mode(mode).keyboard_zoom(true, false, 0.1f, 2.0f));
}

TEST(CameraCycle, ChaseViewStandsBehindTheHeadAndLooksSlightlyDown) {
    Cycle c = in_mode(2);
    // Chase mode puts the eye 5 units behind heading 0 (towards -x), at head height 2 + 5 = 7.
    const auto v = c.view(standing({10, 2, 20}, 5, 0.0f), no_clip);
    ASSERT_TRUE(v);
    expect_near(v->eye, {5, 7, 20});
    EXPECT_NEAR(v->yaw, 511.5f * kUnit, 1e-4f);  // level along +x is 511.5 units on the classic scale
    EXPECT_NEAR(v->pitch, -8.5f * kUnit, 1e-6f);
}

TEST(CameraCycle, OverheadViewKeepsThePlayersHeading) {
    Cycle c = in_mode(1);
    // Overhead mode puts the eye straight above and passes the heading through unconverted.
    const auto v = c.view(standing({1, 0, 1}, 4, 2.5f), no_clip);
    ASSERT_TRUE(v);
    expect_near(v->eye, {1, 29, 1});
    EXPECT_EQ(v->yaw, 2.5f);
    EXPECT_NEAR(v->pitch, -100.0f * kUnit, 1e-6f);
}

TEST(CameraCycle, PresetViewLooksAtTheHeadFromItsBearing) {
    Cycle c = in_mode(3);  // 30 away at bearing 192 (135 degrees), 5 above the head
    // Bearing 192 of 512 is 135 degrees, so the eye sits at 30 x (cos 135, sin 135) = (-21.21,
    // 21.21), and at 5 + 5 = 10 high.
    const auto v = c.view(standing({0, 0, 0}, 5, 1.0f), no_clip);
    ASSERT_TRUE(v);
    expect_near(v->eye, {-21.213203f, 10, 21.213203f}, 1e-3f);
    EXPECT_NEAR(v->yaw, 447.5625f * kUnit, 1e-4f);  // 315 degrees, back at the player
    EXPECT_NEAR(v->pitch, -14.0f * kUnit, 1e-6f);   // floor(atan2(-5, 30) in units)
}

TEST(CameraCycle, ClipRunsFromTheLookTargetAndAnUnusableEyeGivesNoView) {
    Cycle c = in_mode(2);
    Vec3 seen_target{};
    // Keeps the eye but records the target that view passed to the clip callback.
    auto record = [&](const Vec3& target, const Vec3& eye) {
        seen_target = target;
        return eye;
    };
    // The look target is the head, position y 1 plus height 5. With the Subject's fourth member
    // set, the same inputs give a target of 2.5.
    ASSERT_TRUE(c.view(standing({0, 1, 0}, 5, 0), record));
    expect_near(seen_target, {0, 6, 0});
    ASSERT_TRUE(c.view(Subject{{0, 1, 0}, 5, 0, true, std::nullopt}, record));
    expect_near(seen_target, {0, 2.5f, 0});

    // An eye with a NaN from the clip callback gives no view, and so does a NaN position or
    // heading.
    auto broken = [](const Vec3&, const Vec3&) { return Vec3{kNaN, 0, 0}; };
    EXPECT_FALSE(c.view(standing({0, 0, 0}, 5, 0), broken));
    EXPECT_FALSE(c.view(standing({kNaN, 0, 0}, 5, 0), no_clip));
    EXPECT_FALSE(c.view(standing({0, 0, 0}, 5, kNaN), no_clip));
    for (std::uint8_t mode : {0, 6}) EXPECT_FALSE(in_mode(mode).view(standing({0, 0, 0}, 5, 0), no_clip));
}

TEST(CameraCycle, TetherFollowsBetweenFourAndTwentyUnits) {
    Cycle c = in_mode(5);
    // Straight under the previous eye: 4 units behind, against the heading.
    c.last_eye = {0, 50, 0};
    // With last_eye directly above the player there is no horizontal offset, so the eye goes 4
    // units back from heading 0, to x = -4, at head height 5.
    auto v = c.view(standing({0, 0, 0}, 5, 0.0f), no_clip);
    ASSERT_TRUE(v);
    expect_near(v->eye, {-4, 5, 0});
    // view stores the eye in last_eye, so each call starts from the previous eye.
    EXPECT_EQ(c.last_eye, v->eye);
    // Walking away drags the eye along at 20.
    v = c.view(standing({40, 0, 0}, 5, 0.0f), no_clip);
    ASSERT_TRUE(v);
    // From x = -4 the player at 40 is 44 away, more than 20, so the eye is drawn along to 40 - 20
    // = 20.
    expect_near(v->eye, {20, 5, 0});
    // Coming closer than 4 pushes it out to 4.
    v = c.view(standing({18, 0, 0}, 5, 0.0f), no_clip);
    ASSERT_TRUE(v);
    // The eye at 20 is only 2 from the player at 18, so it is pushed out along the same line to 18
    // + 4 = 22.
    expect_near(v->eye, {22, 5, 0});
    // A pending orbit turns the eye once round the player.
    ASSERT_TRUE(c.orbit(128.0f * kUnit));
    v = c.view(standing({18, 0, 0}, 5, 0.0f), no_clip);
    ASSERT_TRUE(v);
    // 128 units is a quarter turn, so the offset (4, 0) becomes (0, 4). The pending turn in
    // modes[4].bearing is used up and reads 0 afterwards.
    expect_near(v->eye, {18, 5, 4}, 1e-3f);
    EXPECT_EQ(c.modes[4].bearing, 0.0f);
}

TEST(CameraCycle, WheelViewStandsBehindAtItsDistance) {
    const Subject s = standing({10, 0, 0}, 5, 0.0f);
    auto v = wheel_view(s, 0.0f, 8.0f, no_clip);
    ASSERT_TRUE(v);
    // At pitch 0 and distance 8 the eye stands 8 back along -x at head height, with the same
    // -8.5-unit view pitch as chase mode.
    expect_near(v->eye, {2, 5, 0});
    EXPECT_NEAR(v->yaw, 511.5f * kUnit, 1e-5f);
    EXPECT_NEAR(v->pitch, -8.5f * kUnit, 1e-6f);

    // A pitch beyond 64 units is held there; the eye goes below the head to look up.
    v = wheel_view(s, 2.0f, 8.0f, no_clip);
    ASSERT_TRUE(v);
    EXPECT_NEAR(v->pitch, (64.0f - 8.5f) * kUnit, 1e-6f);
    // The eye drops by the distance times the sine of the held 64 units, taken from the same table
    // as interpolated_trig.
    EXPECT_NEAR(v->eye[1], 5.0f - 8.0f * float(interpolated_trig(64.0f).second), 1e-4f);

    // At distance 0 there is no heading towards the eye: the player's is kept.
    v = wheel_view(standing({10, 0, 0}, 5, 1.25f), 0.0f, 0.0f, no_clip);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->yaw, 1.25f);

    // A head mount point raises the eye to half the look height above it.
    v = wheel_view(Subject{{0, 0, 0}, 4, 0, false, Vec3{0, 7, 0}}, 0.0f, 8.0f, no_clip);
    ASSERT_TRUE(v);
    // Head mount y 7 plus half of height 4 gives 9.
    EXPECT_NEAR(v->eye[1], 9.0f, 1e-5f);

    // A NaN pitch or an infinite distance gives no view.
    EXPECT_FALSE(wheel_view(s, kNaN, 8.0f, no_clip));
    EXPECT_FALSE(wheel_view(s, 0.0f, std::numeric_limits<float>::infinity(), no_clip));
}

TEST(CameraCycle, SourceHeadingOnTheClassicScale) {
    struct Case {
        Vec3 from, to;
        float units;
    };
    // Headings run from `from` to `to` around the vertical, at 511.5 units per turn. Coincident
    // points give 180 degrees, and due +x gives a full 511.5 rather than 0.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 1}, 63.9375f},    // 45 degrees x 511.5 / 360
        {{3, 0, 3}, {3, 0, 3}, 255.75f},     // a point to itself: 180 degrees
        {{1, 0, 1}, {0, 0, 0}, 319.6875f},   // 225 degrees
        {{0, 0, 0}, {1, 0, -1}, 447.5625f},  // 315 degrees
        {{1, 0, 0}, {0, 5, 1}, 191.8125f},   // 135 degrees; height does not count
        {{0, 0, 0}, {2, 0, 0}, 511.5f},      // straight along +x from the same z: 360
    };
    for (const auto& c : cases) EXPECT_NEAR(source_heading(c.from, c.to), c.units, 2e-3f) << c.units;
}

TEST(CameraCycle, InterpolatedTrigFollowsTheTable) {
    auto [c128, s128] = interpolated_trig(128.0f);
    EXPECT_EQ(c128, 0.0);
    EXPECT_EQ(s128, 1.0);
    // The expected values are rounded through float to match float table samples exactly under
    // EXPECT_DOUBLE_EQ. The sine step is the cosine of sample 385, which equals the sine of one
    // step because 384 samples are three quarters of a turn.
    const double step_cos = static_cast<float>(std::cos(2.0 * M_PI / 512.0));
    const double step_sin = static_cast<float>(std::cos(385.0 * 2.0 * M_PI / 512.0));
    // At -0.5 the results follow samples 0 and 1 by the formulas below. Between -1 and -2 they
    // track the true cosine and sine within 1e-4.
    auto [c, s] = interpolated_trig(-0.5f);
    EXPECT_DOUBLE_EQ(c, 1.0 + 0.5 * (step_cos - 1.0));
    EXPECT_DOUBLE_EQ(s, -0.5 * step_sin);  // extrapolated from samples 0 and 1
    auto [c2, s2] = interpolated_trig(-1.5f);
    EXPECT_NEAR(c2, std::cos(1.5 * 2.0 * M_PI / 512.0), 1e-4);
    EXPECT_NEAR(s2, -std::sin(1.5 * 2.0 * M_PI / 512.0), 1e-4);
    // 576 wraps to 64, an eighth of a turn, where both values are sqrt(0.5).
    auto [c3, s3] = interpolated_trig(512.0f + 64.0f);
    EXPECT_NEAR(c3, std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(s3, std::sqrt(0.5), 1e-6);
    // Far outside the 32-bit range the indices saturate instead of overflowing.
    auto [c4, s4] = interpolated_trig(-1e20f);
    EXPECT_FALSE(std::isnan(c4));
    EXPECT_FALSE(std::isnan(s4));
}

}  // namespace
}  // namespace ov::camera_cycle
