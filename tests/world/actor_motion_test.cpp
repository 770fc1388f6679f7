#include "world/actor_motion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "collision_fixture.hpp"

namespace ov::actor_motion {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kPi = std::numbers::pi_v<float>;

entity::Entity& add(entity::World& w, std::uint16_t id, float x, float y, float z) {
    entity::Entity e;
    e.spawn_id = id;
    e.name = "actor";
    e.x = x;
    e.y = y;
    e.z = z;
    return w.actors[id] = e;
}

float glide(float dt) { return 1.0f - std::exp(-dt / kGlideSeconds); }

TEST(ActorSmoothing, FarJumpsSnapNearOnesGlide) {
    entity::World w;
    State s;
    entity::Entity& a = add(w, 1, 0, 0, 0);
    update(s, w, nullptr, 1.0f, kDt, false);
    EXPECT_EQ(s.smoothed_positions.at(1), (std::array<float, 3>{0, 0, 0}));

    a.x = 60;  // beyond 50 units: shown at the new place at once
    update(s, w, nullptr, 1.1f, kDt, false);
    EXPECT_EQ(s.smoothed_positions.at(1), (std::array<float, 3>{60, 0, 0}));

    a.x = 65;  // 5 units: glides with a time constant of 0.1 s
    update(s, w, nullptr, 1.2f, kDt, false);
    EXPECT_FLOAT_EQ(s.smoothed_positions.at(1)[0], 60 + 5 * glide(kDt));
    float x = s.smoothed_positions.at(1)[0];
    for (int i = 0; i < 5; ++i) {
        update(s, w, nullptr, 1.3f, 0.02f, false);
        x += (65 - x) * glide(0.02f);
    }
    EXPECT_NEAR(s.smoothed_positions.at(1)[0], x, 1e-4f);
    // After 0.1 s more of frames the remaining distance has shrunk by e.
    EXPECT_NEAR(65 - x, 5 * (1 - glide(kDt)) / std::exp(1.0f), 1e-3f);

    a.z = 3;  // heights glide too
    a.y = -4;
    update(s, w, nullptr, 1.4f, 0.05f, false);
    EXPECT_NEAR(s.smoothed_positions.at(1)[2], 3 * glide(0.05f), 1e-5f);
    EXPECT_NEAR(s.smoothed_positions.at(1)[1], -4 * glide(0.05f), 1e-5f);
}

TEST(ActorSmoothing, HeadingTurnsTheShortWayRound) {
    entity::World w;
    State s;
    entity::Entity& a = add(w, 1, 0, 0, 0);
    a.heading = 350.0f / 360.0f * 512.0f;
    update(s, w, nullptr, 0.0f, kDt, false);
    const float from = s.smoothed_headings.at(1);
    EXPECT_NEAR(from, 350.0f * kPi / 180.0f, 1e-5f);

    a.heading = 10.0f / 360.0f * 512.0f;
    update(s, w, nullptr, 0.1f, 0.05f, false);
    const float turned = 20.0f * kPi / 180.0f * glide(0.05f);
    const float expected = std::fmod(from + turned, 2 * kPi);
    EXPECT_NEAR(s.smoothed_headings.at(1), expected, 1e-5f);  // forward through 360, not back through 180

    for (int i = 0; i < 60; ++i) update(s, w, nullptr, 0.2f, kDt, false);
    EXPECT_NEAR(s.smoothed_headings.at(1), 10.0f * kPi / 180.0f, 1e-3f);  // wrapped into 0..2π

    a.heading = 350.0f / 360.0f * 512.0f;  // and back through 0 the other way
    update(s, w, nullptr, 0.3f, 0.05f, false);
    EXPECT_LT(s.smoothed_headings.at(1), 10.0f * kPi / 180.0f);
    update(s, w, nullptr, 0.4f, 0.1f, false);
    EXPECT_GT(s.smoothed_headings.at(1), 350.0f * kPi / 180.0f - 0.2f);
    EXPECT_LT(s.smoothed_headings.at(1), 2 * kPi);
}

TEST(ActorTracking, MovingForFourTenthsAfterStopping) {
    entity::World w;
    State s;
    entity::Entity& a = add(w, 1, 0, 0, 0);
    track(s, w, 0.0f);
    EXPECT_TRUE(s.moving_actors.empty());  // new entries have not moved

    a.x = 0.5f;  // under a unit without velocity: not moving
    track(s, w, 0.1f);
    EXPECT_TRUE(s.moving_actors.empty());

    a.x = 2.0f;
    track(s, w, 1.0f);
    EXPECT_TRUE(s.moving_actors.contains(1));
    track(s, w, 1.39f);
    EXPECT_TRUE(s.moving_actors.contains(1));
    track(s, w, 1.41f);
    EXPECT_FALSE(s.moving_actors.contains(1));

    a.dx = 0.04f;  // a reported velocity counts without any distance
    track(s, w, 2.0f);
    EXPECT_TRUE(s.moving_actors.contains(1));
    a.dx = 0;
    a.animation = 4;
    track(s, w, 3.0f);
    EXPECT_TRUE(s.moving_actors.contains(1));
}

TEST(ActorTracking, CorpsesAndLyingActorsNeverMove) {
    entity::World w;
    State s;
    entity::Entity& corpse = add(w, 1, 0, 0, 0);
    corpse.corpse = corpse.dead = true;
    entity::Entity& lying = add(w, 2, 0, 0, 0);
    lying.pose = entity::kPoseLying;
    entity::Entity& dead = add(w, 3, 0, 0, 0);
    dead.dead = true;
    track(s, w, 0.0f);
    for (auto* e : {&corpse, &lying, &dead}) {
        e->x = 30;
        e->dx = 1;
    }
    track(s, w, 1.0f);
    EXPECT_TRUE(s.moving_actors.empty());
    EXPECT_EQ(s.actor_motion.at(1).x, 30);  // still followed, so standing up later is not a jump
    lying.pose = entity::kPoseStanding;
    lying.dx = 0;
    track(s, w, 2.0f);
    EXPECT_TRUE(s.moving_actors.empty());
}

TEST(ActorTracking, EntriesFollowTheTable) {
    entity::World w;
    State s;
    add(w, 1, 0, 0, 0);
    add(w, 2, 0, 0, 0).dx = 1;
    update(s, w, nullptr, 0.0f, kDt, false);
    EXPECT_EQ(s.actor_motion.size(), 2u);
    EXPECT_EQ(s.smoothed_positions.size(), 2u);
    EXPECT_EQ(s.smoothed_headings.size(), 2u);
    w.actors.erase(2);
    update(s, w, nullptr, 0.1f, kDt, false);
    EXPECT_EQ(s.actor_motion.size(), 1u);
    EXPECT_FALSE(s.moving_actors.contains(2));
    EXPECT_FALSE(s.smoothed_positions.contains(2));
    EXPECT_FALSE(s.smoothed_headings.contains(2));
    w = entity::World{};  // a new zone
    update(s, w, nullptr, 0.2f, kDt, false);
    EXPECT_TRUE(s.actor_motion.empty() && s.smoothed_positions.empty() && s.smoothed_headings.empty());
}

TEST(ActorSmoothing, StillNpcsStandOnTheFloor) {
    // Floor at server height 10 (mesh y) under the server square x, y in -50..50.
    zone::ZoneMesh terrain = zone::test::MeshBuilder().floor(-50, -50, 50, 50, 10).build();
    entity::World w;
    entity::Entity& npc = add(w, 1, 0, 0, 11);
    npc.npc = true;
    npc.race = 1;
    npc.size = 6;  // offset 3.75: feet at 7.25, sunk 2.75 under the floor
    State s;
    update(s, w, &terrain, 0.0f, kDt, false);
    EXPECT_NEAR(s.smoothed_positions.at(1)[2], 10 + 3.75f + 0.001f, 1e-4f);

    // Size 0 is placed with its race's default size (6 for race 1): the same.
    npc.size = 0;
    State fresh;
    update(fresh, w, &terrain, 0.0f, kDt, false);
    EXPECT_NEAR(fresh.smoothed_positions.at(1)[2], 13.751f, 1e-4f);

    // While a velocity is reported it is drawn at the server's height.
    npc.dx = 0.5f;
    State moving;
    update(moving, w, &terrain, 0.0f, kDt, false);
    EXPECT_EQ(moving.smoothed_positions.at(1)[2], 11.0f);

    // Players, other races and actors counted as moving keep the server's height.
    struct Case {
        bool npc;
        std::uint32_t race;
        bool recently_moved;
    };
    for (const Case c : {Case{false, 1, false}, Case{true, 13, false}, Case{true, 1, true}}) {
        entity::World one;
        entity::Entity& e = add(one, 1, 0, 0, 11);
        e.npc = c.npc;
        e.race = c.race;
        e.size = 6;
        State t;
        if (c.recently_moved) {
            update(t, one, &terrain, 0.0f, kDt, false);
            e.x = 45;  // jumped more than 50 units, then stood still
            e.y = 30;
        }
        update(t, one, &terrain, 0.1f, kDt, false);
        EXPECT_EQ(t.smoothed_positions.at(1)[2], 11.0f) << c.npc << " " << c.race;
    }
}

TEST(ActorTestMotion, CirclesAtSixtyUnitsPerSecond) {
    entity::World w;
    add(w, 3, 100, 0, 0);
    const float now = 2.0f, dt = 0.05f;
    const float angle = 3 + now * 0.5f;
    fake_move(w, now, dt);
    const entity::Entity& e = *w.find(3);
    EXPECT_FLOAT_EQ(e.x, 100 + std::cos(angle) * 3);
    EXPECT_FLOAT_EQ(e.y, std::sin(angle) * 3);
    EXPECT_FLOAT_EQ(e.heading, std::fmod(angle, 2 * kPi) / (2 * kPi) * 512);

    // The stage moves the table before it tracks and smooths.
    State s;
    const float x = e.x;
    update(s, w, nullptr, now, dt, true);
    EXPECT_FLOAT_EQ(e.x, x + std::cos(angle) * 3);
    EXPECT_EQ(s.smoothed_positions.at(3)[0], e.x);
    update(s, w, nullptr, now + dt, dt, true);
    EXPECT_TRUE(s.moving_actors.contains(3));
}

}  // namespace
}  // namespace ov::actor_motion
