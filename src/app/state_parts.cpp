// The operations of `State` that span more than one part: they read one part's state to decide
// what another part does. Single-part operations are one-line forwards in state.hpp.
#include "app/state.hpp"
#include "common/log.hpp"
#include "frame/renderer_state.hpp"
#include "frame/renderers.hpp"
#include "game/entity_names.hpp"
#include "platform/gpu_context.hpp"
#include "platform/window.hpp"
#include "settings/pointer_capture.hpp"
#include "world/zone_mesh.hpp"

namespace ov::app {

bool State::text_entry_active() const {
    // The social editor and the quantity prompt join when they exist.
    return chat_input.line.has_value() || front_door.text_entry_active();
}

void State::apply_render_scale() {
    if (gpu && renderers) renderers->post.set_scale(*gpu, settings.render_scale / 100.0f);
}

bool State::world_pointer_available() const {
    // The interface's own hit test joins when the HUD exists.
    return front_door.in_world() && !interface.blocks_world() && front_door.connection_settled();
}

bool State::mouse_looking() const {
    if (!front_door.in_world() || interface.blocks_world() || !front_door.connection_settled()) return false;
    return input.mouse_look || (input.right_held && input.right_press.over_world);
}

void State::sync_mouse_capture() {
    const bool wanted = mouse_looking();
    if (!pointer_grab) {
        input.cursor_captured = wanted;
        return;
    }
    input.cursor_captured = pointer_capture::sync(wanted, input.cursor_captured, input.pointer.position, *pointer_grab);
}

frame::EnvironmentInputs State::environment_inputs() const {
    // The zone's description, the player's placement and inventory, and the sun join as the
    // in-world shell brings them; until then the stage reports what it is waiting for.
    frame::EnvironmentInputs in;
    in.world_clock = clocks.world_clock;
    in.brightness = settings.brightness;
    in.fog_setting = settings.fog;
    in.zone_mesh = zone_mesh.get();
    in.player.character = &session.character;
    in.queue = gpu ? gpu->queue() : nullptr;
    return in;
}

void State::save_settings() { settings::save_with_presets(settings, camera.presets(), settings_path); }

void State::set_tracking_options(const tracking::Options& options) {
    auto& t = session.tracking;
    t.apply_options(options, session.character.class_id(), session.actors);
    // The settings keep what is in force, so another class saves no sort or colour filter.
    settings.tracking_options = t.options;
    if (auto saved = settings::try_save_with_presets(settings, camera.presets(), settings_path); !saved)
        session.chat.push("Could not save tracking options: " + saved.error());
    auto& logger = log::get("ov_client");
    if (logger.should_log(spdlog::level::info)) {
        const auto& profile = session.character.profile;
        // Group members join the rows' player filter with the group state.
        const auto rows = t.display_rows(session.actors, profile ? profile->level : 1, {});
        logger.info("tracking options: {}; visible={}", tracking::to_string(t.options), rows.size());
    }
}

camera_placement::Input State::camera_input() const {
    // The player's own actor and the collision of doors and objects join as the in-world shell
    // brings them.
    camera_placement::Input in;
    in.player = camera_placement::world_from_stored(player_position);
    in.zone = zone_mesh.get();
    in.heading = camera.player_heading;
    in.wheel_notches = input.wheel_lines;
    in.observing = camera.spectate_target.has_value();
    in.fov_deg = settings.fov_deg;
    in.framing = settings.vantrel_framing;
    in.draw_distance = settings.draw_distance;
    in.cam_distance = settings.cam_distance;
    return in;
}

frame::SceneInputs State::scene_inputs(std::vector<frame::ActorView>& actors) const {
    frame::SceneInputs in;
    in.shadows = settings.shadows;
    in.target_ring = settings.target_ring;
    in.world_clock = clocks.world_clock;
    in.reference_sun = environment.reference_sun();
    // The zone's name and time type join with the in-world shell.
    in.source_sun = environment.source_sun({}, 0, clocks.world_clock);
    if (!front_door.in_world()) return in;

    const game::Session& s = session;
    const entity::Entity* own = s.actors.find(s.player.spawn_id);
    frame::PlayerView player;
    player.position = camera_placement::world_from_stored(player_position);
    player.heading = camera.player_heading;
    player.height = camera.memory.own_height;
    // The model's origin stands above the feet by the race's origin offset.
    player.origin_offset = player_avatar::player_origin_offset(
        own, s.character.profile ? std::optional<std::uint32_t>(s.character.profile->race) : std::nullopt,
        renderers ? renderers->avatar.metrics.height : 6.0f);
    // The inventory's carried light joins with the inventory.
    player.light_type = frame::player_light_type(0, own ? own->light : 0);
    in.player = player;
    // The shadow volume follows the camera's subject: the observed actor while observing.
    const auto& observed = camera.memory.observed_feet;
    in.subject_feet = camera.spectate_target && observed ? *observed : player.position;
    in.subject_height = player.height;

    actors.clear();
    for (const auto& [id, e] : s.actors.actors) {
        if (id == s.player.spawn_id) continue;
        frame::ActorView a;
        a.spawn_id = id;
        a.position = camera_placement::world_from_stored({e.x, e.y, e.z});
        a.heading = e.heading;
        a.height = camera_placement::actor_height(e.size, e.race);
        a.race = e.race;
        a.light_type = e.light;
        actors.push_back(a);
    }
    in.actors = actors;
    if (const auto t = s.player.target; t && *t != s.player.spawn_id) {
        if (const entity::Entity* e = s.actors.find(*t)) {
            const auto& profile = s.character.profile;
            in.target = frame::TargetRing{
                *t, e->npc ? entity::con_color(profile ? profile->level : 0, e->level) : frame::kPlayerRingColour};
        }
    }
    return in;
}

}  // namespace ov::app
