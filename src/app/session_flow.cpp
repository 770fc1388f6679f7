// The session and zone flow of the application: the server events that move the client between
// zones and out of the world (they touch several parts at once), the zone runtime reset, the
// camp's cancel, and the small services the per-frame step and the events share (the own actor
// and its origin offset).
#include <cmath>
#include <utility>

#include "app/app_log.hpp"
#include "app/state.hpp"
#include "common/log.hpp"
#include "frame/player_avatar.hpp"
#include "frame/renderers.hpp"
#include "game/camp.hpp"
#include "game/crafting.hpp"
#include "game/db.hpp"
#include "game/merchant.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "net/records.hpp"

namespace ov::app {
namespace {

// The opcode of the appearance packet that stand_up sends.
constexpr std::uint16_t kSpawnAppearanceOpcode = 0x7c32;
// The appearance kind sent together with the standing pose in that packet.
constexpr std::uint16_t kAppearancePose = 14;

}  // namespace

// Forgets everything bound to the zone being left, group by group: raid, pet, guild and tracking;
// input, drags and mouse capture; actors, targets and motion; containers and crafting slots;
// books, spells and gems; movement; and the character's buffs, health and profile. The reason only
// reaches the log.
void State::clear_zone_runtime(std::string_view reason) {
    auto& g = session;
    g.raid.reset();
    g.pet.reset();
    g.guild.reset();
    g.tracking.reset();

    g.camp = camp::Countdown{};
    g.player.auto_attack = false;
    g.player.action_hold = 0.0f;
    g.zone.weather.reset();

    // Keys, input and drags are cleared before capture is synced, so the capture matches the
    // cleared state.
    input.keys.clear();
    input.cancel();
    movement.ground.clear();
    interface.options_drag_row.reset();
    interface.item_press.reset();
    interface.item_left_press.reset();
    sync_mouse_capture();
    chat_input.line.reset();

    g.zone.server_zone_points.clear();
    g.trade.reset();
    drop_zone_scenes();

    // Counted before the world is replaced, for the log line at the end.
    const std::size_t discarded = g.actors.size();
    g.actors = entity::World{};
    // With spawn id 0, own_actor falls back to the character's name until a new id arrives.
    g.player.spawn_id = 0;
    g.player.target.reset();
    g.observer.target.reset();
    g.observer.target_name.reset();
    camera.memory.clear_zone();

    g.animations.clear();
    g.casting.records.clear();
    actor_motion.actor_motion.clear();
    actor_motion.moving_actors.clear();
    actor_motion.smoothed_positions.clear();
    actor_motion.smoothed_headings.clear();
    g.character.buff_levels.clear();
    g.character.buff_types.clear();

    g.inventory.received = false;  // the next zone entry sends it again
    g.combine.pending = false;
    g.world_container.clear();
    crafting::clear_slots(g.inventory.items);

    g.books = book::Reader{};
    g.spellbook = spellbook::State{};
    g.spell_requests.learning.reset();
    g.spell_requests.pick.reset();
    g.casting.bar.reset();
    // Gems stay in place but none stays active, and their pending cast and recovery time are
    // cleared as well.
    for (auto& gem : g.gems.gems) gem.active = false;
    g.gems.pending.reset();
    g.gems.recovery_until = 0;

    movement.pose_fixed = false;
    g.player.dead = false;
    movement.moving = movement.airborne = movement.in_water = false;
    movement.vertical_speed = 0.0f;
    movement.position_timer = 0.0f;
    movement.swimming.clear();

    g.character.buffs.clear();
    g.player.hp = -1;
    g.player.hp_max = -1;
    g.character.endurance.reset();
    g.character.profile.reset();
    g.social_runner.cancel();
    interface.item_inspection.reset();
    interface.quantity_prompt.reset();
    // Closes the social editor. The open window is reset only when an editor existed and it was
    // the window shown.
    if (std::exchange(interface.social_editor, std::nullopt) && interface.open_window == window_code::kSocialEditor)
        interface.open_window = window_code::kNone;
    app_log().info("zone runtime reset ({}); discarded {} stale entities", reason, discarded);
}

// Sends the standing pose for the own actor's spawn id, or the player's spawn id when no own actor
// is found. The local pose is set only when the actor exists.
void State::stand_up() {
    const entity::Entity* own = own_actor();
    const std::uint16_t id = own ? own->spawn_id : session.player.spawn_id;
    if (auto& c = front_door.connection)
        c->send_raw(kSpawnAppearanceOpcode, net::build_spawn_appearance(id, kAppearancePose, entity::kPoseStanding));
    if (own) session.actors.set_pose(id, entity::kPoseStanding);
}

void State::cancel_camp() {
    // Only a running countdown is cancelled; otherwise nothing is sent or shown.
    if (!session.camp.running()) return;
    session.camp = camp::Countdown{};
    app_log().info("camp countdown cancelled; no logout will be sent for that countdown");
    stand_up();
    push_chat("Your camp has been cancelled.");
}

// Resets the zone's lighting and water sampling and applies the sky with enabled set to false. It
// then loads the zone and clears doors, objects, scenes, casting, animations, loot, merchant and
// trade. Actors, inventory and spells are left as they are.
void State::on_new_zone(const std::string& short_name, const std::string& long_name) {
    zone_flow::on_new_zone(session.zone, short_name, long_name);
    // The source lighting of the last zone and the player's terrain brightness are forgotten.
    auto& lit = environment.lighting;
    lit.ready = false;
    lit.actor_colors.clear();
    lit.actor_states.clear();
    lit.radius_cache.clear();
    lit.suspension.reason.reset();
    environment.water.suspension.reason.reset();
    environment.water.brightness.reset();
    environment.water.last_sample.reset();
    apply_sky_zone(zone_flow::SkyZone{short_name, false});
    load_zone(short_name);

    auto& g = session;
    g.zone_objects.doors.clear();
    g.zone_objects.objects.clear();
    drop_zone_scenes();
    g.casting.records.clear();
    g.animations.clear();
    g.player.movement_hold = 0.0f;
    g.casting.bar.reset();
    g.loot.end();
    g.merchant = merchant::MerchantSession{};
    g.trade.partner.reset();
    g.trade.incoming_request.reset();
}

void State::on_logout_confirmed() {
    // The destination is read and then reset to characters, so a later camp that sets none returns
    // to character select.
    const camp::Destination d = session.camp.destination;
    session.camp.destination = camp::Destination::Characters;
    app_log().info("camp: server confirmed logout; destination={}", camp::debug_name(d));
    // Quitting to the desktop skips the zone reset, since the application ends.
    if (d == camp::Destination::Desktop) {
        front_door.status_line = "logout complete";
        quit = true;
        return;
    }
    clear_zone_runtime("camp confirmed");
    front_door.after_camp();
    interface.open_window = 0;
    interface.disciplines_page = 0;
    session.gems.reset();
    session.discipline_reuse.reset();
    // For the server list the connection is dropped and world entry starts again from scratch.
    if (d == camp::Destination::Servers) {
        front_door.connection.reset();
        enter_world();
        return;
    }
    auto& c = front_door.connection;
    // Character select needs a connection that accepts the return; otherwise the status line asks
    // the player to reconnect.
    if (!c || !c->return_to_character_select())
        front_door.status_line = "Camp confirmed. Reconnect to load character selection.";
}

void State::on_zone_change_approved(std::uint16_t zone_id) {
    auto& c = front_door.connection;
    // Nothing is reset unless a connection exists and rezone succeeds, so a refused rezone keeps
    // the current zone's state.
    if (!c || !c->rezone()) return;
    app_log().info("zone change approved -> zone {}; resuming world session", zone_id);
    clear_zone_runtime("zone change approved");
    // The zone-line delay starts over for the new zone.
    session.zone.zone_line_delay = zone_flow::kZoneChangeDelay;
}

void State::on_zone_request(std::uint16_t zone_id, float x, float y, float z) {
    app_log().info("server-forced zone -> {} ({:.0f},{:.0f},{:.0f})", zone_id, x, y, z);
    if (auto& c = front_door.connection) c->request_zone(zone_id, x, y, z);
}

void State::on_return_to_bind(const net::ZonePlayerToBind& b) {
    const auto& profile = session.character.profile;
    // Shows the packet's zone, else the profile's zone when the packet says 0, else 0. A packet
    // zone of 0 with profile zone 22 shows 22.
    const std::uint32_t shown = b.zone_id != 0 ? b.zone_id : profile ? profile->zone_id : 0;
    app_log().info("server return-to-bind: zone {} instance {} ({:.1f},{:.1f},{:.1f}) '{}'", shown, b.instance, b.x,
                   b.y, b.z, log::escaped(b.zone_name));
    // Input stops, the jump is consumed, and auto attack and footsteps end, so the player does not
    // keep acting while being moved.
    cancel_input();
    input.keys.consume_jump(settings.keybinds, input.modifiers());
    session.player.auto_attack = false;
    audio.set_moving(false, false);
    front_door.status_line = fmt::format("returning to bind zone {}\u2026", shown);
}

void State::on_movement_hold(std::uint32_t milliseconds) {
    // The hold is an absolute deadline in seconds: 1500 ms at 10 s since start holds until 11.5 s.
    session.player.movement_hold =
        static_cast<float>(seconds_since_start()) + static_cast<float>(milliseconds) / 1000.0f;
    input.keys.consume_jump(settings.keybinds, input.modifiers());
    audio.set_moving(false, false);
}

void State::move_to_corpse(const std::array<float, 3>& at) {
    // The stored position is the corpse's z less the origin offset that player_origin_offset gives
    // for the current model.
    movement.position = {at[0], at[1], at[2] - player_origin_offset()};
    input.keys.consume_jump(settings.keybinds, input.modifiers());
}

void State::apply_sky_zone(const zone_flow::SkyZone& sky) { environment.set_sky_zone(sky.name, sky.enabled); }

std::optional<player_avatar::Build> State::avatar_build() const {
    // Without a GPU or renderers there is no build, so model, weapon and equipment changes do
    // nothing.
    if (!gpu || !renderers) return std::nullopt;
    return player_avatar::Build{
        *gpu,           renderers->sun, renderers->preview_sun, renderers->zvf_source_shaders, chars_dir,
        zone.chars_dir, weapons_dir,    zone.asset_folders};
}

bool State::set_player_model(std::uint32_t race, std::uint8_t gender, std::uint8_t face) {
    const auto b = avatar_build();
    if (!b) return false;
    auto& avatar = renderers->avatar;
    avatar.set_player_model(*b, {race, gender, face});
    // Clips are adopted whether or not a model loaded; the result only reports whether one did.
    adopt_player_clips();
    return avatar.model.has_value();
}

void State::adopt_player_clips() {
    // Without renderers the player gets default clips.
    const player_avatar::Clips clips = renderers ? renderers->avatar.clips : player_avatar::Clips{};
    session.player.attack_clip = clips.attack;
    session.player.action_clip = clips.action;
}

void State::set_weapon(std::uint8_t hand, std::uint32_t model) {
    if (const auto b = avatar_build()) renderers->avatar.set_weapon(*b, hand, model);
}

void State::drop_player_model() {
    if (!renderers) return;
    auto& avatar = renderers->avatar;
    avatar.model.reset();
    avatar.renderer.reset();
    avatar.preview.reset();
}

void State::refresh_player_equipment() {
    const auto b = avatar_build();
    if (!b) return;
    auto& avatar = renderers->avatar;
    avatar.equipment = session.player.worn_materials;
    avatar.tints = session.player.worn_tints;
    // Who the player is: the own actor's looks, else the profile's.
    std::optional<player_avatar::Identity> who;
    const auto& profile = session.character.profile;
    // Looked up by spawn id only, unlike own_actor, which also tries the character's name.
    if (const entity::Entity* own = session.actors.find(session.player.spawn_id))
        who = player_avatar::Identity{own->race, own->gender, own->face};
    else if (profile)
        who = player_avatar::Identity{profile->race, static_cast<std::uint8_t>(profile->gender), profile->face};
    avatar.refresh_equipment(*b, who);
}

const entity::Entity* State::own_actor() const {
    // The spawn id is tried first when known. Otherwise, or when that id is not in the world, the
    // actor named after the front door's character is used.
    if (session.player.spawn_id != 0)
        if (const entity::Entity* own = session.actors.find(session.player.spawn_id)) return own;
    return session.actors.by_name(front_door.character);
}

float State::player_model_height() const {
    // Default metrics stand in when there are no renderers; player_model_scale does the same.
    return renderers ? renderers->avatar.metrics.height : player_avatar::Metrics{}.height;
}

float State::player_model_scale() const {
    return renderers ? renderers->avatar.metrics.scale : player_avatar::Metrics{}.scale;
}

float State::player_origin_offset() const {
    const auto& profile = session.character.profile;
    // The race is passed only when a profile is loaded.
    return player_avatar::player_origin_offset(
        own_actor(), profile ? std::optional<std::uint32_t>(profile->race) : std::nullopt, player_model_height());
}

}  // namespace ov::app
