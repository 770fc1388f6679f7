// Spawns that walk, end to end below the application object: the scripted zone server lists
// its actors at zone entry and sends their position updates as they walk; the connection turns
// them into events and the actor event handlers move them in the actor table.
#include <gtest/gtest.h>

#include <functional>

#include "common/clock.hpp"
#include "game/entity_events.hpp"
#include "net/connect.hpp"
#include "support/scripted_servers.hpp"

namespace ov::entity {
namespace {

using connect::Event;

class ScriptedSpawns : public ::testing::Test {
protected:
    static test::Scenario scenario() {
        test::Scenario s;
        test::ScriptedSpawn rat;
        rat.actor.spawn_id = 2;
        rat.actor.name = "a_rat01";
        rat.actor.npc = true;
        rat.actor.race = 13;
        rat.actor.hp_pct = 100;
        rat.path = {{10, 0, 0}, {10, 10, 0}};
        rat.speed = 10;
        test::ScriptedSpawn guard;
        guard.actor.spawn_id = 3;
        guard.actor.name = "Guard_Elwin";
        guard.actor.npc = true;
        guard.actor.race = 1;
        guard.actor.x = -20;
        s.spawns = {rat, guard};
        return s;
    }

    ScriptedSpawns() : servers(scenario()), conn(config(), clock) {}

    connect::Config config() {
        connect::Config c;
        c.login_endpoint = servers.login_address();
        c.account = "alice";
        c.password = "hunter2";
        c.auto_enter = true;
        return c;
    }

    /// Steps the client, answering its requests and applying the actor events it returns, until
    /// `done` holds (bounded).
    void run_until(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            for (Event& e : conn.step()) {
                if (auto* list = e.get_if<Event::SpawnList>()) apply(world, *list);
                if (auto* pos = e.get_if<Event::SpawnPosition>()) {
                    apply(world, *pos);
                    ++positions;
                }
            }
            if (conn.phase == connect::Phase::Failed) break;
            servers.pump(std::chrono::milliseconds(20));
        }
    }

    ManualClock clock;
    test::ScriptedServers servers;
    connect::Connection conn;
    World world;
    int positions = 0;
};

TEST_F(ScriptedSpawns, ListedAtZoneEntryThenWalkingTheirPath) {
    EXPECT_EQ(servers.walk(0.1f), 0u);  // nobody in the zone yet: nothing sent
    ASSERT_TRUE(conn.start().ok());
    run_until([&] { return world.size() == 2; });
    ASSERT_EQ(world.size(), 2u);
    EXPECT_EQ(world.find(3)->name, "Guard_Elwin");
    EXPECT_EQ(world.find(3)->x, -20.0f);
    EXPECT_FLOAT_EQ(world.find(2)->x, 1.0f);  // listed where the walk had got to

    EXPECT_EQ(servers.walk(0.4f), 1u);  // the guard stands
    run_until([&] { return positions == 1; });
    const Entity& rat = *world.find(2);
    EXPECT_FLOAT_EQ(rat.x, 5.0f);
    EXPECT_FLOAT_EQ(rat.y, 0.0f);
    EXPECT_FLOAT_EQ(rat.heading, 128.0f);  // walking along +x
    EXPECT_FLOAT_EQ(rat.dx, 10.0f);
    EXPECT_NE(rat.animation, 0);

    servers.walk(1.0f);  // round the corner and up the second leg
    run_until([&] { return positions == 2; });
    EXPECT_FLOAT_EQ(rat.x, 10.0f);
    EXPECT_FLOAT_EQ(rat.y, 5.0f);
    EXPECT_FLOAT_EQ(rat.heading, 0.0f);
    EXPECT_FLOAT_EQ(rat.dy, 10.0f);

    servers.walk(2.2f);  // up to the second point, back to the first, and on along the loop
    run_until([&] { return positions == 3; });
    EXPECT_FLOAT_EQ(rat.x, 10.0f);
    EXPECT_FLOAT_EQ(rat.y, 7.0f);
    EXPECT_FLOAT_EQ(rat.heading, 0.0f);
    EXPECT_EQ(rat.y, servers.spawn_states()[0].y);
}

}  // namespace
}  // namespace ov::entity
