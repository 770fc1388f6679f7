// What the servers told this client during a login: the game-state modules, each owning its own
// data, gathered in one value the application object holds. Every member is a module's own state
// type; behaviour lives in the modules, never here.
#pragma once

#include "game/chat_log.hpp"

namespace ov::game {

struct Session {
    chat_log::Log chat;  ///< every sentence of events and actions
};

}  // namespace ov::game
