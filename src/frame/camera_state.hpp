// The camera's persistent state between frames. A placeholder with what the window event handler
// moves today (look pitch, heading, first person, the observed character); the camera modules
// replace it with their own state and keep `orbit_pitch` / `wheel_orbit_pitch` reachable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ov::camera_state {

/// The wheel camera: the mode in which vertical mouse look moves the wheel camera's pitch.
inline constexpr std::uint8_t kWheelCameraMode = 6;

struct CameraState {
    float look_pitch = 0.22f;     ///< radians
    float player_heading = 0.0f;  ///< radians
    bool first_person = false;
    std::uint8_t mode = kWheelCameraMode;
    std::optional<std::string> spectate_target;  ///< the observed character, when observing
};

/// Orbit pitch after a vertical motion of `delta` units at `scale` radians a unit, within
/// -0.6..1.35 (`invert` flips the direction).
float orbit_pitch(bool invert, float pitch, float delta, float scale);

/// The wheel camera's pitch after a vertical motion: its own range, measured from the rest pitch
/// 0.22; a value that is not finite leaves the pitch as it was.
float wheel_orbit_pitch(bool invert, float pitch, float delta, float scale);

}  // namespace ov::camera_state
