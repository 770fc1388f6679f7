// What the servers told this client during a login: the game-state modules, each owning its own
// data, gathered in one value the application object holds. Every member is a module's own state
// type; behaviour lives in the modules, never here.
#pragma once

#include "game/chat_log.hpp"
#include "game/entity.hpp"
#include "game/entity_events.hpp"
#include "game/zone_objects.hpp"

namespace ov::game {

struct Session {
    chat_log::Log chat;                   ///< every sentence of events and actions
    entity::World actors;                 ///< every actor of the zone; renewed with the zone runtime
    entity::Player player;                ///< the player's share of the actor events
    entity::AnimationRecords animations;  ///< protocol animations of other actors; zone-scoped
    zone_objects::State zone_objects;     ///< door list and ground objects; zone-scoped
};

}  // namespace ov::game
