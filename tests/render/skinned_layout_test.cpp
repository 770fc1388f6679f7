/*
 * Tests the plain helpers behind skinned drawing. These cover the lights and colours packed for an
 * actor, material uniforms, the padded joint matrix palette, and per-joint bounding boxes with
 * their posed union. They also cover the checks on per-instance colours, the grouping of visible
 * instances into index runs, and the preview camera and model matrices. Every helper here returns
 * values the tests compare directly, without any renderer object.
 */
#include "render/skinned_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "render/skinned.hpp"
#include "world/zone_mesh.hpp"

namespace ov::render {
namespace {

// The NaN and infinity values feed the checks that must refuse non-finite input.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Sets only the position, joint indices and weights; every other field keeps its default.
skinned::SkinnedVertex vertex(glm::vec3 p, std::array<std::uint32_t, 4> joints, std::array<float, 4> weights) {
    skinned::SkinnedVertex v;
    v.position = {p.x, p.y, p.z};
    v.joints = joints;
    v.weights = weights;
    return v;
}

// A glm translation converted into the renderer's Mat4.
Mat4 translation(float x, float y, float z) { return from_glm(glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z))); }

TEST(SkinnedLayout, ActorLightsAddTheSpecialColourLimitedToOne) {
    lighting::SelectedLights sel;
    sel.lights[0] = {{1, 2, 3}, 4, {0.5f, 0.5f, 0.5f}, 0};
    ActorColors c;
    c.ambient = {0.3f, 0.8f, 0.0f};
    c.special = {0.2f, 0.4f, 0.0f};
    c.directional = {0.7f, 0.6f, 0.5f};
    // Points are copied as selected. Ambient is ambient plus special with each channel capped at
    // 1: 0.3 + 0.2 = 0.5, and 0.8 + 0.4 = 1.2 becomes 1. The fourth component is 0.
    const ActorLights rec = actor_lights(sel, c);
    EXPECT_EQ(rec.points[0], sel.lights[0]);
    EXPECT_EQ(rec.points[1].radius, 0.0f);  // an empty slot
    EXPECT_FLOAT_EQ(rec.ambient[0], 0.5f);
    EXPECT_EQ(rec.ambient[1], 1.0f);
    EXPECT_EQ(rec.ambient[3], 0.0f);
    EXPECT_EQ(rec.directional, (std::array<float, 4>{0.7f, 0.6f, 0.5f, 0.0f}));
}

TEST(SkinnedLayout, SkinMaterialsNeverScrollAndMayDropBackFaces) {
    zone::MaterialDef m;
    m.water = true;  // water scrolls in the world shader only
    m.translucent = true;
    m.unlit = true;
    m.alpha_cutoff = 0.25f;
    m.base_color = {0.5f, 1, 1, 0.5f};
    // params[0] stays 0 despite water, so skin materials never scroll, and 0.25 is the alpha
    // cutoff. The last value goes from 1 to 3 when back faces are dropped.
    EXPECT_EQ(skin_material_uniform(m, false).params, (std::array<float, 4>{0, 1, 0.25f, 1}));
    EXPECT_EQ(skin_material_uniform(m, true).params, (std::array<float, 4>{0, 1, 0.25f, 3}));
    EXPECT_EQ(skin_material_uniform(m, true).base_color, m.base_color);
}

TEST(SkinnedLayout, PaletteIsPaddedWithIdentitiesAndCutAt256) {
    const std::vector<Mat4> three(3, translation(1, 2, 3));
    // padded_palette returns a fixed array of 256 matrices: the inputs fill the front, identities
    // fill the rest, and inputs past index 255 are dropped.
    const auto p = padded_palette(three);
    EXPECT_EQ(p[2], translation(1, 2, 3));
    EXPECT_EQ(p[3], kIdentityMat4);
    EXPECT_EQ(p[255], kIdentityMat4);
    std::vector<Mat4> many(300, kIdentityMat4);
    many[255] = translation(9, 9, 9);
    many[256] = translation(7, 7, 7);
    EXPECT_EQ(padded_palette(many)[255], translation(9, 9, 9));
    // The array is exactly kPaletteBytes long.
    EXPECT_EQ(sizeof(padded_palette(many)), kPaletteBytes);
}

TEST(SkinnedLayout, JointBoxesGrowPerWeightedInfluence) {
    const std::vector<skinned::SkinnedVertex> v{
        vertex({0, 0, 0}, {0, 1, 0, 0}, {0.5f, 0.5f, 0, 0}),
        vertex({1, 2, 3}, {1, 0, 0, 0}, {1, 0, 0, 0}),
        // A weight of zero never counts, even naming a joint past the palette.
        vertex({-5, -5, -5}, {2, 400, 0, 0}, {1, 0, 0, 0}),
    };
    // Each influence with a nonzero weight grows its joint's box by the whole vertex position.
    // Vertex 0 half-weights joints 0 and 1, yet adds (0,0,0) fully to both. Vertex 1 names joint 0
    // only with weight 0, so joint 0's box stays the single point (0,0,0).
    const auto boxes = joint_boxes(v);
    ASSERT_TRUE(boxes);
    ASSERT_TRUE((*boxes)[0]);
    EXPECT_EQ((*boxes)[0]->min, glm::vec3(0, 0, 0));
    EXPECT_EQ((*boxes)[0]->max, glm::vec3(0, 0, 0));
    ASSERT_TRUE((*boxes)[1]);
    EXPECT_EQ((*boxes)[1]->max, glm::vec3(1, 2, 3));
    EXPECT_EQ((*boxes)[2]->min, glm::vec3(-5, -5, -5));
    // Joint 3 has no weighted vertex, so its slot is empty rather than holding a zero box.
    EXPECT_FALSE((*boxes)[3]);
}

TEST(SkinnedLayout, UnusableVertexDataGivesNoJointBoxesAtAll) {
    const struct {
        const char* name;
        skinned::SkinnedVertex bad;
    } cases[] = {
        {"position NaN", vertex({kNaN, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0})},
        {"position infinite", vertex({0, kInf, 0}, {0, 0, 0, 0}, {1, 0, 0, 0})},
        {"negative weight", vertex({0, 0, 0}, {0, 1, 0, 0}, {1, -0.1f, 0, 0})},
        {"NaN weight", vertex({0, 0, 0}, {0, 1, 0, 0}, {1, kNaN, 0, 0})},
        {"joint past 255", vertex({0, 0, 0}, {256, 0, 0, 0}, {1, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        // One bad vertex beside a good one discards the whole result, not just the boxes of its
        // own joints.
        const std::vector<skinned::SkinnedVertex> v{vertex({1, 1, 1}, {0, 0, 0, 0}, {1, 0, 0, 0}), c.bad};
        EXPECT_FALSE(joint_boxes(v)) << c.name;
    }
    // Joint 255 is the last one the palette holds, and it is accepted.
    const std::vector<skinned::SkinnedVertex> joint_255{vertex({0, 0, 0}, {255, 0, 0, 0}, {1, 0, 0, 0})};
    EXPECT_TRUE(joint_boxes(joint_255));
}

TEST(SkinnedLayout, PosedBoundsMoveEachJointBoxByItsMatrix) {
    const std::vector<skinned::SkinnedVertex> v{
        vertex({-1, 0, -1}, {0, 0, 0, 0}, {1, 0, 0, 0}),
        vertex({1, 2, 1}, {0, 0, 0, 0}, {1, 0, 0, 0}),
        vertex({0, 2, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}),  // joint 1: a point, rotated and lifted
        vertex({0, 3, 0}, {300 % 256, 0, 0, 0}, {1, 0, 0, 0}),
    };
    const auto boxes = joint_boxes(v);
    ASSERT_TRUE(boxes);
    // Joint 0 moved up by 10; joint 1 turned a quarter about z (x -> y); joint 44 past the pose:
    // identity.
    const Mat4 up = translation(0, 10, 0);
    const Mat4 quarter = from_glm(glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), glm::vec3(0, 0, 1)));
    const std::vector<Mat4> pose{up, quarter};
    // The boxes go through their joints' matrices and are joined. Joint 0 spans x from -1 to 1 and
    // y from 0 to 2, and lifted by 10 it reaches y = 12. Joint 1's point (0,2,0) turns to
    // (-2,0,0). Joint 44 has no matrix and keeps (0,3,0). The union is x from -2 to 1 and y from 0
    // to 12.
    const auto b = posed_bounds(boxes, pose);
    ASSERT_TRUE(b);
    EXPECT_NEAR(b->min.x, -2.0f, 1e-5f);  // (0, 2) turned to (-2, 0)
    EXPECT_NEAR(b->min.y, 0.0f, 1e-5f);
    EXPECT_NEAR(b->max.y, 12.0f, 1e-5f);
    EXPECT_NEAR(b->max.x, 1.0f, 1e-5f);

    // Having no boxes, or a set where every slot is empty, gives no bounds.
    EXPECT_FALSE(posed_bounds(std::nullopt, pose));
    EXPECT_FALSE(posed_bounds(JointBoxes{}, pose));  // no slot with a box
    Mat4 broken = kIdentityMat4;
    broken[13] = kNaN;
    const std::vector<Mat4> nan_pose{broken};
    // One NaN entry in joint 0's matrix is enough to refuse the bounds.
    EXPECT_FALSE(posed_bounds(boxes, nan_pose));
}

TEST(SkinnedLayout, ActorColourChecksLimitBothCountsTo256) {
    const ActorColors ok;
    ActorColors minus_zero;
    minus_zero.ambient = {-0.0f, 0.2f, 0.2f};
    ActorColors negative;
    negative.special = {0.0f, -0.001f, 0.0f};
    ActorColors not_a_number;
    not_a_number.directional = {kNaN, 0, 0};
    ActorColors infinite;
    infinite.ambient = {kInf, 0, 0};
    const struct {
        const char* name;
        std::size_t models;
        std::vector<ActorColors> colors;
        const char* error;  ///< null: accepted
    } cases[] = {
        {"3 models, 2 colours", 3, std::vector<ActorColors>(2, ok), "actor environment instance count mismatch"},
        {"300 models, 280 colours", 300, std::vector<ActorColors>(280, ok), nullptr},
        {"300 models, 200 colours", 300, std::vector<ActorColors>(200, ok),
         "actor environment instance count mismatch"},
        {"minus zero", 1, {minus_zero}, nullptr},
        {"negative", 2, {ok, negative}, "invalid actor environment"},
        {"NaN", 1, {not_a_number}, "invalid actor environment"},
        {"infinite", 1, {infinite}, "invalid actor environment"},
        {"none", 0, {}, nullptr},
    };
    for (const auto& c : cases) {
        const auto r = validate_actor_colors(c.models, c.colors);
        if (c.error) {
            ASSERT_FALSE(r) << c.name;
            EXPECT_EQ(r.error(), c.error) << c.name;
        } else {
            EXPECT_TRUE(r) << c.name;
        }
    }
}

TEST(SkinnedLayout, VisibleInstancesBecomeRunsOfConsecutiveIndices) {
    const auto pattern = [](std::vector<bool> v) {
        return visible_runs(static_cast<std::uint32_t>(v.size()), [&](std::uint32_t i) { return bool(v[i]); });
    };
    // Consecutive visible indices merge into half-open runs, so {true, true, false, true} gives
    // [0,2) and [3,4).
    EXPECT_EQ(pattern({true, true, false, true}), (std::vector<InstanceRun>{{0, 2}, {3, 4}}));
    EXPECT_EQ(pattern({false, false}), std::vector<InstanceRun>{});
    EXPECT_EQ(pattern({false, true, true, true}), (std::vector<InstanceRun>{{1, 4}}));
}

TEST(SkinnedLayout, PreviewCameraHasItsFixedColumns) {
    const glm::mat4 m = preview_camera();
    // The expected entries are in glm's column-major storage order, compared within 2e-5.
    const float want[16] = {4.430289f, 0, 0, 0, 0, 3.5442314f, 0, 0, 0, 0, -1.002506f, -1, 0, 0, 12.53133f, 13};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR((&m[0][0])[i], want[i], 2e-5f) << "element " << i;
}

TEST(SkinnedLayout, PreviewModelMatrixCentresTurnsAndScales) {
    // Heading 0: three quarters of a turn about +y, so +x goes to +z.
    const glm::mat4 m = to_glm(preview_model_mat(glm::vec3(0), 1.0f, 0.0f));
    const glm::vec4 x = m * glm::vec4(1, 0, 0, 0);
    EXPECT_NEAR(x.x, 0.0f, 1e-5f);
    EXPECT_NEAR(x.z, 1.0f, 1e-5f);
    // The centre goes to the origin first, then the scale applies.
    const glm::mat4 c = to_glm(preview_model_mat(glm::vec3(1, 2, 3), 2.0f, 1.0f));
    const glm::vec4 centre = c * glm::vec4(1, 2, 3, 1);
    EXPECT_NEAR(glm::length(glm::vec3(centre)), 0.0f, 1e-5f);
    // One unit above the centre lands at y = 2, which shows that the scale of 2 acts after
    // centring and that the turn about y leaves height alone.
    const glm::vec4 above = c * glm::vec4(1, 3, 3, 1);
    EXPECT_NEAR(above.y, 2.0f, 1e-5f);
}

}  // namespace
}  // namespace ov::render
