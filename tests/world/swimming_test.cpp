#include "world/swimming.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "collision_fixture.hpp"
#include "world/zone_mesh.hpp"

namespace ov::swimming {
namespace {

using zone::PlayerMotion;
using zone::ZoneMesh;
using zone::test::MeshBuilder;

Parameters params() {
    return {.body_height = 3,
            .head_height = 6,
            .pitch = 0,
            .run_speed = 0.7f,
            .walk_speed = 0.3f,
            .skill = 0,
            .stroke_lift = 4};
}

TEST(Swimming, SwitchAndParameterChecks) {
    using O = std::optional<std::string_view>;
    struct {
        O value;
        bool on;
    } env[] = {{{}, true}, {"1", true}, {"0", false}, {"true", false}, {"11", false}, {"", false}};
    for (const auto& e : env) EXPECT_EQ(classic_swim_enabled(e.value), e.on) << e.value.value_or("(unset)");

    struct {
        void (*change)(Parameters&);
        bool valid;
    } cases[] = {
        {[](Parameters&) {}, true},
        {[](Parameters& p) { p.pitch = -1; }, true},
        {[](Parameters& p) { p.body_height = 0; }, false},
        {[](Parameters& p) { p.head_height = 2.9f; }, false},
        {[](Parameters& p) { p.head_height = 3; }, true},
        {[](Parameters& p) { p.run_speed = -0.1f; }, false},
        {[](Parameters& p) { p.stroke_lift = NAN; }, false},
        {[](Parameters& p) { p.pitch = INFINITY; }, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Parameters p = params();
        cases[i].change(p);
        EXPECT_EQ(p.valid(), cases[i].valid) << "case " << i;
    }
}

TEST(Swimming, StepPhysicsSettlesAtTheirTerminalSpeeds) {
    Parameters p = params();
    State s;
    Step out;
    // At rest the body sinks at 0.02 per tick.
    for (int i = 0; i < 50; ++i) s.frame(out, {}, p, false, 0.01f);
    EXPECT_NEAR(s.vertical, -0.02f, 1e-6f);
    EXPECT_NEAR(out.vertical, -0.02f * 0.2f, 1e-7f);
    // The held jump lifts at 0.105 per tick while the boost lasts (0.5 s), then sinks again.
    for (int i = 0; i < 40; ++i) s.frame(out, {.jump = true}, p, false, 0.01f);
    EXPECT_NEAR(s.vertical, 0.105f, 1e-5f);
    for (int i = 0; i < 20; ++i) s.frame(out, {.jump = true}, p, false, 0.01f);
    EXPECT_NEAR(s.vertical, -0.02f, 1e-5f);
    // Forward at walk speed: 0.5 f per tick along the heading, never backward.
    s.clear();
    for (int i = 0; i < 400; ++i) s.frame(out, {.heading = 1.5707964f, .forward = true}, p, false, 0.01f);
    EXPECT_NEAR(s.velocity[0], 0.15f, 1e-4f);
    EXPECT_NEAR(s.velocity[1], 0.0f, 1e-4f);
    EXPECT_NEAR(out.horizontal[0], 0.03f, 2e-5f);
    s.clear();
    s.frame(out, {.forward = true, .back = true}, p, false, 0.01f);
    EXPECT_EQ(s.velocity, (std::array<float, 2>{0, 0}));
    // Bad steps change nothing.
    s.vertical = 1;
    for (float dt : {0.0f, -1.0f, NAN}) {
        s.frame(out, {.forward = true}, p, false, dt);
        EXPECT_EQ(s.vertical, 1.0f);
        EXPECT_EQ(out.vertical, 0.0f);
    }
    s.frame(out, {.heading = NAN, .forward = true}, p, false, 0.01f);
    EXPECT_EQ(s.vertical, 1.0f);
}

TEST(Swimming, StrokesNeedUpwardPitchAndClimbOnlyTowardDryBanks) {
    Parameters p = params();
    Step out;
    State level;
    level.frame(out, {.forward = true}, p, true, 0.01f);
    EXPECT_EQ(level.stroke_timer, 0.0f);  // pitch 0: no strokes

    p.pitch = 0.3f;
    State open, bank;
    open.frame(out, {.forward = true}, p, false, 0.01f);
    EXPECT_EQ(open.stroke_timer, 1.5f);
    bank.frame(out, {.forward = true}, p, true, 0.01f);
    EXPECT_EQ(bank.stroke_timer, 1.5f);
    // The climbing stroke adds 3 x 4 before the 0.2 damping, and 0.5 along the heading (0).
    EXPECT_NEAR(bank.vertical - open.vertical, 12.0f * 0.2f, 1e-5f);
    EXPECT_NEAR(bank.velocity[1] - open.velocity[1], 0.5f * 0.95f, 1e-6f);  // damped in the same step
    // The next stroke waits 1.5 s (150 steps, one more for the rounding of 0.01).
    int steps = 0;
    do {
        bank.frame(out, {.forward = true}, p, true, 0.01f);
        ++steps;
    } while (bank.stroke_timer < 1.5f && steps < 200);
    EXPECT_GE(steps, 150);
    EXPECT_LE(steps, 151);
}

// A pool: floor at 0, water regions below mesh height 10 (region 1), dry above (region 2).
struct Pool {
    ZoneMesh mesh = MeshBuilder().floor(-100, -100, 100, 100, 0).build();
    PlayerMotion motion;
    zone::MoveInput input;
    State swim;
    ground_motion::State ground;
    Parameters p = params();

    Pool() { mesh.bsp = zone::test::two_regions({0, 1, 0, -10}, false, {1}); }
    float frames(int n, float dt = 0.05f) {
        float total = 0;
        for (int i = 0; i < n; ++i)
            total += zone::advance_player_frame_with_swimming(mesh, nullptr, motion, input, swim, p, dt, ground);
        return total;
    }
};

TEST(Swimming, SinksToTheFloorAndRisesWhileJumpIsHeld) {
    Pool pool;
    pool.motion.z = 5;  // body point 8: water
    EXPECT_NEAR(pool.frames(1), 0.05f, 1e-6f);
    EXPECT_TRUE(pool.swim.active);
    EXPECT_TRUE(pool.motion.in_water);
    EXPECT_FALSE(pool.motion.airborne);
    EXPECT_LT(pool.motion.z, 5.0f);
    EXPECT_EQ(pool.ground.leftover, pool.swim.remainder);
    pool.frames(400);
    EXPECT_EQ(pool.motion.z, 0.0f);  // the floor stopped the sinking
    EXPECT_EQ(pool.swim.vertical, 0.0f);

    pool.input.jump = true;
    pool.frames(10);  // 0.5 s of boost
    EXPECT_NEAR(pool.motion.z, 0.95f, 0.1f);
    EXPECT_GT(pool.motion.vertical_speed, 0.0f);
}

TEST(Swimming, EnteringWhileFallingKeepsTheFallSpeedBriefly) {
    Pool pool;
    pool.motion.z = 5;
    pool.motion.airborne = true;
    pool.motion.vertical_speed = -100;
    pool.ground.velocity = {0.2f, 0};
    pool.frames(1, 0.01f);
    // -100 / 20 = -5 per tick, then damped: (-5 - 0.08) x 0.2.
    EXPECT_NEAR(pool.motion.vertical_speed, -1.016f * 20, 1e-3f);
    EXPECT_NEAR(pool.motion.z, 5 - 1.016f * 0.2f, 1e-4f);
    EXPECT_EQ(pool.ground.velocity, (std::array<float, 2>{0, 0}));
    EXPECT_GT(pool.swim.velocity[0], 0.1f);  // the horizontal momentum carried over
    pool.frames(1, 0.05f);
    EXPECT_GT(pool.motion.vertical_speed, -1.0f);
}

TEST(Swimming, ClimbingStrokeTowardADryBank) {
    // Water where the player's y is below 5 (mesh x < 5), a dry bank beyond.
    float rise[2];
    for (int facing = 0; facing < 2; ++facing) {
        Pool pool;
        pool.mesh.bsp = zone::test::two_regions({1, 0, 0, -5}, false, {1});
        pool.motion = {.y = 3, .z = 5, .heading = facing == 0 ? 0.0f : 3.1415927f};
        pool.p.pitch = 0.3f;
        pool.input = {.forward = true};
        pool.frames(1, 0.01f);
        rise[facing] = pool.motion.z - 5;
    }
    // Toward the bank the first stroke lifts by 3 x 4 per tick (damped to 2.4 in the step).
    EXPECT_NEAR(rise[0] - rise[1], 12.0f * 0.2f * 0.2f, 1e-4f);
}

TEST(Swimming, LedgesAboveHalfAUnitBlockTheSwimmer) {
    struct Case {
        float ledge;
        bool passes;
    } cases[] = {{5.4f, true}, {5.6f, false}};
    for (const auto& c : cases) {
        Pool pool;
        pool.mesh = MeshBuilder().floor(-100, -100, 100, 100, 0).floor(2, -100, 100, 100, c.ledge).build();
        pool.mesh.bsp = zone::test::two_regions({0, 1, 0, -20}, false, {1});
        pool.motion.z = 5;
        pool.input = {.forward = true, .run = true};
        pool.p.pitch = std::asin(0.016f / 0.56f);  // the upward swim cancels the sinking
        pool.frames(20);
        SCOPED_TRACE(c.ledge);
        if (c.passes) {
            EXPECT_GT(pool.motion.y, 3.0f);
            EXPECT_GE(pool.motion.z, c.ledge);
        } else {
            EXPECT_LE(pool.motion.y, 2.0f);
        }
    }
}

TEST(Swimming, CeilingsStopTheHeadRising) {
    Pool pool;
    pool.mesh = MeshBuilder().floor(-100, -100, 100, 100, 0).floor(-100, -100, 100, 100, 9.5f).build();
    pool.mesh.bsp = zone::test::two_regions({0, 1, 0, -20}, false, {1});
    pool.motion.z = 3;  // head at 9
    pool.input.jump = true;
    pool.frames(10);
    EXPECT_LE(pool.motion.z + pool.p.head_height, 9.5f);
    EXPECT_GT(pool.motion.z + pool.p.head_height, 9.4f);
    EXPECT_EQ(pool.swim.vertical, 0.0f);
}

TEST(Swimming, LeavingTheWater) {
    // Into a dry region: airborne, and the ground movement takes over (landing on the floor).
    Pool dry;
    dry.motion.z = 6.9f;  // body point 9.9
    dry.input.jump = true;
    dry.frames(1);
    ASSERT_TRUE(dry.swim.active);
    for (int i = 0; i < 20 && dry.swim.active; ++i) dry.frames(1, 0.01f);
    EXPECT_FALSE(dry.swim.active);
    EXPECT_GT(dry.motion.z, 7.0f);
    EXPECT_FALSE(dry.motion.in_water);
    EXPECT_TRUE(dry.motion.airborne);
    dry.input.jump = false;
    dry.frames(1, 0.01f);
    EXPECT_LT(dry.motion.vertical_speed, 0.0f);  // falling, back toward the water

    // Where no region is known the water-surface mode of the ground movement takes over.
    Pool unknown;
    unknown.mesh.bsp = zone::test::two_regions({0, 1, 0, -10}, true, {1});  // above 10: no region
    unknown.mesh.merge(MeshBuilder().floor(-100, -100, 100, 100, 12, {.water = true, .solid = false}).build());
    unknown.mesh.bsp = zone::test::two_regions({0, 1, 0, -10}, true, {1});
    unknown.motion.z = 13;  // body point 16: undeterminable, 1 above the surface at 12
    unknown.frames(1, 0.01f);
    EXPECT_TRUE(unknown.motion.in_water);
    EXPECT_NEAR(unknown.motion.z, 12.92f, 1e-5f);
    EXPECT_FALSE(unknown.swim.active);

    // Without BSP data every step is a ground step.
    Pool none;
    none.mesh.bsp.reset();
    none.motion.z = 5;
    none.frames(20);
    EXPECT_EQ(none.motion.z, 0.0f);
    EXPECT_FALSE(none.swim.active);
}

TEST(Swimming, BadFramesAndParametersSimulateNothing) {
    Pool pool;
    pool.motion.z = 5;
    pool.ground.jump_started = true;
    EXPECT_EQ(pool.frames(1, NAN), 0.0f);
    EXPECT_FALSE(pool.ground.jump_started);
    pool.p.body_height = 0;
    EXPECT_EQ(pool.frames(1), 0.0f);
    EXPECT_EQ(pool.motion.z, 5.0f);
    // Absurd speeds cannot stall a frame in sub-steps.
    pool.p = params();
    pool.p.run_speed = 1e30f;
    pool.input = {.forward = true, .run = true};
    EXPECT_NEAR(pool.frames(1), 0.05f, 1e-6f);  // returns (bounded sub-steps per step)
}

}  // namespace
}  // namespace ov::swimming
