// The renderer-state stage without a GPU: the sun's arc over the game day, the player's light
// type, the dynamic light list and the blob list with the target ring.
#include "frame/renderer_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/appearance.hpp"

namespace ov::frame {
namespace {

TEST(SunLight, FollowsTheGameDayUnlessTheReferenceLightingOverridesIt) {
    struct Case {
        std::optional<float> minute;
        float height, strength;
    };
    const Case cases[] = {
        {360.0f, 0.05f, 0.4f},    // 06:00: sunrise, e = 0
        {0.0f, 0.05f, 0.14f},     // midnight: e = -1, the height is held at 0.05
        {720.0f, 1.0f, 0.7f},     // noon: e = 1
        {1080.0f, 0.05f, 0.4f},   // 18:00
        {300.0f, 0.05f, 0.14f},   // 05:00: e = -0.26, night already
        {400.0f, 0.1736f, 0.7f},  // 06:40: e = 0.17, day
    };
    for (const Case& c : cases) {
        const SunLight s = sun_light(c.minute, std::nullopt, std::nullopt);
        EXPECT_NEAR(s.direction[1], c.height, 1e-4f) << *c.minute;
        EXPECT_FLOAT_EQ(s.strength, c.strength) << *c.minute;
    }
    const SunLight noon = sun_light(720.0f, std::nullopt, std::nullopt);
    EXPECT_NEAR(noon.direction[0], -0.6f, 1e-5f);  // A = pi
    EXPECT_NEAR(noon.direction[2], 0.0f, 1e-5f);

    EXPECT_EQ(sun_light(std::nullopt, std::nullopt, std::nullopt), (SunLight{{0.45f, 0.8f, 0.35f}, 0.6f}));
    const Vec3 ref{0.1f, 0.9f, 0.2f};
    EXPECT_EQ(sun_light(720.0f, ref, std::nullopt), (SunLight{ref, 0.0f}));
    EXPECT_EQ(sun_light(std::nullopt, ref, std::nullopt), (SunLight{ref, 0.0f}));
    // The source lighting's direction replaces the direction only.
    const Vec3 moon{0.0f, 0.3f, 1.0f};
    EXPECT_EQ(sun_light(0.0f, std::nullopt, moon), (SunLight{moon, 0.14f}));
}

TEST(PlayerLightType, TheSpawnTypeWinsOnlyWithAStrictlyHigherLevel) {
    EXPECT_EQ(player_light_type(9, 3), 9);   // both level 3: the inventory's
    EXPECT_EQ(player_light_type(1, 4), 4);   // level 6 over 1
    EXPECT_EQ(player_light_type(8, 4), 8);   // level 10 over 6
    EXPECT_EQ(player_light_type(0, 20), 0);  // types above 15 rank 0
    EXPECT_EQ(player_light_type(0, 0), 0);
}

struct StageFixture : ::testing::Test {
    FrameContext f = begin_frame({}, 0.0, 1280, 720, true);
    std::vector<ActorView> actors;
    SceneInputs in;

    ActorView actor(std::uint16_t id, Vec3 position, std::uint8_t light = 0) {
        ActorView a;
        a.spawn_id = id;
        a.position = position;
        a.race = 1;
        a.height = 6.0f;
        a.light_type = light;
        return a;
    }
    void gather() {
        in.actors = actors;
        gather_renderer_state(f, in);
    }
};

TEST_F(StageFixture, ActorLightsComeBySpawnIdThenThePlayersLast) {
    actors = {actor(30, {30, 0, 0}, 2), actor(5, {5, 0, 0}), actor(10, {10, 0, 0}, 3)};
    actors[2].drawn_position = Vec3{11, 0, 0};
    PlayerView player;
    player.position = {100, 0, 0};
    player.origin_offset = 1.5f;
    player.light_type = 8;
    in.player = player;
    gather();
    ASSERT_EQ(f.lights.size(), 3u);
    EXPECT_FLOAT_EQ(f.lights[0].position[0], 13.0f) << "spawn 10 first, at its drawn position";
    EXPECT_FLOAT_EQ(f.lights[0].radius, 100.0f);
    EXPECT_FLOAT_EQ(f.lights[1].position[0], 32.0f);
    EXPECT_FLOAT_EQ(f.lights[2].position[0], 102.0f) << "the player's last";
    EXPECT_FLOAT_EQ(f.lights[2].position[1], 5.5f) << "raised by the origin offset, then 4";
    EXPECT_FLOAT_EQ(f.lights[2].radius, 400.0f);

    f.in_world = false;
    gather();
    EXPECT_EQ(f.lights.size(), 2u) << "outside the world the player carries no light";
}

TEST_F(StageFixture, BlobsPutThePlayerFirstAndTheTargetRingRightAfterItsActor) {
    actors = {actor(7, {10, 2, 0}), actor(8, {20, 3, 0}), actor(9, {30, 4, 0})};
    in.player = PlayerView();
    in.player->position = {1, 0, 2};
    in.target = TargetRing{8, {1.0f, 0.0f, 0.0f}};
    f.player_body_shown = true;
    gather();
    ASSERT_EQ(f.blobs.size(), 5u);
    auto x = [&](std::size_t i) { return f.blobs[i].model[12]; };
    EXPECT_FLOAT_EQ(x(0), 1.0f);
    EXPECT_FLOAT_EQ(x(1), 10.0f);
    EXPECT_FLOAT_EQ(x(2), 20.0f);
    EXPECT_FLOAT_EQ(x(3), 20.0f);
    EXPECT_EQ(f.blobs[3].tint[3], 1.0f) << "the ring";
    EXPECT_EQ(f.blobs[3].tint[0], 1.0f);
    EXPECT_FLOAT_EQ(x(4), 30.0f);
    // The blob lies at the model origin: the server position less the origin offset.
    const float offset = appearance::server_origin_offset(1, 6.0f).offset;
    EXPECT_NEAR(f.blobs[1].model[13], 2.0f - offset + 0.15f, 1e-4f);

    in.target_ring = false;
    f.player_body_shown = false;  // first person
    gather();
    ASSERT_EQ(f.blobs.size(), 3u);
    EXPECT_FLOAT_EQ(x(0), 10.0f);
}

}  // namespace
}  // namespace ov::frame
