// Combines in a tradeskill bag and in an open world container, closing the container, and clicking
// ground objects, against a recording zone peer: the exact messages, the refusal sentences, and
// the preconditions that send nothing.
#include "actions/container_actions.hpp"

#include <gtest/gtest.h>

#include "actions_fixture.hpp"
#include "common/bytes.hpp"
#include "game/crafting.hpp"
#include "game/profile.hpp"
#include "net/builders.hpp"
#include "net/session.hpp"
#include "support/loopback_peer.hpp"
#include "world/world_objects.hpp"
#include "world/zone_mesh.hpp"

namespace ov {
namespace {

using K = connect::Phase::Kind;

using test::kOwnId;

net::InvItem container_item(std::uint32_t slot, std::uint32_t id) {
    net::InvItem i;
    i.slot = slot;
    i.item_id = id;
    i.name = "Thing";
    return i;
}

/// A sewing kit (bag type 9) in general slot 24 with a piece of cloth inside.
net::InvItem kit() {
    net::InvItem k = container_item(24, 1060);
    k.item_class = 1;
    k.bag_slots = 2;
    k.bag_type = 9;
    return k;
}

/// A ground object at (x, 0, 0) on the server's axes.
net::ObjectInfo object(std::uint32_t id, float x) {
    net::ObjectInfo o;
    o.name = "IT66_ACTORDEF";
    o.id = id;
    o.x = x;
    o.kind = 17;
    return o;
}

/// A wall across the server's x axis at x = 25 (render z), from the ground to height 100.
zone::ZoneMesh wall_at_x25() {
    zone::ZoneMesh mesh;
    const float corners[4][2] = {{-20, -10}, {20, -10}, {20, 100}, {-20, 100}};
    for (const auto& c : corners) {
        render::Vertex v;
        v.position = {c[0], c[1], 25.0f};
        v.normal = {0, 0, -1};
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3};
    mesh.materials.push_back(zone::MaterialDef::gltf_default());
    mesh.sub_meshes.push_back({{}, 0, 0, 6, true});
    mesh.compute_bounds();
    return mesh;
}

struct Containers : test::ActionsFixture {
    test::LoopbackPeer peer;
    container_actions::Context ctx{.db = nullptr, .position = {0, 0, 0}};

    void SetUp() override {
        door.phase = front_door::Phase::InWorld;
        session.player.spawn_id = kOwnId;
        session.actors.actors[kOwnId].spawn_id = kOwnId;
        session.character.profile.emplace();
        connect_in(K::InWorld);
        auto s = net::Session::connect(peer.address(), 0x01020304, clock);
        ASSERT_TRUE(s) << s.error();
        door.connection->session.emplace(std::move(s).value());
        ASSERT_TRUE(peer.accept());
        test::poll_when_readable(*door.connection->session);
    }
    std::vector<net::AppPacket> sent() {
        std::vector<net::AppPacket> out;
        for (const test::ClientDatagram& d : peer.collect(*door.connection->session))
            if (d.app && d.app->opcode != test::LoopbackPeer::kMarkerOpcode) out.push_back(*d.app);
        return out;
    }
    void open_forge(std::uint8_t type = 17) {
        crafting::Station forge;
        forge.name = "Forge";
        forge.player = kOwnId;
        forge.drop_id = 51;
        forge.open = true;
        forge.object_type = type;
        session.world_container.open = forge;
        session.world_container.location = std::array<float, 3>{0, 0, 0};
    }
    static net::AppPacket click(std::uint32_t object) {
        return {container_actions::kClickObjectOpcode, net::build_click_object(object, kOwnId)};
    }
    static net::AppPacket combine(std::uint32_t container) {
        return {crafting::kCombineOpcode, ByteWriter().u32(container).take()};
    }
};

TEST_F(Containers, ABagCombinesOnlyWhenItIsTheOpenBag) {
    session.inventory.items[24] = kit();
    session.inventory.items[271] = container_item(271, 1061);
    auto p = parts();
    container_actions::combine_bag(p, ctx, 24);  // not the open bag: nothing
    EXPECT_TRUE(sent().empty());
    interface.open_bag = 24;
    container_actions::combine_bag(p, ctx, 24);
    EXPECT_EQ(sent(), std::vector{combine(24)});
    EXPECT_TRUE(session.combine.pending);
    EXPECT_EQ(session.combine.last, (crafting::Request{24, 1060}));
    EXPECT_EQ(host.cancels, 1);
    container_actions::combine_bag(p, ctx, 24);  // one at a time
    EXPECT_TRUE(sent().empty());

    // Refusals: an empty kit has no text of its own; the cursor's item names its client string.
    session.combine.pending = false;
    session.inventory.items.erase(271);
    container_actions::combine_bag(p, ctx, 24);
    session.inventory.items[271] = container_item(271, 1061);
    session.inventory.cursor = container_item(30, 1001);
    container_actions::combine_bag(p, ctx, 24);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(std::vector<std::string>(session.chat.lines.begin(), session.chat.lines.end()),
              (std::vector<std::string>{"Cannot combine (Vantrel message 12025).",
                                        "Cannot combine (Vantrel message 12024)."}));
    EXPECT_FALSE(session.combine.pending);
}

TEST_F(Containers, TheWorldContainerCombinesAs1000AndClosesOnce) {
    open_forge();
    session.inventory.items[4000] = container_item(4000, 1062);
    auto p = parts();
    container_actions::combine_world(p, ctx);
    EXPECT_EQ(sent(), std::vector{combine(1000)});
    EXPECT_TRUE(session.combine.pending);
    EXPECT_EQ(session.combine.last, (crafting::Request{1000, 0}));

    container_actions::close_world_container(p);
    container_actions::close_world_container(p);
    const auto closes = sent();
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].opcode, crafting::kWorldContainerOpcode);
    EXPECT_EQ(closes[0].payload, session.world_container.open->close_packet());
    EXPECT_EQ(closes[0].payload.size(), 92u);
    EXPECT_TRUE(session.world_container.close_requested);
    // The window stays until the server answers; a combine while closing sends nothing.
    session.combine.pending = false;
    container_actions::combine_world(p, ctx);
    EXPECT_TRUE(sent().empty());

    // Out of reach (more than 100 units) or of a kind that does not combine: nothing, or the
    // sentence of its own.
    open_forge();
    session.world_container.close_requested = false;
    container_actions::combine_world(p, {.db = nullptr, .position = {101, 0, 0}});
    EXPECT_TRUE(sent().empty());
    open_forge(8);
    container_actions::combine_world(p, ctx);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(session.chat.lines.back(), container_actions::kWorldRefused);
}

TEST_F(Containers, AGroundObjectInReachAndSightIsClickedOnce) {
    session.zone_objects.objects[5] = object(5, 50);
    session.zone_objects.objects[6] = object(6, 110);
    const container_actions::Reach reach{.position = {0, 0, 0}, .origin_offset = 3};
    auto p = parts();
    container_actions::click_world_object(p, reach, 6);   // 110 units from the eye
    container_actions::click_world_object(p, reach, 99);  // not in the zone
    EXPECT_TRUE(sent().empty());

    container_actions::click_world_object(p, reach, 5);
    EXPECT_EQ(sent(), std::vector{click(5)});
    ASSERT_TRUE(session.world_container.pending_open);
    EXPECT_EQ(session.world_container.pending_open->name, "IT66_ACTORDEF");
    EXPECT_EQ(session.world_container.pending_open->drop_id, 5u);
    EXPECT_EQ(session.world_container.pending_open->x, 50.0f);
    EXPECT_EQ(session.world_container.pending_open->object_type, 17u);
    container_actions::click_world_object(p, reach, 5);  // its answer is awaited
    EXPECT_TRUE(sent().empty());

    // Behind a wall, with a container open or a combine waiting: nothing goes out.
    session.world_container.pending_open.reset();
    const zone::ZoneMesh terrain = wall_at_x25();
    container_actions::click_world_object(p, {.position = {0, 0, 0}, .origin_offset = 3, .terrain = &terrain}, 5);
    open_forge();
    container_actions::click_world_object(p, reach, 5);
    session.world_container.open.reset();
    session.combine.pending = true;
    container_actions::click_world_object(p, reach, 5);
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(session.world_container.pending_open);
}

TEST_F(Containers, PickupClicksTheNearestPlacedObjectCloserThan100) {
    session.zone_objects.objects[5] = object(5, 60);
    session.zone_objects.objects[6] = object(6, 40);
    session.zone_objects.objects[8] = object(8, 100);  // exactly 100 away: not near enough
    session.zone_objects.objects[9] = object(9, 10);   // nearest, but without a placed model
    world_objects::Scene scene;
    for (const std::uint32_t id : {5u, 6u, 8u}) scene.entries.push_back({.object_id = id});
    auto p = parts();

    container_actions::click_nearest_object(p, {.position = {0, 0, 0}, .objects = &scene});
    EXPECT_EQ(sent(), std::vector{click(6)});
    EXPECT_TRUE(session.chat.lines.empty());

    // Only the one at 100 units, or no scene at all: there is nothing to pick up.
    session.world_container.pending_open.reset();
    session.zone_objects.objects.erase(5);
    session.zone_objects.objects.erase(6);
    container_actions::click_nearest_object(p, {.position = {0, 0, 0}, .objects = &scene});
    container_actions::click_nearest_object(p, {.position = {0, 0, 0}});
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(std::vector<std::string>(session.chat.lines.begin(), session.chat.lines.end()),
              (std::vector<std::string>{container_actions::kNothingToPickUp, container_actions::kNothingToPickUp}));
}

}  // namespace
}  // namespace ov
