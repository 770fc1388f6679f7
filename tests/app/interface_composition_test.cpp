// The interface stage of the front door: which screen each phase draws, the build line outside the
// world, the results applied to State, and when the connecting overlay takes the place of all of it.
#include <gtest/gtest.h>

#include "app/state.hpp"
#include "net/character_list.hpp"
#include "net/connect.hpp"
#include "support/ui_probe.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ov;
using app::State;
using K = connect::Phase::Kind;

class Composition : public ::testing::Test {
protected:
    void SetUp() override {
        auto r = ui::UiRenderer::create_cpu_only();
        ASSERT_TRUE(r) << r.error();
        s.interface.renderer = std::move(*r);
        s.size = {1280, 720};
        s.front_door.servers = {{"10.0.0.1", "Quorvane Classic", 1, 42}, {"10.0.0.2", "Quorvane PvP (Red)", 2, 7}};
    }
    ui::UiRenderer& ui() { return *s.interface.renderer; }
    // One interface frame, with an optional click.
    void frame(std::optional<std::array<float, 2>> click = std::nullopt) {
        ui().begin(1280, 720);
        ui().pointer().left_click = click;
        s.draw_interface(ui());
    }
    bool build_line() {
        return test::holds_run(ui(), ui().fg_verts, [&] {
            ui().text({0.5f, 0.45f, 0.35f, 1}, "build 20261001-260000", 1112, 700, 11);
        });
    }
    void connect_in(K kind) {
        s.front_door.connection = std::make_unique<connect::Connection>(connect::Config{}, clock);
        s.front_door.connection->phase = kind;
    }
    ManualClock clock;
    State s;
};

TEST_F(Composition, BuildLineInTheFrontDoorPhasesOnly) {
    for (std::uint8_t phase : {0, 1, 2, 3}) {
        s.front_door.phase = app::Phase(phase);
        frame();
        EXPECT_EQ(build_line(), phase != 3) << int(phase);
    }
}

TEST_F(Composition, LoginScreenMovesTheFocus) {
    frame();
    EXPECT_TRUE(test::has_panel(ui(), 425, 288, 430, 250));
    frame(std::array{600.0f, 450.0f});  // the password box
    EXPECT_EQ(s.front_door.login_focus, 1);
    frame(std::array{600.0f, 380.0f});  // the account box
    EXPECT_EQ(s.front_door.login_focus, 0);
    frame(std::array{20.0f, 20.0f});
    EXPECT_EQ(s.front_door.login_focus, 0);
}

TEST_F(Composition, WorldRowIsRecordedAndSentWhenConnected) {
    s.front_door.phase = app::Phase(1);
    frame(std::array{640.0f, 290.0f});  // second row
    EXPECT_EQ(s.front_door.selected_server, 1u);

    connect_in(K::LoginWaitServerPick);
    frame(std::array{640.0f, 210.0f});  // first row
    EXPECT_EQ(s.front_door.selected_server, 0u);
    EXPECT_EQ(s.front_door.connection->server_id, 1u);
    EXPECT_EQ(s.front_door.connection->phase.kind, K::LoginWaitPlay);
}

TEST_F(Composition, BackToLoginLeavesTheServerList) {
    s.front_door.phase = app::Phase(1);
    frame(std::array{100.0f, 670.0f});
    EXPECT_EQ(s.phase(), app::Phase(1)) << "without a connection there is nothing to leave";

    connect_in(K::LoginWaitServerPick);
    s.front_door.status_line = "login: server list";
    frame(std::array{100.0f, 670.0f});
    EXPECT_EQ(s.phase(), app::Phase(0));
    EXPECT_FALSE(s.front_door.connection);
    EXPECT_TRUE(s.front_door.servers.empty());
    EXPECT_TRUE(s.front_door.status_line.empty());
}

TEST_F(Composition, CharacterSelectDrawsTheStatusLine) {
    s.front_door.phase = app::Phase(2);
    s.front_door.status_line = "world: 3 characters";
    frame();
    EXPECT_TRUE(build_line());
    EXPECT_TRUE(test::holds_run(ui(), ui().fg_verts, [&] {
        ui().text({0.62f, 0.66f, 0.78f, 1}, "world: 3 characters", 16, 698, 12);
    }));
    EXPECT_TRUE(test::has_panel(ui(), 534, 96, 626, 572)) << "the roster's details panel";
}

TEST_F(Composition, CharacterSelectAppliesTheRosterAndThePromptOverIt) {
    auto& door = s.front_door;
    door.phase = app::Phase(2);
    for (const char* name : {"Corvallin", "Ysmerin"}) {
        character_select::Character c;
        c.name = name;
        door.roster.push_back(c);
        door.character_names.push_back(name);
    }
    door.character = "Corvallin";
    frame(std::array{300.0f, 170.0f});  // the second row
    EXPECT_EQ(door.selected_character, 1u);
    EXPECT_EQ(door.character, "Ysmerin");
    frame(std::array{400.0f, 640.0f});  // DELETE, now that the details show Ysmerin
    ASSERT_TRUE(door.delete_prompt);
    EXPECT_EQ(door.delete_prompt->character.name, "Ysmerin");
    // With the prompt open the roster's answer is dropped: a row click changes nothing.
    frame(std::array{300.0f, 110.0f});
    EXPECT_EQ(door.selected_character, 1u);
    ASSERT_TRUE(door.delete_prompt);
    frame(std::array{400.0f, 430.0f});  // CANCEL
    EXPECT_FALSE(door.delete_prompt);

    frame();                            // the prompt's window still covers the roster for the frame after it closed
    frame(std::array{200.0f, 640.0f});  // NEW CHARACTER
    EXPECT_TRUE(door.creation_open);
    frame();
    EXPECT_TRUE(test::has_panel(ui(), 80, 88, 1120, 566)) << "the creation screen";
}

TEST_F(Composition, OverlayButtonsRetryOrLeaveForTheLoginScreen) {
    // A zone whose files cannot be used, found while in world: the overlay replaces the HUD.
    s.front_door.phase = app::Phase(3);
    s.front_door.status_line = "zone: entering dunmere2";
    connect_in(K::InWorld);
    s.front_door.failure_progress = connect::Progress::asset_failure("dunmere2", "missing");
    frame();
    // A short error keeps the 320-pixel panel; the buttons lie 72 pixels above its bottom.
    ASSERT_TRUE(test::has_panel(ui(), 360, 200, 560, 320));
    ASSERT_TRUE(test::has_panel(ui(), 470, 448, 160, 40));
    ASSERT_TRUE(test::has_panel(ui(), 650, 448, 160, 40));
    frame(std::array{700.0f, 460.0f});  // Back to login
    EXPECT_EQ(s.phase(), app::Phase(0));
    EXPECT_FALSE(s.front_door.failure_progress);
    EXPECT_FALSE(s.front_door.connection);
    EXPECT_TRUE(s.front_door.status_line.empty());
    frame();
    EXPECT_TRUE(test::has_panel(ui(), 425, 288, 430, 250)) << "the login screen again";

    // A failed login: the connection's own progress is shown; Retry drops it and logs in anew
    // from the login phase (here to an address that cannot be used, so the new one fails to
    // start and the login screen says why).
    s.front_door.account = "bob";
    s.front_door.login_endpoint = "no port here";
    s.front_door.phase = app::Phase(2);
    connect_in(K::Failed);
    s.front_door.connection->phase = connect::Phase::failed("[E-L1] The login server did not answer.");
    frame();
    EXPECT_FALSE(test::has_panel(ui(), 425, 288, 430, 250));
    frame(std::array{500.0f, 460.0f});  // Retry
    EXPECT_FALSE(s.front_door.connection);
    EXPECT_EQ(s.phase(), app::Phase(0));
    EXPECT_TRUE(s.front_door.status_line.starts_with("connect failed: ")) << s.front_door.status_line;

    // Without an account the same Retry walks the zone offline.
    s.front_door.account.clear();
    connect_in(K::Failed);
    frame();
    frame(std::array{500.0f, 460.0f});  // Retry
    EXPECT_FALSE(s.front_door.connection);
    EXPECT_EQ(s.phase(), app::Phase(3));
    EXPECT_EQ(s.front_door.status_line, "offline — walking locally (no credentials)");
}

TEST_F(Composition, ConnectingOverlayChoice) {
    struct Case {
        const char* name;
        std::optional<K> connection;
        bool bind_requested;
        bool stored_failure;
        bool overlay;
    };
    const Case cases[] = {
        {"no connection", std::nullopt, false, false, false},
        {"stored failure without a connection", std::nullopt, false, true, true},
        {"idle", K::Idle, false, false, false},
        {"logging in", K::LoginConnecting, false, false, true},
        {"server list offered", K::LoginWaitServerPick, false, false, false},
        {"waiting for the world", K::LoginWaitPlay, false, false, true},
        {"character choice", K::WorldCharSelect, false, false, false},
        {"entering the zone", K::ZoneAwaitProfile, false, false, true},
        {"in world", K::InWorld, false, false, false},
        {"in world, zone change outstanding", K::InWorld, true, false, true},
        {"in world with a stored failure", K::InWorld, false, true, true},
        {"logging out", K::ZoneLogoutPending, false, false, true},
        {"failed", K::Failed, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.front_door.connection.reset();
        if (c.connection) connect_in(*c.connection);
        if (c.bind_requested) s.front_door.connection->bind_requested_at = clock.now();
        s.front_door.failure_progress.reset();
        if (c.stored_failure) s.front_door.failure_progress = connect::Progress::asset_failure("dunmere2", "missing");
        EXPECT_EQ(s.connecting_overlay_shown(), c.overlay);
        s.front_door.phase = app::Phase(0);
        frame();
        EXPECT_EQ(build_line(), !c.overlay);
    }
}

}  // namespace
