// The door scene: models found by name in the door folder, its supplemental folder and the shared
// one; doors placed by position, heading, incline and size and merged; the issues of bad doors;
// picking; and every kind of door motion stepped through fixed frame times.
#include "world/doors.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "support/gltf_builder.hpp"
#include "support/panel_model.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"

namespace ov::doors {
namespace {

constexpr float kEps = 1e-4f;

net::DoorInfo door(std::uint8_t id, std::string name, std::uint8_t type = 0) {
    net::DoorInfo d;
    d.door_id = id;
    d.name = std::move(name);
    d.open_type = type;
    d.size = 100;
    return d;
}

/// A door folder with "panel" (2 wide, 4 tall), "side" only in its supplemental folder, and
/// "shared" only in the global folder.
struct Folders {
    test::TempDir root;
    fs::path dir = root / "objects";
    fs::path global = root / "global";
    Folders() {
        test::write_panel_model(dir, "panel");
        test::write_panel_model(dir / "supplemental", "side", 1.0f, 1.0f);
        test::write_panel_model(global, "shared", 3.0f, 3.0f);
    }
    LoadResult load(std::vector<net::DoorInfo> list) const {
        return DoorScene::load_with_global(dir, global, list, gltf::AssetFolders{root.path()});
    }
    /// One door of the panel model, its scene checked to exist.
    DoorScene one(net::DoorInfo d) const {
        auto r = load({std::move(d)});
        EXPECT_TRUE(r.scene);
        return r.scene ? std::move(*r.scene) : DoorScene{};
    }
};

void expect_near(const std::array<float, 3>& got, const std::array<float, 3>& want) {
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], kEps) << "component " << k;
}

/// The placed position of the model's corner (2, 0, 0) of the first door.
std::array<float, 3> corner(const DoorScene& s) { return s.mesh.vertices[s.instances[0].vertex_start + 1].position; }

TEST(DoorScene, FindsModelsInTheDoorFolderThenSupplementalThenGlobal) {
    Folders f;
    auto r = f.load({door(1, "PANEL"), door(2, "side"), door(3, "Shared"), door(4, "panel")});
    ASSERT_TRUE(r.scene);
    EXPECT_TRUE(r.issues.empty());
    const DoorScene& s = *r.scene;
    ASSERT_EQ(s.instances.size(), 4u);
    EXPECT_EQ(s.mesh.vertices.size(), 16u);
    EXPECT_EQ(s.mesh.indices.size(), 24u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(s.instances[i].vertex_start, 4 * i);
        EXPECT_EQ(s.instances[i].index_start, 6 * i);
        EXPECT_EQ(s.instances[i].index_end, 6 * i + 6);
        EXPECT_EQ(s.instances[i].base_vertices.size(), 4u);
    }
    // The supplemental model is 1 wide, the global one 3.
    EXPECT_NEAR(s.mesh.vertices[5].position[0], 1.0f, kEps);
    EXPECT_NEAR(s.mesh.vertices[9].position[0], 3.0f, kEps);
}

TEST(DoorScene, ReportsBadDoorsAndLeavesThemOut) {
    Folders f;
    auto at_nan = door(2, "panel");
    at_nan.heading = std::nanf("");
    auto size0 = door(3, "panel");
    size0.size = 0;
    auto r = f.load({door(1, "panel", 50), door(4, "pa nel"), door(5, "panel.x"), at_nan, size0, door(6, ""),
                     door(7, "nowhere"), door(8, "panel", 30), door(9, "panel", 9), door(10, "panel", 53),
                     door(11, "panel", 54)});
    ASSERT_TRUE(r.scene);
    ASSERT_EQ(r.issues.size(), 7u);
    EXPECT_EQ(r.issues[0], "door 4 has invalid model name");
    EXPECT_EQ(r.issues[1], "door 5 has invalid model name");
    EXPECT_EQ(r.issues[2], "door 2 has invalid placement/size");
    EXPECT_EQ(r.issues[3], "door 3 has invalid placement/size");
    EXPECT_EQ(r.issues[4], "door 6 has invalid model name");
    // A model missing everywhere gives the loader's error.
    EXPECT_EQ(r.issues[5], "door 7 nowhere: open gltf: No such file or directory");
    EXPECT_EQ(r.issues[6], "door 8 type 30 motion is not implemented");
    // Types 30 and 9 are placed; 50, 53 and 54 never are.
    ASSERT_EQ(r.scene->instances.size(), 2u);
    EXPECT_EQ(r.scene->instances[0].info.door_id, 8);
    EXPECT_EQ(r.scene->instances[1].info.door_id, 9);
}

TEST(DoorScene, AHugeListIsBoundedAndABrokenModelLoadsOnce) {
    Folders f;
    test::write_bytes(f.dir / "broken.gltf", "not a model");
    // Ten thousand doors: a broken model named by thousands of them, then thousands of good ones.
    std::vector<net::DoorInfo> list;
    for (int i = 0; i < 5000; ++i) list.push_back(door(static_cast<std::uint8_t>(i), "broken"));
    for (int i = 0; i < 5000; ++i) list.push_back(door(static_cast<std::uint8_t>(i), "panel"));
    const auto r = f.load(list);
    ASSERT_TRUE(r.scene);
    EXPECT_EQ(r.scene->instances.size(), kMaxPlacedDoors);
    EXPECT_LE(r.scene->mesh.vertices.size(), kMaxDoorSceneVertices);
    // Every broken door is reported with the one load's error; one issue stands for the rest.
    ASSERT_EQ(r.issues.size(), 5001u);
    EXPECT_EQ(r.issues[0].rfind("door 0 broken: open gltf: ", 0), 0u) << r.issues[0];
    EXPECT_EQ(r.issues[4999].substr(r.issues[4999].find(':')), r.issues[0].substr(r.issues[0].find(':')));
    EXPECT_EQ(r.issues.back(),
              "door list too large: 4744 doors from door 0 on not placed (at most 256 doors, 1048576 vertices)");
}

TEST(DoorScene, HiddenTypesAloneGiveNoSceneAndNoIssue) {
    Folders f;
    auto r = f.load({door(1, "panel", 50), door(2, "panel", 53), door(3, "panel", 54)});
    EXPECT_FALSE(r.scene);
    EXPECT_TRUE(r.issues.empty());
}

TEST(DoorScene, PlacesByPositionHeadingInclineAndSize) {
    Folders f;
    auto d = door(1, "panel", 9);
    d.x = 10;
    d.y = 20;
    d.z = 30;
    // Heading 128 turns the model's +x to the world's +z: (2, 0, 0) lands 2 along z.
    d.heading = 128;
    expect_near(corner(f.one(d)), {20, 30, 12});
    // Size 50 halves the model.
    d.size = 50;
    expect_near(corner(f.one(d)), {20, 30, 11});
    // An incline of 128 turns the model's +x up before the heading applies.
    d.size = 100;
    d.heading = 0;
    d.incline = 128;
    expect_near(corner(f.one(d)), {20, 32, 10});
    // A negative incline is a signed angle.
    d.incline = static_cast<std::uint32_t>(-128);
    expect_near(corner(f.one(d)), {20, 28, 10});
}

TEST(DoorScene, PlaceTurnsNormalsAndKeepsTextureAndLight) {
    render::Vertex v;
    v.position = {1, 0, 0};
    v.normal = {0, 0, 1};
    v.uv = {0.25f, 0.75f};
    v.color = {0.1f, 0.2f, 0.3f, 0.4f};
    render::Vertex flat = v;
    flat.normal = {0, 0, 0};
    std::vector<render::Vertex> out(1);
    auto d = door(1, "x");
    d.size = 300;  // the scale must not stretch the normal
    place(out, std::vector{v}, placement(d, 0.0f));
    expect_near(out[0].position, {3, 0, 0});
    expect_near(out[0].normal, {0, 0, 1});
    EXPECT_EQ(out[0].uv, v.uv);
    EXPECT_EQ(out[0].color, v.color);
    place(out, std::vector{flat}, placement(d, 0.0f));
    EXPECT_EQ(out[0].normal, (std::array<float, 3>{0, 0, 0}));
    // Only as many as the shorter list holds.
    std::vector<render::Vertex> none;
    place(none, std::vector{v, v}, placement(d, 0.0f));
}

TEST(DoorScene, SlideDirectionAndDistances) {
    Folders f;
    struct Case {
        std::uint8_t type;
        float heading;
        std::int32_t parameter;
        std::array<float, 3> direction;
        float distance;
        bool auto_return;
    } cases[] = {
        {10, 128, 0, {1, 0, 0}, 8, true},   {11, 256, 0, {0, 1, 0}, 10, true},  {12, 384, 0, {-1, 0, 0}, 14, true},
        {17, 200, 0, {0, -1, 0}, 14, true}, {25, 0, -2, {0, -1, 0}, 22, false}, {26, 0, -3, {0, -1, 0}, 22, false},
        {27, 0, -5, {0, -1, 0}, 5, true},   {25, 0, 30, {0, -1, 0}, 30, true},  {25, 0, 0x10005, {0, -1, 0}, 5, true},
    };
    for (const Case& c : cases) {
        auto d = door(1, "panel", c.type);
        d.heading = c.heading;
        d.param = static_cast<std::uint32_t>(c.parameter);
        const DoorScene s = f.one(d);
        ASSERT_TRUE(s.instances[0].slide) << int(c.type);
        EXPECT_EQ(s.instances[0].slide->direction, c.direction) << int(c.type);
        EXPECT_EQ(s.instances[0].slide->distance, c.distance) << int(c.type);
        EXPECT_EQ(s.instances[0].slide->auto_return, c.auto_return) << int(c.type);
    }
    // Lifts take the same distances: type 75 with -2 goes 22 and stays; -5 goes 5; 30 goes 30.
    EXPECT_EQ(distance_from_parameter(static_cast<std::uint32_t>(-2)), 22.0f);
    EXPECT_EQ(distance_from_parameter(static_cast<std::uint32_t>(-5)), 5.0f);
    EXPECT_EQ(distance_from_parameter(30), 30.0f);
    auto lift = door(1, "panel", 75);
    lift.param = static_cast<std::uint32_t>(-2);
    const DoorScene s = f.one(lift);
    ASSERT_TRUE(s.instances[0].lift);
    EXPECT_EQ(s.instances[0].lift->distance, 22.0f);
    EXPECT_FALSE(s.instances[0].lift->auto_return);
}

TEST(DoorScene, SetsUpMotionFromSpawnStateAndInvertFlag) {
    Folders f;
    auto open_swing = door(1, "panel", 5);
    open_swing.starts_open = 1;
    const DoorScene a = f.one(open_swing);
    EXPECT_EQ(a.instances[0].open_fraction, 1.0f);
    EXPECT_TRUE(a.instances[0].return_armed);
    EXPECT_EQ(a.instances[0].return_timer, 5.0f);
    // Types 5 to 7 swing the other way: fully open, the model's +x points to the world's -z.
    expect_near(corner(a), {0, 0, -2});

    auto inverted_open = door(2, "panel", 0);
    inverted_open.starts_open = 1;
    inverted_open.rest_open = 1;
    const DoorScene b = f.one(inverted_open);
    EXPECT_FALSE(b.instances[0].return_armed);
    EXPECT_EQ(b.instances[0].return_timer, 10.0f);
    expect_near(corner(b), {0, 0, 2});

    auto lift = door(3, "panel", 61);
    lift.starts_open = 2;
    lift.rest_open = 1;
    const DoorScene c = f.one(lift);
    EXPECT_EQ(c.instances[0].lift->state, kMovingOut);
    EXPECT_EQ(c.instances[0].lift->rest_state, kMoved);
    EXPECT_EQ(c.instances[0].lift->distance, 10.0f);
    lift.starts_open = 3;
    EXPECT_EQ(f.one(lift).instances[0].lift->state, kAtRest);

    auto spin = door(4, "panel", 106);
    spin.starts_open = 1;
    const DoorScene d = f.one(spin);
    ASSERT_TRUE(d.instances[0].spin);
    EXPECT_EQ(d.instances[0].spin->state, kMovingOut);
    EXPECT_EQ(d.instances[0].spin->max_speed, 9.0f);
    EXPECT_EQ(d.instances[0].spin->acceleration, 0.075f);
    EXPECT_FALSE(d.instances[0].spin->auto_return);
    EXPECT_TRUE(f.one(door(5, "panel", 101)).instances[0].spin->auto_return);
}

TEST(DoorScene, PickFindsTheNearestHitWithinRange) {
    Folders f;
    // Two panels facing +z at z = 5 and z = 10 (game x), both 2 wide and 4 tall.
    auto near = door(1, "panel", 9);
    near.x = 5;
    auto far = door(2, "panel", 9);
    far.x = 10;
    auto r = f.load({far, near});
    ASSERT_TRUE(r.scene);
    const DoorScene& s = *r.scene;
    // From z = 20 toward z = 0 the door at z = 10 comes first.
    const auto hit = s.pick({1, 1, 20}, {1, 1, 0}, {0, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->door_id, 2);
    expect_near(hit->point, {1, 1, 10});
    const auto back = s.pick({1, 1, 0}, {1, 1, 20}, {0, 0, 0});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->door_id, 1);
    expect_near(back->point, {1, 1, 5});
    // Doors farther than 100 units from the reference point are not tested.
    EXPECT_FALSE(s.pick({1, 1, 20}, {1, 1, 0}, {0, 0, 111}));
    const auto edge = s.pick({1, 1, 0}, {1, 1, 20}, {0, 0, 110});
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->door_id, 2);
    EXPECT_FALSE(s.pick({5, 1, 20}, {5, 1, 0}, {0, 0, 0}));
}

// ---- Motion --------------------------------------------------------------------------------

TEST(DoorMotion, SlowSwingArrivesThenCountsItsReturnDelay) {
    Folders f;
    DoorScene s = f.one(door(1, "panel", 0));
    s.move_door(1, kActionOpen);
    EXPECT_TRUE(s.tick(1.0f));
    Instance& d = s.instances[0];
    EXPECT_EQ(d.open_fraction, 1.0f);
    EXPECT_TRUE(d.return_armed);
    EXPECT_NEAR(d.return_timer, 9.8f, kEps);
    expect_near(corner(s), {0, 0, 2});  // a quarter turn: +x to +z
    EXPECT_FALSE(s.tick(9.7f));
    EXPECT_EQ(d.open_fraction, 1.0f);
    // 0.1 s of the return delay is left; 0.2 s in, the door has closed for 0.1 s.
    EXPECT_TRUE(s.tick(0.2f));
    EXPECT_FALSE(d.return_armed);
    EXPECT_NEAR(d.open_fraction, 1.0f - 0.1f / 0.8f, kEps);
    EXPECT_TRUE(s.tick(1.0f));
    EXPECT_EQ(d.open_fraction, 0.0f);
    expect_near(corner(s), {2, 0, 0});
    EXPECT_FALSE(s.tick(1.0f));
}

TEST(DoorMotion, SlowSwingMovesAtAQuarterTurnPerPointEightSeconds) {
    Folders f;
    DoorScene s = f.one(door(1, "panel", 0));
    s.move_door(1, kActionOpen);
    EXPECT_TRUE(s.tick(0.2f));
    EXPECT_NEAR(s.instances[0].open_fraction, 0.25f, kEps);
    EXPECT_EQ(s.instances[0].return_timer, 10.0f);  // the delay counts only after arriving
}

TEST(DoorMotion, FastSwingWithInvertFlagReopensByItself) {
    Folders f;
    auto d = door(1, "panel", 3);
    d.starts_open = 1;
    d.rest_open = 1;
    DoorScene s = f.one(d);
    Instance& in = s.instances[0];
    EXPECT_FALSE(in.return_armed);
    s.move_door(1, kActionClose);
    EXPECT_TRUE(in.return_armed);
    EXPECT_EQ(in.target_fraction, 0.0f);
    // Closing takes 0.5 s; the timer runs meanwhile.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.tick(0.125f));
    EXPECT_EQ(in.open_fraction, 0.0f);
    EXPECT_EQ(in.return_timer, 4.5f);
    for (int i = 0; i < 35; ++i) EXPECT_FALSE(s.tick(0.125f));
    EXPECT_TRUE(in.return_armed);
    EXPECT_TRUE(s.tick(0.125f));  // the timer runs out and the door starts back at once
    EXPECT_FALSE(in.return_armed);
    EXPECT_EQ(in.target_fraction, 1.0f);
    EXPECT_EQ(in.open_fraction, 0.25f);
}

TEST(DoorMotion, StaticDoorsRunTheTimerButNeverMove) {
    Folders f;
    DoorScene s = f.one(door(1, "panel", 9));
    s.move_door(1, kActionOpen);
    EXPECT_TRUE(s.instances[0].return_armed);
    EXPECT_FALSE(s.tick(6.0f));
    EXPECT_FALSE(s.instances[0].return_armed);
    EXPECT_EQ(s.instances[0].open_fraction, 0.0f);
}

TEST(DoorMotion, LiftMovesOutAtNineUnitsPerSecondAndBackAtFive) {
    Folders f;
    DoorScene s = f.one(door(1, "panel", 60));
    s.move_door(1, kActionOpen);
    LiftRecord& lift = *s.instances[0].lift;
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(s.tick(0.1f));
        EXPECT_EQ(lift.state, kMovingOut) << i;
    }
    EXPECT_TRUE(s.tick(0.1f));
    EXPECT_EQ(lift.state, kMoved);
    EXPECT_EQ(lift.offset, 8.0f);
    EXPECT_EQ(lift.elapsed, 0.0);
    // The model is lifted along its own +y.
    expect_near(corner(s), {2, 8, 0});
    // Action 2 again after arrival: moving out for one tick that finds the distance reached.
    s.move_door(1, kActionOpen);
    EXPECT_EQ(lift.state, kMovingOut);
    EXPECT_FALSE(s.tick(0.1f));
    EXPECT_EQ(lift.state, kMoved);
    s.move_door(1, kActionClose);
    EXPECT_TRUE(s.tick(0.1f));
    EXPECT_NEAR(lift.offset, 7.5f, kEps);
}

TEST(DoorMotion, ActionsThatMatchTheStateOrAreUnknownChangeNothing) {
    Folders f;
    DoorScene s = f.one(door(1, "panel", 60));
    s.move_door(1, kActionOpen);
    s.tick(0.1f);
    LiftRecord& lift = *s.instances[0].lift;
    const double elapsed = lift.elapsed;
    s.move_door(1, kActionOpen);
    EXPECT_EQ(lift.elapsed, elapsed);
    s.move_door(1, 7);
    EXPECT_EQ(lift.state, kMovingOut);
    s.move_door(99, kActionClose);
    EXPECT_EQ(lift.state, kMovingOut);
}

TEST(DoorMotion, SlidesReturnToRestTwentySecondsAfterArriving) {
    Folders f;
    auto d = door(1, "panel", 10);
    d.heading = 128;
    DoorScene s = f.one(d);
    s.move_door(1, kActionOpen);
    SlideRecord& slide = *s.instances[0].slide;
    for (int i = 0; i < 12 && slide.state != kMoved; ++i) s.tick(0.1f);
    EXPECT_EQ(slide.state, kMoved);
    EXPECT_EQ(slide.offset, 8.0f);
    EXPECT_FALSE(s.tick(20.0f));  // elapsed exactly 20: not yet
    EXPECT_EQ(slide.state, kMoved);
    EXPECT_TRUE(s.tick(0.1f));
    EXPECT_EQ(slide.state, kMovingBack);
    EXPECT_NEAR(slide.offset, 8.0f - 0.7f, kEps);
}

TEST(DoorMotion, SpinSpeedsUpPerTickAndWindsDownFromFullSpeed) {
    Folders f;
    DoorScene s = f.one(door(1, "panel", 100));
    s.move_door(1, kActionOpen);
    SpinRecord& spin = *s.instances[0].spin;
    EXPECT_TRUE(s.tick(0.1f));
    EXPECT_NEAR(spin.speed, 0.025f, kEps);
    EXPECT_NEAR(spin.angle, 0.1f * 0.025f * 20.0f, kEps);
    int ticks = 1;
    while (spin.state == kMovingOut && ticks < 1000) {
        const float before = spin.angle;
        const bool changed = s.tick(0.1f);
        ++ticks;
        if (spin.state == kMoved) {
            EXPECT_FALSE(changed);  // no turn on the tick that reaches full speed
            EXPECT_EQ(spin.angle, before);
        }
    }
    EXPECT_EQ(spin.state, kMoved);
    EXPECT_EQ(spin.speed, 0.0f);
    EXPECT_GE(ticks, 120);
    EXPECT_LE(ticks, 121);
    const float before = spin.angle;
    EXPECT_TRUE(s.tick(0.1f));  // full speed: 3 x 20 units per second
    EXPECT_NEAR(std::fmod(spin.angle - before + 512.0f, 512.0f), 6.0f, 1e-3f);
    s.move_door(1, kActionClose);
    EXPECT_EQ(spin.speed, 3.0f);
    EXPECT_EQ(spin.state, kMovingBack);
    s.tick(0.1f);
    EXPECT_NEAR(spin.speed, 2.975f, kEps);
    EXPECT_GE(spin.angle, 0.0f);
    EXPECT_LT(spin.angle, 512.0f);
}

TEST(DoorMotion, NoTimeMovesNothing) {
    Folders f;
    for (float dt : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        DoorScene s = f.one(door(1, "panel", 3));
        s.move_door(1, kActionOpen);
        EXPECT_FALSE(s.tick(dt)) << dt;
        EXPECT_EQ(s.instances[0].open_fraction, 0.0f) << dt;
        EXPECT_EQ(s.instances[0].return_timer, 5.0f) << dt;
    }
    DoorScene empty;
    EXPECT_FALSE(empty.tick(0.1f));
}

TEST(DoorMotion, MovingADoorRewritesOnlyItsVerticesAndRefreshesBounds) {
    Folders f;
    auto a = door(1, "panel", 60);
    auto b = door(2, "panel", 9);
    b.x = 50;
    auto r = f.load({a, b});
    ASSERT_TRUE(r.scene);
    DoorScene& s = *r.scene;
    const auto other = std::vector(s.mesh.vertices.begin() + 4, s.mesh.vertices.end());
    s.move_door(1, kActionOpen);
    for (int i = 0; i < 10; ++i) s.tick(0.1f);
    EXPECT_EQ(std::vector(s.mesh.vertices.begin() + 4, s.mesh.vertices.end()), other);
    EXPECT_NEAR(s.mesh.bounds_max[1], 12.0f, kEps);  // the lifted panel's top
}

}  // namespace
}  // namespace ov::doors
