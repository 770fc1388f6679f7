// The operations of `State` that span more than one part: they read one part's state to decide
// what another part does. Single-part operations are one-line forwards in state.hpp.
#include "app/state.hpp"
#include "common/log.hpp"
#include "frame/camera_inputs.hpp"
#include "frame/renderer_state.hpp"
#include "frame/renderers.hpp"
#include "game/db.hpp"
#include "game/entity_names.hpp"
#include "platform/gpu_context.hpp"
#include "platform/window.hpp"
#include "settings/pointer_capture.hpp"
#include "ui/ui.hpp"
#include "world/light_sources.hpp"
#include "world/zone_mesh.hpp"

namespace ov::app {
namespace {

// Inventory slots 0..21 are the worn equipment.
constexpr std::uint32_t kLastWornSlot = 21;

}  // namespace

// Text entry counts if a line or prompt taking keys is open, or if the front door's own fields are
// taking text.
bool State::text_entry_active() const { return text_line_open() || front_door.text_entry_active(); }

void State::apply_render_scale() {
    // The setting is a percentage: 75 becomes a scale of 0.75. Nothing happens until both the GPU
    // and the renderers exist.
    if (gpu && renderers) renderers->post.set_scale(*gpu, settings.render_scale / 100.0f);
}

bool State::world_pointer_available() const {
    // The options window, the quantity prompt and the chat line take the pointer first; then
    // whatever the interface drew in the last frame (HUD panels, windows, prompts) covers the
    // world under it, unless the interface is hidden.
    if (!front_door.in_world() || interface.blocks_world() || chat_input.line || !front_door.connection_settled())
        return false;
    // When the interface is hidden or has no renderer yet, nothing covers the world.
    if (interface.hidden || !interface.renderer) return true;
    const auto [x, y] = input.pointer.position;
    // The hit test uses the layout of the last drawn frame.
    return !interface.renderer->pointer_over_ui(x, y);
}

bool State::mouse_looking() const {
    // A line or prompt that takes the keys stops the mouse from turning the camera too.
    if (!front_door.in_world() || interface.blocks_world() || text_line_open() || !front_door.connection_settled())
        return false;
    // Either mouse look is toggled on, or the right button is held from a press that began over
    // the world.
    return input.mouse_look || (input.right_held && input.right_press.over_world);
}

void State::sync_mouse_capture() {
    const bool wanted = mouse_looking();
    // Without a pointer grab, the captured flag simply follows `wanted`. With one,
    // `pointer_capture::sync` decides from the wanted state, the current state and the pointer
    // position.
    if (!pointer_grab) {
        input.cursor_captured = wanted;
        return;
    }
    input.cursor_captured = pointer_capture::sync(wanted, input.cursor_captured, input.pointer.position, *pointer_grab);
}

frame::EnvironmentInputs State::environment_inputs(std::vector<frame::ActorSample>& actors,
                                                   std::vector<frame::WornItem>& worn) const {
    // The caller's vectors are cleared and refilled on every call. `in.actors` and `p.worn` are
    // assigned from them.
    frame::EnvironmentInputs in;
    const auto& z = session.zone;
    in.zone = z.short_name;
    in.sky_type = z.time_type;
    for (std::size_t i = 0; i < in.zone_fog.size(); ++i)
        in.zone_fog[i] = {z.fog[i].color, z.fog[i].start, z.fog[i].end};
    in.world_clock = clocks.world_clock;
    in.weather = z.weather;
    in.brightness = settings.brightness;
    in.fog_setting = settings.fog;
    in.zone_mesh = &zone.terrain;

    auto& p = in.player;
    p.placed = movement.pose_fixed;
    // Observing means either a spectate target or an observer fleet file.
    p.observing = camera.spectate_target.has_value() || session.observer.fleet_file.has_value();
    p.dead = session.player.dead;
    p.character = &session.character;
    if (const entity::Entity* own = own_actor())
        p.own = frame::OwnActor{own->spawn_id, own->race, own->gender,
                                camera_placement::actor_height(own->size, own->race)};
    p.inventory_complete = session.inventory.received;
    worn.clear();
    for (const auto& [slot, item] : session.inventory.items) {
        // Because the loop stops at the first slot past 21, it collects all worn items only if the
        // items are visited in ascending slot order.
        if (slot > kLastWornSlot) break;
        worn.push_back(frame::WornItem{slot, item.item_class == 1, item.breath});
    }
    p.worn = worn;
    p.position = camera_placement::world_from_stored(movement.position);
    p.origin_offset = player_origin_offset();

    actors.clear();
    for (const auto& [id, e] : session.actors.actors) {
        const auto drawn = actor_motion.smoothed_positions.find(id);
        // A smoothed drawn position is used when one exists; otherwise the stored coordinates are
        // used.
        const std::array<float, 3> at =
            drawn != actor_motion.smoothed_positions.end() ? drawn->second : std::array{e.x, e.y, e.z};
        actors.push_back(frame::ActorSample{id, e.race, e.gender, camera_placement::world_from_stored(at)});
    }
    in.actors = actors;
    in.spell_effects = db && db->spell_effects ? &*db->spell_effects : nullptr;
    in.chars_dir = chars_dir;
    in.zone_chars = zone.chars_dir;
    in.queue = gpu ? gpu->queue() : nullptr;
    in.sun = renderers ? &renderers->sun : nullptr;
    // Water motion is filled only with classic swimming, a first-person camera, no observing, and
    // the player in the world.
    if (options.classic_swim && camera.first_person() && !p.observing && front_door.in_world()) {
        frame::WaterMotion w;
        w.active = movement.swimming.active;
        // The head is placed at 1.24 times the model height: a height of 6 gives 7.44 above the
        // position.
        const float body = player_origin_offset(), head = player_model_height() * 0.2f * 6.2f;
        w.body = {p.position[0], p.position[1] + body, p.position[2]};
        w.head = {p.position[0], p.position[1] + head, p.position[2]};
        // The pitch is measured from 0.22, so a look pitch of 0.22 gives 0.
        w.pitch = 0.22f - camera.look_pitch();
        if (const entity::Entity* own = own_actor()) {
            w.velocity = {own->dx, own->dy, own->dz};
            w.speeds = {own->run_speed, own->walk_speed};
        }
        if (const auto& profile = session.character.profile) w.skill = profile->skills[profile::kSwimmingSkill];
        in.water_motion = w;
    }
    return in;
}

void State::save_settings() { settings::save_with_presets(settings, camera.presets(), settings_path); }

Result<void> State::try_save_settings() {
    return settings::try_save_with_presets(settings, camera.presets(), settings_path);
}

std::optional<std::string> State::own_model_code() const {
    const entity::Entity* own = own_actor();
    return own ? entity::race_model(own->race, own->gender) : std::nullopt;
}

camera_placement::Input State::camera_input(const std::optional<std::string>& own_model_code) const {
    camera_placement::Input in;
    // The camera follows the player's blended render position, not the stored fixed-step one.
    in.player = camera_placement::world_from_stored(movement.ground.render_position(movement.position));
    in.heading = camera.player_heading;
    in.origin_offset = player_origin_offset();
    if (const entity::Entity* own = own_actor()) {
        in.own = camera_placement::OwnActor{own->size, own->race, own->pose, std::nullopt};
        if (own_model_code) in.own->model_code = *own_model_code;
    }
    // A head point is computed only when there is an own actor and an avatar model. The pose's age
    // is the seconds since start minus the time the pose started.
    if (in.own && renderers && renderers->avatar.model)
        in.head = camera_inputs::head_point(
            *renderers->avatar.model, in.own->pose,
            static_cast<float>(clocks.seconds_since_start() - player_pose.started),
            camera_placement::Vec3{in.player[0], in.player[1] + in.origin_offset, in.player[2]}, in.heading,
            camera_placement::actor_height(in.own->size, in.own->race));
    in.zone = &zone.terrain;
    in.collision = zone.collision_mesh();
    in.zone_clip_distance = session.zone.far_clip;
    in.wheel_notches = input.wheel_lines;
    in.observing = camera.spectate_target.has_value();
    // The observed actor and the observer's target are looked up only while spectating.
    if (in.observing) {
        in.observed = camera_inputs::observed(session.actors, actor_motion, *camera.spectate_target);
        in.observer_target = camera_inputs::observer_target(session, actor_motion);
    }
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
    in.source_sun = environment.source_sun(session.zone.short_name, session.zone.time_type, clocks.world_clock);
    // Outside the world, only the settings, the clock and the suns are filled in.
    if (!front_door.in_world()) return in;

    const game::Session& s = session;
    const entity::Entity* own = own_actor();
    // The player, drawn where its fixed-step movement blends to; the camera follows it.
    frame::PlayerView player;
    player.position = camera_placement::world_from_stored(movement.position);
    player.drawn_position = camera_placement::world_from_stored(movement.ground.render_position(movement.position));
    player.origin_offset = player_origin_offset();
    player.heading = camera.player_heading;
    player.height = camera.memory.own_height;
    std::vector<const net::InvItem*> carried;
    carried.reserve(s.inventory.items.size());
    // These pointers point into the inventory and are valid only while it is unchanged.
    for (const auto& [slot, item] : s.inventory.items) carried.push_back(&item);
    // The light combines what the inventory carries with the own actor's light, or 0 when there is
    // no own actor.
    player.light_type = frame::player_light_type(lighting::inventory_light(carried), own ? own->light : 0);
    in.player = player;
    // The shadow volume follows the camera's subject: the observed actor while observing.
    const auto& memory = camera.memory;
    const bool observed = camera.spectate_target && memory.observed_feet;
    // The observed feet are used only when spectating and already known; otherwise the player's
    // drawn position is used.
    in.subject_feet = observed ? *memory.observed_feet : *player.drawn_position;
    // Without an observed height, the player's height stands in.
    in.subject_height = observed ? memory.observed_height.value_or(player.height) : player.height;

    actors.clear();
    for (const auto& [id, e] : s.actors.actors) {
        // The own actor is skipped because it is drawn as the player view above.
        if (own && id == own->spawn_id) continue;
        frame::ActorView a;
        a.spawn_id = id;
        a.position = camera_placement::world_from_stored({e.x, e.y, e.z});
        // `drawn_position` is set only for actors that have a smoothed position.
        if (const auto drawn = actor_motion.smoothed_positions.find(id); drawn != actor_motion.smoothed_positions.end())
            a.drawn_position = camera_placement::world_from_stored(drawn->second);
        a.heading = e.heading;
        a.height = camera_placement::actor_height(e.size, e.race);
        a.race = e.race;
        a.light_type = e.light;
        actors.push_back(a);
    }
    in.actors = actors;
    // There is no ring for no target, for targeting oneself, or for a target missing from the
    // actors.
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
