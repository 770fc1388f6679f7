// The server events the front door owns: one handler per event kind, called by the event table
// (app/event_table.cpp). Kept apart from front_door.hpp so that only the table pays for the
// event header.
#pragma once

#include "game/front_door.hpp"
#include "net/event.hpp"

namespace ov::front_door {

/// Logged; the newest status text becomes the status line, except the log-only "net: " lines.
void on_status(FrontDoor& door, const connect::Event::Status& e);
/// Logged; the server list is replaced and its first row selected.
void on_server_list(FrontDoor& door, const connect::Event::ServerList& e);
/// The account's names: the delete prompt closes, the character to enter is looked up in the
/// list (creation keeps the name being created), logged.
void on_character_names(FrontDoor& door, const connect::Event::CharacterNames& e);
/// The roster replaces the rows and the preview is forgotten. True when the caller should
/// build the preview of the selected character (creation is not open).
bool on_character_roster(FrontDoor& door, const connect::Event::CharacterRoster& e);
/// The expansions; a race row beyond what creation now offers goes back to the first.
void on_expansion_mask(FrontDoor& door, const connect::Event::ExpansionMask& e);
/// In world: phase 3 and "in world ({})".
void on_entered_world(FrontDoor& door, const connect::Event::EnteredWorld& e);

}  // namespace ov::front_door
