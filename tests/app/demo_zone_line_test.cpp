// The demo world against the scripted login, world and zone servers: the start-up zone with its
// door and ground objects served at zone entry, a click that opens the door, and a walk east into
// the zone line that loads the second zone.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/startup.hpp"
#include "app/state.hpp"
#include "net/connect.hpp"
#include "support/scripted_servers.hpp"
#include "support/temp_dir.hpp"

namespace ov {
namespace {

namespace fs = std::filesystem;
using app::State;

test::Scenario demo_scenario() {
    test::Scenario sc;
    sc.characters = {{.name = "Bob"}};
    sc.zone_short = "dunmere2";
    sc.zone_long = "Dunmere Reach";
    sc.zones = {{1, "dunmere"}, {2, "dunmere2"}};
    net::DoorInfo door;
    door.name = "DOOR_WOOD";
    door.door_id = 1;
    door.x = -60.0f;
    door.y = 60.0f;
    door.size = 100;
    sc.doors["dunmere2"] = {door};
    sc.objects["dunmere2"] = {net::ObjectInfo{"IT63_ACTORDEF", 1, -20, 30, 0, 0, 0},
                              net::ObjectInfo{"CRATE_ACTORDEF", 2, -30, 40, 0, 0, 0}};
    // Bob stands 25 units short of the zone line (game y 180), facing it.
    test::ScriptedSpawn own;
    own.actor.spawn_id = 10;
    own.actor.name = "Bob";
    own.actor.race = 1;
    own.actor.size = 6.0f;
    own.actor.y = 155.0f;
    own.actor.hp_pct = 100;
    own.actor.run_speed = 0.7f;
    own.actor.walk_speed = 0.3f;
    sc.spawns = {own};
    return sc;
}

class DemoZoneLine : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string cmd =
            "'" + std::string(OV_DEMO_CONTENT_TOOL) + "' '" + (root / "assets").string() + "' > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        const env::Environment env(env::Environment::Vars{
            {"OV_USER", "alice"}, {"OV_PASS", "secret"}, {"LOGIN_ADDR", servers.login_address()}, {"AUTO_LOGIN", "1"}});
        auto made = State::create(nullptr, State::Startup{(root / "assets/zones/dunmere2/dunmere2.gltf").string(),
                                                          std::nullopt, env, root / "ov_client"});
        ASSERT_TRUE(made) << made.error();
        s = std::move(*made);
        app::apply_auto_login(*s, env);
        app::apply_start_options(*s, env);
    }

    bool run_until(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            s->update(0.05f, 0.05f);
            if (done()) return true;
            servers.pump(std::chrono::milliseconds(5));
        }
        return done();
    }

    test::TempDir root{"ov-demo-zone-line"};
    test::ScriptedServers servers{demo_scenario()};
    std::unique_ptr<State> s;
};

TEST_F(DemoZoneLine, TheDoorOpensAndTheZoneLineLoadsTheSecondZone) {
    ASSERT_TRUE(run_until([&] { return s->movement.pose_fixed && s->zone.doors && s->zone.objects; }))
        << s->front_door.status_line;
    EXPECT_EQ(s->session.zone.loaded_name, "dunmere2");
    ASSERT_EQ(s->zone.doors->instances.size(), 1u);
    EXPECT_TRUE(s->zone.objects->contains(1));
    EXPECT_TRUE(s->zone.objects->contains(2));
    ASSERT_TRUE(s->zone.collision);

    // A click on the door: the server answers with its motion and the door swings open.
    s->click_door(1);
    ASSERT_TRUE(run_until([&] { return s->zone.doors->instances[0].open_fraction == 1.0f; }, 100));

    // Running east into the zone line asks for zone 1, and the new zone is loaded.
    const std::size_t first_zone_vertices = s->zone.terrain.vertices.size();
    s->input.keys.autorun = true;
    ASSERT_TRUE(run_until([&] { return s->session.zone.loaded_name == "dunmere"; }))
        << s->front_door.status_line << " at y " << s->movement.position[1];
    s->input.keys.autorun = false;
    EXPECT_NE(s->zone.terrain.vertices.size(), first_zone_vertices);
    EXPECT_FALSE(s->zone.doors) << "the first zone's door stays behind";
    EXPECT_FALSE(s->front_door.failure_progress);
    ASSERT_TRUE(run_until([&] { return s->movement.pose_fixed; })) << s->front_door.status_line;
    EXPECT_EQ(s->phase(), app::Phase::InWorld);
}

}  // namespace
}  // namespace ov
