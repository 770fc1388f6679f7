// The player's own movement against a zone's collision geometry: fixed 0.01 s steps of
// turning, smoothed horizontal motion with step-up, wall sliding, falling, jumping and
// floating at water surfaces.
//
// Player positions use the server's axes (x, y horizontal, z up); the player point
// (x, y, z) is the mesh point (y, z, x). The heading h is in radians, forward = (sin h, cos h).
#pragma once

#include <cstdint>

#include "settings/ground_motion.hpp"

namespace ov::zone {

class ZoneMesh;

/// The player's movement record, owned by the caller.
struct PlayerMotion {
    float x = 0.0f, y = 0.0f, z = 0.0f;  ///< feet position
    float heading = 0.0f;                ///< radians, 0 <= h < 2 pi
    float vertical_speed = 0.0f;         ///< units per second, positive upward
    bool airborne = false;
    bool moving = false;    ///< the last step moved horizontally
    bool in_water = false;  ///< the last step ended at a water surface or in water
};

/// The movement keys of one frame.
struct MoveInput {
    bool forward = false, back = false;
    bool turn_left = false, turn_right = false;
    bool strafe_left = false, strafe_right = false;
    bool run = false, jump = false;
};

enum class WaterMode {
    Ignore,   ///< water surfaces are never entered
    Surface,  ///< the player floats at a water surface deep enough to swim in
};

inline constexpr float kMoveStep = 0.01f;      ///< seconds per movement step
inline constexpr float kMaxFrameTime = 0.25f;  ///< a frame contributes at most this much

/// Splits a frame's time into whole steps: min(frame, 0.25) plus the carried remainder gives
/// n steps of 0.01 s; the rest is written back to `remainder`. Nothing for a frame time that
/// is not finite or not above 0.
std::uint32_t take_steps(float frame_time, double& remainder);

/// Moves the player for one frame in fixed steps with the water-surface mode; returns the
/// seconds simulated (a multiple of 0.01).
float advance_player_frame_with_ground(const ZoneMesh& zone, const ZoneMesh* dynamic, PlayerMotion& motion,
                                       const MoveInput& input, ground_motion::State& ground, float frame_time,
                                       float run_speed, float walk_speed);

/// One 0.01 s step: turning, horizontal velocity, jump edge, then step_player_in_medium.
void step_ground(const ZoneMesh& zone, const ZoneMesh* dynamic, PlayerMotion& motion, const MoveInput& input,
                 ground_motion::State& ground, WaterMode water, float run_speed, float walk_speed);

/// The turning part of a step: ramps the turn rate while a turn key is held (to 12), drops it
/// at once on release, and turns the heading.
void turn_step(PlayerMotion& motion, const MoveInput& input, ground_motion::State& ground);

/// Moves by (dx, dy) with step-up and wall tests (sliding along walls), then falls, lands,
/// jumps (`input.jump` is the jump edge) or floats at a water surface.
void step_player_in_medium(const ZoneMesh& zone, const ZoneMesh* dynamic, PlayerMotion& motion, const MoveInput& input,
                           WaterMode water, float dx, float dy, bool jump_held);

}  // namespace ov::zone
