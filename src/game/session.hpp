// What the servers told this client during a login: the game-state modules, each owning its own
// data, gathered in one value the application object holds. Every member is a module's own state
// type; behaviour lives in the modules, never here.
#pragma once

#include "game/book.hpp"
#include "game/camp.hpp"
#include "game/casting.hpp"
#include "game/character.hpp"
#include "game/chat_log.hpp"
#include "game/crafting.hpp"
#include "game/discipline_reuse.hpp"
#include "game/entity.hpp"
#include "game/entity_events.hpp"
#include "game/guild.hpp"
#include "game/inspection.hpp"
#include "game/inventory.hpp"
#include "game/loot.hpp"
#include "game/merchant.hpp"
#include "game/observer.hpp"
#include "game/pet.hpp"
#include "game/raid.hpp"
#include "game/social.hpp"
#include "game/social_macro.hpp"
#include "game/spell_ready.hpp"
#include "game/spellbook.hpp"
#include "game/tracking.hpp"
#include "game/trade.hpp"
#include "game/zone_flow.hpp"
#include "game/zone_objects.hpp"

namespace ov::game {

struct Session {
    chat_log::Log chat;                    ///< every sentence of events and actions
    character::State character;            ///< profile, buffs, mana, endurance, experience, surname
    casting::State casting;                ///< every actor's cast and the player's cast bar
    spell_ready::Gems gems;                ///< when each spell gem may cast again
    spellbook::State spellbook;            ///< the book window's selection and pending swap or delete
    spellbook::Requests spell_requests;    ///< scribe or memorise request, memorise pick, learning, posture
    discipline::Reuse discipline_reuse;    ///< when each discipline reuse group is ready
    guild::State guild;                    ///< guild roster and presence
    raid::State raid;                      ///< raid membership and window
    pet::State pet;                        ///< the player's pet and its buffs
    tracking::Tracking tracking;           ///< trackable spawns, the tracked one and the options in force
    entity::World actors;                  ///< every actor of the zone; renewed with the zone runtime
    entity::Player player;                 ///< the player's share of the actor events, own spawn id
    entity::AnimationRecords animations;   ///< protocol animations of other actors; zone-scoped
    zone_objects::State zone_objects;      ///< door list and ground objects; zone-scoped
    inventory::State inventory;            ///< items by slot, the cursor item and its queue
    merchant::MerchantSession merchant;    ///< the shop being used and its pending transaction
    trade::State trade;                    ///< the trade partner, requests and both offers
    loot::State loot;                      ///< the corpse being looted, its items and coins
    crafting::WorldState world_container;  ///< the open world container and the pending open
    crafting::Combine combine;             ///< a manual combine waiting for its answer
    book::Reader books;                    ///< the open book or note and the requested title
    social::State social;                  ///< last tell sender, group, pending invitation and offer
    hotbar::Runner social_runner;          ///< the running social's remaining lines
    inspection::State inspection;          ///< the inspect target and its last answer
    zone_flow::State zone;                 ///< the zone's names, environment, zone points, weather
    camp::Countdown camp;                  ///< the running camp countdown and its destination
    observer::Observer observer;           ///< the observed group from its status file; the mentor follow
};

}  // namespace ov::game
