// Pointer rules of the world view: the pitch and zoom of the first-person and observer cameras,
// and the ray test of the pointer against one actor's box. The test takes a model matrix and
// a box, not the actor table; the caller walks its actors and keeps the nearest hit.
#pragma once

#include <array>
#include <optional>

namespace ov::interaction {

using Vec3 = std::array<float, 3>;
using Mat4 = std::array<float, 16>;  ///< column-major

/// The first-person and observer pitch after a vertical motion of `delta` x `scale` (against
/// it when `invert`), within -0.6..1.35 radians.
float orbit_pitch(bool invert, float pitch, float delta, float scale);

/// The observer camera's distance after a zoom of `amount` (positive: closer), within 0..8;
/// coming closer than 0.6 enters first person at 0.6, and only a zoom out leaves it. An amount
/// that is zero or not finite changes nothing.
void zoom(bool& first_person, float& distance, float amount);

/// Where a ray from `origin` along the unit vector `direction` first meets the box
/// (`box_min`..`box_max` in the actor's model space) placed by `model`: the distance along the
/// ray in world units, 0 when the origin is inside. Nothing for a miss, a direction that is not
/// of unit length, a matrix that cannot be inverted or an input that is not finite.
std::optional<float> actor_hit(const Vec3& origin, const Vec3& direction, const Mat4& model, const Vec3& box_min,
                               const Vec3& box_max);

}  // namespace ov::interaction
