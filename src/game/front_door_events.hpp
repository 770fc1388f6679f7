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

}  // namespace ov::front_door
