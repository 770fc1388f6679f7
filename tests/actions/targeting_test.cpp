// The actions around the target against a recording zone peer: hail, consider, the use of the
// target, auto-attack, the party and nearest-visible keys with their tie and line-of-sight rules,
// and the nearest door at the edge of its reach.
#include "actions/targeting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "actions/combat.hpp"
#include "actions_fixture.hpp"
#include "net/builders.hpp"
#include "world/zone_mesh.hpp"

namespace ov {
namespace {

struct Targeting : test::PeerActionsFixture {
    void SetUp() override {
        door.phase = front_door::Phase::InWorld;
        door.character = "Bob";
        session.player.spawn_id = 10;
        add(10, "Bob", false, {0, 0, 0});
    }
    /// An actor at a server position.
    entity::Entity& add(std::uint16_t id, std::string name, bool npc, std::array<float, 3> at) {
        entity::Entity e;
        e.spawn_id = id;
        e.name = std::move(name);
        e.npc = npc;
        e.x = at[0];
        e.y = at[1];
        e.z = at[2];
        return session.actors.actors[id] = e;
    }
    /// An actor drawn at render (x, y, z): server (z, x, y).
    entity::Entity& add_drawn(std::uint16_t id, bool npc, float x, float y, float z) {
        return add(id, npc ? "a_guard" : "Ilsa", npc, {z, x, y});
    }
};

// ---- Hail, consider, use --------------------------------------------------------------------------

TEST_F(Targeting, HailNamesTheTargetByItsDisplayName) {
    auto p = parts();
    targeting::hail_target(p);
    add(20, "a_rat01", true, {});
    session.player.target = 20;
    targeting::hail_target(p);
    add(21, "a_rat_01", true, {});
    session.player.target = 21;
    targeting::hail_target(p);
    session.player.target = 99;  // gone from the table
    targeting::hail_target(p);
    EXPECT_EQ(host.chat_lines,
              (std::vector<std::string>{"/say Hail", "/say Hail, a rat", "/say Hail, a rat ", "/say Hail"}));
}

TEST_F(Targeting, ConsiderAndTheUseOfEachKindOfTarget) {
    auto p = parts();
    targeting::consider_target(p);  // no connection: nothing to send, nothing to fail
    connect();
    targeting::consider_target(p);  // no target
    EXPECT_TRUE(sent().empty());

    add(20, "a_rat01", true, {});
    session.player.target = 20;
    targeting::consider_target(p);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x65ca);
    Bytes expected(28, 0);
    expected[0] = 10;
    expected[4] = 20;
    EXPECT_EQ(out[0].payload, expected);

    targeting::interact_target(p);  // an ordinary NPC is considered
    EXPECT_EQ(sent().size(), 1u);
    add(21, "Merchant_Tom", true, {}).class_id = 41;
    session.player.target = 21;
    targeting::interact_target(p);
    EXPECT_EQ(host.hooks, std::vector<std::string>{"open merchant"});
    EXPECT_TRUE(sent().empty());
}

TEST_F(Targeting, AutoAttackAsksTheServerAndRefusesOnTheStatusLine) {
    auto p = parts();
    combat::set_auto_attack(p, true, true);
    EXPECT_EQ(door.status_line, combat::kNotConnected);
    connect();
    session.player.dead = true;
    combat::set_auto_attack(p, true, true);
    EXPECT_EQ(door.status_line, combat::kCannotAttack);
    session.player.dead = false;
    combat::set_auto_attack(p, false, true);
    EXPECT_EQ(door.status_line, combat::kCannotAttack) << "not placed yet";
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(session.player.auto_attack);

    combat::set_auto_attack(p, true, true);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x5e55);
    EXPECT_EQ(out[0].payload, (Bytes{1, 0, 0, 0}));
    EXPECT_TRUE(session.player.auto_attack);
    EXPECT_EQ(door.status_line, "auto-attack ON");
    EXPECT_EQ(chat_lines(), std::vector<std::string>{"auto-attack ON"});
    EXPECT_EQ(host.hooks, std::vector<std::string>{"cancel camp"}) << "turning it on ends a camp";

    combat::set_auto_attack(p, true, false);
    out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload, (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(door.status_line, "auto-attack off");
    EXPECT_EQ(host.hooks.size(), 1u);
}

// ---- Party slots -----------------------------------------------------------------------------------

TEST_F(Targeting, PartySlotTargetsThePlayerThenThePetAndMembersByName) {
    add(11, "Ilsa", false, {});
    add(12, "Ilsa_pet", true, {}).owner_id = 11;
    add(13, "Ilsa_pet2", true, {}).owner_id = 11;
    add(14, "Bob_pet", true, {}).owner_id = 10;
    session.social.group_members = {"ILSA", "Nobody"};
    auto p = parts();
    targeting::target_party_slot(p, 0);
    EXPECT_EQ(session.player.target, 10);
    targeting::target_party_slot(p, 0);
    EXPECT_EQ(session.player.target, 14) << "again: the player's pet";
    targeting::target_party_slot(p, 1);
    EXPECT_EQ(session.player.target, 11);
    targeting::target_party_slot(p, 1);
    EXPECT_EQ(session.player.target, 11) << "two pets: no single pet, the member again";
    targeting::target_party_slot(p, 2);
    targeting::target_party_slot(p, 3);
    EXPECT_EQ(session.player.target, 11) << "a member not here and an empty slot change nothing";
}

// ---- Nearest visible -------------------------------------------------------------------------------

/// A camera at render (0, 5, 0) looking along +z; the player stands below it.
targeting::Sight forward_sight(const zone::ZoneMesh* terrain) {
    targeting::Sight s;
    const glm::mat4 m = glm::perspectiveRH_ZO(glm::radians(60.0f), 1280.0f / 720.0f, 0.5f, 50.0f) *
                        glm::lookAtRH(glm::vec3(0, 5, 0), glm::vec3(0, 5, 1), glm::vec3(0, 1, 0));
    std::copy_n(glm::value_ptr(m), 16, s.view_projection.begin());
    s.eye = {0, 5, 0};
    s.player = {0, 0, 5};  // server axes
    s.terrain = terrain;
    return s;
}

/// A wall across the view at render z = 100, 40 wide, from the ground to height 100.
zone::ZoneMesh wall() {
    zone::ZoneMesh mesh;
    const float corners[4][2] = {{-20, 0}, {20, 0}, {20, 100}, {-20, 100}};
    for (const auto& c : corners) {
        render::Vertex v;
        v.position = {c[0], c[1], 100.0f};
        v.normal = {0, 0, -1};
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.materials.push_back(zone::MaterialDef::gltf_default());
    mesh.sub_meshes.push_back({{}, 0, 0, 6, true});
    mesh.compute_bounds();
    return mesh;
}

TEST_F(Targeting, NearestVisibleSkipsWhatTheWallHidesAndTiesGoToTheLowerId) {
    const zone::ZoneMesh terrain = wall();
    const auto sight = forward_sight(&terrain);
    auto p = parts();
    // 199 units straight ahead, behind the wall; as far off to the side, in the open.
    add_drawn(40, true, 0, 5, 199);
    add_drawn(41, true, 100, 5, std::sqrt(199.5f * 199.5f - 100.0f * 100.0f));
    EXPECT_EQ(targeting::nearest_visible(p, sight, true), 41);
    EXPECT_EQ(targeting::nearest_visible(p, forward_sight(nullptr), true), 40) << "without terrain nothing hides";

    // Two at the same distance: the lower spawn id, whichever the table lists first.
    add_drawn(51, true, 30, 5, 40);
    add_drawn(50, true, -30, 5, 40);
    EXPECT_EQ(targeting::nearest_visible(p, sight, true), 50);
    // Beyond the far plane but in reach still counts; behind the camera, however close, never.
    add_drawn(60, true, 0, 5, -1);
    add_drawn(61, true, 0, 5, -30);
    EXPECT_EQ(targeting::nearest_visible(p, sight, true), 50);
    // The dead, corpses and players are not NPCs to take; players are the other key's.
    add_drawn(70, true, 0, 5, 10).dead = true;
    add_drawn(71, true, 0, 5, 11).corpse = true;
    add_drawn(72, false, 0, 5, 12);
    EXPECT_EQ(targeting::nearest_visible(p, sight, true), 50);
    EXPECT_EQ(targeting::nearest_visible(p, sight, false), 72);

    targeting::target_nearest_visible(p, sight, true);
    EXPECT_EQ(session.player.target, 50);
    targeting::target_nearest_visible(p, std::nullopt, false);
    EXPECT_EQ(session.player.target, 50) << "no camera drawn yet: nothing changes";
}

TEST_F(Targeting, NearestVisibleReachesTwoHundredUnits) {
    const auto sight = forward_sight(nullptr);
    auto p = parts();
    add_drawn(40, true, 0, 5, 200.5f);
    EXPECT_EQ(targeting::nearest_visible(p, sight, true), std::nullopt);
    add_drawn(41, true, 0, 5, 199.5f);
    EXPECT_EQ(targeting::nearest_visible(p, sight, true), 41);
}

// ---- Doors ------------------------------------------------------------------------------------------

TEST_F(Targeting, TheNearestDoorWithinReachIsClicked) {
    connect();
    auto door_at = [](std::uint8_t id, float x, std::uint8_t type = 0) {
        net::DoorInfo d;
        d.door_id = id;
        d.x = x;
        d.y = 0;
        d.z = 0;
        d.open_type = type;
        return d;
    };
    auto& doors = session.zone_objects.doors;
    auto p = parts();
    const std::array<float, 3> player{0, 0, 0};
    doors = {door_at(1, 100.0f), door_at(2, 10.0f, 53)};
    targeting::click_nearest_door(p, player);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(chat_lines(), std::vector<std::string>{targeting::kNoDoor}) << "100 units is out of reach";

    doors = {door_at(1, 100.0f), door_at(3, 99.9f), door_at(4, -99.9f)};
    targeting::click_nearest_door(p, player);
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x043b);
    ASSERT_EQ(out[0].payload.size(), 16u);
    EXPECT_EQ(out[0].payload[0], 3) << "the earlier of two at the same distance";
    EXPECT_EQ(out[0].payload[12], 10);
    EXPECT_EQ(out[0].payload[13], 0);
    EXPECT_EQ(chat_lines().size(), 1u);
}

}  // namespace
}  // namespace ov
