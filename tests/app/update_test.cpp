// The per-frame step: the event batch's stop rules, the reply time-outs, the camp countdown, the
// front-end phase, standing up, placement and the position messages.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/in_world_fixture.hpp"
#include "game/appearance_origin.hpp"
#include "net/builders.hpp"

namespace ov {
namespace {

using E = connect::Event;
using test::InWorld;

// Chat line shown when the camp countdown ends but the logout cannot be sent.
constexpr const char* kLogoutUnsent =
    "Unable to send logout. Your character has not left the world; please try camping again.";

TEST(EventBatch, StopsAfterTheCampConfirmationOrAStoredFailure) {
    struct Case {
        const char* name;
        bool stored_failure;
        std::vector<E> events;
        std::string status_after;
        bool quit;
    };
    const Case cases[] = {
        {"every event applied", false, {E{E::Status{"first"}}, E{E::Status{"second"}}}, "second", false},
        {"nothing after the camp confirmation",
         false,
         {E{E::Status{"first"}}, E{E::LogoutConfirmed{}}, E{E::Status{"after"}}},
         "logout complete",
         true},
        {"one event a frame while a failure is stored",
         true,
         {E{E::Status{"first"}}, E{E::Status{"second"}}},
         "first",
         false},
    };
    for (const Case& c : cases) {
        InWorld w;
        w.connect();
        // With Desktop as the destination, the logout confirmation sets quit.
        w.s.session.camp.destination = camp::Destination::Desktop;
        // A stored failure limits the batch to one event a frame, so "second" is still queued
        // after this frame.
        if (c.stored_failure) w.s.front_door.failure_progress = connect::Progress::asset_failure("meadow", "missing");
        for (const E& e : c.events) w.queue(e);
        // One frame applies the queued events in order, and the status line shows how far it got.
        w.frame(0.016f);
        EXPECT_EQ(w.s.front_door.status_line, c.status_after) << c.name;
        EXPECT_EQ(w.s.quit, c.quit) << c.name;
    }
}

TEST(ReplyTimeouts, TheSpellBookLineOnceAt15SecondsAndTheBookTextAfter10) {
    InWorld w;
    auto& g = w.s.session;
    g.spellbook.pending = spellbook::Operation{spellbook::Delete{}};
    // Both requests are stamped at time 0, so the frame lengths below add up to the elapsed
    // seconds.
    g.spellbook.sent_at = 0.0;
    g.books.pending_title = "A Tale";
    g.books.requested_at = 0.0;
    auto count = [&](std::string_view line) { return std::count(g.chat.lines.begin(), g.chat.lines.end(), line); };
    const std::string spell_line = spellbook::kReplyDelayed;
    const std::string book_line = book::kTextMissing;

    // 9.75 s is under the book's limit, so nothing is said yet.
    w.frame(9.75f);
    EXPECT_TRUE(g.books.pending_title);
    EXPECT_EQ(g.chat.lines.size(), 0u);
    w.frame(0.25f);  // 10 s
    EXPECT_FALSE(g.books.pending_title) << "10 whole seconds: the request is forgotten";
    EXPECT_EQ(count(book_line), 1);

    // 10 + 4.75 = 14.75 s, which keeps the spell book reply within its limit.
    w.frame(4.75f);
    EXPECT_EQ(count(spell_line), 0);
    w.frame(0.25f);  // 15 s
    // At 15 s the delay line is said and the book is marked stale.
    EXPECT_EQ(count(spell_line), 1);
    EXPECT_TRUE(g.spellbook.stale);
    w.frame(30.0f);
    EXPECT_EQ(count(spell_line), 1) << "said once; nothing is sent again";
    EXPECT_EQ(count(book_line), 1);
}

TEST(CampCountdown, ARefusedLogoutAtTheDeadlineSaysSoAndStaysInTheWorld) {
    InWorld w;
    auto& conn = w.connect();
    conn.zone_change_approved = true;  // a zone change is on its way: the logout is refused
    // The deadline is one second away, so the two half-second frames reach it exactly.
    w.s.session.camp = camp::Countdown{w.s.seconds_since_start() + 1.0, camp::Destination::Servers};
    w.frame(0.5f);
    EXPECT_TRUE(w.s.session.camp.running());
    w.frame(0.5f);
    EXPECT_FALSE(w.s.session.camp.running());
    // A refused logout ends the countdown, resets the destination to Characters and leaves the
    // connection in the world.
    EXPECT_EQ(w.s.session.camp.destination, camp::Destination::Characters);
    ASSERT_FALSE(w.s.session.chat.lines.empty());
    EXPECT_EQ(w.s.session.chat.lines.back(), kLogoutUnsent);
    EXPECT_EQ(conn.phase, connect::Phase::InWorld);
}

TEST(CampCountdown, TheDeadlineSendsTheLogout) {
    InWorld w;
    auto& conn = w.connect();
    // The deadline is the current time, so the first frame fires it: an empty kLogout packet goes
    // out and the connection moves to ZoneLogoutPending.
    w.s.session.camp = camp::Countdown{w.s.seconds_since_start(), camp::Destination::Characters};
    w.frame(0.016f);
    EXPECT_FALSE(w.s.session.camp.running());
    EXPECT_EQ(w.s.front_door.status_line, "camp complete; waiting for server logout");
    EXPECT_EQ(conn.phase, connect::Phase::ZoneLogoutPending);
    EXPECT_EQ(w.zone.expect_app(), (net::AppPacket{connect::op::kLogout, {}}));
}

TEST(CampCountdown, MovingCancelsAndLeavingTheWorldForgets) {
    InWorld w;
    w.connect();
    w.s.session.camp = camp::Countdown{w.s.seconds_since_start() + 30.0, camp::Destination::Desktop};
    // A movement key cancels a running camp, announces it in the chat and resets the destination
    // to Characters.
    w.s.input.keys.forward = true;
    w.frame(0.016f);
    EXPECT_FALSE(w.s.session.camp.running());
    EXPECT_EQ(w.s.session.camp.destination, camp::Destination::Characters);
    EXPECT_EQ(w.s.session.chat.lines.back(), "Your camp has been cancelled.");

    // Out of the world the countdown goes without a word.
    w.s.input.keys.forward = false;
    // Dropping the connection takes the client out of the world, so the countdown ends without a
    // chat line.
    w.s.front_door.connection.reset();
    w.s.session.camp = camp::Countdown{w.s.seconds_since_start() + 30.0, camp::Destination::Desktop};
    const std::size_t lines = w.s.session.chat.lines.size();
    w.frame(0.016f);
    EXPECT_FALSE(w.s.session.camp.running());
    EXPECT_EQ(w.s.session.camp.destination, camp::Destination::Characters) << "the camp ended";
    EXPECT_EQ(w.s.session.chat.lines.size(), lines);
}

TEST(FrontEndPhase, FollowsTheConnectionToTheServerListAndCharacterSelect) {
    InWorld w;
    auto& conn = w.connect();
    // The front end follows LoginWaitServerPick to the server list only from the Login phase.
    w.s.front_door.phase = app::Phase::Login;
    conn.phase = connect::Phase::LoginWaitServerPick;
    w.frame(0.016f);
    EXPECT_EQ(w.s.phase(), app::Phase::ServerSelect);
    w.s.front_door.phase = app::Phase::CharacterSelect;
    w.frame(0.016f);
    EXPECT_EQ(w.s.phase(), app::Phase::CharacterSelect) << "the server list only from the login phase";
    w.s.front_door.phase = app::Phase::InWorld;
    // WorldCharSelect on the connection brings an in-world front end back to character select.
    conn.phase = connect::Phase::WorldCharSelect;
    w.frame(0.016f);
    EXPECT_EQ(w.s.phase(), app::Phase::CharacterSelect);
}

TEST(StandUp, WalkingWhileSittingStandsThePlayerUpOnce) {
    InWorld w;
    w.connect();
    // The actor's id 0x0102 appears little-endian as the first two bytes (0x02, 0x01) of the pose
    // payload.
    w.s.session.actors.add_test(0x0102, "Bob", false, 1, 0, 0, 0, 0);
    w.s.session.actors.set_pose(0x0102, entity::kPoseSitting);
    w.s.input.keys.forward = true;
    w.frame(0.016f);
    const auto sent = w.sent(0x7c32);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload, (Bytes{0x02, 0x01, 14, 0, 100, 0, 0, 0}));
    EXPECT_EQ(w.s.session.actors.find(0x0102)->pose, entity::kPoseStanding);
    // The second frame sends nothing, because the local pose already reads standing.
    w.frame(0.016f);
    EXPECT_TRUE(w.sent(0x7c32).empty()) << "standing already";

    // Without a connection the local pose still changes.
    InWorld offline;
    // With the character set to Bob, strafing left stands the actor named Bob up even without a
    // connection.
    offline.s.front_door.character = "Bob";
    offline.s.session.actors.add_test(3, "Bob", false, 1, 0, 0, 0, 0);
    offline.s.session.actors.set_pose(3, entity::kPoseSitting);
    offline.s.input.keys.strafe_left = true;
    offline.frame(0.016f);
    EXPECT_EQ(offline.s.session.actors.find(3)->pose, entity::kPoseStanding);
}

TEST(Placement, OnTheOwnSpawnThenAPositionPairEveryTenthOfASecond) {
    InWorld w;
    w.connect();
    w.s.front_door.phase = app::Phase::InWorld;
    w.s.session.actors.add_test(5, "Bob", false, 1, 10.0f, 20.0f, 30.0f, 0);
    w.s.session.actors.actors[5].size = 6.0f;
    w.s.session.actors.actors[5].heading = 256.0f;
    w.s.session.player.dead = true;
    // The first frame finds the player's own spawn, takes its place and heading, and clears dead.
    w.frame(0.05f);

    // The stored z is the spawn's z minus the origin offset for race 1 at size 6, and heading 256
    // of 512 units becomes π radians.
    const float offset = appearance::server_origin_offset(1, 6.0f).offset;
    EXPECT_TRUE(w.s.movement.pose_fixed);
    EXPECT_EQ(w.s.session.player.spawn_id, 5);
    EXPECT_FALSE(w.s.session.player.dead);
    EXPECT_FLOAT_EQ(w.s.movement.position[2], 30.0f - offset);
    EXPECT_FLOAT_EQ(w.s.camera.player_heading, std::numbers::pi_v<float>);
    EXPECT_EQ(w.s.front_door.status_line, "in world as Bob (id 5)");
    EXPECT_FLOAT_EQ(w.s.player_origin_offset(), offset);

    w.frame(0.05f);
    const auto sent = w.sent();
    std::vector<std::uint16_t> opcodes;
    for (const auto& p : sent) opcodes.push_back(p.opcode);
    // The second frame sends the run mode, then the position, then a third packet, in that order.
    EXPECT_EQ(opcodes, (std::vector<std::uint16_t>{0x4aba, 0x14cb, 0x6a1b}));
    EXPECT_EQ(sent[0].payload, net::build_set_run_mode(w.s.input.keys.run));
    // The player stands on no floor here and falls: the pair carries where it is now.
    const auto& p = w.s.movement.position;
    // The position sent adds the origin offset back onto z, undoing the subtraction made at
    // placement.
    EXPECT_EQ(sent[1].payload,
              net::build_position(5, 0, p[0], p[1], p[2] + offset, 256.0f, w.s.movement.velocity[0],
                                  w.s.movement.velocity[1], w.s.movement.velocity[2], w.s.movement.moving));

    // Still: a pair every 0.1 s all the same.
    w.frame(0.05f);
    // Two more 0.05 s frames make the next 0.1 s, so exactly one more position goes out and the
    // sequence reaches 2.
    w.frame(0.05f);
    EXPECT_EQ(w.sent(0x14cb).size(), 1u);
    EXPECT_EQ(w.s.movement.position_sequence, 2);
}

TEST(MovementHold, NoMovementUntilTheHoldEnds) {
    InWorld w;
    w.connect();
    w.s.front_door.phase = app::Phase::InWorld;
    w.s.zone.terrain = zone::ZoneMesh{};
    // A hold with the largest 32-bit duration lasts the whole test, so holding forward changes
    // neither position nor velocity.
    w.s.handle_net_event(E{E::MovementHold{std::numeric_limits<std::uint32_t>::max()}});
    w.s.movement.position = {1, 2, 3};
    w.s.input.keys.forward = true;
    w.frame(0.05f);
    EXPECT_EQ(w.s.movement.position, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(w.s.movement.velocity, (std::array<float, 3>{0, 0, 0}));
}

}  // namespace
}  // namespace ov
