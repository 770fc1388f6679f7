/*
 * These tests cover the `apply` overloads that fold connection events into the shared World,
 * Player, chat log and animation records, plus `zone_objects::apply` for doors and ground objects.
 * Each overload takes only the state that event touches, and some also take callbacks. SpawnSteps
 * run when an actor goes and are traced into the chat so their order shows. Other callbacks are a
 * camp cancel and a player clip lookup. The fixture turns on debug logging so the exact log lines
 * can be compared, and resets the filter when the test ends.
 */
#include "game/entity_events.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/log.hpp"
#include "game/entity_records.hpp"
#include "game/zone_objects.hpp"
#include "support/log_capture.hpp"

namespace ov::entity {
namespace {

using E = connect::Event;

// This is the player's spawn id in every fixture; events naming it count as the player's own.
constexpr std::uint16_t kMe = 10;

// A zone with the player "Bob" (id 10), an NPC "a_rat023" (id 20) and another player "Carla"
// (id 30). Debug lines are on while a test runs, so their texts can be checked.
class ActorEvents : public ::testing::Test {
protected:
    // The filter is set before anything is applied, so every debug line the events emit reaches
    // LogCapture.
    ActorEvents() {
        log::set_filter(log::Filter::parse("info,ov_client=debug"));
        player.spawn_id = kMe;
        add(kMe, "Bob", false);
        add(20, "a_rat023", true);
        add(30, "Carla", false);
    }
    ~ActorEvents() override { log::set_filter(log::Filter::parse("")); }

    // Every actor starts at full health with x equal to its id, y 2 and z 3. That is why a damage
    // log line's `source_position` such as `(20, 2, 3)` shows which actor was looked up. The
    // method returns the copy stored in `world.actors`.
    Entity& add(std::uint16_t id, std::string name, bool npc) {
        Entity e;
        e.spawn_id = id;
        e.name = std::move(name);
        e.npc = npc;
        e.hp_pct = 100;
        e.x = id;
        e.y = 2;
        e.z = 3;
        return world.actors[id] = e;
    }
    // Actor-gone steps that leave a trace in the chat log, to check when they run.
    SpawnSteps gone_marker() {
        return [this](std::uint16_t id) { chat.push("gone " + std::to_string(id)); };
    }
    std::vector<std::string> lines() const { return {chat.lines.begin(), chat.lines.end()}; }

    // These five members are the state the `apply` overloads read and change; each test builds on
    // the fixture's three actors.
    World world;
    Player player;
    std::string character = "Bob";
    chat_log::Log chat;
    AnimationRecords animations;
};

TEST_F(ActorEvents, SpawnsPositionsAndRemovals) {
    Entity orc;
    orc.spawn_id = 40;
    orc.name = "an_orc";
    apply(world, E::NewSpawn{build_spawn(orc)});
    ASSERT_NE(world.find(40), nullptr);

    // Two spawn records sit back to back: id 40 again, then 41. The total of 5 (three from the
    // fixture plus 40 and 41) shows that a known id is replaced, not added twice.
    std::vector<std::uint8_t> bulk = build_spawn(orc);
    orc.spawn_id = 41;
    std::vector<std::uint8_t> second = build_spawn(orc);
    bulk.insert(bulk.end(), second.begin(), second.end());
    test::LogCapture log("ov_client");
    apply(world, E::SpawnList{bulk});
    EXPECT_EQ(log.lines(), std::vector<std::string>{"debug: ingested 2 spawns (total 5)"});

    ServerPos p;
    p.spawn_id = 41;
    p.x = 77;
    apply(world, E::SpawnPosition{build_server_pos(p)});
    EXPECT_EQ(world.find(41)->x, 77);

    // Deleting 41 drops only its own animation record and runs the gone steps once for it.
    animations[41] = {1, 2, 3.0f};
    animations[40] = {1, 2, 3.0f};
    apply(world, animations, E::DeleteSpawn{{41, 0}}, gone_marker());
    EXPECT_EQ(world.find(41), nullptr);
    EXPECT_FALSE(animations.contains(41));
    EXPECT_TRUE(animations.contains(40));
    EXPECT_EQ(lines(), std::vector<std::string>{"gone 41"});

    apply(world, animations, E::DeleteSpawn{{40}}, gone_marker());  // too short: nothing at all
    EXPECT_NE(world.find(40), nullptr);
    EXPECT_TRUE(animations.contains(40));
    EXPECT_EQ(chat.lines.size(), 1u);
}

// `last_other_target` follows only targets other than the player. Target 0 clears the target but
// keeps the last other one.
TEST_F(ActorEvents, Target) {
    apply(player, E::TargetConfirmed{20});
    EXPECT_EQ(player.target, 20);
    EXPECT_EQ(player.last_other_target, 20);
    apply(player, E::TargetConfirmed{kMe});
    EXPECT_EQ(player.target, kMe);
    EXPECT_EQ(player.last_other_target, 20);
    apply(player, E::TargetConfirmed{0});
    EXPECT_EQ(player.target, std::nullopt);
    EXPECT_EQ(player.last_other_target, 20);
}

// HpExact carries id, current and maximum: 5 of 10 sets the rat to 50%. Only the player's event
// touches `player.hp`.
TEST_F(ActorEvents, ExactHitPointsReachThePlayer) {
    apply(world, player, character, E::HpExact{20, 5, 10});
    EXPECT_EQ(world.find(20)->hp_pct, 50);
    EXPECT_EQ(player.hp_max, -1);  // an NPC's are not the player's

    apply(world, player, character, E::HpExact{kMe, 0xFFFFFFFBu, 100});  // the wire values are signed
    EXPECT_EQ(player.hp, -5);
    EXPECT_EQ(player.hp_max, 100);
    // A negative hp of -5 gives a percentage floored at 0.
    EXPECT_EQ(world.find(kMe)->hp_pct, 0);

    // Under another id, a player actor named like the character counts as the player.
    add(50, "BOB", false);
    // The name match ignores case ("BOB"), but an NPC named "bob" at 51 and an unknown id 52 are
    // not taken as the player.
    apply(world, player, character, E::HpExact{50, 40, 80});
    EXPECT_EQ(player.hp, 40);
    add(51, "bob", true);
    apply(world, player, character, E::HpExact{51, 1, 80});
    EXPECT_EQ(player.hp, 40);
    apply(world, player, character, E::HpExact{52, 1, 80});  // not in the table
    EXPECT_EQ(player.hp, 40);

    world.actors.erase(kMe);  // the player's own share applies without its actor
    test::LogCapture log("ov_client::combat");
    apply(world, player, character, E::HpExact{kMe, 7, 9});
    EXPECT_EQ(player.hp, 7);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"debug: player hp: 7/9"});
}

// Death carries the slain id and the killer. The gone steps run before the sentence. NPC names
// lose their digits and underscores turn to spaces, so "a_rat023" becomes "a rat". An unknown
// killer gives "has died.", and an unknown slain actor gets only its gone steps.
TEST_F(ActorEvents, DeathSentences) {
    test::LogCapture log("ov_client::combat");
    apply(world, player, chat, E::Death{20, kMe}, gone_marker());
    apply(world, player, chat, E::Death{30, 999}, gone_marker());
    apply(world, player, chat, E::Death{999, kMe}, gone_marker());
    EXPECT_EQ(lines(), (std::vector<std::string>{"gone 20", "a rat has been slain by Bob!", "gone 30",
                                                 "Carla has died.", "gone 999"}));
    EXPECT_TRUE(world.find(20)->dead);
    EXPECT_EQ(world.find(20)->pose, kPoseLying);
    EXPECT_FALSE(player.dead);
    EXPECT_EQ(log.lines().front(), "debug: death: spawn=20 killer=10 player=10");

    // Empty steps are allowed; the player's own death sets `player.dead`.
    apply(world, player, chat, E::Death{kMe, 20}, {});
    EXPECT_TRUE(player.dead);
    EXPECT_EQ(lines().back(), "Bob has been slain by a rat!");
}

// Another actor's corpse returns nullopt and leaves auto attack on. The player's own corpse
// returns its position, marks the player dead and stops auto attack.
TEST_F(ActorEvents, Corpses) {
    player.auto_attack = true;
    EXPECT_EQ(apply(world, player, E::BecomeCorpse{{20, 1, 2, 3}}, gone_marker()), std::nullopt);
    EXPECT_TRUE(world.find(20)->dead);
    EXPECT_TRUE(player.auto_attack);

    auto at = apply(world, player, E::BecomeCorpse{{kMe, 4, 5, 6}}, gone_marker());
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, (std::array<float, 3>{4, 5, 6}));
    EXPECT_TRUE(player.dead);
    EXPECT_FALSE(player.auto_attack);
    EXPECT_TRUE(world.find(kMe)->dead);
    EXPECT_EQ(lines(), (std::vector<std::string>{"gone 20", "gone 10"}));
}

// Damage carries the target, then the source, then the amount last. An amount of 0 or -1 prints
// nothing and cancels nothing. Damage dealt to the player runs the cancel before its sentence.
// Only events involving the player are logged, and an unknown actor is named "something".
TEST_F(ActorEvents, Damage) {
    int cancelled = 0;
    auto cancel = [&] {
        ++cancelled;
        chat.push("camp cancelled");
    };
    test::LogCapture log("ov_client::combat");

    apply(world, player, chat, E::Damage{kMe, 20, 0, 0}, cancel);
    apply(world, player, chat, E::Damage{kMe, 20, 0, 0xFFFFFFFFu}, cancel);  // -1
    EXPECT_TRUE(chat.lines.empty());
    EXPECT_EQ(cancelled, 0);

    apply(world, player, chat, E::Damage{20, 30, 0, 12}, cancel);  // neither is the player
    EXPECT_EQ(lines().back(), "Carla hits a rat for 12.");
    EXPECT_TRUE(log.lines().empty());

    apply(world, player, chat, E::Damage{kMe, 20, 0, 7}, cancel);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(lines(),
              (std::vector<std::string>{"Carla hits a rat for 12.", "camp cancelled", "a rat hits Bob for 7."}));
    EXPECT_EQ(log.lines().back(),
              "debug: damage: source=20 target=10 amount=7 player=10 source_position=Some((20, 2, 3))");

    apply(world, player, chat, E::Damage{20, 999, 0, 3}, cancel);
    apply(world, player, chat, E::Damage{998, kMe, 0, 4}, cancel);
    EXPECT_EQ(lines()[3], "something hits a rat for 3.");
    EXPECT_EQ(lines()[4], "Bob hits something for 4.");
    EXPECT_EQ(cancelled, 1);  // the player hit someone: no camp to cancel
    EXPECT_EQ(log.lines().back(),
              "debug: damage: source=10 target=998 amount=4 player=10 source_position=Some((10, 2, 3))");
    apply(world, player, chat, E::Damage{kMe, 997, 0, 1}, {});
    // Source 997 is not in the world, so there is no position to log.
    EXPECT_EQ(log.lines().back(), "debug: damage: source=997 target=10 amount=1 player=10 source_position=None");
}

// Faction values 0 to 10 index the sentences; 0 and 10 share the neutral "considers you". The last
// two fields are current and maximum hit points: 30 of 60 gives 50%.
TEST_F(ActorEvents, ConsiderReplies) {
    const char* sentences[] = {
        "a rat considers you.",
        "a rat regards you as an ally.",
        "a rat looks upon you warmly.",
        "a rat kindly considers you.",
        "a rat judges you amiably.",
        "a rat regards you indifferently.",
        "a rat looks your way apprehensively.",
        "a rat glares at you dubiously.",
        "a rat glowers at you threateningly.",
        "a rat scowls at you, ready to attack!",
        "a rat considers you.",
    };
    // Only a consider of the current target writes a sentence.
    player.target = 20;
    for (std::uint32_t faction = 0; faction <= 10; ++faction) {
        apply(world, player, chat, E::ConsiderResult{20, faction, 5, 30, 60});
        EXPECT_EQ(lines().back(), sentences[faction]) << faction;
    }
    EXPECT_EQ(world.find(20)->hp_pct, 50);

    // Not the target: hit points only, and only with a positive maximum.
    apply(world, player, chat, E::ConsiderResult{30, 5, 5, 1, 4});
    EXPECT_EQ(world.find(30)->hp_pct, 25);
    apply(world, player, chat, E::ConsiderResult{30, 5, 5, 1, 0});
    EXPECT_EQ(world.find(30)->hp_pct, 25);
    EXPECT_EQ(chat.lines.size(), 11u);

    player.target = 999;  // the target is not in the table: no name
    apply(world, player, chat, E::ConsiderResult{999, 3, 5, 1, 4});
    EXPECT_EQ(lines().back(), " kindly considers you.");
}

// Only a hold with 20 in the first field, the player in the second and action 1 sets the player's
// attack clip. Action 231, or the player in the first field, leaves it empty. The hold is the
// event time plus 0.45: 5.0 becomes 5.45.
TEST_F(ActorEvents, PlayerActionClips) {
    player.attack_clip = "c01";
    apply(player, E::ActionAnimationHold{20, kMe, 231, 0}, 5.0f);
    apply(player, E::ActionAnimationHold{kMe, 20, 1, 0}, 5.0f);
    EXPECT_EQ(player.action_clip, "");
    apply(player, E::ActionAnimationHold{20, kMe, 1, 0}, 5.0f);
    EXPECT_EQ(player.action_clip, "c01");
    EXPECT_FLOAT_EQ(player.action_hold, 5.45f);

    float clip_seconds = 0.8f;
    std::optional<ActionClip> no_model;
    // Action 1 falls back to the player's attack clip and 99 stands for no player model. Any other
    // action gets a "t0" clip name.
    PlayerClip clip_of = [&](std::uint8_t action, const std::string& fallback) -> std::optional<ActionClip> {
        if (action == 99) return no_model;
        return ActionClip{action == 1 ? fallback : "t0" + std::to_string(action), clip_seconds};
    };
    struct Case {
        std::uint8_t speed;
        float seconds, hold;
    };
    // Speed 0 acts like 10. Otherwise the hold is the clip seconds times 10 over the speed, kept
    // within 0.15..2.0. For example, speed 5 with 0.8 seconds gives 1.6, and speed 200 gives 0.04,
    // raised to 0.15. A clip of 0, NaN or 30 seconds is also held to those bounds.
    const Case cases[] = {{0, 0.8f, 0.8f},  {5, 0.8f, 1.6f},  {10, 0.8f, 0.8f},
                          {20, 0.8f, 0.4f}, {1, 0.8f, 2.0f},  {200, 0.8f, 0.15f},
                          {0, 0.0f, 0.15f}, {0, 30.0f, 2.0f}, {0, std::nanf(""), 0.15f}};
    for (const Case& c : cases) {
        clip_seconds = c.seconds;
        apply(player, animations, E::Animation{kMe, c.speed, 3}, 10.0f, clip_of);
        EXPECT_EQ(player.action_clip, "t03");
        EXPECT_FLOAT_EQ(player.action_hold, 10.0f + c.hold) << int{c.speed} << " " << c.seconds;
    }
    clip_seconds = 0.8f;
    apply(player, animations, E::Animation{kMe, 0, 1}, 20.0f, clip_of);
    EXPECT_EQ(player.action_clip, "c01");
    apply(player, animations, E::Animation{kMe, 0, 99}, 30.0f, clip_of);  // no player model: nothing
    // The hold still ends at 20.8 from the action-1 call before. The player's own animations never
    // enter `animations`.
    EXPECT_FLOAT_EQ(player.action_hold, 20.8f);
    EXPECT_TRUE(animations.empty());

    // Another actor's animation is stored as action, speed and event time.
    apply(player, animations, E::Animation{20, 7, 12}, 4.5f, clip_of);
    EXPECT_EQ(animations.at(20), (AnimationRecord{12, 7, 4.5f}));
}

// SpawnAppearance carries an id, a kind and a value. Values too big for a byte become 255 instead
// of wrapping: 356 would wrap to the standing pose 100. A new owner other than the player runs the
// release steps, even for an absent id. Kind 0 marks death, and an unhandled kind such as 7
// changes nothing.
TEST_F(ActorEvents, AppearanceKinds) {
    std::vector<std::uint16_t> released;
    SpawnSteps pet = [&](std::uint16_t id) { released.push_back(id); };
    apply(world, player, E::SpawnAppearance{20, 5, 9}, pet);
    EXPECT_EQ(world.find(20)->light, 9);
    apply(world, player, E::SpawnAppearance{20, 19, 300}, pet);
    EXPECT_EQ(world.find(20)->fly_mode, 255);
    apply(world, player, E::SpawnAppearance{20, 14, 110}, pet);
    EXPECT_EQ(world.find(20)->pose, 110);
    apply(world, player, E::SpawnAppearance{20, 14, 356}, pet);  // not the standing pose 100
    EXPECT_EQ(world.find(20)->pose, 255);
    apply(world, player, E::SpawnAppearance{20, 29, 0}, pet);
    EXPECT_EQ(world.find(20)->size, 0.0f);
    apply(world, player, E::SpawnAppearance{20, 29, 12}, pet);
    EXPECT_EQ(world.find(20)->size, 12.0f);
    EXPECT_TRUE(released.empty());

    apply(world, player, E::SpawnAppearance{20, 25, kMe}, pet);  // the player's pet stays
    EXPECT_EQ(world.find(20)->owner_id, kMe);
    EXPECT_TRUE(released.empty());
    apply(world, player, E::SpawnAppearance{20, 25, 30}, pet);
    EXPECT_EQ(world.find(20)->owner_id, 30u);
    apply(world, player, E::SpawnAppearance{999, 25, 30}, pet);  // released even when absent
    EXPECT_EQ(released, (std::vector<std::uint16_t>{20, 999}));

    apply(world, player, E::SpawnAppearance{20, 0, 0}, pet);
    EXPECT_TRUE(world.find(20)->dead);
    EXPECT_FALSE(player.dead);
    apply(world, player, E::SpawnAppearance{kMe, 0, 0}, pet);
    EXPECT_TRUE(player.dead);
    EXPECT_EQ(released.back(), kMe);

    const Entity before = *world.find(30);
    apply(world, player, E::SpawnAppearance{30, 7, 1}, pet);
    EXPECT_EQ(*world.find(30), before);
}

// The first field chooses setting or clearing bits, and the bits add up on the actor: 0x20 and
// 0x04 are set, then clearing 0x28 leaves 0x04. Bit 0x20 holds the player's movement forever until
// it is cleared, when the hold becomes the event time. Another actor's flags leave the player
// alone.
TEST_F(ActorEvents, StateFlagsHoldThePlayer) {
    const float inf = std::numeric_limits<float>::infinity();
    apply(world, player, E::SpawnStateFlags{true, kMe, 0x20}, 3.0f);
    EXPECT_EQ(player.movement_hold, inf);
    EXPECT_FALSE(player.auto_attack);
    apply(world, player, E::SpawnStateFlags{true, kMe, 0x04}, 4.0f);
    EXPECT_TRUE(player.auto_attack);
    EXPECT_EQ(player.movement_hold, inf);
    apply(world, player, E::SpawnStateFlags{false, kMe, 0x28}, 5.0f);
    EXPECT_FALSE(player.auto_attack);
    EXPECT_EQ(player.movement_hold, 5.0f);
    EXPECT_EQ(world.find(kMe)->state_flags, 0x04u);

    apply(world, player, E::SpawnStateFlags{true, 20, 0x2C}, 6.0f);
    EXPECT_EQ(world.find(20)->state_flags, 0x2Cu);
    EXPECT_FALSE(player.auto_attack);
    EXPECT_EQ(player.movement_hold, 5.0f);
}

// The old name is matched without regard to case. `character` changes only when the old name is
// the character's own.
TEST_F(ActorEvents, Renames) {
    apply(world, player, character, E::SpawnRename{{"carla", "Carlotta"}});
    EXPECT_EQ(world.find(30)->name, "Carlotta");
    EXPECT_EQ(character, "Bob");
    apply(world, player, character, E::SpawnRename{{"bob", "Robert"}});
    EXPECT_EQ(character, "Robert");
    apply(world, player, character, E::SpawnRename{{"nobody", "x"}});
    EXPECT_EQ(character, "Robert");
}

// WearChange carries an id, a material, a tint and a slot. Slot 9 lies outside the nine slots and
// is ignored. The return is true only when the player's worn material or tint actually changes.
TEST_F(ActorEvents, WearChanges) {
    EXPECT_FALSE(apply(world, player, E::WearChange{20, 33, 0xFF00FF00u, 9}));
    EXPECT_EQ(world.find(20)->equipment, (std::array<std::uint32_t, 9>{}));

    EXPECT_FALSE(apply(world, player, E::WearChange{20, 33, 0xFF00FF00u, 8}));
    EXPECT_EQ(world.find(20)->equipment[8], 33u);
    EXPECT_EQ(world.find(20)->tints[8], 0xFF00FF00u);

    EXPECT_TRUE(apply(world, player, E::WearChange{kMe, 12, 0, 1}));
    EXPECT_EQ(player.worn_materials[1], 12u);
    EXPECT_FALSE(apply(world, player, E::WearChange{kMe, 12, 0, 1}));  // nothing new to wear
    EXPECT_TRUE(apply(world, player, E::WearChange{kMe, 12, 5, 1}));
    EXPECT_EQ(player.worn_tints[1], 5u);
    EXPECT_EQ(world.find(kMe)->tints[1], 5u);
}

// Illusion carries an id, a race, a gender and texture pair, and a size. A size of 0 or NaN keeps
// the old one. An id above 16 bits is ignored rather than cut down to 20.
TEST_F(ActorEvents, Illusions) {
    EXPECT_FALSE(apply(world, player, E::Illusion{20, 13, {1, 4}, 7.5f}));
    const Entity& rat = *world.find(20);
    EXPECT_EQ(rat.race, 13u);
    EXPECT_EQ(rat.gender, 1);
    EXPECT_EQ(rat.texture, 4);
    EXPECT_EQ(rat.size, 7.5f);
    apply(world, player, E::Illusion{20, 14, {0, 0}, 0.0f});
    apply(world, player, E::Illusion{20, 14, {0, 0}, std::nanf("")});
    EXPECT_EQ(rat.race, 14u);
    EXPECT_EQ(rat.size, 7.5f);

    EXPECT_TRUE(apply(world, player, E::Illusion{kMe, 2, {1, 0}, 0.0f}));
    EXPECT_EQ(world.find(kMe)->race, 2u);
    EXPECT_FALSE(apply(world, player, E::Illusion{0x10000u + 20, 99, {0, 0}, 1.0f}));  // past the 16-bit ids
    EXPECT_EQ(rat.race, 14u);
}

// Two doors of one name are both kept. Ground objects are keyed by id, so a second spawn of id 5
// replaces the first. Adding or removing an object sets `objects_dirty`.
TEST(ZoneObjects, DoorsAndGroundObjects) {
    zone_objects::State s;
    net::DoorInfo door;
    door.name = "DOOR1";
    test::LogCapture log("ov_client");
    zone_objects::apply(s, connect::Event::Doors{{door, door}});
    EXPECT_EQ(s.doors.size(), 2u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info: zone doors: 2"});

    net::ObjectInfo o;
    o.id = 5;
    o.name = "chest";
    zone_objects::apply(s, connect::Event::GroundSpawn{o});
    EXPECT_TRUE(s.objects_dirty);
    o.name = "box";
    zone_objects::apply(s, connect::Event::GroundSpawn{o});
    ASSERT_EQ(s.objects.size(), 1u);
    EXPECT_EQ(s.objects.at(5).name, "box");
    s.objects_dirty = false;
    zone_objects::apply(s, connect::Event::GroundSpawnRemoved{5});
    EXPECT_TRUE(s.objects.empty());
    EXPECT_TRUE(s.objects_dirty);
}

}  // namespace
}  // namespace ov::entity
