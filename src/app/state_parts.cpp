// The operations of `State` that span more than one part: they read one part's state to decide
// what another part does. Single-part operations are one-line forwards in state.hpp.
#include "app/state.hpp"
#include "common/log.hpp"
#include "frame/renderer_state.hpp"
#include "platform/window.hpp"
#include "settings/pointer_capture.hpp"

namespace ov::app {

void State::back_to_login() {
    if (front_door.back_to_login()) cancel_input();
}

bool State::on_escape() {
    // Escape closes the topmost thing first; on the login screen with nothing open it ends the
    // program.
    if (interface.close_topmost()) return false;
    return phase() == Phase::Login;
}

void State::cancel_input() {
    input.cancel();
    sync_mouse_capture();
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

void State::save_settings() const { settings::save_with_presets(settings, camera.presets(), settings_path); }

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
    // The player, its actor and the zone join as the in-world shell brings them.
    camera_placement::Input in;
    in.heading = camera.player_heading;
    in.wheel_notches = input.wheel_lines;
    in.observing = camera.spectate_target.has_value();
    in.fov_deg = settings.fov_deg;
    in.framing = settings.vantrel_framing;
    in.draw_distance = settings.draw_distance;
    in.cam_distance = settings.cam_distance;
    return in;
}

frame::SceneInputs State::scene_inputs() const {
    frame::SceneInputs in;
    in.shadows = settings.shadows;
    in.target_ring = settings.target_ring;
    in.world_clock = clocks.world_clock;
    // The player, the other actors, the target, the camera's subject and the source and reference
    // lighting join as the in-world shell, the actor table and the environment bring them.
    return in;
}

}  // namespace ov::app
