// The camera part of the application: what the user steers (the camera cycle and its mode, the
// wheel camera, first person, the stored look pitch), what the camera stage keeps between frames,
// the player's heading that mouse look turns, and the observed character.
//
// The window event handler turns raw mouse motion into `look`; the frame's camera stage places
// the camera from it (frame/camera_placement.hpp); the settings save writes `presets` back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "frame/camera_placement.hpp"

namespace ov::settings {
struct Settings;
}
namespace ov::input {
struct Keys;
}

namespace ov::camera_state {

/// Every skinned model is drawn this tall, the player's too: the wheel's start distance is the
/// camera-distance setting times it.
inline constexpr float kModelHeight = 6.0f;

struct CameraState {
    camera_placement::Controls controls;
    camera_placement::Memory memory;
    float player_heading = 0.0f;                 ///< radians
    std::optional<std::string> spectate_target;  ///< the observed character, when observing

    /// At start-up: the saved custom presets in modes 3 and 4, the wheel camera at the
    /// camera-distance setting times the player model's height.
    static CameraState from_settings(const settings::Settings& s, float model_height = kModelHeight);

    std::uint8_t mode() const { return controls.cycle.mode; }
    bool first_person() const { return controls.first_person; }
    float look_pitch() const { return controls.look_pitch; }
    /// The custom presets as the settings file keeps them: the live records of modes 3 and 4.
    std::array<camera_cycle::Preset, 2> presets() const { return controls.cycle.presets(); }

    /// Raw mouse motion while looking, in device units; `scale` is radians a unit. While
    /// observing or in first person it turns the player and tilts the stored pitch; otherwise
    /// the cycle mode orbits and tilts when it can, and the player and the stored pitch take
    /// what it does not.
    void look(float dx, float dy, float scale, bool invert);

    /// The keyboard camera keys of one frame (PageUp/Numpad9 and PageDown/Numpad3 pitch,
    /// Insert/Numpad7 and Delete/Numpad1 zoom). The cycle mode takes the pitch when it can, else
    /// the stored pitch does; the zoom moves the observer's distance (`cam_distance`, the
    /// setting) or the cycle mode's, never closer than `min_distance`.
    void keyboard(const input::Keys& keys, float raw_dt, float min_distance, float& cam_distance);

    /// The first-person key: the next camera mode, with the wheel back at 0 (the caller drops the
    /// pending notches and saves the settings).
    void step_mode();

    /// The camera-distance setting changed in the options window: unless observing, the wheel
    /// camera moves to the new distance (the setting times the own actor's height) and, out of
    /// first person, becomes the camera mode.
    void camera_distance_changed(float cam_distance);
};

}  // namespace ov::camera_state
