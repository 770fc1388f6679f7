/*
 * Checks the projection builders, each of which returns a column-major 4x4 Mat4 whose depth runs
 * from 0 at the near plane to 1 at the far plane. look_at_fov is the standard projection, and
 * world_look_at_fov equals it with the first row negated. world_look_at_framing with its flag set
 * replaces the field of view with a fixed horizontal focal scale and a near plane of 1; without
 * the flag it is world_look_at_fov. frame_aabb fits a box on screen, while first_person_pitch and
 * classic_posture_eye give the first-person pitch and eye. The tests push points through the
 * matrices by hand to read their screen positions.
 */
#include "settings/camera.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ov::camera {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Multiplies a point with w = 1 by a column-major matrix, whose element for a column and row is at
// [col * 4 + row].
std::array<float, 4> apply(const Mat4& m, const Vec3& p) {
    std::array<float, 4> out{};
    for (int row = 0; row < 4; ++row) out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row];
    return out;
}

// Normalised device coordinates of a point.
Vec3 ndc(const Mat4& m, const Vec3& p) {
    const auto c = apply(m, p);
    return {c[0] / c[3], c[1] / c[3], c[2] / c[3]};
}

void expect_same(const Mat4& a, const Mat4& b, float tol = 1e-6f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

TEST(CameraProjection, ClassicFramingHasAFixedHorizontalFocalScale) {
    // The horizontal focal scale is fixed at 1.6228975, and the vertical one is that times the
    // 16:9 aspect. The 55-degree field of view has no effect, as the 100-degree copy further down
    // confirms.
    const Mat4 m = world_look_at_framing({0, 0, 0}, {0, 0, 1}, true, 16.0f / 9.0f, 1000.0f, 55.0f);
    EXPECT_FLOAT_EQ(m[0], 1.6228975f);
    EXPECT_FLOAT_EQ(m[5], 1.6228975f * 16.0f / 9.0f);
    // Near plane 1, far plane 1000.
    EXPECT_NEAR(ndc(m, {0, 0, 1})[2], 0.0f, 1e-6f);
    EXPECT_NEAR(ndc(m, {0, 0, 1000})[2], 1.0f, 1e-5f);
    // About 63.3 degrees across and 38.3 up and down at 16:9, whatever the field of view.
    const float half_across = std::atan(1.0f / 1.6228975f);
    EXPECT_NEAR(half_across * 2.0f * 57.29578f, 63.28f, 0.01f);
    EXPECT_NEAR(std::fabs(ndc(m, {std::tan(half_across), 0, 1})[0]), 1.0f, 1e-5f);
    const float half_up = std::atan(1.0f / (1.6228975f * 16.0f / 9.0f));
    EXPECT_NEAR(half_up * 2.0f * 57.29578f, 38.3f, 0.1f);
    EXPECT_NEAR(std::fabs(ndc(m, {0, std::tan(half_up), 1})[1]), 1.0f, 1e-5f);
    expect_same(m, world_look_at_framing({0, 0, 0}, {0, 0, 1}, true, 16.0f / 9.0f, 1000.0f, 100.0f));
    // Without a usable aspect the vertical scale is the horizontal one.
    EXPECT_FLOAT_EQ(world_look_at_framing({0, 0, 0}, {0, 0, 1}, true, kNaN, 1000.0f, 55.0f)[5], 1.6228975f);
    EXPECT_FLOAT_EQ(world_look_at_framing({0, 0, 0}, {0, 0, 1}, true, 0.0f, 1000.0f, 55.0f)[5], 1.6228975f);
    // Without the flag it is the plain world projection.
    expect_same(world_look_at_framing({1, 2, 3}, {4, 0, 9}, false, 1.5f, 500.0f, 70.0f),
                world_look_at_fov({1, 2, 3}, {4, 0, 9}, 1.5f, 500.0f, 70.0f));
}

TEST(CameraProjection, FieldOfViewAndAspectAreClamped) {
    const Vec3 eye{1, 2, 3}, target{-4, 1, 8};
    // The field of view is held within 30..120 degrees and the aspect at no less than 0.01, so 0
    // and -3 both act as 0.01.
    expect_same(look_at_fov(eye, target, 1.5f, 800.0f, 10.0f), look_at_fov(eye, target, 1.5f, 800.0f, 30.0f));
    expect_same(look_at_fov(eye, target, 1.5f, 800.0f, 150.0f), look_at_fov(eye, target, 1.5f, 800.0f, 120.0f));
    expect_same(look_at_fov(eye, target, 0.0f, 800.0f, 60.0f), look_at_fov(eye, target, 0.01f, 800.0f, 60.0f));
    expect_same(world_look_at_fov(eye, target, 1.5f, 800.0f, 10.0f),
                world_look_at_fov(eye, target, 1.5f, 800.0f, 30.0f));
    expect_same(world_look_at_fov(eye, target, -3.0f, 800.0f, 150.0f),
                world_look_at_fov(eye, target, 0.01f, 800.0f, 120.0f));
    // 90 degrees: the focal scale is 1.
    EXPECT_NEAR(look_at_fov({0, 0, 0}, {0, 0, -1}, 1.0f, 100.0f, 90.0f)[5], 1.0f, 1e-6f);
}

TEST(CameraProjection, WorldProjectionMirrorsTheStandardOne) {
    const Vec3 eye{3, 4, -2}, target{10, 1, 5};
    const Mat4 rh = look_at_fov(eye, target, 1.3f, 900.0f, 60.0f);
    const Mat4 lh = world_look_at_fov(eye, target, 1.3f, 900.0f, 60.0f);
    // The two matrices differ only in the sign of their first row, which mirrors x in world space.
    for (int col = 0; col < 4; ++col) {
        EXPECT_NEAR(lh[col * 4], -rh[col * 4], 1e-5f);
        for (int row = 1; row < 4; ++row) EXPECT_NEAR(lh[col * 4 + row], rh[col * 4 + row], 1e-4f);
    }
    // Depth 0 at the near plane (0.1) and 1 at the far plane along the view.
    const Vec3 f{7 / std::sqrt(107.0f), -3 / std::sqrt(107.0f), 7 / std::sqrt(107.0f)};
    auto along = [&](float d) { return Vec3{eye[0] + f[0] * d, eye[1] + f[1] * d, eye[2] + f[2] * d}; };
    EXPECT_NEAR(ndc(rh, along(0.1f))[2], 0.0f, 1e-4f);
    EXPECT_NEAR(ndc(rh, along(900.0f))[2], 1.0f, 1e-4f);
    EXPECT_NEAR(ndc(lh, along(900.0f))[2], 1.0f, 1e-4f);
}

TEST(CameraProjection, WorldViewOfAnEyeOnItsTargetLooksAlongX) {
    // With no direction to look, the world view looks along +x, so a point 10 further along x
    // lands at screen centre.
    const Mat4 m = world_look_at_fov({5, 5, 5}, {5, 5, 5}, 1.0f, 100.0f, 60.0f);
    for (float v : m) EXPECT_TRUE(std::isfinite(v));
    expect_same(m, world_look_at_fov({5, 5, 5}, {6, 5, 5}, 1.0f, 100.0f, 60.0f));
    const auto p = ndc(m, {15, 5, 5});
    EXPECT_NEAR(p[0], 0.0f, 1e-6f);
    EXPECT_NEAR(p[1], 0.0f, 1e-6f);
}

TEST(CameraProjection, FramedZoneFitsOnScreen) {
    const Vec3 lo{-100, -10, -50}, hi{300, 40, 150};
    // The box centre (100, 15, 50) must land at screen centre and every corner on screen between
    // the depth planes. Bits 0, 1 and 2 of i choose hi or lo on x, y and z.
    const Mat4 m = frame_aabb(lo, hi, 16.0f / 9.0f, 0.7f);
    const auto centre = ndc(m, {100, 15, 50});
    EXPECT_NEAR(centre[0], 0.0f, 1e-4f);
    EXPECT_NEAR(centre[1], 0.0f, 1e-4f);
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]};
        const auto p = ndc(m, corner);
        EXPECT_LE(std::fabs(p[0]), 1.0f);
        EXPECT_LE(std::fabs(p[1]), 1.0f);
        EXPECT_GT(p[2], 0.0f);
        EXPECT_LT(p[2], 1.0f);
    }
    // A box of no size is framed as one of diagonal 1.
    const Mat4 point = frame_aabb({2, 2, 2}, {2, 2, 2}, 1.0f, 0.0f);
    for (float v : point) EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(ndc(point, {2, 2, 2})[0], 0.0f, 1e-5f);
}

TEST(CameraProjection, FirstPersonPitchAndEye) {
    struct PitchCase {
        bool framing;
        float in, out;
    };
    // With framing, 0 comes out as -0.1043107 and 1.5 as 1.3. Without it values pass through but
    // are held within ±1.3, so -2 becomes -1.3.
    for (const auto c : {PitchCase{true, 1.5f, 1.3f}, PitchCase{true, 0.0f, -0.1043107f}, PitchCase{false, 0.5f, 0.5f},
                         PitchCase{false, -2.0f, -1.3f}})
        EXPECT_FLOAT_EQ(first_person_pitch(c.framing, c.in), c.out) << c.in;

    const Vec3 pos{1, 2, 3};
    const Vec3 head{1, 9, 3};
    // The expected lift above the position is 6 x 0.2 x 6.2 - 1 = 6.44.
    const float h = 6.0f * 0.2f * 6.2f - 1.0f;
    struct EyeCase {
        std::uint8_t pose;
        std::optional<Vec3> head;
        Vec3 eye;
    };
    // Pose 111 keeps the eye at the position, and 110 and 105 use a finite head point. Pose 100,
    // pose 115, a missing head and a head with a NaN all give the position raised by h.
    const EyeCase cases[] = {
        {111, head, pos},
        {110, head, head},
        {105, head, head},
        {110, Vec3{1, kNaN, 3}, {1, 2 + h, 3}},
        {110, std::nullopt, {1, 2 + h, 3}},
        {100, head, {1, 2 + h, 3}},
        {115, std::nullopt, {1, 2 + h, 3}},
    };
    for (const auto& c : cases) EXPECT_EQ(classic_posture_eye(pos, c.pose, c.head, 6.0f, 1.0f), c.eye) << int(c.pose);
}

}  // namespace
}  // namespace ov::camera
