// The mouse-wheel camera's distance: wheel notches move a target distance, the camera eases
// towards it, and zooming in past the race's minimum enters first person (zooming out of first
// person comes back at the minimum). Also the pitch rule of that camera for vertical mouse motion.
//
// Times are milliseconds since start-up, truncated to 32 bits; differences wrap modulo 2^32.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ov::camera_zoom {

/// The farthest the wheel camera goes.
inline constexpr float kMaxDistance = 53.0f;
/// The minimum distance when the race gives none (and for a bad value).
inline constexpr float kDefaultMinimum = 3.0f;
/// Notches closer together than this move five times as far.
inline constexpr std::uint32_t kFastNotchMs = 50;

struct Update {
    float distance = 0.0f;
    float target = 0.0f;
    bool first_person = false;

    bool operator==(const Update&) const = default;
};

struct Wheel {
    std::optional<std::uint32_t> last_update_ms;
    std::optional<std::uint32_t> last_notch_ms;
    float distance = 0.0f;  ///< current distance, 0..53
    float target = 0.0f;    ///< distance eased towards, 0..53

    /// A wheel at rest at `distance` (clamped to 0..53; 0 when not finite), both times unknown.
    static Wheel at_distance(float distance);
    /// Puts distance and target at `distance` (clamped); a value that is not finite changes nothing.
    void set_distance(float distance);

    /// One frame: takes the notches rolled since the last frame (only the sign counts) and eases
    /// the distance. `mode` is the camera mode (0 first person, 6 the wheel camera); any other
    /// mode collapses the wheel to 0. The result's first-person flag is for modes 0 and 6.
    Update update(std::uint32_t now_ms, std::uint8_t mode, float notches, float minimum);
};

/// The closest the wheel camera comes to a race's model (three-letter code, letters in any
/// case): 6 for "bea", 5 for "bas", else (and without a code) 3.
float minimum_distance(std::optional<std::string_view> model_code);

/// The stored wheel-camera pitch after vertical mouse motion. The camera looks 0.22 - pitch,
/// kept within -120..64 heading units; an input that is not finite leaves the pitch.
float orbit_pitch(bool invert, float pitch, float delta, float sensitivity);

}  // namespace ov::camera_zoom
