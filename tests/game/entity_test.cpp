/*
 * Exercises World as an actor table. Spawn, bulk spawn, position and removal messages built with
 * build_spawn and build_server_pos are ingested; setters change hit points, pose, light, fly mode
 * and state bits; and Entity::uses_ground_support decides whether an actor is held to the ground.
 * The helpers actor and pos_bytes make minimal named entities and position messages. Several tests
 * take a const reference through find once and read it after later calls, which checks that those
 * calls update the stored actor in place.
 */
#include "game/entity.hpp"

#include <gtest/gtest.h>

#include "game/entity_records.hpp"

namespace ov::entity {
namespace {

Entity actor(std::uint16_t id, std::string name = "a_rat01") {
    Entity e;
    e.spawn_id = id;
    e.name = std::move(name);
    // Hit points start at 100 so death and revival changes are visible.
    e.hp_pct = 100;
    return e;
}

std::vector<std::uint8_t> pos_bytes(std::uint16_t id, float x, float y, float z, float dx = 0,
                                    std::int16_t animation = 0, std::optional<float> heading = std::nullopt) {
    ServerPos p;
    p.spawn_id = id;
    p.x = x;
    p.y = y;
    p.z = z;
    p.dx = dx;
    p.animation = animation;
    p.heading = heading;
    return build_server_pos(p);
}

TEST(ActorTable, SpawnsReplaceWholeActors) {
    World w;
    Entity first = actor(7, "Bob");
    first.state_flags = 0xFF;
    first.x = 10;
    // Ingesting returns the spawn id taken from the record.
    ASSERT_EQ(w.ingest_new_spawn(build_spawn(first)), 7);
    Entity second = actor(7, "Carla");
    second.npc = true;
    // A second spawn with the same id replaces the whole actor, so state_flags and x fall back to
    // the new record's zeros.
    EXPECT_EQ(w.ingest_new_spawn(build_spawn(second)), 7);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w.find(7)->name, "Carla");
    EXPECT_EQ(w.find(7)->state_flags, 0u);
    EXPECT_EQ(w.find(7)->x, 0.0f);
    EXPECT_TRUE(w.find(7)->npc);

    EXPECT_FALSE(w.ingest_new_spawn(std::vector<std::uint8_t>(kSpawnRecordSize, 0)));  // no name
    // A buffer shorter than one record is rejected and leaves the table unchanged.
    EXPECT_FALSE(w.ingest_new_spawn(std::vector<std::uint8_t>(100, 0)));
    EXPECT_EQ(w.size(), 1u);

    std::vector<std::uint8_t> bulk = build_spawn(actor(1)), more = build_spawn(actor(7, "Dan"));
    bulk.insert(bulk.end(), more.begin(), more.end());
    // The count covers both records; id 7 is replaced again, now by "Dan".
    EXPECT_EQ(w.ingest_spawns(bulk), 2u);
    EXPECT_EQ(w.size(), 2u);
    EXPECT_EQ(w.find(7)->name, "Dan");
    bulk.push_back(0);
    // One extra trailing byte makes the whole bulk payload yield nothing.
    EXPECT_EQ(w.ingest_spawns(bulk), 0u);
}

TEST(ActorTable, HitPoints) {
    World w;
    w.actors[1] = actor(1);
    struct Case {
        std::int32_t current, maximum;
        std::uint8_t pct;
    };
    // Percent is truncated: 1 of 3 is 33, 2 of 3 is 66. A maximum of zero or below, or a negative
    // current, gives 0; current above maximum gives 100. 100 × 0x7FFFFFFF does not fit in 32 bits,
    // so those cases guard against overflow.
    const Case cases[] = {{5, 0, 0},
                          {5, -3, 0},
                          {-5, 10, 0},
                          {30, 10, 100},
                          {1, 3, 33},
                          {2, 3, 66},
                          {0x7FFFFFFF, 0x7FFFFFFF, 100},
                          {0x7FFFFFFF, 1, 100}};
    for (const Case& c : cases) {
        EXPECT_EQ(w.set_hp_exact(1, c.current, c.maximum), c.pct) << c.current << "/" << c.maximum;
        EXPECT_EQ(w.find(1)->hp_pct, c.pct);
    }
    // An id not in the table yields no value.
    EXPECT_FALSE(w.set_hp_exact(2, 1, 1));

    // 250 is limited to 100.
    w.set_hp_pct(1, 250);
    EXPECT_EQ(w.find(1)->hp_pct, 100);
    w.set_hp_pct(9, 50);  // absent: nothing
    EXPECT_EQ(w.size(), 1u);
}

TEST(ActorTable, DeadAndAliveTransitions) {
    World w;
    w.actors[1] = actor(1);
    Entity corpse = actor(2);
    corpse.corpse = corpse.dead = true;
    w.actors[2] = corpse;

    // mark_dead sets dead, zero hit points and the lying pose.
    w.mark_dead(1);
    const Entity& a = *w.find(1);
    EXPECT_TRUE(a.dead);
    EXPECT_EQ(a.hp_pct, 0);
    EXPECT_EQ(a.pose, kPoseLying);

    w.set_hp_pct(1, 0);
    EXPECT_TRUE(a.dead);
    w.set_hp_exact(1, -5, 10);
    EXPECT_TRUE(a.dead);  // no hit points: still dead
    // Any positive hit points revive the actor.
    w.set_hp_pct(1, 1);
    EXPECT_FALSE(a.dead);

    w.mark_dead(1);
    w.set_hp_exact(1, 1, 10);
    EXPECT_FALSE(a.dead);

    // These poses keep a dead actor dead.
    for (std::uint8_t pose : {115, 101, 0}) {
        w.mark_dead(1);
        w.set_pose(1, pose);
        EXPECT_TRUE(a.dead) << int{pose};
    }
    // These poses revive the actor and are stored as given.
    for (std::uint8_t pose : {100, 102, 105, 110, 111}) {
        w.mark_dead(1);
        w.set_pose(1, pose);
        EXPECT_FALSE(a.dead) << int{pose};
        EXPECT_EQ(a.pose, pose);
    }

    // A corpse stays dead whatever it is told.
    const Entity& c = *w.find(2);
    w.set_hp_pct(2, 40);
    w.set_hp_exact(2, 5, 10);
    w.set_pose(2, 100);
    EXPECT_TRUE(c.dead);
    EXPECT_TRUE(c.corpse);
    // Hit points are still recorded on a corpse: 5 of 10 gives 50, from the last call.
    EXPECT_EQ(c.hp_pct, 50);
}

TEST(ActorTable, PositionUpdates) {
    World w;
    Entity e = actor(1);
    e.heading = 100;
    e.delta_heading = 1;
    w.actors[1] = e;
    const Entity& a = *w.find(1);

    // A 14-byte update keeps the heading and stores its zero x and z velocity.
    std::vector<std::uint8_t> shortest = pos_bytes(1, 5, 6, 7, 2.0f);
    // Cut to the short form, the bytes holding the 2.0 x velocity are gone, so dx reads 0.
    shortest.resize(kPosShortSize);
    ASSERT_TRUE(w.ingest_pos(shortest));
    EXPECT_EQ(a.x, 5);
    EXPECT_EQ(a.heading, 100);
    EXPECT_EQ(a.dx, 0);
    // The update carries delta heading 0, so the earlier value 1 is overwritten.
    EXPECT_EQ(a.delta_heading, 0);

    ASSERT_TRUE(w.ingest_pos(pos_bytes(1, 5, 6, 7, 0, 0, 256.0f)));
    // With a heading in the update it is replaced.
    EXPECT_EQ(a.heading, 256);
    // An update for an id not in the table is refused.
    EXPECT_FALSE(w.ingest_pos(pos_bytes(2, 5, 6, 7)));
    EXPECT_FALSE(w.ingest_pos(std::vector<std::uint8_t>(13, 0)));

    // Dead and then still: stays dead and lying. Moving: alive and standing.
    w.mark_dead(1);
    ASSERT_TRUE(w.ingest_pos(pos_bytes(1, 8, 6, 7)));
    EXPECT_TRUE(a.dead);
    EXPECT_EQ(a.pose, kPoseLying);
    ASSERT_TRUE(w.ingest_pos(pos_bytes(1, 8, 6, 7, 0.5f)));
    EXPECT_FALSE(a.dead);
    EXPECT_EQ(a.pose, kPoseStanding);

    // An animation alone counts as moving; a corpse is moved but stays dead.
    w.mark_dead(1);
    ASSERT_TRUE(w.ingest_pos(pos_bytes(1, 8, 6, 7, 0, 3)));
    EXPECT_FALSE(a.dead);
    w.actors[1].corpse = true;
    w.mark_dead(1);
    ASSERT_TRUE(w.ingest_pos(pos_bytes(1, 9, 6, 7, 0.5f)));
    EXPECT_TRUE(a.dead);
    EXPECT_EQ(a.pose, kPoseLying);
    EXPECT_EQ(a.x, 9);
}

TEST(ActorTable, LightFlyModeAndStateBits) {
    World w;
    w.actors[1] = actor(1);
    const Entity& a = *w.find(1);
    w.set_light(1, 7);
    // 300 does not fit a byte and is ignored, keeping 7.
    w.set_light(1, 300);
    EXPECT_EQ(a.light, 7);
    w.set_light(1, 255);
    EXPECT_EQ(a.light, 255);
    // Fly mode limits 300 to 255, unlike light.
    w.set_fly_mode(1, 300);
    EXPECT_EQ(a.fly_mode, 255);
    w.set_fly_mode(1, 2);
    EXPECT_EQ(a.fly_mode, 2);

    w.update_player_state(1, 0xFF, true);
    w.update_player_state(1, 0x24, false);
    // A true flag sets the given bits, false clears them: 0xFF with 0x24 cleared is 0xDB.
    EXPECT_EQ(a.state_flags, 0xDBu);
}

TEST(ActorTable, RemovalAndMarkDeadKeepsPlace) {
    World w;
    Entity e = actor(0x0102);
    e.x = 4;
    e.heading = 30;
    e.delta_heading = 2;
    e.dx = e.dy = e.dz = 1;
    e.animation = 5;
    w.actors[e.spawn_id] = e;
    // mark_dead keeps position, heading and delta heading but zeroes animation and all three
    // velocities.
    w.mark_dead(0x0102);
    const Entity& a = *w.find(0x0102);
    EXPECT_EQ(a.x, 4);
    EXPECT_EQ(a.heading, 30);
    EXPECT_EQ(a.delta_heading, 2);
    EXPECT_EQ(a.animation, 0);
    EXPECT_EQ(a.dx + a.dy + a.dz, 0);

    // The id is read as two little-endian bytes; one byte removes nothing.
    w.remove_spawn(std::vector<std::uint8_t>{0x02});
    // 0x03, 0x01 is id 0x0103, which is not in the table.
    w.remove_spawn(std::vector<std::uint8_t>{0x03, 0x01});
    EXPECT_EQ(w.size(), 1u);
    // 0x02, 0x01 is id 0x0102; the third byte is ignored.
    w.remove_spawn(std::vector<std::uint8_t>{0x02, 0x01, 0xFF});
    EXPECT_EQ(w.size(), 0u);
}

TEST(ActorTable, TestActorsAndGroundSupport) {
    World w;
    // The test actor gets size 6, speeds 0.7 and 0.3, full hit points and the standing pose.
    w.add_test(65535, "Posed", false, 1, 1, 2, 3, 0);
    const Entity& t = *w.find(65535);
    EXPECT_EQ(t.size, 6.0f);
    EXPECT_EQ(t.run_speed, 0.7f);
    EXPECT_EQ(t.walk_speed, 0.3f);
    EXPECT_EQ(t.level, 1);
    EXPECT_EQ(t.class_id, 1);
    EXPECT_EQ(t.hp_pct, 100);
    EXPECT_EQ(t.pose, kPoseStanding);
    EXPECT_EQ(t.z, 3);

    Entity npc = actor(1);
    npc.npc = true;
    npc.race = 1;
    // A living, standing NPC of race 1 with no fly mode, animation or velocity is held to the
    // ground.
    EXPECT_TRUE(npc.uses_ground_support());
    // Each check copies the baseline NPC and changes one thing, so a false result comes from that
    // change alone.
    auto without = [&](auto change) {
        Entity e = npc;
        change(e);
        return e.uses_ground_support();
    };
    EXPECT_FALSE(without([](Entity& e) { e.npc = false; }));
    EXPECT_FALSE(without([](Entity& e) { e.dead = true; }));
    EXPECT_FALSE(without([](Entity& e) { e.corpse = true; }));
    EXPECT_FALSE(without([](Entity& e) { e.pose = kPoseLying; }));
    EXPECT_FALSE(without([](Entity& e) { e.fly_mode = 1; }));
    // Fly mode 1 lifts the actor off the ground but mode 3 does not.
    EXPECT_TRUE(without([](Entity& e) { e.fly_mode = 3; }));
    EXPECT_FALSE(without([](Entity& e) { e.race = 13; }));
    // Race 13 is excluded; race 71 is not.
    EXPECT_TRUE(without([](Entity& e) { e.race = 71; }));
    EXPECT_FALSE(without([](Entity& e) { e.animation = 1; }));
    EXPECT_TRUE(without([](Entity& e) { e.dx = 0.03f; }));
    EXPECT_FALSE(without([](Entity& e) { e.dx = 0.02f, e.dz = -0.02f; }));
}

}  // namespace
}  // namespace ov::entity
