// The player's movement in the per-frame step: the movement intent from the keys and mouse look,
// the placement on the own spawn once the zone is entered, one frame of movement on the ground
// or in water with collision, what that frame started (a jump) or ended (a landing), and the
// position messages that tell the server where the player is every 0.1 s.
//
// Positions are game coordinates (x, y horizontal, z up) at the model origin: the server's
// position minus the model's origin offset. Headings are radians here and 512ths of a turn on the
// wire. The application sends what this module builds and plays what it reports; nothing here
// talks to the connection or the audio engine.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/bytes.hpp"
#include "settings/ground_motion.hpp"
#include "world/player_motion.hpp"
#include "world/swimming.hpp"

namespace ov::input {
struct Keys;
}
namespace ov::entity {
struct World;
struct Entity;
}  // namespace ov::entity

namespace ov::movement {

/// Seconds between two position messages (frame-aligned: the timer restarts at 0).
inline constexpr float kPositionInterval = 0.1f;
/// Opcodes of the position message and of the position-history entry sent right after it.
inline constexpr std::uint16_t kPositionOpcode = 0x14cb;
inline constexpr std::uint16_t kHistoryOpcode = 0x6a1b;
/// Opcode of the walk/run mode message sent on placement.
inline constexpr std::uint16_t kRunModeOpcode = 0x4aba;
/// Ground speeds when the own actor is not in the table.
inline constexpr float kDefaultRunSpeed = 0.7f;
inline constexpr float kDefaultWalkSpeed = 0.3f;

/// The player's movement state, kept between frames.
struct State {
    std::array<float, 3> position{};  ///< game coordinates at the model origin
    float vertical_speed = 0.0f;
    bool airborne = false;
    bool moving = false;    ///< moved this frame
    bool in_water = false;  ///< swimming
    /// Placed on the own spawn in the current zone; while clear no position message goes out and
    /// the next in-world frame places the player again.
    bool pose_fixed = false;
    ground_motion::State ground;  ///< fixed-step smoothing; its jump_started flag marks a takeoff
    swimming::State swimming;
    std::array<float, 3> velocity{};  ///< of this frame; zero unless the movement ran
    float position_timer = 0.0f;      ///< seconds of frame time towards the next position message
    std::uint16_t position_sequence = 0;
};

/// The frame's movement intent from the keys, mouse look and the left button: with mouse look,
/// the left button walks forward and the turn keys strafe.
zone::MoveInput intent(const input::Keys& keys, bool mouse_looking, bool left_held);
/// Forward, back, either strafe or jump (turning and the run flag do not count).
bool moving(const zone::MoveInput& in);

/// The height of an actor's server position above its model origin, its size replaced by the
/// race's default when it is not a finite number in (0, 1000).
float origin_offset(std::uint32_t race, float size);

/// Where the own spawn puts the player.
struct Placement {
    std::array<float, 3> position{};  ///< game coordinates at the model origin
    float heading = 0.0f;             ///< radians
    std::uint16_t spawn_id = 0;
    std::array<float, 3> server{};  ///< the actor's own coordinates, for the log line
};
/// The placement on the actor named `character`; none while the table does not have it.
std::optional<Placement> placement(const entity::World& world, std::string_view character);

/// The swimming values in their fixed order; none when they are not usable.
std::optional<swimming::Parameters> swim_parameters(float origin_offset, float model_height, float look_pitch,
                                                    float run_speed, float walk_speed, std::uint32_t skill);

/// What one frame of movement needs besides the state.
struct Frame {
    const zone::ZoneMesh* zone = nullptr;       ///< the terrain; no movement without it
    const zone::ZoneMesh* collision = nullptr;  ///< doors and ground objects, when any
    zone::MoveInput intent;
    float raw_dt = 0.0f;
    float heading = 0.0f;  ///< radians, written back in the result
    float run_speed = kDefaultRunSpeed;
    float walk_speed = kDefaultWalkSpeed;
    std::optional<swimming::Parameters> swim;  ///< swim where the water is, else the ground movement
};

/// What the frame of movement did.
struct Moved {
    float seconds = 0.0f;  ///< movement simulated this frame (0: none; the jump press stays)
    float heading = 0.0f;
    bool takeoff = false;  ///< a jump started out of water
    bool landed = false;   ///< came down out of water after being airborne
};

/// One frame of movement: the motion record from the state, the ground or swimming movement,
/// the frame's velocity, and the record written back.
Moved advance(State& state, const Frame& frame);

/// The jump clip of the player's gender (1 female).
std::string_view jump_clip(bool female);

/// The two messages of a position report: the position (0x14cb), then the history entry
/// (0x6a1b).
struct PositionReport {
    Bytes position;
    Bytes history;
};
/// Collects `dt`; every 0.1 s of it (frame-aligned) builds the report of the placed player and
/// moves the sequence on, whether or not it can be sent.
std::optional<PositionReport> position_due(State& state, float dt, std::uint16_t own_spawn_id, float heading,
                                           float origin_offset, std::uint32_t session_ms);

}  // namespace ov::movement
