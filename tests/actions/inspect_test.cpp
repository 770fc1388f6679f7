// Inspecting a player: the request and the window opening with its waiting note, from the HUD's
// callers (the command, the use of a targeted player) and against a refusing connection.
#include "actions/inspect.hpp"

#include <gtest/gtest.h>

#include "actions/targeting.hpp"
#include "actions_fixture.hpp"

namespace ov {
namespace {

struct Inspecting : test::PeerActionsFixture {
    void SetUp() override {
        door.phase = front_door::Phase::InWorld;
        session.player.spawn_id = 10;
        entity::Entity tamsin;
        tamsin.spawn_id = 131;
        tamsin.name = "Tamsin";
        session.actors.actors[131] = tamsin;
    }
    void answered_before() {
        session.inspection.target = 7;
        session.inspection.equipment = {{"Old Cap", 600}};
        session.inspection.note = "Hello";
    }
};

TEST_F(Inspecting, TheRequestOpensTheWindowWaitingOnceQueued) {
    auto p = parts();
    answered_before();
    inspecting::request_inspection(p, 131);  // no connection: nothing at all
    connect_in(connect::Phase::InWorld);
    inspecting::request_inspection(p, 131);  // a connection that cannot send: nothing either
    EXPECT_EQ(session.inspection.target, 7);
    EXPECT_EQ(session.inspection.note, "Hello");
    EXPECT_EQ(interface.open_window, 0);

    connect();
    inspecting::request_inspection(p, 131);
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x775d);
    EXPECT_EQ(out[0].payload, (Bytes{131, 0, 0, 0, 10, 0, 0, 0}));
    EXPECT_EQ(session.inspection.target, 131);
    EXPECT_TRUE(session.inspection.equipment.empty());
    EXPECT_EQ(session.inspection.note, "Waiting for the server's inspection response.");
    EXPECT_EQ(interface.open_window, 15);
}

TEST_F(Inspecting, TheUseOfATargetedPlayerInspectsThem) {
    auto p = parts();
    connect();
    session.player.target = 131;
    targeting::interact_target(p);
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x775d);
    EXPECT_EQ(session.inspection.target, 131);
}

}  // namespace
}  // namespace ov
