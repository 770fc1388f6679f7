// The command interpreter as the application reaches it: typed lines, the hot bar's action
// buttons and the server events that lead to the target actions.
#include <gtest/gtest.h>

#include "game/crafting.hpp"
#include "in_world_fixture.hpp"
#include "net/builders.hpp"
#include "net/event.hpp"

namespace ov {
namespace {

using test::InWorld;

// A placed player in world, connected: Bob, spawn 10, standing at the origin.
void place(InWorld& w) {
    w.connect();
    w.s.front_door.phase = app::Phase::InWorld;
    w.s.session.actors.add_test(10, "Bob", false, 1, 0, 0, 0, 0);
    w.s.session.player.spawn_id = 10;
    w.s.movement.pose_fixed = true;
}

TEST(CommandsInWorld, ALineTypedIsSaidAndTheHotBarsSitButtonSits) {
    InWorld w;
    place(w);
    w.s.send_chat("hello");
    auto said = w.sent(0x1004);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].payload, net::build_channel_message("Bob", "", 8, "hello"));
    EXPECT_EQ(w.s.session.chat.lines.back(), "You say, 'hello'");

    // The default record's fourth button is Sit/Stand.
    w.s.activate_hotbar(3);
    auto posture = w.sent(0x7c32);
    ASSERT_EQ(posture.size(), 1u);
    EXPECT_EQ(posture[0].payload, net::build_spawn_appearance(10, 14, 110));
    EXPECT_EQ(w.s.session.actors.find(10)->pose, 110);
    w.s.activate_hotbar(3);
    posture = w.sent(0x7c32);
    ASSERT_EQ(posture.size(), 1u);
    EXPECT_EQ(posture[0].payload, net::build_spawn_appearance(10, 14, 100));
}

TEST(CommandsInWorld, ACampStartedByTheCommandIsCancelledByTheCommand) {
    InWorld w;
    place(w);
    w.s.send_chat("/camp");
    EXPECT_TRUE(w.s.session.camp.running());
    w.s.send_chat("/camp");
    EXPECT_FALSE(w.s.session.camp.running());
    EXPECT_EQ(w.s.session.chat.lines.back(), "Your camp has been cancelled.");
    EXPECT_EQ(w.s.session.actors.find(10)->pose, 100) << "standing again";
}

TEST(CommandsInWorld, AConfirmedTargetIsConsidered) {
    InWorld w;
    place(w);
    w.s.session.actors.add_test(20, "a_rat01", true, 1, 5, 0, 0, 0);
    w.queue(connect::Event{connect::Event::TargetConfirmed{20}});
    w.frame(0.016f);
    EXPECT_EQ(w.s.session.player.target, 20);
    const auto considered = w.sent(0x65ca);
    ASSERT_EQ(considered.size(), 1u);
    EXPECT_EQ(considered[0].payload, net::build_consider(10, 20));
}

TEST(CommandsInWorld, LosingTheTrackedActorIsSaidAndARemovedObjectCannotOpen) {
    for (int how = 0; how < 3; ++how) {
        app::State s;
        s.session.actors.add_test(20, "a_rat01", true, 1, 5, 0, 0, 0);
        s.session.tracking.tracked = tracking::Tracked{20, 0, 0};
        if (how == 0) s.handle_net_event(connect::Event{connect::Event::DeleteSpawn{{20, 0}}});
        if (how == 1) s.handle_net_event(connect::Event{connect::Event::Death{20, 0}});
        if (how == 2) s.handle_net_event(connect::Event{connect::Event::BecomeCorpse{20, 0, 0, 0}});
        EXPECT_FALSE(s.session.tracking.tracked) << how;
        ASSERT_FALSE(s.session.chat.lines.empty()) << how;
        EXPECT_NE(s.session.chat.lines.front().find("12499"), std::string::npos) << s.session.chat.lines.front();
    }

    app::State s;
    s.session.world_container.pending_open = crafting::PendingOpen{"chest", 7, 0, 0, 0, 0};
    s.handle_net_event(connect::Event{connect::Event::GroundSpawnRemoved{8}});
    EXPECT_TRUE(s.session.world_container.pending_open) << "another object";
    s.handle_net_event(connect::Event{connect::Event::GroundSpawnRemoved{7}});
    EXPECT_FALSE(s.session.world_container.pending_open);
}

}  // namespace
}  // namespace ov
