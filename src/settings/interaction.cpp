/*
 * Carries out the pointer rules of the world view: it clamps the pitch, moves the observer camera
 * in and out of first person by zooming, and tests a world ray against a box by slabs. The ray is
 * carried into model space by the inverse model matrix, so a scaled or rotated actor is tested
 * against its plain model-space box.
 */
#include "settings/interaction.hpp"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <limits>

namespace ov::interaction {

float orbit_pitch(bool invert, float pitch, float delta, float scale) {
    const float d = delta * scale;
    // Example: pitch 1.3, delta 0.2, scale 0.5, not inverted: 1.3 + 0.1 = 1.4, clamped to 1.35.
    return std::clamp(invert ? pitch - d : pitch + d, -0.6f, 1.35f);
}

void zoom(bool& first_person, float& distance, float amount) {
    if (amount == 0.0f || !std::isfinite(amount)) return;
    if (!first_person) {
        // Example: distance 0.8, amount 1: 0.8 - 0.35 = 0.45, which is below 0.6, so first person
        // starts at 0.6.
        distance = std::clamp(distance - 0.35f * amount, 0.0f, 8.0f);
        if (distance < 0.6f) {
            first_person = true;
            distance = 0.6f;
        }
        return;
    }
    // In first person a zoom in does nothing. A zoom out leaves at 0.6 plus the step; amount -2
    // gives 0.6 + 0.7 = 1.3.
    if (amount < 0.0f) {
        first_person = false;
        distance = std::clamp(0.6f - 0.35f * amount, 0.6f, 8.0f);
    }
}

std::optional<float> actor_hit(const Vec3& origin, const Vec3& direction, const Mat4& model, const Vec3& box_min,
                               const Vec3& box_max) {
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(origin[i]) || !std::isfinite(direction[i])) return std::nullopt;
    const float len2 = direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2];
    if (len2 < 0.99f) return std::nullopt;

    const glm::mat4 inverse = glm::inverse(glm::make_mat4(model.data()));
    const float* e = glm::value_ptr(inverse);
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(e[i])) return std::nullopt;
    // The direction goes in as a vector, so t stays a distance along the world ray.
    const glm::vec3 o = glm::vec3(inverse * glm::vec4(origin[0], origin[1], origin[2], 1.0f));
    const glm::vec3 d = glm::vec3(inverse * glm::vec4(direction[0], direction[1], direction[2], 0.0f));

    float t_min = 0.0f, t_max = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        // On an axis the ray runs parallel to, dividing would give infinities, so the ray hits
        // only if the origin already lies inside that slab.
        if (std::fabs(d[axis]) < 1e-7f) {
            if (o[axis] < box_min[axis] || o[axis] > box_max[axis]) return std::nullopt;
            continue;
        }
        const float t1 = (box_min[axis] - o[axis]) / d[axis];
        const float t2 = (box_max[axis] - o[axis]) / d[axis];
        // t_min starts at 0, so an origin inside the box gives 0 and any part of the box behind
        // the origin is cut off.
        t_min = std::max(t_min, std::min(t1, t2));
        t_max = std::min(t_max, std::max(t1, t2));
        if (t_min > t_max) return std::nullopt;
    }
    if (!std::isfinite(t_min)) return std::nullopt;
    return t_min;
}

}  // namespace ov::interaction
