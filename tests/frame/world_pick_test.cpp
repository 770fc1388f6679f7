#include "frame/world_pick.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "actor_fixture.hpp"
#include "frame/actor_looks.hpp"
#include "game/appearance_origin.hpp"
#include "game/entity.hpp"
#include "support/ui_probe.hpp"
#include "world/zone_mesh.hpp"

namespace ov::world_pick {
namespace {

/// A camera at (0, 5, 0) looking along +z at 1280 x 720.
View forward_view() {
    View v;
    const glm::mat4 m = glm::perspectiveRH_ZO(glm::radians(60.0f), 1280.0f / 720.0f, 0.5f, 2000.0f) *
                        glm::lookAtRH(glm::vec3(0, 5, 0), glm::vec3(0, 5, 1), glm::vec3(0, 1, 0));
    std::copy_n(glm::value_ptr(m), 16, v.view_proj.begin());
    v.eye = {0, 5, 0};
    v.width = 1280;
    v.height = 720;
    return v;
}

/// A wall across the view at render z = `z`, from the ground to height 100.
zone::ZoneMesh wall(float z) {
    zone::ZoneMesh mesh;
    const float corners[4][2] = {{-100, 0}, {100, 0}, {100, 100}, {-100, 100}};
    for (const auto& c : corners) {
        render::Vertex v;
        v.position = {c[0], c[1], z};
        v.normal = {0, 0, -1};
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.materials.push_back(zone::MaterialDef::gltf_default());
    mesh.sub_meshes.push_back({{}, 0, 0, 6, true});
    mesh.compute_bounds();
    return mesh;
}

struct Table {
    entity::World world;
    std::unordered_map<std::uint16_t, std::array<float, 3>> positions;
    std::optional<zone::ZoneMesh> terrain;
    bool pc = true, npc = true;
    std::optional<std::uint16_t> target;
    Vec3 player{0, 0, 0};
    const actor_looks::Look* look = nullptr;  ///< every actor's, when set

    /// An actor standing at render (x, feet, z): stored (z, x, feet + its origin offset 3.75).
    entity::Entity& add(std::uint16_t id, float x, float z, bool npc = true) {
        auto e = test::actor(id, 1, 0, z, x, 3.75f);
        e.npc = npc;
        e.name = npc ? "a_guard07" : "Player";
        return world.actors[id] = e;
    }
    Actors actors() {
        Actors a{world, 1, target, positions, terrain ? &*terrain : nullptr, pc, npc, player, nullptr};
        if (look) a.look = [this](std::string_view) { return look; };
        return a;
    }
};

float fixed_measure(std::string_view text, float size) { return static_cast<float>(text.size()) * size * 0.5f; }

TEST(WorldPickChoice, NearestWinsAndTiesGoToActorsThenDoors) {
    const Candidate actor{Kind::Actor, 7, 10.0f}, door_tie{Kind::Door, 3, 10.0f}, door_near{Kind::Door, 3, 9.0f},
        object_tie{Kind::Object, 9, 9.0f}, object_near{Kind::Object, 9, 8.0f};
    EXPECT_EQ(choose(actor, door_tie, std::nullopt), actor);
    EXPECT_EQ(choose(actor, door_near, std::nullopt), door_near);
    EXPECT_EQ(choose(actor, door_near, object_tie), door_near);
    EXPECT_EQ(choose(actor, door_near, object_near), object_near);
    EXPECT_EQ(choose(std::nullopt, std::nullopt, object_tie), object_tie);
    EXPECT_EQ(choose(std::nullopt, std::nullopt, std::nullopt), std::nullopt);
}

TEST(WorldPickRay, ThroughTheCentreOfTheScreenIsTheViewDirection) {
    const View v = forward_view();
    const Vec3 d = pointer_direction(v, 640, 360);
    EXPECT_NEAR(d[0], 0.0f, 1e-4f);
    EXPECT_NEAR(d[1], 0.0f, 1e-4f);
    EXPECT_NEAR(d[2], 1.0f, 1e-4f);
    View flat = v;
    flat.view_proj = {};  // no inverse: no direction
    EXPECT_EQ(pointer_direction(flat, 640, 360), (Vec3{0, 0, 0}));
}

TEST(WorldPickActors, TheNearestActorUnderThePointerIsPicked) {
    Table t;
    t.add(1, 0, 20);  // the player itself is never picked
    t.add(2, 0, 40);
    t.add(3, 0, 30);
    const View v = forward_view();
    const auto centre = pick_actor(t.actors(), v, pointer_direction(v, 640, 360), 640, 360, fixed_measure);
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->id, 3u);
    // Empty sky: nothing.
    EXPECT_FALSE(pick_actor(t.actors(), v, pointer_direction(v, 1270, 10), 1270, 10, fixed_measure));
    // Behind a wall: nothing.
    t.terrain = wall(25.0f);
    EXPECT_FALSE(pick_actor(t.actors(), v, pointer_direction(v, 640, 360), 640, 360, fixed_measure));
}

TEST(WorldPickActors, ANamePlateTakesTheClickWhenItsPlatesAreOnAndItIsNear) {
    Table t;
    t.add(2, 0, 40);
    const View v = forward_view();
    // The plate's anchor: 3 (the default box top) x size 6 x 0.2 + 0.3 above the position.
    const Vec3 anchor{0, 3.75f + 3.6f + 0.3f, 40};
    const auto s = project(v, anchor);
    ASSERT_TRUE(s);
    // Above the box (17 px is about a unit at 40 units), inside the plate's rectangle.
    const float x = s->x + 10.0f, y = s->y - 17.0f;
    const Vec3 d = pointer_direction(v, x, y);
    const auto plate = pick_actor(t.actors(), v, d, x, y, fixed_measure);
    ASSERT_TRUE(plate);
    EXPECT_NEAR(plate->distance, std::sqrt(40.0f * 40.0f + 2.65f * 2.65f), 1e-3f);
    t.npc = false;
    EXPECT_FALSE(pick_actor(t.actors(), v, d, x, y, fixed_measure));
    t.npc = true;
    t.player = {0, 0, -200};  // 240 units away
    EXPECT_FALSE(pick_actor(t.actors(), v, d, x, y, fixed_measure));
}

TEST(WorldPickActors, ABodyLyingDownIsPickedOnlyWhereItLies) {
    // A model 6 units tall standing; in the last frame of its death it lies along z, one unit
    // thick at its feet.
    actor_looks::Look look;
    look.model.bounds_min = {-1, -3, -1};
    look.model.bounds_max = {1, 3, 1};
    look.dead_min = {-1, -3, -3};
    look.dead_max = {1, -2, 3};
    const View v = forward_view();
    // At the eye's height (5) the ray passes over a body lying at 20 (its box reaches 1.65) and
    // meets the one standing at 40; aimed at the ground before the body, it meets the body.
    const auto low = project(v, {0, 1.0f, 20});
    ASSERT_TRUE(low);
    struct Case {
        const char* what;
        bool corpse, dead;
        std::uint8_t pose;
        std::uint16_t at_eye_height;
    };
    for (const Case& c :
         {Case{"standing", false, false, entity::kPoseStanding, 2},
          Case{"a corpse", true, true, entity::kPoseStanding, 3}, Case{"dead", false, true, entity::kPoseStanding, 3},
          Case{"lying", false, false, entity::kPoseLying, 3}}) {
        Table t;
        t.look = &look;
        auto& near = t.add(2, 0, 20);
        near.corpse = c.corpse;
        near.dead = c.dead;
        near.pose = c.pose;
        t.add(3, 0, 40);
        const auto level = pick_actor(t.actors(), v, pointer_direction(v, 640, 360), 640, 360, fixed_measure);
        ASSERT_TRUE(level) << c.what;
        EXPECT_EQ(level->id, c.at_eye_height) << c.what;
        const auto down =
            pick_actor(t.actors(), v, pointer_direction(v, low->x, low->y), low->x, low->y, fixed_measure);
        ASSERT_TRUE(down) << c.what;
        EXPECT_EQ(down->id, 2u) << c.what;
    }
}

TEST(NamePlates, StyleRangeAndTargetMarkers) {
    Table t;
    t.add(1, 0, 10);  // the player: no plate
    t.add(2, 0, 100);
    t.add(3, 5, 160, false);  // a player 160 away: small
    t.add(4, 0, 240);         // beyond 200: none
    t.add(5, 0, 500);         // the target: always, marked
    t.target = 5;
    const auto plates = name_plates(t.actors(), forward_view());
    ASSERT_EQ(plates.size(), 3u);
    std::map<std::string, Plate> by_text;
    for (const auto& p : plates) by_text[p.text] = p;
    ASSERT_TRUE(by_text.contains("a guard"));
    EXPECT_EQ(by_text["a guard"].color, kNpcPlateColor);
    EXPECT_EQ(by_text["a guard"].size, 14.0f);
    ASSERT_TRUE(by_text.contains("Player"));
    EXPECT_EQ(by_text["Player"].color, kPlayerPlateColor);
    EXPECT_EQ(by_text["Player"].size, 12.0f);
    ASSERT_TRUE(by_text.contains("\u25B6 a guard \u25C0"));
    EXPECT_EQ(by_text["\u25B6 a guard \u25C0"].color, kTargetPlateColor);
    EXPECT_EQ(by_text["\u25B6 a guard \u25C0"].size, 14.0f);

    t.pc = false;
    EXPECT_EQ(name_plates(t.actors(), forward_view()).size(), 2u);
    t.npc = false;
    EXPECT_TRUE(name_plates(t.actors(), forward_view()).empty());
}

TEST(NamePlates, HeightFromTheRaceSizeWithoutAModelAndHiddenBehindTerrain) {
    Table t;
    auto& troll = t.add(2, 0, 50);
    troll.race = 9;
    troll.size = 0.0f;  // race 9: size 8, origin offset 5
    const View v = forward_view();
    const auto plates = name_plates(t.actors(), v);
    ASSERT_EQ(plates.size(), 1u);
    const auto want = project(v, {0, 3.75f + (8.0f - 5.0f) + 0.3f, 50});
    ASSERT_TRUE(want);
    EXPECT_NEAR(plates[0].y, want->y, 1e-3f);
    t.terrain = wall(30.0f);
    EXPECT_TRUE(name_plates(t.actors(), v).empty());
}

TEST(NamePlates, AnchorsOnTheScreenEdgeAreDrawnAndJustBeyondAreNot) {
    Table t;
    t.add(2, 0, 0).size = 6.0f;
    // An orthographic view over x in -10..10 seen from above: the anchor's x decides its ndc.
    View v;
    const glm::mat4 m = glm::orthoRH_ZO(-10.0f, 10.0f, -10.0f, 10.0f, 0.1f, 100.0f) *
                        glm::lookAtRH(glm::vec3(0, 50, 0), glm::vec3(0, 0, 0), glm::vec3(0, 0, -1));
    std::copy_n(glm::value_ptr(m), 16, v.view_proj.begin());
    v.eye = {0, 50, 0};
    for (const auto& [x, shown] : {std::pair{10.0f, true}, std::pair{11.2f, false}, std::pair{-10.0f, true}}) {
        t.world.actors[2].y = x;  // stored y is render x
        EXPECT_EQ(name_plates(t.actors(), v).size(), shown ? 1u : 0u) << x;
    }
}

}  // namespace
}  // namespace ov::world_pick
