// Server events applied through one table indexed by the event kind.
//
// Convention for game-state modules. A module that owns the data an event changes declares its
// handler beside its state, in a header of its own that includes net/event.hpp (for example
// game/front_door_events.hpp), taking its state and only the narrow dependencies it needs:
//
//     void apply(<its state>&, const connect::Event::<Kind>&, <narrow deps>...);
//     // or a named one: void on_<kind>(<its state>&, const connect::Event::<Kind>&, ...);
//
// and replaces the kind's empty overload below with ONE line that forwards to it, passing the
// dependencies from `State`, e.g.
//
//     void apply(State& s, const E::ChatLine& e) { chat::on_chat_line(s.session.chat, e); }
//
// Every kind has exactly one overload here, in tag order. There is no generic fallback: a kind
// added to `connect::Event::Payload` without an overload here does not compile (the deleted
// template below is chosen and named in the error). A kind deliberately ignored keeps an empty
// overload with a one-line reason. The per-frame step (State::update) hands each event of
// `connect::Connection::step` to `State::handle_net_event`, which looks the table up.
#include <array>
#include <cstddef>
#include <utility>
#include <variant>

#include "app/state.hpp"
#include "common/log.hpp"
#include "frame/player_avatar.hpp"
#include "frame/renderers.hpp"
#include "game/book_events.hpp"
#include "game/character_events.hpp"
#include "game/crafting_events.hpp"
#include "game/entity_events.hpp"
#include "game/front_door_events.hpp"
#include "game/guild_events.hpp"
#include "game/inspection_events.hpp"
#include "game/inventory_events.hpp"
#include "game/loot_events.hpp"
#include "game/merchant_events.hpp"
#include "game/pet_events.hpp"
#include "game/raid_events.hpp"
#include "game/social_events.hpp"
#include "game/tracking_events.hpp"
#include "game/trade_events.hpp"
#include "game/zone_flow.hpp"
#include "game/zone_objects.hpp"
#include "net/connect.hpp"
#include "net/event.hpp"
#include "world/light_sources.hpp"

namespace ov::app {
namespace {

using E = connect::Event;

// The game data tables (absent when they could not be loaded: then no spell has a name or a
// timing). The player's own spawn id is the actor events' (set when the player is placed).
const db::Db* game_data(const State& s) { return s.db.get(); }
std::uint16_t own_spawn(const State& s) { return s.session.player.spawn_id; }
std::uint64_t now_ms(const State& s) { return s.clocks.milliseconds_since_start(); }
float now_s(const State& s) { return static_cast<float>(s.clocks.seconds_since_start()); }
// Hands a game-state handler's message to the connection: unsequenced, false without one.
auto send_to(State& s) {
    return [&s](std::uint16_t opcode, ByteSpan payload) {
        return s.front_door.connection && s.front_door.connection->send_raw(opcode, payload);
    };
}
// The player's pocket coins (platinum first), while a profile is known.
coins::PlatinumFirst* pocket(State& s) {
    auto& profile = s.session.character.profile;
    return profile ? &profile->coins : nullptr;
}

// An actor that left or died: the pet and tracking forget it; losing the tracked actor is said.
entity::SpawnSteps actor_gone(State& s) {
    return [&s](std::uint16_t id) {
        s.session.pet.removed(id);
        if (const auto notice = s.session.tracking.removed(id)) s.tracking_notice(*notice);
    };
}
// An actor that died or changed owner stops being the player's pet.
entity::SpawnSteps pet_released(State& s) {
    return [&s](std::uint16_t id) { s.session.pet.removed(id); };
}

// A kind without its own overload below picks this one and fails the build.
template <class Kind>
void apply(State&, const Kind&) = delete;

void apply(State& s, const E::Status& e) { front_door::on_status(s.front_door, e); }
void apply(State& s, const E::ServerList& e) { front_door::on_server_list(s.front_door, e); }
// Deliberately nothing: the connection has already switched to the zone server.
void apply(State&, const E::ZoneServer&) {}
// The player model takes the profile's race, gender and face.
void apply(State& s, const E::PlayerProfile& e) {
    auto& g = s.session;
    if (const auto look = character::apply(g.character, g.gems, g.spellbook, g.spell_requests, g.casting, g.guild, e,
                                           game_data(s), now_ms(s)))
        s.set_player_model(look->race, static_cast<std::uint8_t>(look->gender), look->face);
}
void apply(State& s, const E::SpellGemAck& e) {
    auto& g = s.session;
    character::apply(g.character, g.gems, g.spell_requests, g.casting, g.chat, e, game_data(s), own_spawn(s),
                     now_ms(s));
}
void apply(State& s, const E::LinkedSpellReuse& e) { character::apply(s.session.gems, e, now_ms(s)); }
void apply(State& s, const E::DisciplineList& e) { character::apply(s.session.character, e); }
void apply(State& s, const E::DisciplineReuse& e) { character::apply(s.session.discipline_reuse, e, now_ms(s)); }
void apply(State& s, const E::SpellbookSwapped& e) {
    character::apply(s.session.character, s.session.spellbook, s.session.chat, e);
}
void apply(State& s, const E::SpellDeleted& e) {
    character::apply(s.session.character, s.session.spellbook, s.session.spell_requests, s.session.chat, e);
}
void apply(State& s, const E::SpawnList& e) { entity::apply(s.session.actors, e); }
void apply(State& s, const E::NewSpawn& e) { entity::apply(s.session.actors, e); }
void apply(State& s, const E::SpawnPosition& e) { entity::apply(s.session.actors, e); }
void apply(State& s, const E::DeleteSpawn& e) {
    entity::apply(s.session.actors, s.session.animations, e, actor_gone(s));
}
void apply(State& s, const E::CharacterNames& e) { front_door::on_character_names(s.front_door, e); }
void apply(State& s, const E::CharacterRoster& e) {
    if (front_door::on_character_roster(s.front_door, e)) s.sync_roster_preview();
}
void apply(State& s, const E::ExpansionMask& e) { front_door::on_expansion_mask(s.front_door, e); }
void apply(State& s, const E::NewZone& e) { s.on_new_zone(e.short_name, e.long_name); }
void apply(State& s, const E::ZoneEnvironment& e) { s.apply_sky_zone(zone_flow::apply(s.session.zone, e)); }
void apply(State& s, const E::ZonePoints& e) { zone_flow::apply(s.session.zone, e); }
void apply(State& s, const E::EnteredWorld& e) { front_door::on_entered_world(s.front_door, e); }
// A confirmed target is considered at once.
void apply(State& s, const E::TargetConfirmed& e) {
    entity::apply(s.session.player, e);
    s.consider_target();
}
void apply(State& s, const E::LogoutConfirmed&) { s.on_logout_confirmed(); }
void apply(State& s, const E::ChannelMessage& e) {
    social::apply(s.session.social, s.session.chat, e, s.front_door.character);
}
void apply(State& s, const E::ZoneChangeApproved& e) { s.on_zone_change_approved(e.zone_id); }
void apply(State& s, const E::ZoneRequestFromServer& e) { s.on_zone_request(e.zone_id, e.x, e.y, e.z); }
// A changed worn material dresses the player model again.
void apply(State& s, const E::CharInventory& e) {
    if (auto& log = log::get("ov_client"); log.should_log(spdlog::level::info))
        log.info("inventory: {} items, equipment light {}", e.items.size(), lighting::inventory_light(e.items));
    if (inventory::apply(s.session.inventory, s.session.player.worn_materials, e)) s.refresh_player_equipment();
}
void apply(State& s, const E::ItemRemoved& e) { inventory::apply(s.session.inventory, e); }
void apply(State& s, const E::HpPercent& e) { entity::apply(s.session.actors, e); }
void apply(State& s, const E::HpExact& e) {
    entity::apply(s.session.actors, s.session.player, s.front_door.character, e);
}
void apply(State& s, const E::Death& e) {
    entity::apply(s.session.actors, s.session.player, s.session.chat, e, actor_gone(s));
}
// The player's own corpse: the player lies where the server says, lowered to the model origin,
// and a jump in progress ends.
void apply(State& s, const E::BecomeCorpse& e) {
    if (auto at = entity::apply(s.session.actors, s.session.player, e, actor_gone(s))) s.move_to_corpse(*at);
}
void apply(State& s, const E::MovementHold& e) { s.on_movement_hold(e.milliseconds); }
void apply(State& s, const E::ReturnToBind& e) { s.on_return_to_bind(e.bind); }
void apply(State& s, const E::Damage& e) {
    entity::apply(s.session.actors, s.session.player, s.session.chat, e, [&s] { s.cancel_camp(); });
}
void apply(State& s, const E::ActionAnimationHold& e) { entity::apply(s.session.player, e, now_s(s)); }
// The player's clip for the action and its length come from the player model, when loaded.
void apply(State& s, const E::Animation& e) {
    const entity::PlayerClip clip = [&s](std::uint8_t action,
                                         const std::string& fallback) -> std::optional<entity::ActionClip> {
        const skinned::SkinnedModel* model =
            s.renderers && s.renderers->avatar.model ? &*s.renderers->avatar.model : nullptr;
        if (!model) return std::nullopt;
        std::string name = player_avatar::vantrel_action_clip(*model, action, fallback);
        const float seconds = model->animation_duration(name);
        return entity::ActionClip{std::move(name), seconds};
    };
    entity::apply(s.session.player, s.session.animations, e, now_s(s), clip);
}
void apply(State& s, const E::SpawnAppearance& e) {
    entity::apply(s.session.actors, s.session.player, e, pet_released(s));
}
void apply(State& s, const E::SpawnStateFlags& e) { entity::apply(s.session.actors, s.session.player, e, now_s(s)); }
void apply(State& s, const E::SpawnRename& e) {
    entity::apply(s.session.actors, s.session.player, s.front_door.character, e);
}
void apply(State& s, const E::PlayerResources& e) {
    character::apply(s.session.character, s.session.gems, s.session.casting, e, own_spawn(s), now_ms(s));
}
void apply(State& s, const E::CappedPair& e) { character::apply(s.session.character, e); }
void apply(State& s, const E::ConsiderResult& e) {
    entity::apply(s.session.actors, s.session.player, s.session.chat, e);
}
// The door list replaces the door scene.
void apply(State& s, const E::Doors& e) {
    zone_objects::apply(s.session.zone_objects, e);
    s.load_doors();
}
void apply(State& s, const E::DoorMotion& e) { s.move_door(e.door_id, e.action); }
void apply(State& s, const E::LootResponse& e) {
    loot::apply(s.session.loot, s.session.chat, s.interface.open_window, e);
}
void apply(State& s, const E::ItemPacket& e) {
    auto& g = s.session;
    inventory::apply(g.inventory, g.merchant, g.trade, g.loot, g.world_container, e);
}
void apply(State& s, const E::LootSessionEnd& e) { loot::apply(s.session.loot, s.interface.open_window, e); }
void apply(State& s, const E::LootItemEcho& e) { loot::apply(s.session.loot, e); }
void apply(State& s, const E::MerchantOpen& e) { merchant::apply(s.session.merchant, s.interface.open_window, e); }
void apply(State& s, const E::MerchantEnd& e) { merchant::apply(s.session.merchant, s.interface.open_window, e); }
void apply(State& s, const E::ShopTransaction& e) {
    merchant::apply(s.session.merchant, s.session.inventory.items, pocket(s), s.session.chat, e);
}
void apply(State& s, const E::MerchantStockRemoved& e) { merchant::apply(s.session.merchant, e); }
void apply(State& s, const E::GroupUpdate& e) {
    social::apply(s.session.social, s.session.chat, e, s.front_door.character);
}
void apply(State& s, const E::GroupInvite& e) { social::apply(s.session.social, s.session.chat, e); }
void apply(State& s, const E::BeginCast& e) {
    character::apply(s.session.casting, s.session.chat, e, game_data(s), own_spawn(s), now_s(s),
                     [&s] { s.cancel_camp(); });
}
void apply(State& s, const E::SpellInterrupted& e) {
    character::apply(s.session.casting, s.session.chat, e, own_spawn(s));
}
void apply(State& s, const E::Buff& e) {
    character::apply(s.session.character, s.session.chat, e, game_data(s), own_spawn(s));
}
void apply(State& s, const E::WearChange& e) {
    if (entity::apply(s.session.actors, s.session.player, e)) s.refresh_player_equipment();
}
// The player's own illusion rebuilds the player model with its race and gender (face 0).
void apply(State& s, const E::Illusion& e) {
    if (entity::apply(s.session.actors, s.session.player, e)) s.set_player_model(e.word68, e.bytes72[0], 0);
}
void apply(State& s, const E::GroundSpawn& e) { zone_objects::apply(s.session.zone_objects, e); }
// A removed object can no longer be opened: a pending open of it is dropped.
void apply(State& s, const E::GroundSpawnRemoved& e) {
    zone_objects::apply(s.session.zone_objects, e);
    s.session.world_container.object_removed(e.object_id);
}
void apply(State& s, const E::MoneyUpdate& e) { character::apply(s.session.character, e); }
void apply(State& s, const E::Raid& e) { raid::apply(s.session.raid, e); }
void apply(State& s, const E::GuildRoster& e) { guild::apply(s.session.guild, e); }
void apply(State& s, const E::GuildPresence& e) { guild::apply(s.session.guild, e); }
void apply(State& s, const E::TrackingList& e) { tracking::apply(s.session.tracking, e, s.session.actors); }
void apply(State& s, const E::PetBuffs& e) { pet::apply(s.session.pet, e); }
void apply(State& s, const E::PetCharm& e) { pet::apply(s.session.pet, s.session.actors, e, own_spawn(s)); }
void apply(State& s, const E::CombineResult& e) { crafting::apply(s.session.combine, e); }
// An opened container shows beside the inventory window instead of the open bag.
void apply(State& s, const E::WorldContainerOpen& e) {
    auto& g = s.session;
    if (crafting::apply(g.world_container, g.inventory.items, g.chat, s.interface.open_window, e, own_spawn(s))) {
        s.interface.open_bag.reset();
        s.cancel_input();
    }
}
void apply(State& s, const E::WorldContainerCleared& e) {
    crafting::apply(s.session.world_container, s.session.inventory.items, e);
}
void apply(State& s, const E::TradeRequest& e) {
    auto& g = s.session;
    const trade::Player player{own_spawn(s), g.player.dead, g.inventory.cursor.has_value()};
    trade::apply(g.trade, g.chat, s.interface.open_window, e, g.actors, player, send_to(s));
}
void apply(State& s, const E::TradeStarted& e) { trade::apply(s.session.trade, s.interface.open_window, e); }
void apply(State& s, const E::TradeCoins& e) { trade::apply(s.session.trade, e, own_spawn(s)); }
void apply(State& s, const E::TradePartnerAccepted& e) { trade::apply(s.session.trade, e); }
void apply(State& s, const E::TradeBusy& e) { trade::apply(s.session.trade, s.session.chat, e, own_spawn(s)); }
void apply(State& s, const E::TradeFinished& e) {
    auto& g = s.session;
    trade::apply(g.trade, g.inventory.items, g.chat, s.interface.open_window, e, own_spawn(s), send_to(s));
}
void apply(State& s, const E::TimeOfDay& e) { zone_flow::apply(s.clocks.world_clock, e); }
void apply(State& s, const E::Weather& e) { zone_flow::apply(s.session.zone, s.session.chat, e); }
void apply(State& s, const E::LevelUp& e) { character::apply(s.session.character, s.session.chat, e); }
void apply(State& s, const E::SkillUpdate& e) { character::apply(s.session.character, e); }
void apply(State& s, const E::FoodAndWater& e) { character::apply(s.session.character, e); }
void apply(State& s, const E::Surname& e) { character::apply(s.session.character, e, s.front_door.character); }
void apply(State& s, const E::ChatLine& e) { social::apply(s.session.chat, e); }
// The book's text replaces the item inspection view.
void apply(State& s, const E::BookText& e) {
    book::apply(s.session.books, e, [&s] {
        s.cancel_input();
        s.interface.item_inspection.reset();
    });
}
void apply(State& s, const E::FormattedMessage& e) { social::apply(s.session.chat, e, game_data(s)); }
void apply(State& s, const E::RandomResult& e) { social::apply(s.session.chat, e); }
void apply(State& s, const E::InspectionRequest& e) {
    const auto& door = s.front_door;
    const inspection::Identity who{door.login_endpoint, door.account, door.character};
    inspection::apply(s.session.inventory.items, e, own_spawn(s), who, s.settings.inspection_notes, send_to(s));
}
void apply(State& s, const E::InspectAnswer& e) {
    inspection::apply(s.session.inspection, s.session.chat, s.interface.open_window, e, s.session.actors);
}
void apply(State& s, const E::RezzOffer& e) { social::apply(s.session.social, s.session.chat, e); }

using Handler = void (*)(State&, const connect::Event&);

template <class Kind>
void apply_kind(State& s, const connect::Event& e) {
    apply(s, *std::get_if<Kind>(&e.payload));
}

template <std::size_t... I>
constexpr std::array<Handler, sizeof...(I)> make_table(std::index_sequence<I...>) {
    return {&apply_kind<std::variant_alternative_t<I, connect::Event::Payload>>...};
}

constexpr auto kTable = make_table(std::make_index_sequence<connect::Event::kKinds>{});

}  // namespace

void State::handle_net_event(const connect::Event& event) {
    const std::size_t kind = event.payload.index();
    if (kind >= kTable.size()) {
        log::get("ov_client").error("event without a kind dropped");
        return;
    }
    kTable[kind](*this, event);
}

}  // namespace ov::app
