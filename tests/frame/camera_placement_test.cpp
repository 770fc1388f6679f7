/*
 * Tests camera_placement::place and actor_height. Each test builds an Input, by default in the
 * world with the player at the origin, a standing own actor of height 6 and a 1600 by 900 view,
 * and calls place with Controls and Memory. It then checks the placed kind, eye, view-projection,
 * far plane, listener, body visibility and visible regions. Controls and Memory carry state from
 * one place call to the next, so the tests that call place several times depend on the earlier
 * calls, such as the wheel target, the first-person flag and the smoothed observed heading. Zones
 * are flat MeshBuilder floors with optional walls and an optional single-region BSP.
 */
#include "frame/camera_placement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "world/collision_fixture.hpp"
#include "world/zone_mesh.hpp"

namespace ov::camera_placement {
namespace {

// NaN is fed as a size and as a zone clip distance to check that both fall back.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void expect_near(const Vec3& a, const Vec3& b, float tol = 1e-4f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], tol) << "component " << i;
}

// One BSP region that holds every point.
zone::BspVisibility one_region() {
    // The one leaf names region 1. Set 0 is empty and set 1 holds region 1, and set_of_region maps
    // region 0 to set 0 and region 1 to set 1, so visible_regions->first comes out as 1.
    zone::BspVisibility b;
    b.nodes.push_back({zone::BspNode::Leaf{1}});
    b.sets = {{}, {1}};
    b.set_of_region = {0, 1};
    return b;
}

// A wide flat floor at height 0, with BSP regions when `mapped`, and a tall wall across x = `wall_x`.
zone::ZoneMesh open_ground(bool mapped, std::optional<float> wall_x = std::nullopt,
                           std::optional<float> wall_z = std::nullopt) {
    zone::test::MeshBuilder b;
    b.floor(-500, -500, 500, 500, 0.0f);
    if (wall_x) b.wall_x(*wall_x, -500, 500, -10, 200);
    // An optional wall across z = wall_z is built the same way as the x wall.
    if (wall_z) b.wall_z(*wall_z, -500, 500, -10, 200);
    zone::ZoneMesh m = b.build();
    // Only mapped zones get regions. The observer treats a zone without them as compact-unmapped.
    if (mapped) m.bsp = one_region();
    return m;
}

Input world_input(const zone::ZoneMesh* zone = nullptr) {
    Input in;
    in.in_world = true;
    in.player = {0, 0, 0};
    // Height 6 is the h behind the many multiples of 6 in the expected values. Pose 100 is
    // standing.
    in.own = OwnActor{6.0f, 1, 100, "hum"};
    in.width = 1600;
    in.height = 900;
    in.zone = zone;
    return in;
}

TEST(CameraPlacement, ActorHeightFromSizeOrRace) {
    struct Case {
        float size;
        std::uint32_t race;
        float h;
    };
    // A size of 0, NaN, a negative value or 1000 falls back on the race's height, for example race
    // 11 gives 3.5 and race 2 gives 7. A size of 5.5 or 999 is kept as given, and an unlisted race
    // such as 777 gets 6.
    const Case cases[] = {{0.0f, 11, 3.5f}, {1000.0f, 2, 7.0f},  {kNaN, 10, 9.0f},  {-1.0f, 330, 5.0f},
                          {5.5f, 11, 5.5f}, {999.0f, 1, 999.0f}, {0.0f, 777, 6.0f}, {0.0f, 130, 7.0f},
                          {0.0f, 6, 5.0f},  {0.0f, 7, 5.5f},     {0.0f, 8, 4.0f},   {0.0f, 9, 8.0f},
                          {0.0f, 12, 3.0f}};
    for (const auto& c : cases) EXPECT_EQ(actor_height(c.size, c.race), c.h) << c.size << " " << c.race;

    // Without the own actor the last height stays.
    Controls controls;
    Memory memory;
    Input in = world_input();
    in.own = OwnActor{0.0f, 11, 100, std::nullopt};
    place(in, controls, memory);
    EXPECT_EQ(memory.own_height, 3.5f);
    in.own.reset();
    // With no own actor, memory.own_height keeps 3.5 from the previous call.
    place(in, controls, memory);
    EXPECT_EQ(memory.own_height, 3.5f);
}

TEST(CameraPlacement, WheelNotchesAreTakenInWorldAndDiscardedElsewhere) {
    Controls controls;
    controls.wheel = camera_zoom::Wheel::at_distance(10.0f);
    Memory memory;
    Input in = world_input();
    in.now_ms = 100;
    in.wheel_notches = 3.0f;
    place(in, controls, memory);
    EXPECT_EQ(controls.wheel.target, 5.0f);  // the first notch after start-up is a quick one

    // While observing, the single notch is dropped and the target stays at 5.
    in.observing = true;
    in.wheel_notches = 1.0f;
    place(in, controls, memory);
    EXPECT_EQ(controls.wheel.target, 5.0f);

    in.observing = false;
    // Out of the world, the backward notch is dropped as well.
    in.in_world = false;
    in.wheel_notches = -1.0f;
    place(in, controls, memory);
    EXPECT_EQ(controls.wheel.target, 5.0f);
}

TEST(CameraPlacement, WheelCarriesTheCameraIntoFirstPersonAndOut) {
    Controls controls;
    controls.wheel = camera_zoom::Wheel::at_distance(6.0f);
    Memory memory;
    Input in = world_input();
    in.own->model_code = "BEA";  // minimum 6
    in.now_ms = 1000;
    in.wheel_notches = 1.0f;
    auto placed = place(in, controls, memory);  // at the minimum and asked closer
    EXPECT_TRUE(controls.first_person);
    EXPECT_EQ(controls.cycle.mode, 0);
    EXPECT_EQ(placed.kind, Kind::FirstPerson);
    EXPECT_FALSE(placed.body_shown);

    in.now_ms = 2000;
    in.wheel_notches = -1.0f;
    placed = place(in, controls, memory);
    EXPECT_FALSE(controls.first_person);
    // Wheeling back out leaves first person for cycle mode 6, with the wheel at the model's
    // minimum distance of 6.
    EXPECT_EQ(controls.cycle.mode, 6);
    EXPECT_EQ(placed.kind, Kind::Wheel);
    EXPECT_EQ(controls.wheel.distance, 6.0f);

    // A cycle mode keeps its mode and flag whatever the wheel says.
    controls.cycle.mode = 3;
    in.wheel_notches = 1.0f;
    in.now_ms = 3000;
    placed = place(in, controls, memory);
    EXPECT_EQ(controls.cycle.mode, 3);
    EXPECT_EQ(placed.kind, Kind::Cycle);
    // A cycle-mode placement reports the wheel distance as 0.
    EXPECT_EQ(controls.wheel.distance, 0.0f);
}

TEST(CameraPlacement, FarPlaneFollowsDrawAndZoneClipDistances) {
    struct Case {
        float draw, zone_clip, far_plane;
    };
    // Expected far planes: a draw distance of 20000 is capped at 4800, and a smaller zone clip
    // wins (900 gives 900). A clip of 50 comes out as 100, while a NaN clip or a clip of 5 leaves
    // 4800. A draw distance of 300 wins over a clip of 2000.
    for (const auto c : {Case{20000, 50, 100}, Case{20000, kNaN, 4800}, Case{20000, 5, 4800}, Case{300, 2000, 300},
                         Case{20000, 900, 900}}) {
        Controls controls;
        Memory memory;
        Input in = world_input();
        in.draw_distance = c.draw;
        in.zone_clip_distance = c.zone_clip;
        EXPECT_EQ(place(in, controls, memory).far_plane, c.far_plane) << c.zone_clip;
    }
}

TEST(CameraPlacement, FrontDoorViewLooksAtTheCharacterFromItsBoom) {
    Controls controls;
    Memory memory;
    memory.last_world_camera = WorldCamera{};
    Input in = world_input();
    in.in_world = false;
    in.player = {1, 2, 3};
    in.cam_distance = 2.0f;
    // Out of the world with cam_distance 2, the boom reaches 2 * 6 = 12 along z. The eye rises
    // 0.55h + 0.6h = 6.9 above the feet and looks at the point 0.55h = 3.3 above them.
    const auto placed = place(in, controls, memory);
    EXPECT_EQ(placed.kind, Kind::FrontDoor);
    expect_near(placed.eye, {1, 2 + 0.55f * 6 + 0.6f * 6, 3 + 12});
    const auto expected = camera::look_at_fov(placed.eye, {1, 2 + 0.55f * 6, 3}, 1600.0f / 900.0f, 4800.0f, 55.0f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(placed.view_projection[i], expected[i], 1e-5f);
    EXPECT_FALSE(placed.listener);
    // The front-door view clears the remembered world camera and gives no listener.
    EXPECT_FALSE(memory.last_world_camera);
}

TEST(CameraPlacement, FirstPersonEyeAtTheClassicHeightPulledOutOfWalls) {
    Controls controls;
    controls.first_person = true;
    controls.cycle.mode = 0;
    controls.look_pitch = 0.22f;
    Memory memory;
    Input in = world_input();
    in.player = {5, 0, 5};
    in.heading = 1.0f;
    in.origin_offset = 0.5f;
    in.framing = false;
    auto placed = place(in, controls, memory);
    EXPECT_EQ(placed.kind, Kind::FirstPerson);
    // The eye is 0.2 * 6 * 6.2 = 7.44 above the feet, and origin_offset 0.5 does not shift it.
    expect_near(placed.eye, {5, 0.2f * 6 * 6.2f, 5});
    ASSERT_TRUE(placed.listener);
    EXPECT_EQ(placed.listener->heading, 1.0f);
    expect_near(placed.listener->position, placed.eye);  // world axes, as the ambience files
    ASSERT_TRUE(memory.last_world_camera);
    EXPECT_EQ(memory.last_world_camera->eye, placed.eye);
    // Heading 1 looks along (cos 1, 0, sin 1) from the eye.
    const Vec3 ahead{placed.eye[0] + std::cos(1.0f), placed.eye[1], placed.eye[2] + std::sin(1.0f)};
    const auto expected = camera::world_look_at_framing(placed.eye, ahead, false, 1600.0f / 900.0f, 4800.0f, 55.0f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(placed.view_projection[i], expected[i], 1e-4f);

    // Sitting under a low ceiling: the head point is used, then kept a unit below the ceiling.
    zone::test::MeshBuilder b;
    // A floor at height 4 serves as a ceiling above the sitting head point at y 6. The expected
    // eye is therefore 4 - 1 = 3.
    b.floor(-50, -50, 50, 50, 4.0f);
    const zone::ZoneMesh ceiling = b.build();
    in.zone = &ceiling;
    in.own->pose = 110;
    in.head = Vec3{5, 6, 5};
    placed = place(in, controls, memory);
    EXPECT_NEAR(placed.eye[1], 3.0f, 0.01f);
}

TEST(CameraPlacement, CycleViewIsClippedByTheZone) {
    const zone::ZoneMesh walled = open_ground(false, -3.0f);
    Controls controls;
    controls.cycle.mode = 2;  // chase: h behind the head
    Memory memory;
    Input in = world_input(&walled);
    in.heading = 0.0f;
    const auto placed = place(in, controls, memory);
    EXPECT_EQ(placed.kind, Kind::Cycle);
    // With heading 0, the chase eye would sit 7.44 back along x. The wall at x = -3 stops it at x
    // = -2.
    EXPECT_NEAR(placed.eye[0], -2.0f, 0.01f);  // a unit in front of the wall instead of 7.44 behind
    EXPECT_NEAR(placed.eye[1], 0.2f * 6 * 6.2f, 1e-4f);
}

TEST(CameraPlacement, PlayerBodyHiddenWhenTheEyeIsInsideIt) {
    Controls controls;
    Memory memory;
    Input in = world_input();
    // The wheel at distance 0 puts the eye at the eye height, 0.34 h above the head reference.
    controls.wheel = camera_zoom::Wheel::at_distance(0.0f);
    controls.look_pitch = 0.22f;
    in.framing = false;
    EXPECT_FALSE(place(in, controls, memory).body_shown);
    in.framing = true;  // the classic wheel camera always draws the body
    EXPECT_TRUE(place(in, controls, memory).body_shown);
    controls.cycle.mode = 1;  // overhead: 25 above the head
    EXPECT_TRUE(place(in, controls, memory).body_shown);
    // Observing hides the player's body even in the overhead view.
    in.observing = true;
    EXPECT_FALSE(place(in, controls, memory).body_shown);
}

TEST(CameraPlacement, VisibleRegionsFromTheEyeUnlessObserving) {
    const zone::ZoneMesh ground = open_ground(true);
    Controls controls;
    Memory memory;
    Input in = world_input(&ground);
    auto placed = place(in, controls, memory);
    ASSERT_TRUE(placed.visible_regions);
    EXPECT_EQ(placed.visible_regions->first, 1u);
    in.observing = true;
    // Observing drops the visible regions that the eye otherwise gives.
    placed = place(in, controls, memory);
    EXPECT_FALSE(placed.visible_regions);
}

Input observing(const zone::ZoneMesh* zone) {
    Input in = world_input(zone);
    in.observing = true;
    // The observed actor stands at (100, 0.5, 100), and its last value 0.5 is taken off y: the
    // remembered feet are expected at y 0.
    in.observed = Actor{{100, 0.5f, 100}, 0.0f, 6.0f, 0.5f};
    in.cam_distance = 3.2f;
    return in;
}

TEST(CameraPlacement, ObserverStyleFollowsTheRoomAroundTheActor) {
    const zone::ZoneMesh unmapped = open_ground(false);
    const zone::ZoneMesh open = open_ground(true);
    const zone::ZoneMesh wall_behind = open_ground(true, 99.0f);
    const zone::ZoneMesh wall_right = open_ground(true, std::nullopt, 104.0f);
    struct Case {
        const char* name;
        const zone::ZoneMesh* zone;
        std::optional<Actor> target;
        std::string_view style;
    };
    // The target at x 106 is 6 ahead, close enough for a combat style, while one at x 130 falls
    // back to the shoulder style. A wall at z = 104 sends the combat view to the left. A wall at x
    // = 99, one unit behind the actor, gives the right-side style.
    const Case cases[] = {
        {"no regions", &unmapped, std::nullopt, "compact-unmapped"},
        {"open ground", &open, std::nullopt, "shoulder"},
        {"open ground with a target ahead", &open, Actor{{106, 0, 100}, 0.0f, 6.0f, 0.0f}, "combat-right"},
        {"target ahead, wall on the right", &wall_right, Actor{{106, 0, 100}, 0.0f, 6.0f, 0.0f}, "combat-left"},
        {"target too far for combat", &open, Actor{{130, 0, 100}, 0.0f, 6.0f, 0.0f}, "shoulder"},
        {"wall right behind", &wall_behind, std::nullopt, "right-side"},
    };
    for (const auto& c : cases) {
        Controls controls;
        Memory memory;
        Input in = observing(c.zone);
        in.observer_target = c.target;
        const auto placed = place(in, controls, memory);
        EXPECT_EQ(placed.kind, Kind::Observer) << c.name;
        EXPECT_EQ(placed.observer_style, c.style) << c.name;
        EXPECT_FALSE(placed.visible_regions) << c.name;
        EXPECT_FALSE(placed.body_shown) << c.name;
        ASSERT_TRUE(memory.observed_feet) << c.name;
        expect_near(*memory.observed_feet, {100, 0, 100});
    }

    // Unmapped: a little behind and beside the head, at 0.96 h.
    Controls controls;
    Memory memory;
    const auto placed = place(observing(&unmapped), controls, memory);
    // With h = 6 the expected eye is (97.12, 5.76, 99.4).
    expect_near(placed.eye, {100 - 0.48f * 6, 0.96f * 6, 100 - 0.1f * 6}, 1e-3f);
    // From behind, it looks at the point 1.35 h ahead of the actor.
    ASSERT_TRUE(placed.listener);
    // The 0.6 is the eye's sideways offset. The look point is 1.35h + 0.48h = 10.98 ahead of the
    // eye.
    EXPECT_NEAR(placed.listener->heading, std::atan2(0.6f, 1.35f * 6 + 0.48f * 6), 1e-4f);
}

TEST(CameraPlacement, ObservedHeadingTurnsAtMostSixtyDegreesASecond) {
    const zone::ZoneMesh open = open_ground(true);
    Controls controls;
    Memory memory;
    Input in = observing(&open);
    // At 60 degrees a second, a 0.1 s frame allows a turn of 6 degrees, which is 0.10471976 rad.
    in.frame_seconds = 0.1f;
    in.observed->heading = 0.5f;
    place(in, controls, memory);
    EXPECT_EQ(memory.observed_heading, 0.5f);  // the first sight is taken as it is
    // A request nearly half a turn away moves the heading by just that one step.
    in.observed->heading = 0.5f + std::numbers::pi_v<float> - 0.01f;
    place(in, controls, memory);
    EXPECT_NEAR(*memory.observed_heading, 0.5f + 0.10471976f, 1e-5f);
    EXPECT_EQ(memory.followed_heading, memory.observed_heading) << "the compass turns as smoothly";
    // Across zero the short way round, kept within 0..2 pi.
    memory.observed_heading = 0.05f;
    in.observed->heading = 6.25f;
    place(in, controls, memory);
    EXPECT_NEAR(*memory.observed_heading, 6.25f, 1e-4f);
    memory.observed_heading = 0.02f;
    in.observed->heading = 6.0f;
    place(in, controls, memory);
    EXPECT_NEAR(*memory.observed_heading, 0.02f - 0.10471976f + 2 * std::numbers::pi_v<float>, 1e-4f);

    // An observed actor out of sight leaves the player in its place and the memory as it was.
    const auto kept = memory.observed_feet;
    in.observed.reset();
    in.player = {7, 0, 7};
    const auto placed = place(in, controls, memory);
    EXPECT_EQ(memory.observed_feet, kept);
    EXPECT_EQ(memory.followed_heading, in.heading) << "the player's heading stands in";
    EXPECT_NE(memory.followed_heading, memory.observed_heading);
    // With h = 6 the over-the-shoulder eye lies 0.72 * 3.2 * h = 13.824 behind, 1.45h = 8.7 up and
    // 0.68h = 4.08 aside.
    expect_near(placed.eye, {7 - 0.72f * 3.2f * 6, 1.45f * 6, 7 - 0.68f * 6}, 1e-3f);  // over its shoulder
    // clear_zone forgets both the observed heading and the observed feet.
    memory.clear_zone();
    EXPECT_FALSE(memory.observed_heading || memory.observed_feet);
}

}  // namespace
}  // namespace ov::camera_placement
