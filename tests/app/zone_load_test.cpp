// The zone load cycle on the application object: a zone swapped in or refused as a whole, the
// runtime reset, the door and ground-object scenes with their motion and collision copy, and the
// zone-line test of the per-frame step.
#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

#include "app/in_world_fixture.hpp"
#include "support/log_capture.hpp"
#include "support/panel_model.hpp"
#include "support/temp_dir.hpp"
#include "world/zone_bsp.hpp"

namespace ov {
namespace {

using E = connect::Event;
namespace fs = std::filesystem;

// Exact match against whole captured log lines.
bool has_line(const std::vector<std::string>& lines, std::string_view wanted) {
    return std::find(lines.begin(), lines.end(), wanted) != lines.end();
}
// Counts how often a message was logged, by its prefix.
std::size_t count_starting(const std::vector<std::string>& lines, std::string_view prefix) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

/// An application in world whose executable folder holds the zone "town" (a 100 x 100 floor at
/// height 5, no BSP data), its door model and a shared ground-object model.
struct ZoneLoad : ::testing::Test {
    test::TempDir root{"ov-zone-load"};
    test::InWorld w;
    app::State& s = w.s;

    // Lays out the zone files under the temp root and points the state's executable folder and
    // asset folders at it.
    ZoneLoad() {
        test::write_floor_zone(root.path(), "town", 100.0f, 5.0f);
        // The door model goes in the zone's objects folder, which is where door models are looked
        // for when it exists.
        test::write_panel_model(root / "assets/zones/town/objects", "door1", 4.0f, 8.0f);
        test::write_panel_model(root / "assets/objects/global", "it63", 1.0f, 1.0f);
        s.zone.executable_folder = root.path();
        s.zone.asset_folders.add(root / "assets");
    }

    // A door at (20, 30, 5) with size 100; only the id and name vary between calls.
    static net::DoorInfo door(std::uint8_t id, std::string name) {
        net::DoorInfo d;
        d.name = std::move(name);
        d.door_id = id;
        d.x = 20.0f;
        d.y = 30.0f;
        d.z = 5.0f;
        d.size = 100;
        return d;
    }
};

TEST_F(ZoneLoad, LoadsTheTerrainOnceAndKeepsTheZoneOnScreen) {
    test::LogCapture log("ov_client");
    // Set beforehand so the test can see the load clear it.
    s.movement.pose_fixed = true;
    ASSERT_TRUE(s.load_zone("town"));
    EXPECT_EQ(s.session.zone.loaded_name, "town");
    EXPECT_EQ(s.zone.terrain.vertices.size(), 4u);
    EXPECT_EQ(s.zone.folder, root / "assets/zones/town");
    EXPECT_EQ(s.zone.chars_dir, root / "assets/zones/town/chars");
    // (50, 50) is the centre of the 100 x 100 floor, and 5 is the floor height.
    EXPECT_EQ(s.movement.position, (std::array<float, 3>{50.0f, 50.0f, 5.0f})) << "the middle, on the floor";
    EXPECT_FALSE(s.movement.pose_fixed) << "placed again by the server";
    EXPECT_TRUE(has_line(log.lines(), "info: zone geometry swapped to 'town' (4 verts, 2 tris)"));
    // No ambience files are written by the fixture, so zero emitters start.
    EXPECT_TRUE(has_line(log.lines(), "info: audio: started 0 ambience emitter(s) for zone 'town'"));

    // The same zone, in capitals, while it is on screen: nothing is loaded again.
    s.movement.pose_fixed = true;
    s.movement.position = {1.0f, 2.0f, 3.0f};
    // "TOWN" lowercases to the loaded "town", so the call returns true without reloading,
    // repositioning or clearing pose_fixed.
    EXPECT_TRUE(s.load_zone("TOWN"));
    EXPECT_TRUE(s.movement.pose_fixed);
    EXPECT_EQ(s.movement.position, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
    // A single swap line across both loads shows the terrain was read only once.
    EXPECT_EQ(count_starting(log.lines(), "info: zone geometry swapped"), 1u);
}

TEST_F(ZoneLoad, AZoneThatCannotBeShownFailsTheConnectionAndKeepsThePreviousTerrain) {
    ASSERT_TRUE(s.load_zone("town"));
    w.connect();
    s.front_door.phase = app::Phase::InWorld;
    // Twelve actors are added so the reset's "discarded 12" count can be checked against them.
    for (std::uint16_t id = 1; id <= 12; ++id) s.session.actors.add_test(id, "a_rat", true, 13, 1, 1, 5, 0);
    test::LogCapture log("ov_client");

    // The name is lowercased before it appears in the messages, and the load fails because no
    // terrain file exists for it.
    EXPECT_FALSE(s.load_zone("Nowhere"));
    EXPECT_TRUE(has_line(log.lines(),
                         "error: zone 'nowhere' assets unavailable: required terrain file is missing from the "
                         "installed assets"));
    EXPECT_TRUE(has_line(log.lines(), "info: zone runtime reset (zone asset failure); discarded 12 stale entities"));
    ASSERT_TRUE(s.front_door.failure_progress);
    EXPECT_EQ(s.front_door.failure_progress->code, "E-A1");
    EXPECT_EQ(s.front_door.failure_progress->label, "Zone assets unavailable");
    // The failure sends the front door back to Login, clears the loaded name and the actors, and
    // leaves the old terrain in place.
    EXPECT_EQ(s.phase(), app::Phase::Login);
    EXPECT_EQ(s.session.zone.loaded_name, "");
    EXPECT_EQ(s.session.actors.size(), 0u);
    EXPECT_EQ(s.zone.terrain.vertices.size(), 4u) << "the previous terrain stays";
    const connect::Connection& c = *s.front_door.connection;
    // The connection itself is marked failed with the user-facing message, and its session is
    // closed.
    EXPECT_EQ(c.phase.kind, connect::Phase::Failed);
    EXPECT_EQ(c.phase.message,
              "Cannot display zone 'nowhere': required terrain file is missing from the installed assets. Repair the "
              "client assets before retrying. The previous zone will not be used.");
    EXPECT_FALSE(c.session) << "closed";

    // The zone on screen asked for again under the failure overlay loads anew.
    EXPECT_TRUE(s.load_zone("town"));
    // A successful load clears the failure overlay's progress.
    EXPECT_FALSE(s.front_door.failure_progress);
    EXPECT_EQ(s.session.zone.loaded_name, "town");
}

// The folder town/x is created so that "town/x" would name a real folder; its refusal must
// therefore come from the name rule, not from missing files.
TEST_F(ZoneLoad, NamesOutsideTheRuleAreRefusedBeforeAnyPathIsBuilt) {
    fs::create_directories(root / "assets/zones/town/x");
    for (const auto& [name, reason] : std::vector<std::pair<std::string, std::string>>{
             {"", "server supplied an empty zone name"},
             {"../town", "server supplied an invalid zone name"},
             {"town/x", "server supplied an invalid zone name"},
             {std::string(33, 't'), "server supplied an invalid zone name"}}) {
        test::LogCapture log("ov_client");
        EXPECT_FALSE(s.load_zone(name)) << name;
        // Each refused name logs exactly one zone error line.
        EXPECT_EQ(count_starting(log.lines(), "error: zone '"), 1u) << name;
        ASSERT_TRUE(s.front_door.failure_progress);
        // value_or("") makes a missing failure text fail the find instead of throwing.
        EXPECT_NE(s.front_door.failure_progress->failure.value_or("").find(reason), std::string::npos) << name;
    }
}

TEST_F(ZoneLoad, DoorsAreBuiltMovedByTheServerAndDroppedWithTheZone) {
    ASSERT_TRUE(s.load_zone("town"));
    test::LogCapture log("ov_client");
    // "DOOR1" finds the model written as "door1", while NO_SUCH_DOOR has no model and is dropped.
    s.handle_net_event(E{E::Doors{{door(1, "DOOR1"), door(2, "NO_SUCH_DOOR")}}});
    ASSERT_TRUE(s.zone.doors);
    ASSERT_EQ(s.zone.doors->instances.size(), 1u);
    // The dropped door is summarised once in chat and described in a log warning of its own.
    EXPECT_EQ(s.session.chat.lines.back(), "1 door asset/motion issues; see client log.");
    EXPECT_EQ(count_starting(log.lines(), "warning: door 2 NO_SUCH_DOOR: "), 1u);
    EXPECT_TRUE(has_line(log.lines(), "info: door scene: 4 vertices; 1 issues"));
    ASSERT_TRUE(s.zone.collision) << "movement collides with the doors";
    // A collision vertex is recorded while the door is closed, to compare after it moves.
    const auto closed = s.zone.collision->vertices[2].position;

    // The server swings the door open; the next step moves it and the collision copy with it.
    s.handle_net_event(E{E::DoorMotion{1, 2}});
    // After one 1 s step the door has fully opened.
    w.frame(1.0f);
    EXPECT_EQ(s.zone.doors->instances[0].open_fraction, 1.0f);
    // The collision copy follows the door's motion, so the recorded vertex has moved.
    EXPECT_NE(s.zone.collision->vertices[2].position, closed);

    // A new-zone event discards the doors and the collision copy built from them.
    s.handle_net_event(E{E::NewZone{"town", "Town"}});
    EXPECT_FALSE(s.zone.doors);
    EXPECT_FALSE(s.zone.collision);
}

TEST_F(ZoneLoad, GroundObjectsAreRebuiltByTheNextStepAndCollideWithoutDoors) {
    ASSERT_TRUE(s.load_zone("town"));
    test::LogCapture log("ov_client");
    // Id 7 is checked below. The name IT63_ACTORDEF resolves to the shared it63 model in the
    // global objects folder.
    s.handle_net_event(E{E::GroundSpawn{net::ObjectInfo{"IT63_ACTORDEF", 7, 40, 40, 5, 0, 0}}});
    // The spawn event only records the object; the scene is built on the next frame step.
    EXPECT_FALSE(s.zone.objects) << "built by the step";
    w.frame(0.05f);
    ASSERT_TRUE(s.zone.objects);
    EXPECT_TRUE(s.zone.objects->contains(7));
    EXPECT_TRUE(has_line(log.lines(), "info: world objects: 1 received, 4 vertices; 0 asset issues"));
    ASSERT_TRUE(s.zone.collision);
    // Four vertices: the one object model and no doors.
    EXPECT_EQ(s.zone.collision->vertices.size(), 4u);

    s.handle_net_event(E{E::GroundSpawnRemoved{7}});
    w.frame(0.05f);
    EXPECT_FALSE(s.zone.objects);
    // Removing the only object leaves no object scene and no collision copy.
    EXPECT_FALSE(s.zone.collision);

    // Clearing the runtime drops the zone's movable geometry.
    s.handle_net_event(E{E::GroundSpawn{net::ObjectInfo{"IT63_ACTORDEF", 8, 40, 40, 5, 0, 0}}});
    w.frame(0.05f);
    ASSERT_TRUE(s.zone.objects);
    // Clearing the runtime drops objects and collision whatever the reason string.
    s.clear_zone_runtime("camp confirmed");
    EXPECT_FALSE(s.zone.objects);
    EXPECT_FALSE(s.zone.collision);
}

TEST_F(ZoneLoad, StandingInAZonePointCircleAsksForItsZoneThenRests) {
    ASSERT_TRUE(s.load_zone("town"));
    // One circle at (50, 50) with target zone 7. (80, 80) lies about 42.4 away and (60, 70) about
    // 22.4, consistent with 40 as the radius.
    s.zone.zone_points = {{"town", {{50.0f, 50.0f, 40.0f, 7}}}};
    w.connect();
    s.front_door.phase = app::Phase::InWorld;
    s.movement.pose_fixed = true;
    s.movement.position = {80.0f, 80.0f, 5.0f};  // outside the circle
    w.frame(0.05f);
    // Each call to sent returns only what was sent since the previous call, as the later checks
    // show.
    EXPECT_TRUE(w.sent(connect::op::kZoneChange).empty());

    s.movement.position = {60.0f, 70.0f, 5.0f};
    w.frame(0.05f);
    const auto requests = w.sent(connect::op::kZoneChange);
    ASSERT_EQ(requests.size(), 1u);
    // Byte 64 of the request payload carries the target zone id.
    EXPECT_EQ(requests[0].payload[64], 7) << "the target zone id";
    EXPECT_EQ(s.front_door.status_line, "at original zone line \u2014 requesting zone 7\u2026");
    EXPECT_FLOAT_EQ(s.session.zone.zone_line_delay, 3.0f);

    // Still in the circle: nothing more until the 3 s have passed.
    for (int i = 0; i < 10; ++i) w.frame(0.25f);
    // Ten steps of 0.25 s make 2.5 s, still inside the 3 s delay.
    EXPECT_TRUE(w.sent(connect::op::kZoneChange).empty());
    w.frame(0.6f);
    // Another 0.6 s brings the total to 3.1 s, past the delay, so a second request goes out while
    // the player is still in the circle.
    EXPECT_EQ(w.sent(connect::op::kZoneChange).size(), 1u);
}

TEST_F(ZoneLoad, ALineBackIntoThisZoneMovesThePlayerToItsArrival) {
    // A terrain whose BSP region beyond render x 100 is a zone line naming the server's zone
    // point 3, an arrival in this zone (7).
    zone::BspVisibility bsp;
    // Node 0 splits on the plane nx = 1, d = -100. Its front child is node 1 (region 2) and its
    // back child is node 2 (region 1).
    zone::BspNode::Split split;
    split.nx = 1.0f;
    split.d = -100.0f;
    split.front = 1;
    split.back = 2;
    bsp.nodes = {{split}, {zone::BspNode::Leaf{2}}, {zone::BspNode::Leaf{1}}};
    bsp.sets = {{}, {1, 2}};
    bsp.set_of_region = {0, 1, 1};
    // Only region 2 is a zone line, and it refers to server zone point 3.
    bsp.zone_lines.emplace(2, zone::ZoneLine{zone::ZoneLine::Reference{3}});
    s.zone.terrain.bsp = std::move(bsp);
    // Zone point 3 holds (50, 60, 7.5), heading value 256 and target zone 7. The arrival below
    // swaps the first two coordinates and expects a heading of pi.
    s.session.zone.server_zone_points = {{3, 50.0f, 60.0f, 7.5f, 256.0f, 7, 0}};
    s.session.character.profile = profile::Profile{};
    // The profile's zone 7 matches the zone point's target, which makes this an arrival inside the
    // current zone.
    s.session.character.profile->zone_id = 7;
    w.connect();
    s.front_door.phase = app::Phase::InWorld;
    s.movement.pose_fixed = true;
    // Set beforehand so the test can see the arrival clear it.
    s.movement.in_water = true;
    s.movement.position = {0.0f, 150.0f, 0.0f};
    // Drains datagrams already queued, so the later collect sees only what the frame sent.
    w.zone.collect(*s.front_door.connection->session);

    w.frame(0.05f);
    const float offset = s.player_origin_offset();
    EXPECT_EQ(s.front_door.status_line, "Entered original local teleport.");
    // The height is the zone point's 7.5 less the player's origin offset.
    EXPECT_EQ(s.movement.position, (std::array<float, 3>{60.0f, 50.0f, 7.5f - offset}));
    EXPECT_FLOAT_EQ(s.camera.player_heading, std::numbers::pi_v<float>);
    EXPECT_FALSE(s.movement.in_water);
    EXPECT_FLOAT_EQ(s.session.zone.zone_line_delay, 3.0f);
    // The history goes sequenced; nothing else is sent.
    std::vector<std::uint16_t> sent;
    // Only application datagrams are counted; other transport traffic is skipped.
    for (const test::ClientDatagram& d : w.zone.collect(*s.front_door.connection->session))
        if (d.app) sent.push_back(d.app->opcode);
    EXPECT_EQ(sent, std::vector<std::uint16_t>{connect::op::kTransportHistory});
}

}  // namespace
}  // namespace ov
