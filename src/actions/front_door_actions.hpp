// The front-door actions: what carries the player from the login screen to the world. The login
// (or the offline walk without an account), the choice of a server, the way back to the login
// screen, and everything the character-select, creation and delete-confirmation screens can
// ask for, with the two routines that keep the character preview in step with the selection.
// The screens and the key dispatch call these; the screens change nothing themselves.
#pragma once

#include <cstddef>

#include "actions/host.hpp"
#include "ui/roster_action.hpp"

namespace ov::front_door_actions {

/// The status line of the offline walk.
inline constexpr const char* kOfflineStatus = "offline — walking locally (no credentials)";
/// The status line when Enter World has no existing character to enter.
inline constexpr const char* kSelectFirst = "Select an existing character. Create a new one before entering.";
/// Creation is offered while the account holds fewer characters than this.
inline constexpr std::size_t kMaxCharacters = 8;

/// The login: with an account name a new connection starts (the old one is kept when the new
/// one cannot start); without one the player walks the start-up zone offline. Nothing happens
/// while a connection is on its way somewhere or waits for a zone change.
void enter_world(actions::Parts& p);

/// The server at `index` of the list is chosen (and asked for when connected); the click plays.
void pick_server(actions::Parts& p, std::size_t index);

/// From the server list back to the login screen, when the connection lets go of it.
void back_to_login(actions::Parts& p);

/// The connecting overlay's Back to login: the stored failure and the connection dropped, the
/// login screen with an empty status line, the zone's name forgotten and its ambience and music
/// stopped.
void abandon_to_login(actions::Parts& p);

/// The connecting overlay's Retry: the connection is dropped and a new login starts from the
/// login phase.
void retry_login(actions::Parts& p);

/// One result of the character-select, creation or delete-confirmation screens.
void handle_char_action(actions::Parts& p, const screens::RosterAction& action);

/// Enters the selected character, or says what is missing.
void enter_selected_character(actions::Parts& p);

/// Sends the creation form, or puts the draft's refusal in the status line.
void submit_character_create(actions::Parts& p);

/// The next or previous class the catalogue allows the chosen race.
void cycle_creation_class(actions::Parts& p, bool forward);

/// The draft follows the form (race, class, gender) and the preview loads the chosen model.
void sync_creation_preview(actions::Parts& p);

/// The preview shows the selected roster entry, dressed and armed; a model is loaded only when
/// the entry changed.
void sync_roster_preview(actions::Parts& p);

}  // namespace ov::front_door_actions
