// Where the other actors are drawn. The server moves actors in jumps, a few times a second,
// and its heights may float above or sink below this client's floor; this stage of the frame
// keeps which actors count as moving (walk or idle clips), the smoothed position at which each
// actor is drawn (still NPCs set onto the floor) and the smoothed heading. It also runs the
// test motion that sends every actor round in circles.
//
// Entries exist only for actors of the table; those of an actor that left are dropped in the
// frame it is missing. Positions use the server's axes (z up); headings here are radians.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "game/entity.hpp"

namespace ov::zone {
class ZoneMesh;
}

namespace ov::actor_motion {

/// An actor still counts as moving this long after it was last seen moving.
inline constexpr float kMovingHoldSeconds = 0.4f;
/// An actor that moves more than this far since the last frame counts as moving.
inline constexpr float kMovedDistance = 1.0f;
/// Farther than this from its drawn place, an actor is shown at the new place at once.
inline constexpr float kSnapDistance = 50.0f;
/// Time constant of the glide toward the server's position and heading.
inline constexpr float kGlideSeconds = 0.1f;
/// The last-moved time of a new entry: long enough ago never to count as moving.
inline constexpr float kNeverMoved = -10.0f;

struct Seen {
    float x = 0, y = 0;
    float time = kNeverMoved;  ///< clock seconds when last seen moving
};

struct State {
    std::unordered_map<std::uint16_t, Seen> actor_motion;                        ///< last seen x, y
    std::unordered_set<std::uint16_t> moving_actors;                             ///< rebuilt every frame
    std::unordered_map<std::uint16_t, std::array<float, 3>> smoothed_positions;  ///< drawn positions
    std::unordered_map<std::uint16_t, float> smoothed_headings;                  ///< drawn headings, 0..2π
};

/// The test motion: every actor walks a circle of radius 120 at 60 units per second, from a
/// phase given by its spawn id; its position and heading in the table change.
void fake_move(entity::World& world, float now, float dt);

/// Rebuilds the moving set from the table at clock seconds `now`.
void track(State& state, const entity::World& world, float now);

/// Moves the drawn positions and headings toward the table's by the frame time `dt`; still NPCs
/// of player-like races are set onto the floor of `terrain` when one is given.
void smooth(State& state, const entity::World& world, const zone::ZoneMesh* terrain, float dt);

/// The whole stage: the test motion when `fake` is set, then tracking, then smoothing.
void update(State& state, entity::World& world, const zone::ZoneMesh* terrain, float now, float dt, bool fake);

}  // namespace ov::actor_motion
