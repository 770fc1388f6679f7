/*
 * Builds the camera stage's view of actors and of the player's head from the actor table, the
 * smoothed motion state and the skinned model. actor_view is shared by observed and
 * observer_target, so both read the same drawn position, heading, height and origin offset, and
 * head_point turns an animated joint into a world point.
 */
#include "frame/camera_inputs.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "frame/hud_stage.hpp"
#include "game/appearance_origin.hpp"
#include "game/entity.hpp"
#include "game/session.hpp"
#include "render/appearance.hpp"
#include "render/skinned.hpp"
#include "world/actor_motion.hpp"

namespace ov::camera_inputs {
namespace {

// Stored headings run 0..512 for a full turn, so for example 128 becomes pi/2 radians.
constexpr float kRadiansPerHeadingUnit = 2.0f * std::numbers::pi_v<float> / 512.0f;
constexpr std::string_view kHeadMount = "head_point";

}  // namespace

camera_placement::Actor actor_view(const entity::Entity& e, const actor_motion::State& motion) {
    camera_placement::Actor a;
    // The smoothed values win when the motion state has an entry for this spawn id, so the camera
    // follows what is drawn rather than the last server update.
    const auto drawn = motion.smoothed_positions.find(e.spawn_id);
    a.position = camera_placement::world_from_stored(
        drawn != motion.smoothed_positions.end() ? drawn->second : std::array{e.x, e.y, e.z});
    const auto turned = motion.smoothed_headings.find(e.spawn_id);
    a.heading = turned != motion.smoothed_headings.end() ? turned->second : e.heading * kRadiansPerHeadingUnit;
    a.height = camera_placement::actor_height(e.size, e.race);
    a.origin_offset = appearance::server_origin_offset(e.race, a.height).offset;
    return a;
}

std::optional<camera_placement::Actor> observed(const entity::World& actors, const actor_motion::State& motion,
                                                std::string_view name) {
    const entity::Entity* e = actors.living_player_by_name(name);
    if (!e) return std::nullopt;
    return actor_view(*e, motion);
}

std::optional<camera_placement::Actor> observer_target(const game::Session& session,
                                                       const actor_motion::State& motion) {
    const entity::Entity* e = frame::group_target_actor(session);
    if (!e) return std::nullopt;
    return actor_view(*e, motion);
}

std::optional<camera_placement::Vec3> head_point(const skinned::SkinnedModel& model, std::uint8_t posture,
                                                 float elapsed, const camera_placement::Vec3& origin, float heading,
                                                 float height) {
    // Only these two postures look from the head mount; every other posture falls back to the
    // caller's own eye.
    if (posture != 105 && posture != 110) return std::nullopt;
    const auto clip = model.appearance_clip(posture);
    if (!clip) return std::nullopt;
    // A negative elapsed is clamped to 0 and a long one to the clip's end, so a held posture keeps
    // its last frame.
    const float t = std::min(std::max(elapsed, 0.0f), model.animation_duration(*clip));
    const auto node = model.joint_world(kHeadMount, *clip, t);
    if (!node) return std::nullopt;
    const auto m = appearance::source_actor_transform(origin, heading, height);
    // Elements 12..14 are the translation column of the joint's world matrix, which is then sent
    // through the actor's model transform.
    const float x = (*node)[12], y = (*node)[13], z = (*node)[14];
    const camera_placement::Vec3 p{m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                                   m[2] * x + m[6] * y + m[10] * z + m[14]};
    // A non-finite result is dropped so the caller falls back instead of placing the eye at NaN.
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return std::nullopt;
    return p;
}

}  // namespace ov::camera_inputs
