/*
 * Builds column-major view-projection matrices from small local vector helpers: a view and a
 * projection of one handedness are written as rows and joined by multiply as projection times
 * view. The right-handed pair looks down -z and the left-handed pair down +z. Both map the near
 * plane to depth 0 and the far plane to 1. The same helpers also serve the box framing and the
 * first-person eye and pitch.
 */
#include "settings/camera.hpp"

#include <algorithm>
#include <cmath>

namespace ov::camera {
namespace {

constexpr float kNear = 0.1f;
constexpr float kDegToRad = 0.017453292f;

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
float dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 normalize(const Vec3& a) {
    const float inv = 1.0f / std::sqrt(dot(a, a));
    return {a[0] * inv, a[1] * inv, a[2] * inv};
}

constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};

// NaN counts as the lower bound: a broken setting gives a usable matrix.
float clamp_fov(float deg) { return std::isnan(deg) ? 30.0f : std::clamp(deg, 30.0f, 120.0f); }
// Any aspect below 0.01 becomes 0.01, and so does NaN, because the comparison fails for it.
float clamp_aspect(float aspect) { return aspect >= 0.01f ? aspect : 0.01f; }
// Cotangent of half the clamped angle: 90 degrees gives 1, and 60 degrees gives about 1.732.
float focal(float fov_deg) { return 1.0f / std::tan(clamp_fov(fov_deg) * kDegToRad * 0.5f); }

// A matrix from its rows, stored column-major.
Mat4 rows(const std::array<std::array<float, 4>, 4>& r) {
    Mat4 m{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) m[col * 4 + row] = r[row][col];
    return m;
}

Mat4 right_handed_view(const Vec3& eye, const Vec3& target) {
    const Vec3 f = normalize(sub(target, eye));
    const Vec3 s = normalize(cross(f, kUp));
    const Vec3 u = cross(s, f);
    return rows({{{s[0], s[1], s[2], -dot(s, eye)},
                  {u[0], u[1], u[2], -dot(u, eye)},
                  {-f[0], -f[1], -f[2], dot(f, eye)},
                  {0.0f, 0.0f, 0.0f, 1.0f}}});
}

// With r = far / (near - far), a point at z = -near gets clip depth 0, and one at z = -far gets w
// = far and depth 1.
Mat4 right_handed_projection(float fx, float fy, float near_plane, float far_plane) {
    const float r = far_plane / (near_plane - far_plane);
    return rows(
        {{{fx, 0.0f, 0.0f, 0.0f}, {0.0f, fy, 0.0f, 0.0f}, {0.0f, 0.0f, r, r * near_plane}, {0.0f, 0.0f, -1.0f, 0.0f}}});
}

Mat4 left_handed_view(const Vec3& eye, Vec3 target) {
    const Vec3 d = sub(target, eye);
    // An eye within 1e-4 of its target would give a zero forward vector, so the target moves one
    // unit along +x.
    if (dot(d, d) < 1e-8f) target = {eye[0] + 1.0f, eye[1], eye[2]};
    const Vec3 f = normalize(sub(target, eye));
    const Vec3 s = normalize(cross(kUp, f));
    const Vec3 u = cross(f, s);
    return rows({{{s[0], s[1], s[2], -dot(s, eye)},
                  {u[0], u[1], u[2], -dot(u, eye)},
                  {f[0], f[1], f[2], -dot(f, eye)},
                  {0.0f, 0.0f, 0.0f, 1.0f}}});
}

Mat4 left_handed_projection(float fx, float fy, float near_plane, float far_plane) {
    const float r = far_plane / (far_plane - near_plane);
    return rows(
        {{{fx, 0.0f, 0.0f, 0.0f}, {0.0f, fy, 0.0f, 0.0f}, {0.0f, 0.0f, r, -r * near_plane}, {0.0f, 0.0f, 1.0f, 0.0f}}});
}

}  // namespace

Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 m{};
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            // Element (row, col) is a's row dotted with b's column, so the product applies b
            // first: projection times view transforms by the view first.
            for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
            m[col * 4 + row] = sum;
        }
    return m;
}

Mat4 look_at_fov(const Vec3& eye, const Vec3& target, float aspect, float far_distance, float fov_deg) {
    const float g = focal(fov_deg);
    return multiply(right_handed_projection(g / clamp_aspect(aspect), g, kNear, far_distance),
                    right_handed_view(eye, target));
}

Mat4 world_look_at_fov(const Vec3& eye, const Vec3& target, float aspect, float far_distance, float fov_deg) {
    const float g = focal(fov_deg);
    return multiply(left_handed_projection(g / clamp_aspect(aspect), g, kNear, far_distance),
                    left_handed_view(eye, target));
}

Mat4 world_look_at_framing(const Vec3& eye, const Vec3& target, bool framing, float aspect, float far_distance,
                           float fov_deg) {
    if (!framing) return world_look_at_fov(eye, target, aspect, far_distance, fov_deg);
    // clamp_aspect lets infinity through, so infinite and non-positive aspects both fall back to a
    // square view here.
    const bool usable = aspect > 0.0f && std::isfinite(aspect);
    // The vertical focal grows with the aspect: at 16:9 it is about 2.885, a vertical view of
    // about 38 degrees.
    const float fy = usable ? kFramingFocal * clamp_aspect(aspect) : kFramingFocal;
    return multiply(left_handed_projection(kFramingFocal, fy, 1.0f, far_distance), left_handed_view(eye, target));
}

Mat4 frame_aabb(const Vec3& box_min, const Vec3& box_max, float aspect, float yaw) {
    aspect = clamp_aspect(aspect);
    const Vec3 c{(box_min[0] + box_max[0]) * 0.5f, (box_min[1] + box_max[1]) * 0.5f, (box_min[2] + box_max[2]) * 0.5f};
    const Vec3 extent = sub(box_max, box_min);
    const float diagonal = std::max(std::sqrt(dot(extent, extent)), 1.0f);
    const float radius = diagonal * 0.5f;
    // The smaller half-angle of a 55-degree vertical view: tan 27.5 and 27.5 degrees.
    const float theta = std::min(std::atan(0.52056706f * aspect), 0.47996554f);
    const float dist = radius / std::sin(theta);
    const Vec3 dir = normalize({std::cos(yaw), 0.55f, std::sin(yaw)});
    const Vec3 eye{c[0] + 1.05f * dist * dir[0], c[1] + 1.05f * dist * dir[1], c[2] + 1.05f * dist * dir[2]};
    constexpr float g = 1.9209821f;  // cot 27.5 degrees
    // The far plane, twice the diagonal beyond the eye's distance, reaches past every point of the
    // sphere, since none lies more than 1.05 dist + radius from the eye.
    return multiply(right_handed_projection(g / aspect, g, 0.004f * diagonal, 2.0f * diagonal + 1.05f * dist),
                    right_handed_view(eye, c));
}

float first_person_pitch(bool framing, float pitch) {
    if (framing) pitch -= kFramingPitchDrop;
    // With framing, a level pitch of 0 becomes -0.1043 before the clamp to about plus or minus 74
    // degrees.
    return std::clamp(pitch, -1.3f, 1.3f);
}

Vec3 classic_posture_eye(const Vec3& position, std::uint8_t pose, const std::optional<Vec3>& head, float model_height,
                         float origin_offset) {
    // Model height 6 with offset 0 raises the eye by 7.44. Crouching is tested first, so it wins
    // even when a head point is given.
    const float h = model_height * 0.2f * 6.2f - origin_offset;
    const Vec3 raised{position[0], position[1] + h, position[2]};
    if (pose == 111) return position;
    if ((pose == 105 || pose == 110) && head && std::isfinite((*head)[0]) && std::isfinite((*head)[1]) &&
        std::isfinite((*head)[2]))
        return *head;
    return raised;
}

}  // namespace ov::camera
