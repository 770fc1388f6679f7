// Combines in a tradeskill bag and in an open world container, and closing the container, against
// a recording zone peer: the exact messages, the refusal sentences, and the preconditions that
// send nothing.
#include "actions/container_actions.hpp"

#include <gtest/gtest.h>

#include "actions_fixture.hpp"
#include "common/bytes.hpp"
#include "game/crafting.hpp"
#include "game/profile.hpp"
#include "net/session.hpp"
#include "support/loopback_peer.hpp"

namespace ov {
namespace {

using K = connect::Phase::Kind;

constexpr std::uint16_t kOwnId = 7;

net::InvItem item(std::uint32_t slot, std::uint32_t id) {
    net::InvItem i;
    i.slot = slot;
    i.item_id = id;
    i.name = "Thing";
    return i;
}

/// A sewing kit (bag type 9) in general slot 24 with a piece of cloth inside.
net::InvItem kit() {
    net::InvItem k = item(24, 1060);
    k.item_class = 1;
    k.bag_slots = 2;
    k.bag_type = 9;
    return k;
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
    static net::AppPacket combine(std::uint32_t container) {
        return {crafting::kCombineOpcode, ByteWriter().u32(container).take()};
    }
};

TEST_F(Containers, ABagCombinesOnlyWhenItIsTheOpenBag) {
    session.inventory.items[24] = kit();
    session.inventory.items[271] = item(271, 1061);
    auto p = parts();
    container_actions::combine_bag(p, ctx, 24);  // not the open bag: nothing
    EXPECT_TRUE(sent().empty());
    interface.open_bag = 24;
    container_actions::combine_bag(p, ctx, 24);
    EXPECT_EQ(sent(), std::vector{combine(24)});
    EXPECT_TRUE(session.combine.pending);
    EXPECT_EQ(host.cancels, 1);
    container_actions::combine_bag(p, ctx, 24);  // one at a time
    EXPECT_TRUE(sent().empty());

    // Refusals: an empty kit has no text of its own; the cursor's item names its client string.
    session.combine.pending = false;
    session.inventory.items.erase(271);
    container_actions::combine_bag(p, ctx, 24);
    session.inventory.items[271] = item(271, 1061);
    session.inventory.cursor = item(30, 1001);
    container_actions::combine_bag(p, ctx, 24);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(std::vector<std::string>(session.chat.lines.begin(), session.chat.lines.end()),
              (std::vector<std::string>{"Cannot combine (Vantrel message 12025).",
                                        "Cannot combine (Vantrel message 12024)."}));
    EXPECT_FALSE(session.combine.pending);
}

TEST_F(Containers, TheWorldContainerCombinesAs1000AndClosesOnce) {
    open_forge();
    session.inventory.items[4000] = item(4000, 1062);
    auto p = parts();
    container_actions::combine_world(p, ctx);
    EXPECT_EQ(sent(), std::vector{combine(1000)});
    EXPECT_TRUE(session.combine.pending);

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

}  // namespace
}  // namespace ov
