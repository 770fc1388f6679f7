#include <gtest/gtest.h>

#include <cmath>

#include "collision_fixture.hpp"
#include "world/player_motion.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone {
namespace {

using test::MeshBuilder;

constexpr float kRun = 0.7f, kWalk = 0.3f;
constexpr float kTurnPerRate = 20.0f * 0.01f * 6.2831855f / 512.0f;

// Player axes: (x, y, z) is the mesh point (y, z, x). The floors below are given in mesh
// coordinates, so a mesh rectangle (x0, z0)-(x1, z1) spans player y x0..x1 and x z0..z1.
ZoneMesh flat() { return MeshBuilder().floor(-100, -100, 100, 100, 0).build(); }

struct Walker {
    const ZoneMesh& zone;
    const ZoneMesh* dynamic = nullptr;
    PlayerMotion motion{};
    ground_motion::State ground{};

    // Runs whole steps of 0.01 s (frames of 0.05 s, the last one shorter).
    void steps(int n, const MoveInput& in, float run = kRun, float walk = kWalk) {
        for (; n >= 5; n -= 5) advance_player_frame_with_ground(zone, dynamic, motion, in, ground, 0.05f, run, walk);
        if (n > 0)
            advance_player_frame_with_ground(zone, dynamic, motion, in, ground, 0.01f * float(n) + 1e-5f, run, walk);
    }
};

// Distance covered by n steps from rest at a steady target speed v (velocity smoothing
// v_k = 0.8 v + 0.625 v_(k-1), displacement 0.2 v_k per step).
double walked(double v, int n) {
    double vel = 0, dist = 0;
    for (int k = 0; k < n; ++k) {
        vel = 0.8 * v + 0.625 * vel;
        dist += 0.2 * vel;
    }
    return dist;
}

TEST(Movement, FrameTimeIsCutIntoStepsAndTheRestCarried) {
    struct Case {
        std::vector<float> frames;
        std::vector<float> simulated;
    } cases[] = {
        {{0.3f}, {0.25f}},
        {{0.004f, 0.006f}, {0.0f, 0.01f}},
        {{0.015f, 0.015f}, {0.01f, 0.02f}},
        {{0.3f, 0.3f, 0.3f, 0.3f, 0.3f}, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}},
        {{-1.0f, NAN, INFINITY, 0.0f, 0.01f}, {0, 0, 0, 0, 0.01f}},
    };
    const ZoneMesh zone = flat();
    for (const auto& c : cases) {
        Walker w{zone};
        for (std::size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_NEAR(
                advance_player_frame_with_ground(zone, nullptr, w.motion, {}, w.ground, c.frames[i], kRun, kWalk),
                c.simulated[i], 1e-6f)
                << "frame " << i << " of case starting " << c.frames[0];
        EXPECT_GE(w.ground.leftover, 0.0);
        EXPECT_LT(w.ground.leftover, 0.01);
    }
    // The time cut off a long frame is dropped, not carried; only what is below one step is.
    double leftover = 0.0095;
    EXPECT_EQ(take_steps(0.3f, leftover), 25u);
    EXPECT_NEAR(leftover, 0.0095, 1e-6);
    leftover = 0.0095;
    EXPECT_EQ(take_steps(0.001f, leftover), 1u);
    EXPECT_NEAR(leftover, 0.0005, 1e-6);
}

TEST(Movement, WalkingRunningBackingAndStrafingOnFlatGround) {
    struct Case {
        MoveInput in;
        double forward, side;  // expected target speeds along (sin h, cos h) and the left strafe
    } cases[] = {
        {{.forward = true}, kWalk, 0},
        {{.forward = true, .run = true}, kRun, 0},
        {{.forward = true, .back = true, .run = true}, -kWalk, 0},  // back wins and walks
        {{.strafe_left = true, .run = true}, 0, kRun},
        {{.forward = true, .strafe_right = true, .run = true}, kRun, -kRun / 2},
    };
    const ZoneMesh zone = flat();
    for (const auto& c : cases) {
        Walker w{zone};
        w.motion.heading = 0.5f;
        w.steps(20, c.in);
        const double s = std::sin(0.5), co = std::cos(0.5);
        // forward = (sin h, cos h), left strafe = (cos h, -sin h) on (x, y)
        EXPECT_NEAR(w.motion.x, walked(c.forward, 20) * s + walked(c.side, 20) * co, 1e-4);
        EXPECT_NEAR(w.motion.y, walked(c.forward, 20) * co - walked(c.side, 20) * s, 1e-4);
        EXPECT_EQ(w.motion.z, 0.0f);
        EXPECT_TRUE(w.motion.moving);
        EXPECT_FALSE(w.motion.airborne);
        ASSERT_TRUE(w.ground.previous_position);
    }
    // The steady speed is 2.1333 times the target: 0.7 runs about 29.87 units a second.
    Walker w{zone};
    w.steps(100, {.forward = true, .run = true});
    const float y0 = w.motion.y;
    w.steps(100, {.forward = true, .run = true});
    EXPECT_NEAR(w.motion.y - y0, 29.8667f, 1e-3f);
}

TEST(Movement, TurningRampsWhileHeldAndStopsOnRelease) {
    const ZoneMesh zone = flat();
    Walker w{zone};
    w.steps(12, {.turn_left = true});
    EXPECT_EQ(w.ground.turn_rate, 12.0f);
    EXPECT_NEAR(w.motion.heading, 78 * kTurnPerRate, 1e-5f);  // 1 + 2 + ... + 12
    w.steps(1, {.turn_left = true});
    EXPECT_NEAR(w.motion.heading, 90 * kTurnPerRate, 1e-5f);  // then 12 per step
    w.steps(1, {});
    EXPECT_EQ(w.ground.turn_rate, 0.0f);
    EXPECT_NEAR(w.motion.heading, 90 * kTurnPerRate, 1e-5f);
    w.steps(2, {.turn_right = true});  // right from 0: -1, -2, wrapping below 0
    EXPECT_NEAR(w.motion.heading, 87 * kTurnPerRate, 1e-5f);
    Walker back{zone};
    back.steps(1, {.turn_right = true});
    EXPECT_NEAR(back.motion.heading, 6.2831855f - kTurnPerRate, 1e-5f);
}

TEST(Movement, StepsUpLedgesWithinToleranceAndStopsAtHigherOnes) {
    struct Case {
        float ledge;
        bool climbed;
    } cases[] = {{5, true}, {7, false}};
    for (const auto& c : cases) {
        // Ground up to player y = 10, then a raised floor with its riser.
        const ZoneMesh zone = MeshBuilder()
                                  .floor(-50, -50, 10, 50, 0)
                                  .floor(10, -50, 50, 50, c.ledge)
                                  .wall_x(10, -50, 50, 0, c.ledge)
                                  .build();
        Walker w{zone};
        w.steps(100, {.forward = true, .run = true});
        SCOPED_TRACE(c.ledge);
        if (c.climbed) {
            EXPECT_EQ(w.motion.z, c.ledge);
            EXPECT_GT(w.motion.y, 20.0f);
        } else {
            EXPECT_EQ(w.motion.z, 0.0f);
            EXPECT_LE(w.motion.y, 10.0f - 1.75f);
            EXPECT_GT(w.motion.y, 10.0f - 1.75f - 0.2f);  // stopped at the wall, not before
            EXPECT_EQ(w.ground.velocity[1], 0.0f);        // the blocked axis lost its speed
        }
    }
}

TEST(Movement, SlidesAlongWallsAndAlongTheDynamicMesh) {
    // A wall along player y at player x = 3 (the mesh plane z = 3); heading 45 degrees into it.
    const ZoneMesh zone = MeshBuilder().floor(-100, -100, 100, 100, 0).wall_z(3, -100, 100, -5, 20).build();
    Walker w{zone};
    w.motion.heading = 0.7853982f;
    w.steps(60, {.forward = true, .run = true});
    EXPECT_LE(w.motion.x, 3.0f - 1.75f);
    EXPECT_GT(w.motion.x, 1.0f);
    EXPECT_GT(w.motion.y, 10.0f);  // kept moving along the wall
    EXPECT_TRUE(w.motion.moving);

    // The same wall as a door in the dynamic mesh: floors come from the zone only.
    const ZoneMesh open = flat();
    const ZoneMesh door = MeshBuilder().wall_z(3, -100, 100, -5, 20).build();
    Walker d{open, &door};
    d.motion.heading = 0.7853982f;
    d.steps(60, {.forward = true, .run = true});
    EXPECT_EQ(d.motion.x, w.motion.x);
    EXPECT_EQ(d.motion.y, w.motion.y);

    // Walking straight into it stops: no axis move is acceptable.
    Walker s{open, &door};
    s.motion.heading = 1.5707964f;
    s.steps(60, {.forward = true, .run = true});
    EXPECT_FALSE(s.motion.moving);
    EXPECT_LE(s.motion.x, 3.0f - 1.75f);
}

TEST(Movement, NeverWalksOffTheCollisionGeometry) {
    const ZoneMesh zone = MeshBuilder().floor(-10, -10, 10, 10, 0).build();
    Walker w{zone};
    w.steps(200, {.forward = true, .run = true});
    EXPECT_LE(w.motion.y, 10.01f);
    EXPECT_GT(w.motion.y, 9.0f);
    EXPECT_EQ(w.motion.z, 0.0f);
}

TEST(Movement, JumpArcAndLanding) {
    const ZoneMesh zone = flat();
    Walker w{zone};
    w.steps(1, {.jump = true});
    EXPECT_TRUE(w.ground.jump_started);
    EXPECT_TRUE(w.motion.airborne);
    EXPECT_NEAR(w.motion.vertical_speed, 42.5205f, 1e-4f);
    EXPECT_NEAR(w.motion.z, 0.425205f, 1e-6f);
    w.steps(1, {.jump = true});
    EXPECT_FALSE(w.ground.jump_started);  // only in the frame of the jump
    EXPECT_NEAR(w.motion.z, 0.830318f, 1e-5f);
    float peak = w.motion.z;
    int steps = 2;
    while (w.motion.airborne && steps < 200) {
        w.steps(1, {.jump = true});  // still held: no second jump after landing
        peak = std::max(peak, w.motion.z);
        ++steps;
    }
    EXPECT_EQ(steps, 51);
    EXPECT_NEAR(peak, 5.0457f, 1e-3f);
    EXPECT_EQ(w.motion.z, 0.0f);
    EXPECT_EQ(w.motion.vertical_speed, 0.0f);
    w.steps(5, {.jump = true});
    EXPECT_FALSE(w.motion.airborne);
    w.steps(1, {});
    w.steps(1, {.jump = true});  // released and pressed again
    EXPECT_TRUE(w.motion.airborne);
}

TEST(Movement, SnapsDownSmallDropsAndFallsFromHighOnes) {
    struct Case {
        float height;
        bool falls;
    } cases[] = {{7, false}, {9, true}};
    for (const auto& c : cases) {
        // A platform up to player y = 5 and the ground beyond, 0.
        const ZoneMesh zone = MeshBuilder().floor(-50, -50, 5, 50, c.height).floor(5, -50, 50, 50, 0).build();
        PlayerMotion m{.y = 4.9f, .z = c.height};
        step_player_in_medium(zone, nullptr, m, {}, WaterMode::Surface, 0.0f, 0.2f, false);
        SCOPED_TRACE(c.height);
        EXPECT_NEAR(m.y, 5.1f, 1e-6f);
        EXPECT_EQ(m.airborne, c.falls);
        EXPECT_EQ(m.z, c.falls ? c.height : 0.0f);  // the fall starts one step later
        if (!c.falls) continue;
        step_player_in_medium(zone, nullptr, m, {}, WaterMode::Surface, 0.0f, 0.0f, false);
        EXPECT_NEAR(m.vertical_speed, -1.584f, 1e-5f);
        EXPECT_NEAR(m.z, c.height - 0.01584f, 1e-5f);
        for (int i = 0; i < 300 && m.airborne; ++i)
            step_player_in_medium(zone, nullptr, m, {}, WaterMode::Surface, 0.0f, 0.0f, false);
        EXPECT_FALSE(m.airborne);
        EXPECT_EQ(m.z, 0.0f);
    }
}

TEST(Movement, WaterSurfaceModeFloatsRisesAndLeaves) {
    // A pool: floor 0 everywhere, water surface 5 over player y 10..50.
    const ZoneMesh zone =
        MeshBuilder().floor(-50, -50, 50, 50, 0).floor(10, -50, 50, 50, 5, {.water = true, .solid = false}).build();
    Walker w{zone};
    w.motion.y = 20.0f;
    w.motion.z = 6.5f;  // within 2 above the surface
    w.steps(10, {});
    EXPECT_TRUE(w.motion.in_water);
    EXPECT_FALSE(w.motion.airborne);
    EXPECT_NEAR(w.motion.z, 6.5f - 0.8f, 1e-4f);  // settles at 0.08 per step
    w.steps(100, {});
    EXPECT_EQ(w.motion.z, 2.0f);  // 3 below the surface
    w.steps(10, {.jump = true});
    EXPECT_NEAR(w.motion.z, 3.8f, 1e-4f);  // rises 0.18 per step
    w.steps(20, {.jump = true});
    EXPECT_EQ(w.motion.z, 5.0f);  // up to the surface

    // Swimming out onto dry ground: the floor takes the player back.
    w.motion.heading = 3.1415927f;
    w.steps(100, {.forward = true, .run = true});
    EXPECT_LT(w.motion.y, 10.0f);
    EXPECT_FALSE(w.motion.in_water);
    EXPECT_EQ(w.motion.z, 0.0f);

    // Ignore mode never enters; shallow water (floor less than 1 below) neither.
    PlayerMotion m{.y = 20.0f, .z = 6.5f};
    step_player_in_medium(zone, nullptr, m, {}, WaterMode::Ignore, 0, 0, false);
    EXPECT_FALSE(m.in_water);
    const ZoneMesh shallow =
        MeshBuilder().floor(-50, -50, 50, 50, 4.5f).floor(-50, -50, 50, 50, 5, {.water = true, .solid = false}).build();
    PlayerMotion s{.z = 4.5f};
    step_player_in_medium(shallow, nullptr, s, {}, WaterMode::Surface, 0, 0, false);
    EXPECT_FALSE(s.in_water);
    EXPECT_EQ(s.z, 4.5f);
    // A floor 2 below the surface holds the player on the floor.
    const ZoneMesh wading =
        MeshBuilder().floor(-50, -50, 50, 50, 3).floor(-50, -50, 50, 50, 5, {.water = true, .solid = false}).build();
    PlayerMotion d{.z = 3};
    step_player_in_medium(wading, nullptr, d, {}, WaterMode::Surface, 0, 0, false);
    EXPECT_TRUE(d.in_water);
    EXPECT_EQ(d.z, 3.0f);
}

TEST(Movement, BadSpeedsStopHorizontalMotionOnly) {
    const ZoneMesh zone = flat();
    for (float bad : {NAN, INFINITY, -1.0f}) {
        Walker w{zone};
        w.ground.velocity = {0.5f, 0.5f};
        w.steps(1, {.forward = true}, bad, kWalk);
        EXPECT_EQ(w.motion.y, 0.0f);
        EXPECT_EQ(w.ground.velocity, (std::array<float, 2>{0, 0}));  // not moved: the axes lose speed
    }
    Walker w{zone};
    w.motion.heading = NAN;
    w.steps(3, {.forward = true});
    EXPECT_EQ(w.motion.y, 0.0f);
}

TEST(Movement, ActorsSunkIntoTheFloorAreLifted) {
    const ZoneMesh zone =
        MeshBuilder().floor(-50, -50, 50, 50, 0).floor(-50, -50, 50, 50, 20, {.water = true, .solid = false}).build();
    const ZoneMesh dry = flat();
    EXPECT_NEAR(dry.supported_actor_origin(0, 0, 3, 5), 5.001f, 1e-6f);  // feet 2 under: lifted by 2.001
    EXPECT_EQ(dry.supported_actor_origin(0, 0, 7, 5), 7.0f);             // feet above the floor
    EXPECT_EQ(dry.supported_actor_origin(0, 0, -1, 5), -1.0f);           // floor above the origin
    EXPECT_EQ(dry.supported_actor_origin(0, 0, 3, 0), 3.0f);             // no offset
    EXPECT_EQ(dry.supported_actor_origin(0, 0, 3, NAN), 3.0f);
    EXPECT_EQ(zone.supported_actor_origin(0, 0, 3, 5), 3.0f);  // under water
}

}  // namespace
}  // namespace ov::zone
