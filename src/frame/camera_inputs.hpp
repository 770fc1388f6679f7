// What the camera stage reads of the actors and the player's model: the observed character and
// its group's target as the observer camera follows them (at their drawn places), and the head
// mount of the player's model that the first-person and cycle views use while sitting.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "frame/camera_placement.hpp"

namespace ov::entity {
struct Entity;
struct World;
}  // namespace ov::entity
namespace ov::actor_motion {
struct State;
}
namespace ov::game {
struct Session;
}
namespace ov::skinned {
class SkinnedModel;
}

namespace ov::camera_inputs {

/// An actor of the table as the observer camera reads it: its drawn (smoothed) position and
/// heading when the actor motion has them, else the table's; its height and origin offset.
camera_placement::Actor actor_view(const entity::Entity& e, const actor_motion::State& motion);

/// The observed character: the living player named `name` (trimmed, letters without case).
std::optional<camera_placement::Actor> observed(const entity::World& actors, const actor_motion::State& motion,
                                                std::string_view name);

/// The observed group's target: the actor of the spawn id the observer holds, else the one whose
/// shown name is the held name.
std::optional<camera_placement::Actor> observer_target(const game::Session& session, const actor_motion::State& motion);

/// The head mount ("head_point") of the player's model in world axes, for the postures that
/// look from it (105 and 110) when the model has a clip for the posture: the mount in that clip
/// `elapsed` seconds in (held at its end), placed as the model is drawn at `origin` (world axes)
/// with `heading` (radians) and `height`. Nothing for other postures or without the mount.
std::optional<camera_placement::Vec3> head_point(const skinned::SkinnedModel& model, std::uint8_t posture,
                                                 float elapsed, const camera_placement::Vec3& origin, float heading,
                                                 float height);

}  // namespace ov::camera_inputs
