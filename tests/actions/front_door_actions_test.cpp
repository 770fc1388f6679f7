// The front-door actions: the login and the offline walk, the server choice, the way back, and
// the character-select, creation and delete-confirmation results with the preview they keep.
#include "actions/front_door_actions.hpp"

#include <gtest/gtest.h>

#include "actions_fixture.hpp"
#include "support/log_capture.hpp"

namespace {

using namespace ov;
using front_door::Phase;
using K = connect::Phase::Kind;
using Tag = screens::RosterAction::Tag;
using screens::RosterAction;

// Builds a roster entry with a fixed level, class and face, equipment materials 1 to 9, tints 11
// to 19 and weapon models 101 and 102; only slot, name and race vary. The preview tests check that
// these numbers come through.
character_select::Character character(std::uint8_t slot, std::string name, std::uint32_t race = 1) {
    character_select::Character c;
    c.slot = slot;
    c.name = std::move(name);
    c.level = 10;
    c.race = race;
    c.class_id = 1;
    c.face = 2;
    c.equipment = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    c.tints = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    c.primary_model = 101;
    c.secondary_model = 102;
    return c;
}

// These are the login fields every test starts from; enter_world copies them into the connection
// config.
struct FrontDoorActions : test::ActionsFixture {
    FrontDoorActions() {
        door.login_endpoint = "127.0.0.1:5998";
        door.account = "bob";
        door.password = "secret";
    }
    // Sends one roster action through handle_char_action. What flag and index mean depends on the
    // tag, such as the entry for Select or the direction for CycleFace.
    void act(Tag tag, bool flag = false, std::size_t index = 0) {
        auto p = parts();
        front_door_actions::handle_char_action(p, RosterAction::of(tag, flag, index));
    }
    // Character select with two characters, the first selected.
    void at_character_select() {
        door.phase = Phase::CharacterSelect;
        door.character_names = {"Bob", "Carla"};
        // Carla sits in roster slot 3 with race 5, so selecting her produces values that differ
        // from Bob's.
        door.roster = {character(0, "Bob"), character(3, "Carla", 5)};
        door.selected_character = 0;
        door.character = "Bob";
        // The connection waits at world character select, holding the same names as the door.
        connect_in(K::WorldCharSelect).roster = door.character_names;
    }
};

TEST_F(FrontDoorActions, LoginStartsANewConnectionFromTheFieldsAndForgetsTheOldLists) {
    door.world_addr = "10.0.0.9:9000";
    door.server_match = "classic";
    door.character = "Carla";
    door.zone_host = "10.0.0.7";
    door.auto_enter = true;
    door.servers = {{"10.0.0.1", "Quorvane", 1, 0}};
    door.character_names = {"Carla"};
    door.roster = {character(0, "Carla")};
    door.creation_open = true;
    door.failure_progress = connect::Progress::asset_failure("dunmere2", "missing");
    interface.open_window = 4;
    interface.disciplines_page = 3;

    // Captures the client log so the test can check that its line names the account and the
    // character but not the password.
    test::LogCapture log("ov_client");
    auto p = parts();
    front_door_actions::enter_world(p);

    ASSERT_EQ(host.opened.size(), 1u);
    const connect::Config& c = host.opened[0];
    EXPECT_EQ(c.login_endpoint, "127.0.0.1:5998");
    EXPECT_EQ(c.world_addr, "10.0.0.9:9000");
    EXPECT_EQ(c.account, "bob");
    EXPECT_EQ(c.password, "secret");
    EXPECT_EQ(c.server_match, "classic");
    EXPECT_EQ(c.character, "Carla");
    EXPECT_EQ(c.zone_host, "10.0.0.7");
    EXPECT_TRUE(c.auto_enter);
    ASSERT_TRUE(door.connection);
    EXPECT_EQ(door.phase, Phase::Login);
    // The status line names the login endpoint, not the world address.
    EXPECT_EQ(door.status_line, "connecting to 127.0.0.1:5998…");
    // Each login makes one zone clear, one cancel and one clock restart. The interface and the
    // door's lists are reset, so no stale server, roster or failure from the last session shows.
    EXPECT_EQ(host.zone_clears, std::vector<std::string>{"enter world"});
    EXPECT_EQ(host.cancels, 1);
    EXPECT_EQ(host.clock_restarts, 1);
    EXPECT_EQ(interface.open_window, 0);
    EXPECT_EQ(interface.disciplines_page, 0u);
    EXPECT_FALSE(door.failure_progress);
    EXPECT_FALSE(door.creation_open);
    EXPECT_TRUE(door.servers.empty() && door.character_names.empty() && door.roster.empty());
    EXPECT_EQ(log.lines(), std::vector<std::string>{"info: connecting as 'bob' / char 'Carla'"});
}

TEST_F(FrontDoorActions, ALoginThatCannotStartKeepsTheFailedConnectionAndSaysWhy) {
    connect::Connection& old = connect_in(K::Failed);
    host.start_error = "resolve 'nowhere': no address";
    test::LogCapture log("ov_client");
    auto p = parts();
    front_door_actions::enter_world(p);
    // When the host cannot start the new connection, the failed one stays in place and the error
    // goes both to the status line and to a warning log line.
    EXPECT_EQ(door.connection.get(), &old);
    EXPECT_EQ(door.status_line, "connect failed: resolve 'nowhere': no address");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"warning: connect failed: resolve 'nowhere': no address"});
    // The password set by the fixture must appear in no log line.
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("secret"), std::string::npos);
}

TEST_F(FrontDoorActions, NoLoginWhileTheConnectionIsOnItsWayOrChangingZones) {
    // Covers two phases still on the way in, and an in-world connection that has asked to bind to
    // a new zone; each must block a new login.
    for (auto [kind, zoning] :
         {std::pair{K::LoginWaitChat, false}, std::pair{K::ZoneAwaitProfile, false}, std::pair{K::InWorld, true}}) {
        connect::Connection& c = connect_in(kind);
        if (zoning) c.bind_requested_at = clock.now();
        door.status_line = "busy";
        auto p = parts();
        front_door_actions::enter_world(p);
        // Nothing is touched: the connection and the status stay the same, there is no zone clear
        // and no new config is opened.
        EXPECT_EQ(door.connection.get(), &c);
        EXPECT_EQ(door.status_line, "busy");
        EXPECT_TRUE(host.zone_clears.empty());
        EXPECT_TRUE(host.opened.empty());
    }
}

TEST_F(FrontDoorActions, WithoutAnAccountThePlayerWalksOfflineUnlessTheZoneFailed) {
    door.account.clear();
    auto p = parts();
    // Without an account, enter_world places the player offline instead of opening a connection.
    front_door_actions::enter_world(p);
    EXPECT_EQ(door.phase, Phase::InWorld);
    EXPECT_EQ(door.status_line, "offline — walking locally (no credentials)");
    EXPECT_EQ(host.offline_places, 1);
    EXPECT_FALSE(door.connection);
    EXPECT_TRUE(host.opened.empty());

    door.phase = Phase::Login;
    door.status_line.clear();
    // A recorded zone failure stops the offline walk: the phase stays Login and no second
    // placement happens, yet the zone clear at the start still runs.
    door.failure_progress = connect::Progress::asset_failure("dunmere2", "missing");
    front_door_actions::enter_world(p);
    EXPECT_EQ(door.phase, Phase::Login);
    EXPECT_EQ(host.offline_places, 1);
    EXPECT_EQ(host.zone_clears.size(), 2u) << "the common resets still run";
    EXPECT_TRUE(door.failure_progress);
}

TEST_F(FrontDoorActions, RetryDropsTheConnectionAndLogsInFromTheLoginPhase) {
    door.phase = Phase::CharacterSelect;
    connect_in(K::Failed);
    host.start_error = "refused";
    auto p = parts();
    // retry_login drops the connection first and then logs in as from the Login phase, so a failed
    // start leaves no connection at all.
    front_door_actions::retry_login(p);
    EXPECT_FALSE(door.connection) << "the failed one is gone even though the new one did not start";
    EXPECT_EQ(door.phase, Phase::Login);
    EXPECT_EQ(host.opened.size(), 1u);
}

TEST_F(FrontDoorActions, ServerChoiceAndBackToLogin) {
    door.phase = Phase::ServerSelect;
    door.servers = {{"10.0.0.1", "Quorvane", 1, 4}, {"10.0.0.2", "Other", 2, 9}};
    connect::Connection& c = connect_in(K::LoginWaitServerPick);
    auto p = parts();
    // Index 2 is past the end of the two servers and is ignored.
    front_door_actions::pick_server(p, 2);
    EXPECT_EQ(c.phase.kind, K::LoginWaitServerPick) << "beyond the list";
    front_door_actions::pick_server(p, 1);
    EXPECT_EQ(door.selected_server, 1u);
    // The connection takes the chosen entry's id (2, the third field of the second server) and
    // moves on to wait for play.
    EXPECT_EQ(c.server_id, 2u);
    EXPECT_EQ(c.phase.kind, K::LoginWaitPlay);

    // The connection has moved on from the list: it will not leave, nothing changes.
    front_door_actions::back_to_login(p);
    // back_to_login acts only while the connection is still at the server list.
    EXPECT_EQ(door.phase, Phase::ServerSelect);
    EXPECT_EQ(host.cancels, 0);

    connect_in(K::LoginWaitServerPick);
    door.character_names = {"Bob"};
    door.delete_prompt = character_select::DeletePrompt{character(0, "Bob")};
    door.status_line = "login: server list";
    // From the server list, back_to_login drops the connection, clears the servers, names, status
    // and any delete prompt, and cancels once.
    front_door_actions::back_to_login(p);
    EXPECT_EQ(door.phase, Phase::Login);
    EXPECT_FALSE(door.connection);
    EXPECT_TRUE(door.servers.empty() && door.character_names.empty() && door.status_line.empty());
    EXPECT_FALSE(door.delete_prompt);
    EXPECT_EQ(host.cancels, 1);
}

TEST_F(FrontDoorActions, SelectingKeepsTheNameAndPreviewInStep) {
    at_character_select();
    act(Tag::Select, false, 1);
    EXPECT_EQ(door.selected_character, 1u);
    EXPECT_EQ(door.character, "Carla");
    ASSERT_EQ(host.models.size(), 1u);
    // The model request carries race 5 and face 2 from Carla's entry, with 0 in the middle. The
    // materials are her first seven equipment values followed by weapon models 101 and 102, while
    // the ninth tint is kept.
    EXPECT_EQ(host.models[0], (std::array<std::uint32_t, 3>{5, 0, 2}));
    EXPECT_EQ(door.preview_materials, (std::array<std::uint32_t, 9>{1, 2, 3, 4, 5, 6, 7, 101, 102}));
    EXPECT_EQ(door.preview_tints[8], 19u);
    // The last weapon call pairs 1 with the secondary model, 102.
    EXPECT_EQ(host.weapons.back(), (std::pair<std::uint8_t, std::uint32_t>{1, 102}));

    act(Tag::Select, false, 1);
    EXPECT_EQ(host.models.size(), 1u) << "the same entry loads its model once";
    act(Tag::Select, false, 7);
    EXPECT_EQ(door.selected_character, 1u) << "beyond the names";

    // A name that is not the selected entry's: the preview shows nothing.
    door.character = "Zed";
    // ToggleRotation flips the rotation and redraws the preview. Because the name no longer
    // matches the selected entry, the preview is dropped and no model loads.
    const int drops = host.drops;
    act(Tag::ToggleRotation);
    EXPECT_TRUE(door.preview_rotate);
    EXPECT_FALSE(door.previewed);
    EXPECT_EQ(host.drops, drops + 1);
    EXPECT_EQ(host.models.size(), 1u);
}

TEST_F(FrontDoorActions, CreationOpensOnlyWithAFreeSlotAndClosingRestoresTheName) {
    at_character_select();
    // Opening creation clears the name field for the new character, and closing it restores the
    // selected entry's name.
    act(Tag::ToggleCreation);
    EXPECT_TRUE(door.creation_open);
    EXPECT_EQ(door.character, "");
    door.character = "Newname";
    act(Tag::ToggleCreation);
    EXPECT_FALSE(door.creation_open);
    EXPECT_EQ(door.character, "Bob") << "the typed name is discarded";

    // Eight names fill every slot, so creation stays closed.
    door.character_names.assign(8, "X");
    act(Tag::ToggleCreation);
    EXPECT_FALSE(door.creation_open) << "eight characters: no room";
}

TEST_F(FrontDoorActions, RaceRowsWrapOverWhatTheExpansionsOffer) {
    at_character_select();
    door.creation_open = true;
    // From the first row, PreviousRace wraps to 11, so 12 rows are offered without expansions.
    // Mask 1 adds row 12, whose model race is 128.
    act(Tag::PreviousRace);
    EXPECT_EQ(door.creation_race_index, 11u);
    door.expansion_mask = 1;
    act(Tag::NextRace);
    EXPECT_EQ(door.creation_race_index, 12u);
    EXPECT_EQ(host.models.back()[0], 128u);
    // With the mask back at 0, the preview after the gender toggle clamps row 12 to 11; the model
    // sent is race 12, gender 1, face 0.
    door.expansion_mask = 0;
    act(Tag::ToggleGender);
    EXPECT_EQ(door.creation_race_index, 11u) << "clamped by the next creation preview";
    EXPECT_EQ(door.creation_gender, 1);
    EXPECT_EQ(host.models.back(), (std::array<std::uint32_t, 3>{12, 1, 0}));
    // The flag picks the direction: false steps back from 0 and wraps to 7, and true steps forward
    // from 7 and wraps to 0.
    act(Tag::CycleFace, false);
    EXPECT_EQ(door.creation_face, 7);
    act(Tag::CycleFace, true);
    EXPECT_EQ(door.creation_face, 0);
    EXPECT_EQ(door.preview_materials, (std::array<std::uint32_t, 9>{})) << "the creation preview wears nothing";
}

TEST_F(FrontDoorActions, DeletionAsksFirstAndNeverDeletesAChangedCharacter) {
    at_character_select();
    // AskDelete opens a prompt holding a copy of the selected entry.
    act(Tag::AskDelete);
    ASSERT_TRUE(door.delete_prompt);
    EXPECT_EQ(door.delete_prompt->character.name, "Bob");

    // While the prompt shows only its own buttons count.
    act(Tag::Select, false, 1);
    EXPECT_EQ(door.selected_character, 0u);

    // The list was refreshed and Bob levelled meanwhile: the prompt goes, nothing is sent.
    door.roster[0].level = 11;
    act(Tag::ConfirmDelete);
    EXPECT_FALSE(door.delete_prompt);
    EXPECT_FALSE(door.connection->pending_delete);

    act(Tag::AskDelete);
    act(Tag::ConfirmDelete);
    // A confirmed deletion is queued on the connection under the character's name, and the prompt
    // stays until pending_delete is cleared.
    ASSERT_TRUE(door.connection->pending_delete);
    EXPECT_EQ(door.connection->pending_delete->name, "Bob");
    EXPECT_TRUE(door.delete_prompt) << "shown while the deletion is outstanding";
    act(Tag::CancelDelete);
    EXPECT_TRUE(door.delete_prompt) << "no action while a deletion waits for the server";

    door.connection->pending_delete.reset();
    act(Tag::CancelDelete);
    EXPECT_FALSE(door.delete_prompt);

    // A connection that cannot take the request (it left character select): the player is told.
    act(Tag::AskDelete);
    // At a phase past character select, the confirm is refused with a status sentence and the
    // prompt remains.
    door.connection->phase = K::WorldWaitZoneInfo;
    act(Tag::ConfirmDelete);
    EXPECT_EQ(door.status_line, "Deleting Bob could not be queued for the server.");
    EXPECT_TRUE(door.delete_prompt);
    act(Tag::CancelDelete);

    // The selection must be the named character.
    door.character = "Carla";
    act(Tag::AskDelete);
    EXPECT_FALSE(door.delete_prompt);
}

TEST_F(FrontDoorActions, EnteringNeedsAnExistingCharacter) {
    at_character_select();
    // A name missing from the roster leaves the connection at character select and sets a status
    // hint.
    door.character = "Nobody";
    act(Tag::EnterWorld);
    EXPECT_EQ(door.status_line, "Select an existing character. Create a new one before entering.");
    EXPECT_EQ(door.connection->phase.kind, K::WorldCharSelect);

    door.character = "Carla";
    // A roster name moves the connection on to wait for zone info and sets the config's character.
    act(Tag::EnterWorld);
    EXPECT_EQ(door.connection->phase.kind, K::WorldWaitZoneInfo);
    EXPECT_EQ(door.connection->config.character, "Carla");
}

TEST_F(FrontDoorActions, CreatingShowsTheDraftsRefusal) {
    at_character_select();
    act(Tag::ToggleCreation);
    door.character = "Jo";
    // Two letters fail the length rule. The mixed-case name fails another rule with its own
    // sentence, and nothing is queued.
    act(Tag::CreateCharacter);
    EXPECT_EQ(door.status_line, "Use a name of 4-15 letters.");
    door.character = "mIXEDcase";
    act(Tag::CreateCharacter);
    EXPECT_FALSE(door.connection->pending_create);
    EXPECT_FALSE(door.status_line.empty());
    EXPECT_NE(door.status_line, "Use a name of 4-15 letters.");
}

TEST_F(FrontDoorActions, BackToServersLogsInAgainWithoutAutomaticEntry) {
    at_character_select();
    door.auto_enter = true;
    // BackToServers turns off automatic entry for both the door and the new login config, then
    // logs in again from Login with the roster cleared.
    act(Tag::BackToServers);
    EXPECT_FALSE(door.auto_enter);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_FALSE(host.opened[0].auto_enter);
    EXPECT_EQ(door.phase, Phase::Login);
    EXPECT_TRUE(door.roster.empty());

    // From creation, or while the connection will not let go, nothing happens.
    at_character_select();
    // Open creation, or a creation waiting on the connection, blocks the action: no new login is
    // opened and the phase stays.
    door.creation_open = true;
    act(Tag::BackToServers);
    door.creation_open = false;
    door.connection->pending_create = connect::PendingCreate{"Newbie", std::nullopt};
    act(Tag::BackToServers);
    EXPECT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(door.phase, Phase::CharacterSelect);
}

}  // namespace
