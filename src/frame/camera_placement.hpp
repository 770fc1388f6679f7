// The camera stage of the frame: once per frame it takes the wheel's notches, picks the view
// (front-door, first person, camera cycle, mouse wheel or observer), places the eye with the
// zone's clipping and returns the view-projection matrix, the audio listener, whether the
// player's own body is drawn and the zone regions seen from the eye.
//
// It reads plain values the frame gathers (positions in world axes, y up; actor heights and
// origin offsets already worked out) and no table, window or renderer, so it runs in tests and
// benchmarks without any of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "settings/camera.hpp"
#include "settings/camera_cycle.hpp"
#include "settings/camera_zoom.hpp"

namespace ov::zone {
class ZoneMesh;
}

namespace ov::camera_placement {

using Vec3 = std::array<float, 3>;
using Mat4 = camera::Mat4;

/// The height measure h of an actor: its size when finite and within (0, 1000), else a value by
/// race id (6 for races the table does not list).
float actor_height(float size, std::uint32_t race);

/// Actor positions are stored as (world z, world x, world y); the camera works in world axes.
inline Vec3 world_from_stored(const Vec3& s) { return {s[1], s[2], s[0]}; }
inline Vec3 stored_from_world(const Vec3& w) { return {w[2], w[0], w[1]}; }

/// The player's own actor, when the actor table has it.
struct OwnActor {
    float size = 0.0f;
    std::uint32_t race = 0;
    std::uint8_t pose = 100;                     ///< 100 standing, 110 sitting, 111 crouching ...
    std::optional<std::string_view> model_code;  ///< three-letter race model code of race and gender
};

/// Another actor as the observer camera reads it.
struct Actor {
    Vec3 position{};             ///< world axes: its drawn (smoothed) position when it has one
    float heading = 0.0f;        ///< radians: its drawn heading when it has one
    float height = 6.0f;         ///< actor_height of its size and race
    float origin_offset = 0.0f;  ///< model origin above its server position, for its race and height
};

/// What the camera stage reads in one frame.
struct Input {
    bool in_world = false;       ///< else the front door (login, server and character selection)
    float wheel_notches = 0.0f;  ///< wheel steps since the last frame; the caller drops them after

    Vec3 player{};                ///< the player's drawn position, world axes
    float heading = 0.0f;         ///< the player's drawn heading, radians
    float origin_offset = 0.0f;   ///< the player's model origin above its position
    std::optional<OwnActor> own;  ///< absent while the table has no own actor
    std::optional<Vec3> head;     ///< world position of the model's head mount point (postures 105, 110)

    bool observing = false;                ///< an observed character is configured
    std::optional<Actor> observed;         ///< the observed character, when found
    std::optional<Actor> observer_target;  ///< the observed character's target, when found

    float fov_deg = 55.0f;
    bool framing = true;
    float draw_distance = 20000.0f;
    float cam_distance = 3.2f;
    float zone_clip_distance = 4800.0f;   ///< as the server sent it
    std::uint32_t width = 1, height = 1;  ///< surface size in pixels

    std::uint32_t now_ms = 0;    ///< milliseconds since start
    double seconds = 0.0;        ///< seconds since start
    float frame_seconds = 0.0f;  ///< the frame time limited to 0.1 s
    float raw_frame_seconds = 0.0f;

    const zone::ZoneMesh* zone = nullptr;       ///< the zone's terrain; no clipping without it
    const zone::ZoneMesh* collision = nullptr;  ///< doors and ground objects, when any
};

/// What the user steers: kept by the application for the run.
struct Controls {
    camera_cycle::Cycle cycle;
    camera_zoom::Wheel wheel;
    bool first_person = false;  ///< the wheel camera is in first person
    float look_pitch = 0.22f;   ///< stored pitch; the wheel and first-person views look 0.22 - it
};

struct WorldCamera {
    Mat4 view_projection{};
    Vec3 eye{};
};

/// What the stage keeps between frames.
struct Memory {
    float own_height = 6.0f;  ///< replaced in every frame that finds the own actor
    std::optional<float> observed_heading;
    std::optional<Vec3> observed_feet;
    std::optional<float> observed_height;  ///< the observed actor's height, with its feet
    /// The heading of the character the last placed world view followed: the observed actor's
    /// smoothed heading while it was found, else the player's (the HUD's compass shows it).
    std::optional<float> followed_heading;
    std::optional<WorldCamera> last_world_camera;   ///< for pointer picking; absent outside the world
    std::optional<std::int64_t> observer_log_slot;  ///< ten-second slot of the last observer log line
    std::optional<std::int64_t> geometry_log_second;

    /// The zone runtime is gone: forget the observed actor.
    void clear_zone() {
        observed_heading.reset();
        observed_feet.reset();
        observed_height.reset();
    }
};

enum class Kind : std::uint8_t { FrontDoor, FirstPerson, Cycle, Wheel, Observer };

/// The audio listener: the eye in world axes (y up), the frame of the zone's ambience files and
/// of the stereo placement, and the heading the view looks along (x toward z).
struct Listener {
    Vec3 position{};
    float heading = 0.0f;
};

struct Placed {
    Kind kind = Kind::FrontDoor;
    Vec3 eye{};
    Mat4 view_projection{};
    float far_plane = 100.0f;
    std::optional<Listener> listener;  ///< in world only
    bool body_shown = true;
    /// The eye's region and the regions seen from it; absent while observing or without BSP data.
    std::optional<std::pair<std::uint32_t, std::span<const std::uint32_t>>> visible_regions;
    /// The observer camera's choice ("shoulder", "center", "compact-unmapped" ...).
    std::string_view observer_style;
};

/// Places the camera for one frame: steps the wheel with the notches (in world and not
/// observing; elsewhere they are ignored), chooses and places the view, and records the world
/// camera in `memory`.
Placed place(const Input& in, Controls& controls, Memory& memory);

}  // namespace ov::camera_placement
