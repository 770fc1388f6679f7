// Camera cycle: the third-person camera modes of the world view (a numbered mode and five mode
// records), the view of the default mouse-wheel camera, and the heading helpers that work in
// game heading units (512 to a turn).
//
// Points are render-space points (x, y, z with y up); headings are measured in the x-z plane
// from +x towards +z, so heading h looks along (cos h, 0, sin h); a view pitch is positive when
// looking up. The wall clipping is the caller's: it knows the zone and its collision meshes,
// which this module must not.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "common/function_ref.hpp"

namespace ov::camera_cycle {

using Vec3 = std::array<float, 3>;

/// Radians per heading unit (2 pi / 512 in single precision).
inline constexpr float kUnit = 0.012271847f;

/// One of the two saved custom cameras, and the shape of every mode record. Stored as read; the
/// cycle validates the values when it takes a preset over.
struct Preset {
    float distance = 0.0f;   ///< eye distance from the player, world units
    float elevation = 0.0f;  ///< eye height above the player's head, world units
    float bearing = 0.0f;    ///< heading units; modes 3 and 4: the eye's world heading; mode 5: pending orbit
    float pitch = 0.0f;      ///< view pitch, heading units, -128..128
    bool auto_pitch = true;  ///< look at the player's head instead of using `pitch`

    bool operator==(const Preset&) const = default;
};

/// An eye with the heading and pitch (radians) to look along: towards
/// eye + (cos yaw cos pitch, sin pitch, sin yaw cos pitch).
struct View {
    Vec3 eye{};
    float yaw = 0.0f;
    float pitch = 0.0f;

    bool operator==(const View&) const = default;
};

/// Moves a desired eye back along the segment from the look target (first argument) so that
/// it is not behind geometry; returns the eye to use.
using EyeClip = FunctionRef<Vec3(const Vec3& target, const Vec3& eye)>;

/// What a view needs of the player.
struct Subject {
    Vec3 position{};           ///< render space
    float look_height = 0.0f;  ///< eye height above the position
    float heading = 0.0f;      ///< radians
    bool crouching = false;    ///< pose code 111
    std::optional<Vec3> head;  ///< the model's head mount point in the world, when it has one
};

/// Camera modes: 0 first person, 1 overhead, 2 chase, 3 and 4 the custom presets, 5 tether,
/// 6 the mouse-wheel camera.
inline constexpr std::uint8_t kFirstPerson = 0;
inline constexpr std::uint8_t kWheel = 6;

struct Cycle {
    std::array<Preset, 5> modes = built_in();  ///< records of modes 1 to 5
    Vec3 last_eye{0.0f, 0.0f, 0.0f};           ///< the eye of the last mode-5 view, after clipping
    std::uint8_t mode = kWheel;

    static std::array<Preset, 5> built_in();

    /// The built-in records with the saved presets in modes 3 and 4 (clamped; a preset with a
    /// number that is not finite is ignored), in the wheel mode.
    static Cycle from_custom(const std::array<Preset, 2>& presets);
    /// The records of modes 3 and 4, as the settings file keeps them.
    std::array<Preset, 2> presets() const { return {modes[2], modes[3]}; }

    /// The first-person key: from the wheel camera or first person to mode 1, then through the
    /// cycle, mode 5 going on to first person.
    void step_mode();

    /// Keyboard zoom of modes 2 to 4, 40 units a second; false (and no change) in other modes,
    /// with a bad frame time or minimum, or with neither key held.
    bool keyboard_zoom(bool zoom_in, bool zoom_out, float frame_seconds, float minimum);
    /// Turns the eye of modes 3 to 5 round the player; false when the mode does not orbit (the
    /// caller then turns the player).
    bool orbit(float yaw_change);
    /// Tilts the view of modes 1 to 5 (a non-zero change ends the mode's automatic pitch);
    /// false in other modes.
    bool pitch(float pitch_change);

    /// The view of modes 1 to 5, or nothing in other modes, for a subject that is not finite,
    /// or when the clipped eye is not finite. Normalises the current record and, in mode 5,
    /// uses up its pending orbit and remembers the eye.
    std::optional<View> view(const Subject& subject, EyeClip clip);
};

/// The view of the mouse-wheel camera at `distance` behind the subject, `pitch` radians (limited
/// to -120..64 units) below the head; nothing when an input or the clipped eye is not finite.
std::optional<View> wheel_view(const Subject& subject, float pitch, float distance, EyeClip clip);

/// Heading in units from `from` to `to` (x and z), 511.5 units to a full turn as the classic
/// table had it.
float source_heading(const Vec3& from, const Vec3& to);

/// (cosine, sine) of an angle in units, interpolated between the samples of a 512-entry table.
std::pair<double, double> interpolated_trig(float units);

}  // namespace ov::camera_cycle
