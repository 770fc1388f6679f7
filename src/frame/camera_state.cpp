/*
 * Holds the user's camera controls and the per-frame memory, and turns mouse, keyboard and option
 * changes into changes to them. Each input first offers its motion to the camera cycle's mode.
 * Whatever the mode declines goes to the player's heading or the stored look pitch, and observing
 * or first person skips the cycle altogether. step_mode and camera_distance_changed reset the
 * wheel so that the next place call decides first person again.
 */
#include "frame/camera_state.hpp"

#include "settings/input.hpp"
#include "settings/interaction.hpp"
#include "settings/settings.hpp"

namespace ov::camera_state {

CameraState CameraState::from_settings(const settings::Settings& s, float model_height) {
    CameraState c;
    c.controls.cycle = camera_cycle::Cycle::from_custom(s.camera_custom);
    // For example, a setting of 3.2 and the default model height 6 start the wheel at 19.2.
    c.controls.wheel = camera_zoom::Wheel::at_distance(s.cam_distance * model_height);
    return c;
}

void CameraState::look(float dx, float dy, float scale, bool invert) {
    // Moving the mouse right (positive dx) turns the heading the negative way.
    const float yaw = -dx * scale;
    auto& c = controls;
    if (spectate_target || c.first_person) {
        player_heading += yaw;
        c.look_pitch = interaction::orbit_pitch(invert, c.look_pitch, dy, scale);
        return;
    }
    // orbit and pitch report whether the mode used the motion. Only unused yaw turns the player,
    // and only unused pitch reaches the stored pitch, through the wheel's own pitch rule in wheel
    // mode.
    if (!c.cycle.orbit(yaw)) player_heading += yaw;
    const float k = invert ? -1.0f : 1.0f;
    if (!c.cycle.pitch(-dy * scale * k)) {
        c.look_pitch = c.cycle.mode == camera_cycle::kWheel ? camera_zoom::orbit_pitch(invert, c.look_pitch, dy, scale)
                                                            : interaction::orbit_pitch(invert, c.look_pitch, dy, scale);
    }
}

void CameraState::keyboard(const input::Keys& keys, float raw_dt, float min_distance, float& cam_distance) {
    auto& c = controls;
    const float up = keys.held("PageUp") || keys.held("Numpad9") ? 1.0f : 0.0f;
    const float down = keys.held("PageDown") || keys.held("Numpad3") ? 1.0f : 0.0f;
    const bool observing = spectate_target.has_value();
    // Keys pitch at 1.5 radians a second times the key direction. The stored pitch is reached only
    // when observing, in first person, or when the cycle mode declines it, and invert is always
    // off here.
    if (observing || c.first_person || !c.cycle.pitch((up - down) * raw_dt * 1.5f))
        c.look_pitch = interaction::orbit_pitch(false, c.look_pitch, down - up, raw_dt * 1.5f);

    const bool in = keys.held("Insert") || keys.held("Numpad7");
    const bool out = keys.held("Delete") || keys.held("Numpad1");
    if (!in && !out) return;
    if (observing) {
        // While observing, zoom changes the distance setting itself at 5 units a second. In first
        // person without observing the zoom keys do nothing.
        interaction::zoom(c.first_person, cam_distance, (float(in) - float(out)) * raw_dt * 5.0f);
    } else if (!c.first_person) {
        c.cycle.keyboard_zoom(in, out, raw_dt, min_distance);
    }
}

void CameraState::step_mode() {
    controls.cycle.step_mode();
    // The wheel decides first person again from mode 0 on the next frame.
    controls.first_person = false;
    controls.wheel.set_distance(0.0f);
}

void CameraState::camera_distance_changed(float cam_distance) {
    if (spectate_target) return;
    // Uses the height stored by the last frame that found the own actor, or 6 before any.
    controls.wheel.set_distance(cam_distance * memory.own_height);
    if (!controls.first_person) controls.cycle.mode = camera_cycle::kWheel;
}

}  // namespace ov::camera_state
