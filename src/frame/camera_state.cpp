#include "frame/camera_state.hpp"

#include "settings/interaction.hpp"
#include "settings/settings.hpp"

namespace ov::camera_state {

CameraState CameraState::from_settings(const settings::Settings& s) {
    CameraState c;
    c.controls.cycle = camera_cycle::Cycle::from_custom(s.camera_custom);
    c.controls.wheel = camera_zoom::Wheel::at_distance(s.cam_distance * kModelHeight);
    return c;
}

void CameraState::look(float dx, float dy, float scale, bool invert) {
    const float yaw = -dx * scale;
    auto& c = controls;
    if (spectate_target || c.first_person) {
        player_heading += yaw;
        c.look_pitch = interaction::orbit_pitch(invert, c.look_pitch, dy, scale);
        return;
    }
    if (!c.cycle.orbit(yaw)) player_heading += yaw;
    const float k = invert ? -1.0f : 1.0f;
    if (!c.cycle.pitch(-dy * scale * k)) {
        c.look_pitch = c.cycle.mode == camera_cycle::kWheel ? camera_zoom::orbit_pitch(invert, c.look_pitch, dy, scale)
                                                            : interaction::orbit_pitch(invert, c.look_pitch, dy, scale);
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
    controls.wheel.set_distance(cam_distance * kModelHeight);
    if (!controls.first_person) controls.cycle.mode = camera_cycle::kWheel;
}

}  // namespace ov::camera_state
