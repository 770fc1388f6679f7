/*
 * Checks the world renderer's CPU-side parts without a GPU. Covered are the float layout and
 * defaults of the camera, environment and material uniform records, the shadow discard predicate,
 * box culling against a view-projection, per-sub-mesh draws with their centres and bounds, morph
 * vertex ranges, region-visibility state, texture animation frames and the transparent depth key.
 * floats_of copies each uniform record into a float vector, and the vector is compared position by
 * position. A change of field order, padding or default therefore shows up as a mismatch at a
 * known index.
 */
#include "render/world_layout.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "world/zone_mesh.hpp"

namespace ov::render {
namespace {

// memcpy copies the record's bytes into floats without aliasing it through a float pointer.
// sizeof(T) / 4 assumes the record is made only of 4-byte fields.
template <class T>
std::vector<float> floats_of(const T& record) {
    std::vector<float> out(sizeof(T) / 4);
    std::memcpy(out.data(), &record, sizeof(T));
    return out;
}

TEST(WorldUniforms, CameraStartsWithTheMatrixAndDefaults) {
    glm::mat4 m(1.0f);
    m[3] = glm::vec4(5, 6, 7, 1);  // translation lands in floats 12..14 (column-major)
    const auto f = floats_of(CameraUniform::initial(m));
    // The record is 28 floats: the 16 of the matrix, then the 12 defaults pinned below.
    ASSERT_EQ(f.size(), 28u);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[12], 5.0f);
    EXPECT_EQ(f[14], 7.0f);
    EXPECT_EQ(std::vector<float>(f.begin() + 16, f.end()),
              (std::vector<float>{0, 0, 0, 0, 0.36f, 0.56f, 0.84f, 1.0f, 1e9f, 1e9f, 0, 0}));
}

// make packs twelve floats. The position comes first, with the mirror flag as its w (float 3).
// Floats 4..9 follow as given, then the fog flag as 1 or 0 (float 10). Float 11, the time slot, is
// 0 in both calls.
TEST(WorldUniforms, EnvironmentBlockCarriesTheMirrorAndClearsTheTime) {
    const auto mirrored = floats_of(CameraEnv::make({1, 2, 3}, true, {0.1f, 0.2f, 0.3f}, true, 10.0f, 50.0f));
    EXPECT_EQ(mirrored, (std::vector<float>{1, 2, 3, 1, 0.1f, 0.2f, 0.3f, 1, 10, 50, 1, 0}));
    const auto plain = floats_of(CameraEnv::make({1, 2, 3}, false, {0, 0, 0}, false, 1, 2));
    EXPECT_EQ(plain[3], 0.0f);   // cam_pos.w
    EXPECT_EQ(plain[10], 0.0f);  // fog off
    EXPECT_EQ(plain[11], 0.0f);  // fog.w: water stops scrolling until set_time
    // 44 bytes past kCameraEnvOffset is float 11, the time slot. kCameraMirrorOffset is 12 bytes
    // into cam_pos, which is its w. These checks tie the byte offsets to the float positions
    // checked above.
    EXPECT_EQ(kCameraEnvOffset + 44, kCameraTimeOffset);
    EXPECT_EQ(kCameraMirrorOffset, offsetof(CameraUniform, cam_pos) + 12);
}

// The rows give the meaning of each params entry. params[0] is 1 for non-animated water and
// params[1] is 1 for translucent. params[2] is the alpha cutoff, which is 0.5 for a default
// MaterialDef. params[3] is 1 for unlit, 2 for one-sided water and 3 for animated one-sided unlit
// water.
TEST(WorldUniforms, MaterialParamsFollowTheMaterial) {
    material_animation::TextureAnimation anim{{"a.png", "b.png"}, 100};
    struct Case {
        const char* name;
        zone::MaterialDef m;
        std::array<float, 4> params;
    } cases[] = {
        {"opaque",
         [] {
             zone::MaterialDef m;
             m.alpha_cutoff = 0.0f;
             return m;
         }(),
         {0, 0, 0, 0}},
        {"masked",
         [] {
             zone::MaterialDef m;
             m.alpha_cutoff = 0.5f;
             return m;
         }(),
         {0, 0, 0.5f, 0}},
        {"blended",
         [] {
             zone::MaterialDef m;
             m.translucent = true;
             return m;
         }(),
         {0, 1, 0.5f, 0}},
        {"unlit",
         [] {
             zone::MaterialDef m;
             m.unlit = true;
             return m;
         }(),
         {0, 0, 0.5f, 1}},
        {"water one-sided",
         [] {
             zone::MaterialDef m;
             m.water = true;
             m.double_sided = false;
             return m;
         }(),
         {1, 0, 0.5f, 2}},
        {"water two-sided",
         [] {
             zone::MaterialDef m;
             m.water = true;
             return m;
         }(),
         {1, 0, 0.5f, 0}},
        {"animated water",
         [&] {
             // This water is animated, so params[0] stays 0 and the mode is 3, even though unlit
             // alone would give 1.
             zone::MaterialDef m;
             m.water = true;
             m.texture_animation = anim;
             m.unlit = true;
             m.double_sided = false;
             return m;
         }(),
         {0, 0, 0.5f, 3}},
    };
    for (const auto& c : cases) {
        const auto u = MaterialUniform::from(c.m);
        EXPECT_EQ(u.params, c.params) << c.name;
        // base_color passes through unchanged in every case.
        EXPECT_EQ(u.base_color, c.m.base_color) << c.name;
    }
}

// A caster is drawn depth-only only when its shadow shader could never discard one of its
// fragments.
TEST(MaterialUniformTest, ShadowCastersMayDiscardOnlyWithAFailingAlphaTestOrDroppedBackFaces) {
    // The rows show which materials can discard. A positive cutoff or a negative base alpha can
    // discard, but a negative or NaN cutoff cannot. Mode 3 discards when back_face_test is set,
    // and mode 2 without back_face_test does not.
    struct Case {
        const char* name;
        std::array<float, 4> base;
        std::array<float, 4> params;
        bool back_face_test;
        bool may_discard;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"opaque", {1, 1, 1, 1}, {0, 0, 0, 0}, true, false},
        {"masked", {1, 1, 1, 1}, {0, 0, 0.5f, 0}, false, true},
        {"negative cutoff", {1, 1, 1, 1}, {0, 0, -0.5f, 0}, false, false},
        {"cutoff not a number", {1, 1, 1, 1}, {0, 0, nan, 0}, false, false},
        {"negative base alpha", {1, 1, 1, -0.5f}, {0, 0, 0, 0}, false, true},
        {"unlit", {1, 1, 1, 1}, {0, 0, 0, 1}, true, false},
        {"back faces dropped, skin", {1, 1, 1, 1}, {0, 0, 0, 3}, true, true},
        {"back faces dropped, world", {1, 1, 1, 1}, {0, 0, 0, 2}, false, false},
    };
    for (const Case& c : cases) {
        MaterialUniform u;
        u.base_color = c.base;
        u.params = c.params;
        EXPECT_EQ(shadow_may_discard(u, c.back_face_test), c.may_discard) << c.name;
    }
}

// vp looks down −z from the origin with a 90° field of view, near 1 and far 100. The wide box has
// corners beyond both side planes, but no single plane has all eight corners outside it, so the
// box is kept.
TEST(ActorBoundsTest, CullsOnlyBoxesWhollyOutsideOnePlane) {
    const glm::mat4 proj = glm::perspectiveRH_ZO(glm::radians(90.0f), 1.0f, 1.0f, 100.0f);
    const glm::mat4 vp = proj * glm::lookAtRH(glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    EXPECT_TRUE((ActorBounds{{-1, -1, -11}, {1, 1, -9}}.visible(vp)));
    EXPECT_FALSE((ActorBounds{{-1, -1, 5}, {1, 1, 9}}.visible(vp)));        // behind the camera
    EXPECT_FALSE((ActorBounds{{50, -1, -11}, {60, 1, -9}}.visible(vp)));    // right of the view
    EXPECT_TRUE((ActorBounds{{-100, -1, -11}, {100, 1, -9}}.visible(vp)));  // straddles
    // All corners z < 0 in clip space with an identity matrix; exactly on z = 0 counts as inside.
    EXPECT_FALSE((ActorBounds{{0, 0, -2}, {0.5f, 0.5f, -1}}.visible(glm::mat4(1.0f))));
    EXPECT_TRUE((ActorBounds{{0, 0, -2}, {0.5f, 0.5f, 0}}.visible(glm::mat4(1.0f))));
    const float inf = std::numeric_limits<float>::infinity();
    // A corner at infinity makes the clip coordinates non-finite. The box is then kept, even
    // though its finite corner lies behind the camera.
    EXPECT_TRUE((ActorBounds{{-1, -1, 5}, {1, 1, inf}}.visible(vp)));
}

// The mesh has five vertices: a 2 × 2 square in y = 0 and a lone point (9, 9, 9). Sub-mesh 0 draws
// the square in region 7. Sub-mesh 1 repeats vertex 4 three times. Sub-mesh 2 starts at the end of
// the nine indices and has no indices.
zone::ZoneMesh quad_mesh() {
    zone::ZoneMesh mesh;
    for (const auto& p : std::vector<std::array<float, 3>>{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}, {9, 9, 9}}) {
        Vertex v;
        v.position = p;
        mesh.vertices.push_back(v);
    }
    mesh.indices = {0, 1, 2, 0, 2, 3, 4, 4, 4};
    mesh.materials.push_back(zone::MaterialDef::gltf_default());
    mesh.sub_meshes.push_back({{7}, 0, 0, 6, true});
    mesh.sub_meshes.push_back({{}, 0, 6, 3, true});
    mesh.sub_meshes.push_back({{}, 0, 9, 0, true});
    return mesh;
}

TEST(WorldDraws, CentreCountsEveryOccurrenceAndBoundsCoverTheIndexedVertices) {
    const auto mesh = quad_mesh();
    const auto draws = build_draws(mesh, {});
    ASSERT_EQ(draws.size(), 3u);
    // (0,0,0) and (2,0,2) are indexed twice each.
    EXPECT_FLOAT_EQ(draws[0].centre.x, (0 + 2 + 2 + 0 + 2 + 0) / 6.0f);
    EXPECT_FLOAT_EQ(draws[0].centre.z, (0 + 0 + 2 + 0 + 2 + 2) / 6.0f);
    ASSERT_TRUE(draws[0].bounds);
    EXPECT_EQ(draws[0].bounds->min, glm::vec3(0, 0, 0));
    EXPECT_EQ(draws[0].bounds->max, glm::vec3(2, 0, 2));
    EXPECT_EQ(draws[0].regions, std::vector<std::uint32_t>{7});
    // Draw 1 only ever indexes vertex 4, so its centre is that vertex.
    EXPECT_EQ(draws[1].centre, glm::vec3(9, 9, 9));
    EXPECT_EQ(draws[2].centre, glm::vec3(0));  // empty draw
    EXPECT_FALSE(draws[2].bounds);
}

TEST(WorldDraws, MovingNonFiniteAndOutOfRangeVerticesRemoveBounds) {
    auto mesh = quad_mesh();
    // The range {first 4, count 1} marks vertex 4 as moving.
    const VertexRange moving[] = {{4, 1}};
    auto draws = build_draws(mesh, moving);
    EXPECT_TRUE(draws[0].bounds);
    EXPECT_FALSE(draws[1].bounds);  // reaches a morphing vertex

    // A NaN coordinate in vertex 1 removes the bounds of the draw that indexes it.
    mesh.vertices[1].position[0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(build_draws(mesh, {})[0].bounds);

    // Indices past the vertex list stay out of the centre; a range past the index list is cut.
    auto hostile = quad_mesh();
    // Draw 1 now indexes 4, 1000, 4. Its centre averages only the in-range occurrences, and its
    // bounds are dropped. Sub-mesh 2 asks for 50 indices from 8, but only index 8 exists, so its
    // count becomes 1.
    hostile.indices[7] = 1000;
    hostile.sub_meshes[2] = {{}, 0, 8, 50, true};
    draws = build_draws(hostile, {});
    EXPECT_FALSE(draws[1].bounds);
    EXPECT_EQ(draws[1].centre, glm::vec3(9, 9, 9));
    EXPECT_EQ(draws[2].index_start, 8u);
    EXPECT_EQ(draws[2].index_count, 1u);
    hostile.sub_meshes[2] = {{}, 0, 4000, 5, true};
    EXPECT_EQ(build_draws(hostile, {})[2].index_count, 0u);
}

// The first primitive has three base vertices from vertex 3, but only vertices 3 and 4 exist, so
// it is clipped to a count of 2. The primitive without deltas and the one starting past the end
// give no range.
TEST(WorldDraws, MorphRangesStayInsideTheVertexList) {
    auto mesh = quad_mesh();
    morph::MorphPrimitive with_targets;
    with_targets.base_vertices.resize(3);
    with_targets.position_deltas.resize(1);
    with_targets.first_vertex = 3;
    morph::MorphPrimitive without = with_targets;
    without.position_deltas.clear();
    morph::MorphPrimitive past_end = with_targets;
    past_end.first_vertex = 99;
    mesh.morph_primitives = {with_targets, without, past_end};
    const auto ranges = morph_ranges(mesh);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].first, 3u);
    EXPECT_EQ(ranges[0].count, 2u);  // clipped to the five vertices
}

// The draw's regions are tried in order, and the first region with a known centre wins. With no
// BSP, or no known region, the draw's own centre is used.
TEST(WorldDraws, LightCentreIsTheFirstKnownRegionCentre) {
    DrawCall d;
    d.centre = {1, 2, 3};
    d.regions = {4, 9};
    EXPECT_EQ(light_centre(d, std::nullopt), glm::vec3(1, 2, 3));
    zone::BspVisibility bsp;
    bsp.region_centres[9] = {10, 20, 30};
    EXPECT_EQ(light_centre(d, bsp), glm::vec3(10, 20, 30));
    bsp.region_centres[4] = {-1, -2, -3};
    EXPECT_EQ(light_centre(d, bsp), glm::vec3(-1, -2, -3));
    d.regions.clear();
    EXPECT_EQ(light_centre(d, bsp), glm::vec3(1, 2, 3));
}

// With no update yet, the set is absent and every region is visible.
TEST(RegionVisibilityTest, SetMembershipAndUpdateRule) {
    const std::vector<std::uint32_t> regions{7, 9};
    RegionVisibility v;
    EXPECT_TRUE(v.visible(regions));  // no set: everything visible

    const std::vector<std::uint32_t> nine{9};
    // update returns whether the visible set changed, so the first list counts as a change.
    EXPECT_TRUE(v.update(1, std::span<const std::uint32_t>(nine)));
    EXPECT_TRUE(v.visible(regions));
    EXPECT_TRUE(v.visible({}));  // a draw without regions always passes

    // Same region, another list: the old set stays.
    const std::vector<std::uint32_t> none_listed;
    EXPECT_FALSE(v.update(1, std::span<const std::uint32_t>(none_listed)));
    EXPECT_TRUE(v.visible(regions));

    // A new region with an empty list: nothing with regions is visible.
    EXPECT_TRUE(v.update(2, std::span<const std::uint32_t>(none_listed)));
    EXPECT_FALSE(v.visible(regions));

    // The list going away (camera outside every region) makes everything visible again.
    EXPECT_TRUE(v.update(std::nullopt, std::nullopt));
    EXPECT_TRUE(v.visible(regions));
    // A second nullopt finds nothing to change and returns false.
    EXPECT_FALSE(v.update(std::nullopt, std::nullopt));
}

// With 100 ms per frame, the table fits frame = whole ticks modulo 4. For example, 1.25 s is 12
// ticks, giving frame 0, and 1.35 s is 13 ticks, giving frame 1. Negative, NaN and infinite times
// give frame 0.
TEST(TextureAnimationFrame, FrameFromAbsoluteTime) {
    material_animation::TextureAnimation anim{{"0", "1", "2", "3"}, 100};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float seconds;
        std::size_t frame;
    } cases[] = {{0.0f, 0}, {-1.0f, 0}, {nan, 0},  {std::numeric_limits<float>::infinity(), 0},
                 {0.1f, 1}, {1.25f, 0}, {1.35f, 1}};
    for (const auto& c : cases) EXPECT_EQ(animation_frame(&anim, c.seconds), c.frame) << c.seconds;
    // The tick count is far past 64 bits, yet the frame index must still be one of the four.
    EXPECT_LT(animation_frame(&anim, 3e30f), 4u);  // far beyond 2^64 ticks
    EXPECT_EQ(animation_frame(nullptr, 1.35f), 0u);
    anim.delay_ms = 0;
    // A zero delay also gives frame 0.
    EXPECT_EQ(animation_frame(&anim, 1.35f), 0u);
}

// m copies z into w, so (0, 0, 4) gives clip z 4 over w 4, which is 1. At z = 0, w is 0, and the
// key is 0 rather than a division by zero.
TEST(TransparentDepthKey, ClipDepthOrZeroAtTheCameraPlane) {
    glm::mat4 m(1.0f);
    m[2][3] = 1.0f;  // w = z
    m[3][3] = 0.0f;
    EXPECT_FLOAT_EQ(transparent_depth(m, {0, 0, 4}), 1.0f);
    EXPECT_EQ(transparent_depth(m, {0, 0, 0}), 0.0f);
}

}  // namespace
}  // namespace ov::render
