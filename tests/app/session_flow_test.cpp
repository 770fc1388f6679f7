// The session and zone-flow events as the application applies them: the camp confirmation by
// destination, zone change approval, the server's zone request, return to bind, the new zone,
// and the login action.
#include <gtest/gtest.h>

#include "app/in_world_fixture.hpp"
#include "support/panel_model.hpp"
#include "support/scripted_servers.hpp"
#include "support/temp_dir.hpp"

namespace ov {
namespace {

using E = connect::Event;
using test::InWorld;

// Something of every kind the zone runtime reset forgets.
void fill_zone_runtime(app::State& s) {
    // Each line sets one part of the zone runtime away from its default; the tests below read some
    // of them (the actor count, pose_fixed, auto attack, zone points, weather, the book title) to
    // tell whether an event cleared the zone or left it, and actor 5 doubles as the player's own
    // spawn id.
    s.session.actors.add_test(5, "Bob", false, 1, 0, 0, 0, 0);
    s.session.player.spawn_id = 5;
    s.session.player.auto_attack = true;
    s.movement.pose_fixed = true;
    s.session.zone.server_zone_points = {net::ZonePointInfo{}};
    s.session.zone.weather = 49;
    s.session.books.pending_title = "A Tale";
}

// Everything of the zone the player leaves goes with the reset; the observer's group and the
// observed character's name stay.
TEST(ZoneRuntimeReset, ForgetsWhatBelongedToTheZone) {
    // One row of the reset's table: a label for the failure message, a setter and a check; both
    // are plain function pointers, so the rows' lambdas must capture nothing.
    struct Field {
        const char* what;
        void (*set)(app::State&);
        bool (*cleared)(const app::State&);
    };
    // Each row sets its part on a fresh State and checks it is back at its empty value after the
    // reset; the camp row also expects the destination to fall back from Servers to Characters,
    // not only the deadline to stop.
    const Field fields[] = {
        {"actors", [](app::State& s) { s.session.actors.add_test(5, "Bob", false, 1, 0, 0, 0, 0); },
         [](const app::State& s) { return s.session.actors.size() == 0; }},
        {"own spawn and target",
         [](app::State& s) {
             s.session.player.spawn_id = 5;
             s.session.player.target = 9;
         },
         [](const app::State& s) { return s.session.player.spawn_id == 0 && !s.session.player.target; }},
        {"observer target id", [](app::State& s) { s.session.observer.target = 40; },
         [](const app::State& s) { return !s.session.observer.target; }},
        {"observer target name", [](app::State& s) { s.session.observer.target_name = "Orc_Pawn00"; },
         [](const app::State& s) { return !s.session.observer.target_name; }},
        {"observed heading, feet and height",
         [](app::State& s) {
             s.camera.memory.observed_heading = 1.0f;
             s.camera.memory.observed_feet = camera_placement::Vec3{1, 2, 3};
             s.camera.memory.observed_height = 5.0f;
         },
         [](const app::State& s) {
             const auto& m = s.camera.memory;
             return !m.observed_heading && !m.observed_feet && !m.observed_height;
         }},
        {"auto attack", [](app::State& s) { s.session.player.auto_attack = true; },
         [](const app::State& s) { return !s.session.player.auto_attack; }},
        {"placement", [](app::State& s) { s.movement.pose_fixed = true; },
         [](const app::State& s) { return !s.movement.pose_fixed; }},
        {"zone points", [](app::State& s) { s.session.zone.server_zone_points = {net::ZonePointInfo{}}; },
         [](const app::State& s) { return s.session.zone.server_zone_points.empty(); }},
        {"weather", [](app::State& s) { s.session.zone.weather = 49; },
         [](const app::State& s) { return !s.session.zone.weather; }},
        {"book request", [](app::State& s) { s.session.books.pending_title = "A Tale"; },
         [](const app::State& s) { return !s.session.books.pending_title; }},
        // The next zone entry sends the whole inventory again; until then it is not complete.
        {"inventory received", [](app::State& s) { s.session.inventory.received = true; },
         [](const app::State& s) { return !s.session.inventory.received; }},
        {"spell held for a gem", [](app::State& s) { s.session.spell_requests.pick = 12; },
         [](const app::State& s) { return !s.session.spell_requests.pick; }},
        {"camp destination",
         [](app::State& s) {
             s.session.camp.deadline = 30.0;
             s.session.camp.destination = camp::Destination::Servers;
         },
         [](const app::State& s) {
             return !s.session.camp.running() && s.session.camp.destination == camp::Destination::Characters;
         }},
    };
    // Both reasons run on their own fresh State, so leftovers from one pass cannot hide a part the
    // other pass failed to clear.
    for (const char* reason : {"zone change approved", "camp confirmed"}) {
        app::State s;
        for (const Field& f : fields) f.set(s);
        // The spectate target, the observer's members and its status are set outside the table
        // because they must survive the reset; the checks after it expect them unchanged.
        s.camera.spectate_target = "Ann";
        s.session.observer.members = {observer::SpectateMember{"Ann", "Cleric", 1.0f, false, 20}};
        s.session.observer.status = "ENGAGED";
        s.clear_zone_runtime(reason);
        for (const Field& f : fields) EXPECT_TRUE(f.cleared(s)) << f.what << " after " << reason;
        EXPECT_EQ(s.camera.spectate_target, "Ann");
        EXPECT_EQ(s.session.observer.members.size(), 1u);
        EXPECT_EQ(s.session.observer.status, "ENGAGED");
    }
}

// With the Desktop destination the event only quits: the phase stays InWorld, the destination
// returns to Characters, and pose_fixed still true shows that the zone runtime was not cleared.
TEST(LogoutConfirmed, ToTheDesktopQuitsAndKeepsThePhase) {
    InWorld w;
    w.connect();
    w.s.front_door.phase = app::Phase::InWorld;
    w.s.session.camp.destination = camp::Destination::Desktop;
    fill_zone_runtime(w.s);
    w.s.handle_net_event(E{E::LogoutConfirmed{}});
    EXPECT_TRUE(w.s.quit);
    EXPECT_EQ(w.s.front_door.status_line, "logout complete");
    EXPECT_EQ(w.s.phase(), app::Phase::InWorld);
    EXPECT_EQ(w.s.session.camp.destination, camp::Destination::Characters);
    EXPECT_TRUE(w.s.movement.pose_fixed) << "nothing else happens";
}

// The player goes back to character select through the world server, with the window, the
// auto-enter flag and the known names reset and the zone runtime cleared.
TEST(LogoutConfirmed, ToCharactersGoesBackThroughTheWorldServer) {
    InWorld w;
    auto& conn = w.connect();
    w.s.front_door.phase = app::Phase::InWorld;
    w.s.front_door.auto_enter = true;
    w.s.front_door.character_names = {"Bob"};
    w.s.interface.open_window = 5;
    fill_zone_runtime(w.s);
    // The connection is logged out and knows its world server.
    conn.phase = connect::Phase::ZoneLoggedOut;
    conn.account_id = 7;
    conn.login_key = "KEY";
    conn.world_addr = w.login.address();
    w.s.handle_net_event(E{E::LogoutConfirmed{}});

    EXPECT_FALSE(w.s.quit);
    // The application's phase follows the connection, so WorldConnecting shows as Login.
    EXPECT_EQ(w.s.phase(), app::Phase::Login) << "character select follows the connection";
    EXPECT_EQ(conn.phase, connect::Phase::WorldConnecting);
    EXPECT_FALSE(w.s.front_door.auto_enter);
    EXPECT_TRUE(w.s.front_door.character_names.empty());
    EXPECT_EQ(w.s.interface.open_window, 0);
    // The zone runtime went with the camp.
    EXPECT_EQ(w.s.session.actors.size(), 0u);
    EXPECT_FALSE(w.s.movement.pose_fixed);
    EXPECT_FALSE(w.s.session.player.auto_attack);
    EXPECT_TRUE(w.s.session.zone.server_zone_points.empty());
    EXPECT_FALSE(w.s.session.zone.weather);
    EXPECT_FALSE(w.s.session.books.pending_title);

    // Without a connection that can go back, the player is told to reconnect.
    InWorld alone;
    // This fixture never calls connect(), so no connection can go back and only the status line
    // changes.
    alone.s.handle_net_event(E{E::LogoutConfirmed{}});
    EXPECT_EQ(alone.s.front_door.status_line, "Camp confirmed. Reconnect to load character selection.");
}

// The login endpoint points at live scripted servers so the new connection has a real address;
// auto_enter is set on the front door, but the new connection's config is expected to have it off.
TEST(LogoutConfirmed, ToTheServerListStartsANewLogin) {
    test::ScriptedServers servers;
    InWorld w;
    w.connect();
    w.s.front_door.account = "alice";
    w.s.front_door.password = "secret";
    w.s.front_door.login_endpoint = servers.login_address();
    w.s.front_door.auto_enter = true;
    w.s.session.camp.destination = camp::Destination::Servers;
    w.s.handle_net_event(E{E::LogoutConfirmed{}});

    ASSERT_TRUE(w.s.front_door.connection);
    EXPECT_EQ(w.s.front_door.connection->config.login_endpoint, servers.login_address()) << "a new connection";
    EXPECT_EQ(w.s.front_door.connection->phase, connect::Phase::LoginConnecting);
    EXPECT_FALSE(w.s.front_door.connection->config.auto_enter) << "the server list is shown, not skipped";
    EXPECT_EQ(w.s.front_door.status_line, "connecting to " + servers.login_address() + "\u2026");
    EXPECT_EQ(w.s.phase(), app::Phase::Login);
}

TEST(ZoneChange, ApprovalResumesThroughTheWorldUnlessTheConnectionRefuses) {
    // The first event arrives while the connection has not approved the change, so the zone
    // runtime stays and zone_line_delay stays at 0; once the connection approves and has its world
    // credentials, the same event clears the zone, sets the delay to 5 and reconnects to the
    // world.
    InWorld w;
    auto& conn = w.connect();
    fill_zone_runtime(w.s);
    w.s.handle_net_event(E{E::ZoneChangeApproved{12}});
    EXPECT_TRUE(w.s.movement.pose_fixed) << "refused: the zone runtime stays";
    EXPECT_EQ(w.s.session.zone.zone_line_delay, 0.0f);

    conn.zone_change_approved = true;
    conn.account_id = 7;
    conn.login_key = "KEY";
    conn.world_addr = w.login.address();
    w.s.handle_net_event(E{E::ZoneChangeApproved{12}});
    EXPECT_FALSE(w.s.movement.pose_fixed);
    EXPECT_EQ(w.s.session.actors.size(), 0u);
    EXPECT_EQ(w.s.session.zone.zone_line_delay, 5.0f);
    EXPECT_EQ(conn.phase, connect::Phase::WorldConnecting);
}

// The server's request for zone 22 must go out as exactly one packet under 0x5dd8, with the zone
// id in payload byte 64.
TEST(ZoneChange, TheServersZoneRequestIsAskedFor) {
    InWorld w;
    w.connect();
    w.s.handle_net_event(E{E::ZoneRequestFromServer{22, 1.0f, 2.0f, 3.0f}});
    const auto sent = w.sent(0x5dd8);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload[64], 22);
}

// Auto attack and mouse look are both set first so that the event can be seen to stop them.
TEST(ReturnToBind, InputStopsAndTheStatusNamesTheZone) {
    InWorld w;
    w.s.session.player.auto_attack = true;
    w.s.input.mouse_look = true;
    net::ZonePlayerToBind bind;
    // A bind zone of 0 makes the status fall back to the profile's zone, 33 here; the second
    // event, with 4, names the bind's own zone.
    bind.zone_id = 0;
    w.s.session.character.profile = profile::Profile{};
    w.s.session.character.profile->zone_id = 33;
    w.s.handle_net_event(E{E::ReturnToBind{bind}});
    EXPECT_EQ(w.s.front_door.status_line, "returning to bind zone 33\u2026");
    EXPECT_FALSE(w.s.session.player.auto_attack);
    EXPECT_FALSE(w.s.input.mouse_look);
    bind.zone_id = 4;
    w.s.handle_net_event(E{E::ReturnToBind{bind}});
    EXPECT_EQ(w.s.front_door.status_line, "returning to bind zone 4\u2026");
}

// write_floor_zone writes a zone called "valley" under root, and executable_folder points the
// loader there; loaded_name equal to "valley" shows that the load really happened.
TEST(NewZone, TheZonesStateIsForgottenAndTheZoneLoaded) {
    InWorld w;
    test::TempDir root;
    test::write_floor_zone(root.path(), "valley");
    w.s.zone.executable_folder = root.path();
    auto& g = w.s.session;
    // Doors, objects, cast records, the cast bar, animations and a movement hold stand for what
    // the old zone left behind; the event must empty each of them.
    g.zone_objects.doors = {net::DoorInfo{}};
    g.zone_objects.objects[3] = net::ObjectInfo{};
    g.casting.records[9] = casting::Record{};
    g.casting.bar = casting::Bar{};
    g.animations[9] = entity::AnimationRecord{};
    g.player.movement_hold = 100.0f;
    w.s.handle_net_event(E{E::NewZone{"valley", "The Green Valley"}});
    EXPECT_EQ(g.zone.short_name, "valley");
    EXPECT_EQ(g.zone.display_name, "The Green Valley");
    EXPECT_EQ(g.zone.loaded_name, "valley");
    EXPECT_TRUE(g.zone_objects.doors.empty());
    EXPECT_TRUE(g.zone_objects.objects.empty());
    EXPECT_TRUE(g.casting.records.empty());
    EXPECT_FALSE(g.casting.bar);
    EXPECT_TRUE(g.animations.empty());
    EXPECT_EQ(g.player.movement_hold, 0.0f);
}

TEST(LoginAction, OfflineWithoutAnAccountAndNotWhileAConnectionIsBusy) {
    InWorld w;
    // An earlier status line is set so the test can see enter_world replace it.
    w.s.handle_net_event(E{E::Status{"old"}});
    // With no account, entering goes offline: the phase becomes InWorld and no connection is made.
    w.s.enter_world();
    EXPECT_EQ(w.s.phase(), app::Phase::InWorld);
    EXPECT_EQ(w.s.front_door.status_line, "offline \u2014 walking locally (no credentials)");
    EXPECT_FALSE(w.s.front_door.connection);

    // A connection on its way somewhere is left alone.
    InWorld busy;
    auto& conn = busy.connect();
    // ZoneAwaitProfile counts as busy, so enter_world with an account must leave the same
    // connection object in place.
    conn.phase = connect::Phase::ZoneAwaitProfile;
    busy.s.front_door.account = "alice";
    busy.s.enter_world();
    EXPECT_EQ(busy.s.front_door.connection.get(), &conn);

    // An endpoint that cannot be used keeps the connection there was.
    conn.phase = connect::Phase::InWorld;
    busy.s.front_door.login_endpoint = "not an address";
    busy.s.enter_world();
    EXPECT_EQ(busy.s.front_door.connection.get(), &conn);
    EXPECT_TRUE(busy.s.front_door.status_line.starts_with("connect failed: ")) << busy.s.front_door.status_line;
}

}  // namespace
}  // namespace ov
