/*
 * Tests skinned-model posing. The fixture loads a three-joint rig, written as glTF into a
 * temporary folder, with an extra clip "p02" that lowers the root. Its tests read the joint
 * palette, named mounts, the lowest posed point and the posture head delta at given clip times.
 * Free-standing tests build models by hand to check key search, quaternion sampling and the
 * accumulation of world matrices down the node tree. Matrices are column-major, with the
 * translation in elements 12 to 14.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/rig_fixture.hpp"
#include "render/skinned.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"

namespace ov::skinned {
namespace {

// Transforms a point with w = 1 by a column-major 4x4 matrix, so m[12..14] add the translation; a
// matrix translating by (5, 1, 0) maps the origin to (5, 1, 0).
Vec3 apply(const Mat4& m, const Vec3& p) {
    return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
            m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

// Checks each of the three components against an absolute tolerance of 1e-5 and names the failing
// component.
void expect_near(const Vec3& a, const Vec3& b, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << what << " component " << i;
}

class RigPose : public ::testing::Test {
protected:
    void SetUp() override {
        test::GltfBuilder b = test::rig_builder();
        // Adds a channel on node 0's translation with keys at 0 and 2 s and values (0,0,0) then
        // (0,-1,0): the root sinks 1 unit over 2 s, half a unit at 1 s.
        test::add_clip(b, "p02", 0, "translation", {0, 2}, {0, 0, 0, 0, -1, 0});
        auto loaded = SkinnedModel::load_gltf(b.write_gltf(dir.path(), "rig").string(), gltf::AssetFolders{dir.path()});
        // An ASSERT in SetUp stops the test before it uses an empty model, and the message carries
        // the loader's error.
        ASSERT_TRUE(loaded) << loaded.error();
        model = std::move(loaded.value());
    }
    test::TempDir dir;
    SkinnedModel model;
};

TEST_F(RigPose, TheRestPaletteIsTheIdentityAndAClipMovesTheBoundVertices) {
    // At rest each joint's world matrix cancels its inverse bind, so with no clip, or an unknown
    // one, every palette entry is the identity.
    for (const Mat4& m : model.joint_matrices("", 0.0f)) EXPECT_EQ(m, kIdentity);
    for (const Mat4& m : model.joint_matrices("no such clip", 3.0f)) EXPECT_EQ(m, kIdentity);

    const auto palette = model.joint_matrices("p01", 1.0f);  // mid turned 90 degrees about z
    ASSERT_EQ(palette.size(), 3u);
    expect_near(apply(palette[0], {0.5f, 0, 0}), {0.5f, 0, 0}, "root vertex");
    // Mid pivots at (0,1,0). The mid vertex's offset (0.5,0) turned 90 degrees is (0,0.5), giving
    // (0,1.5,0). The tip's offset (0.5,1) becomes (-1,0.5), giving (-1,1.5,0).
    expect_near(apply(palette[1], {0.5f, 1, 0}), {0, 1.5f, 0}, "mid vertex");
    expect_near(apply(palette[2], {0.5f, 2, 0}), {-1, 1.5f, 0}, "tip vertex");
    // Halfway: 45 degrees.
    const float h = std::sqrt(0.5f);
    // The tip's offset (0,1) from the mid pivot, turned 45 degrees, is (-h,h) with h = sqrt(0.5).
    expect_near(apply(model.joint_matrices("p01", 0.5f)[2], {0, 2, 0}), {-h, 1 + h, 0}, "tip at 0.5 s");
    // Past the last key the clip holds its last pose; times are never wrapped.
    EXPECT_EQ(model.joint_matrices("p01", 7.0f), palette);
}

TEST_F(RigPose, MountsArePosedInModelSpaceByExactName) {
    const auto head = model.joint_world("head_point", "p01", 1.0f);
    ASSERT_TRUE(head);
    // Reads the translation column of the mount's model-space matrix.
    expect_near({(*head)[12], (*head)[13], (*head)[14]}, {-1.5f, 1, 0}, "head");
    // An unknown clip poses the rest pose from the file, not an identity pose.
    const auto rest = model.joint_world("r_point", "unknown", 0.0f);
    ASSERT_TRUE(rest);
    expect_near({(*rest)[12], (*rest)[13], (*rest)[14]}, {0.5f, 1, 0}, "r_point");
    // Mount names match case-sensitively, so the upper-case name finds nothing.
    EXPECT_FALSE(model.joint_world("R_POINT", "", 0.0f));
    EXPECT_TRUE(model.has_mount("r_point"));
    EXPECT_FALSE(model.has_mount("R_POINT"));
}

TEST_F(RigPose, LowestPointFollowsTheClip) {
    // The rest pose and an unknown clip both give a lowest point of 0. Clip d05 lowers it
    // linearly: -0.5 at 0.5 s and -1 at 1 s.
    EXPECT_FLOAT_EQ(model.posed_min_y("", 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(model.posed_min_y("missing", 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(model.posed_min_y("d05", 0.5f), -0.5f);
    EXPECT_FLOAT_EQ(model.posed_min_y("d05", 1.0f), -1.0f);
}

TEST_F(RigPose, PostureHeadDeltaComparesThePostureClipWithTheIdlePose) {
    // Posture 110 plays p02 (the root sinks 1 over 2 s); the idle clip p01 keeps the head at 2.5.
    EXPECT_NEAR(model.posture_head_delta(110, 1.0f), -0.5f, 1e-6f);
    // Time is clamped into the clip's 0 to 2 s: -1 s reads as 0 s, with no sink, and 50 s reads as
    // 2 s, with the full sink of 1.
    EXPECT_NEAR(model.posture_head_delta(110, -1.0f), 0.0f, 1e-6f);   // negative time: 0
    EXPECT_NEAR(model.posture_head_delta(110, 50.0f), -1.0f, 1e-6f);  // past the end: the duration
    EXPECT_EQ(model.posture_head_delta(100, 1.0f), 0.0f);             // no clip of its own
    EXPECT_EQ(model.posture_head_delta(105, 1.0f), 0.0f);             // p05 missing
    // The copy keeps every clip but loses the head mount, so there is nothing to measure and the
    // delta falls back to 0.
    SkinnedModel headless = model;
    headless.mounts.erase("head_point");
    EXPECT_EQ(headless.posture_head_delta(110, 1.0f), 0.0f);
}

/// One node whose translation x is animated with the given keys.
SkinnedModel keyed_model(std::vector<float> times, std::vector<float> xs) {
    // Node 0 is the only root and the only joint, with a default rest transform and an identity
    // inverse bind. Its palette entry therefore equals its world matrix, and both carry the
    // sampled x.
    SkinnedModel m;
    m.rest_pose = {Transform{}};
    m.node_names = {"n"};
    m.children = {{}};
    m.roots = {0};
    m.joints = {0};
    m.inverse_bind = {kIdentity};
    Translations values;
    for (float x : xs) values.values.push_back({x, 0, 0});
    m.animations["clip"] = Animation{{Channel{0, std::move(times), std::move(values)}}, 1.0f};
    return m;
}

TEST(KeySearch, ClampsBlendsAndFallsBackToTheLastKey) {
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        std::vector<float> times;
        std::vector<float> xs;
        float t;
        float expected;
    } cases[] = {
        {"before the first key", {0, 1}, {0, 10}, -1, 0},
        {"between keys", {0, 1}, {0, 10}, 0.25f, 2.5f},
        {"after the last key", {0, 1}, {0, 10}, 2, 10},
        {"a single key", {1}, {7}, 5, 7},
        {"repeated key time", {0, 1, 1, 2}, {0, 10, 20, 30}, 1.5f, 25},
        {"on the repeated time", {0, 1, 1, 2}, {0, 10, 20, 30}, 1, 10},
        {"more times than values", {0, 1, 2}, {0, 10}, 1.5f, 10},
        {"no values", {0, 1}, {}, 0.5f, 0},
        {"NaN key times: the last key", {0, nan, nan}, {0, 10, 20}, 0.5f, 20},
        {"NaN time: the last key", {0, 1}, {0, 10}, nan, 10},
    };
    // Repeated time 1 keys 10 then 20: exactly at 1 the first key is taken, while 1.5 blends 20
    // toward 30 and gives 25. With more times than values the last value, 10, is held. With no
    // values the rest translation, 0, stays.
    for (const Case& c : cases) {
        const SkinnedModel m = keyed_model(c.times, c.xs);
        PoseScratch scratch;
        m.pose("clip", c.t, scratch);
        // Checking the world matrix's translation column as well as the local translation proves
        // the sample also reaches the accumulated world pose.
        EXPECT_FLOAT_EQ(scratch.local[0].translation[0], c.expected) << c.what;
        EXPECT_FLOAT_EQ(scratch.world[0][12], c.expected) << c.what;
    }
}

TEST(SampleQuat, TakesTheShorterArcAndBlendsCloseKeysLinearly) {
    const float h = std::sqrt(0.5f);
    const std::vector<float> times = {0, 1};
    // 90 degrees about z given with the opposite sign: the blend still goes the short way.
    const std::vector<Quat> flipped = {{0, 0, 0, 1}, {0, 0, -h, -h}};
    // (0,0,-h,-h) is the negation of (0,0,h,h), the same 90-degree turn about z. Halfway along the
    // short arc is 45 degrees, a half-angle of 0.3926991 rad.
    const Quat half = sample_quat(times, flipped, 0.5f);
    // q and -q are the same rotation, so the sign of w is folded out before comparing.
    const float s = half[3] < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(s * half[2], std::sin(0.3926991f), 1e-6f);
    EXPECT_NEAR(s * half[3], std::cos(0.3926991f), 1e-6f);
    // Keys within dot 0.9995: normalised linear blend.
    const Quat near = {0, 0, 0.02f, std::sqrt(1 - 0.0004f)};
    const Quat blended = sample_quat(times, std::vector<Quat>{{0, 0, 0, 1}, near}, 0.5f);
    // Expected result: the componentwise average (z 0.01, w the mean of both w's), divided by its
    // length.
    const float z = 0.01f, w = (1 + near[3]) / 2, len = std::sqrt(z * z + w * w);
    EXPECT_NEAR(blended[2], z / len, 1e-7f);
    EXPECT_NEAR(blended[3], w / len, 1e-7f);
    // With no keys the result is the identity quaternion.
    EXPECT_EQ(sample_quat(times, {}, 0.5f), (Quat{0, 0, 0, 1}));
    // Unnormalised keys come back normalised.
    EXPECT_EQ(sample_quat(times, std::vector<Quat>{{0, 0, 0, 2}}, 0.5f), (Quat{0, 0, 0, 1}));
}

TEST(Accumulate, WalksTheSubtreeAndCannotLoop) {
    const Mat4 up = test::translation_matrix(0, 1, 0);
    std::vector<Mat4> local = {up, up, up, up};
    std::vector<Mat4> world(4, kIdentity);
    // Node 0 has children 1 and 3, and node 1 has child 2. Each local matrix adds 1 in y on top of
    // the parent's (5,0,0): node 0 ends at y 1, nodes 1 and 3 at y 2, node 2 at y 3.
    accumulate(0, test::translation_matrix(5, 0, 0), local, {{1, 3}, {2}, {}, {}}, world);
    EXPECT_EQ(world[0], test::translation_matrix(5, 1, 0));
    EXPECT_EQ(world[2], test::translation_matrix(5, 3, 0));
    EXPECT_EQ(world[3], test::translation_matrix(5, 2, 0));

    // A cycle (which the loader refuses) ends after one visit per node.
    std::vector<Mat4> cyclic(3, kIdentity);
    // Only three locals form the loop 0→1→2→0. Node 0 is not walked again from node 2, so node 2
    // keeps y 3.
    accumulate(0, kIdentity, std::span(local).first(3), {{1}, {2}, {0}}, cyclic);
    EXPECT_EQ(cyclic[1], test::translation_matrix(0, 2, 0));
    EXPECT_EQ(cyclic[2], test::translation_matrix(0, 3, 0));
}

TEST(Accumulate, AModelWithoutNodesPosesItsOneJointInPlace) {
    SkinnedModel m;
    m.joints = {0};
    m.inverse_bind = {kIdentity};
    // With no rest pose, children or roots, the single joint keeps an identity world matrix, and
    // its identity inverse bind leaves the palette entry at the identity.
    EXPECT_EQ(m.joint_matrices("", 0), (std::vector<Mat4>{kIdentity}));
}

}  // namespace
}  // namespace ov::skinned
