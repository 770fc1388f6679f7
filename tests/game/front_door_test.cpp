// The front door's operations: leaving the server list, abandoning a failed connection, choosing
// a row, logging out, and which screens take typing.
#include "game/front_door.hpp"

#include <gtest/gtest.h>

#include "common/clock.hpp"
#include "game/front_door_events.hpp"
#include "net/connect.hpp"

namespace {

using namespace ov;
using front_door::FrontDoor;
using front_door::Phase;
using K = connect::Phase::Kind;

// Fixture pairing a manual clock with a FrontDoor that starts with two server rows and a non-empty
// status line, so the tests can see both get cleared.
struct Door {
    ManualClock clock;
    FrontDoor door;
    Door() {
        door.servers = {{"10.0.0.1", "Quorvane Classic", 1, 42}, {"10.0.0.2", "Quorvane PvP (Red)", 2, 7}};
        door.status_line = "login: server list";
    }
    // Replaces any existing connection with a fresh one on the fixture's clock and forces its
    // phase, placing the door at any point of the login handshake without network traffic.
    void connect_in(K kind) {
        door.connection = std::make_unique<connect::Connection>(connect::Config{}, clock);
        door.connection->phase = kind;
    }
};

// back_to_login is refused both with no connection and once the connection is past waiting for a
// server pick. On success it resets the phase and drops the connection, the server list, the
// status line and an open creation screen together.
TEST(FrontDoor, BackToLoginOnlyFromTheServerListWhenTheConnectionLetsGo) {
    Door d;
    d.door.phase = Phase::ServerSelect;
    EXPECT_FALSE(d.door.back_to_login()) << "no connection to leave";
    d.connect_in(K::LoginWaitPlay);
    EXPECT_FALSE(d.door.back_to_login()) << "a server was already chosen";
    // A refused call leaves the phase untouched.
    EXPECT_EQ(d.door.phase, Phase::ServerSelect);

    d.connect_in(K::LoginWaitServerPick);
    d.door.creation_open = true;
    EXPECT_TRUE(d.door.back_to_login());
    EXPECT_EQ(d.door.phase, Phase::Login);
    EXPECT_FALSE(d.door.connection);
    EXPECT_TRUE(d.door.servers.empty());
    EXPECT_TRUE(d.door.status_line.empty());
    EXPECT_FALSE(d.door.creation_open);
}

// Abandoning works from any phase, even in world, and also clears failure_progress, so neither the
// connecting overlay nor its progress survives it.
TEST(FrontDoor, AbandoningForgetsTheConnectionAndTheStoredFailure) {
    Door d;
    d.door.phase = Phase::InWorld;
    d.connect_in(K::InWorld);
    d.door.failure_progress = connect::Progress::asset_failure("dunmere2", "missing");
    // A stored failure keeps the overlay up and supplies progress marked failed.
    EXPECT_TRUE(d.door.connecting_overlay_shown());
    ASSERT_TRUE(d.door.overlay_progress());
    EXPECT_TRUE(d.door.overlay_progress()->failed);
    d.door.abandon_to_login();
    EXPECT_EQ(d.door.phase, Phase::Login);
    EXPECT_FALSE(d.door.connection);
    EXPECT_FALSE(d.door.failure_progress);
    EXPECT_FALSE(d.door.connecting_overlay_shown());
    EXPECT_FALSE(d.door.overlay_progress());
}

// choose_server ignores an index at or past the end of the two-row list rather than clamping it.
TEST(FrontDoor, ChoosingARowBeyondTheListChangesNothing) {
    Door d;
    d.door.choose_server(1);
    EXPECT_EQ(d.door.selected_server, 1u);
    d.door.choose_server(2);
    EXPECT_EQ(d.door.selected_server, 1u);
    // With a connection waiting for a pick, choosing row 0 hands that row's value 1 to the
    // connection's server_id.
    d.connect_in(K::LoginWaitServerPick);
    d.door.choose_server(0);
    EXPECT_EQ(d.door.connection->server_id, 1u);
}

// logout fails without a connection and also with a connection that is still at character select.
TEST(FrontDoor, LogoutNeedsAConnectionInWorld) {
    Door d;
    EXPECT_FALSE(d.door.connection_present());
    EXPECT_FALSE(d.door.logout());
    d.connect_in(K::WorldCharSelect);
    EXPECT_TRUE(d.door.connection_present());
    EXPECT_FALSE(d.door.logout()) << "the connection sends the logout only in world";
}

// Typing is taken only on the login screen and on character select while creation is open; every
// other listed case refuses it.
TEST(FrontDoor, TextEntryOnTheLoginAndCreationScreens) {
    struct Case {
        Phase phase;
        bool creation_open;
        bool text;
    };
    for (const auto& c : {Case{Phase::Login, false, true}, Case{Phase::ServerSelect, false, false},
                          Case{Phase::CharacterSelect, false, false}, Case{Phase::CharacterSelect, true, true},
                          Case{Phase::InWorld, false, false}}) {
        // A fresh FrontDoor for each case, so no field carries over between rows.
        FrontDoor door;
        door.phase = c.phase;
        door.creation_open = c.creation_open;
        EXPECT_EQ(door.text_entry_active(), c.text) << int(c.phase) << " " << c.creation_open;
    }
}

}  // namespace

namespace {

using ov::connect::Event;

// on_character_names finds the current character's index in the new list, closes any delete
// prompt, and closes creation once the name being created shows up.
TEST(FrontDoorEvents, TheCharacterToEnterIsLookedUpInTheNames) {
    FrontDoor d;
    d.character = "Carla";
    d.delete_prompt = ov::character_select::DeletePrompt{};
    on_character_names(d, Event::CharacterNames{{"Bob", "Carla"}});
    EXPECT_EQ(d.selected_character, 1u);
    EXPECT_EQ(d.character, "Carla");
    EXPECT_FALSE(d.delete_prompt) << "a new list closes the delete prompt";

    // The name being created is kept while creation is open.
    d.character = "Newbie";
    d.creation_open = true;
    on_character_names(d, Event::CharacterNames{{"Bob", "Carla"}});
    EXPECT_EQ(d.character, "Newbie");
    // While creating, the name is kept even though the list lacks it, and the selection falls back
    // to index 0.
    EXPECT_EQ(d.selected_character, 0u);
    // The created character arrives: creation closes on it.
    on_character_names(d, Event::CharacterNames{{"Bob", "Carla", "Newbie"}});
    EXPECT_FALSE(d.creation_open);
    EXPECT_EQ(d.selected_character, 2u);

    // Not on the list and creation closed: the first name, or none for an empty list.
    d.character = "Gone";
    on_character_names(d, Event::CharacterNames{{"Bob"}});
    EXPECT_EQ(d.character, "Bob");
    on_character_names(d, Event::CharacterNames{{}});
    EXPECT_EQ(d.character, "");
    // Names compare byte for byte.
    d.character = "bob";
    on_character_names(d, Event::CharacterNames{{"Ann", "Bob"}});
    // Because "bob" differs from "Bob" in case, the lookup misses and the first name, "Ann", is
    // taken.
    EXPECT_EQ(d.character, "Ann");
}

// The roster handler stores the list and drops the previewed character. It returns true outside
// creation and false while creation is open.
TEST(FrontDoorEvents, TheRosterForgetsThePreviewAndAsksForOneOutsideCreation) {
    FrontDoor d;
    ov::character_select::Character bob;
    bob.name = "Bob";
    d.previewed = bob;
    EXPECT_TRUE(on_character_roster(d, Event::CharacterRoster{{bob}}));
    EXPECT_EQ(d.roster.size(), 1u);
    EXPECT_FALSE(d.previewed);
    d.creation_open = true;
    EXPECT_FALSE(on_character_roster(d, Event::CharacterRoster{{}}));
}

// A new expansion mask keeps the race index while it is still in range and resets it to 0
// otherwise; under mask 0, index 12 no longer fits.
TEST(FrontDoorEvents, TheExpansionMaskBoundsTheRaceChoice) {
    FrontDoor d;
    d.creation_race_index = 12;
    on_expansion_mask(d, Event::ExpansionMask{1});
    EXPECT_EQ(d.creation_race_index, 12u) << "13 races with the first expansion";
    on_expansion_mask(d, Event::ExpansionMask{0});
    EXPECT_EQ(d.creation_race_index, 0u);
}

// Entering the world moves the phase to InWorld and builds the status line from the character
// name.
TEST(FrontDoorEvents, EnteringTheWorldSetsThePhaseAndTheStatus) {
    FrontDoor d;
    d.character = "Bob";
    on_entered_world(d, Event::EnteredWorld{});
    EXPECT_EQ(d.phase, Phase::InWorld);
    EXPECT_EQ(d.status_line, "in world (Bob)");
}

}  // namespace
