/*
 * Tests morph-weight animation from three sides: sampling a WeightTrack over time, applying
 * sampled weights to a primitive's vertices, and building per-node tracks from a glTF file's
 * animations. A WeightTrack holds key times plus a flat weight array with `targets` values per
 * key, or three times that for cubic splines (in-tangent, value, out-tangent). Its sample function
 * loops time over [0, last key]. A MorphPrimitive takes weights from its track when one is set,
 * otherwise from its fixed weights, and then adds weighted deltas to the base vertices. The
 * MorphTracks fixture writes a one-mesh glTF with two targets, swaps in animation JSON and runs
 * tracks() on the loaded document.
 */
#include "world/morph.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/gltf_builder.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"

namespace ov::morph {
namespace {

// Targets defaults to 1, so weights then hold one value per key.
WeightTrack track(std::vector<float> times, std::vector<float> weights, Interpolation i = Interpolation::Linear,
                  std::size_t targets = 1) {
    WeightTrack t;
    t.times = std::move(times);
    t.weights = std::move(weights);
    t.interpolation = i;
    t.targets = targets;
    return t;
}

TEST(WeightTrack, LoopsOverZeroToTheLastKey) {
    // The loop length is the last key time, 1.5. Time 1.6 wraps to 0.1, which lies before the
    // first key at 0.5 and so holds the first key's weight of 2. NaN and infinite times also give
    // the first key's weight.
    const WeightTrack t = track({0.5f, 1.5f}, {2.0f, 4.0f});
    struct Case {
        float time;
        float weight;
    } cases[] = {
        {0.2f, 2.0f},  // before the first key: the first key's weight
        {1.0f, 3.0f},  // half way
        {1.6f, 2.0f},  // loops: local time 0.1
        {std::numeric_limits<float>::quiet_NaN(), 2.0f},
        {std::numeric_limits<float>::infinity(), 2.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(t.sample(c.time)[0], c.weight, 1e-5) << c.time;
    // Negative times wrap instead of clamping: -0.25 becomes 0.75 in [0, 1], where the weight
    // rises linearly to 0.75.
    EXPECT_NEAR(track({0.0f, 1.0f}, {0.0f, 1.0f}).sample(-0.25f)[0], 0.75f, 1e-6);
    // A single key gives a constant weight at any time.
    EXPECT_EQ(track({0.3f}, {7.0f}).sample(5.0f)[0], 7.0f);
}

TEST(WeightTrack, StepAndCubicSpline) {
    const WeightTrack step = track({0.0f, 1.0f, 2.0f}, {1.0f, 2.0f, 3.0f}, Interpolation::Step);
    // Step sampling switches exactly at a key time: 1.0 gives key 1's value, while 0.999 still
    // gives key 0's.
    EXPECT_EQ(step.sample(1.0f)[0], 2.0f);
    EXPECT_EQ(step.sample(0.999f)[0], 1.0f);
    // in-tangent, value, out-tangent per key; two targets
    const WeightTrack cubic =
        track({0.0f, 2.0f}, {0, 0, 1, 10, 2, 0, 0, 0, 3, 30, 0, 0}, Interpolation::CubicSpline, 2);
    auto w = cubic.sample(1.0f);  // f = 0.5, dt = 2
    // The Hermite basis at f = 0.5 gives 0.5·1 + 0.125·dt·2 + 0.5·3 = 2.5 with dt = 2. Target 1
    // has zero tangents, so it is the plain average 20.
    EXPECT_NEAR(w[0], 0.5f * 1 + 0.125f * 2 * 2 + 0.5f * 3, 1e-5);
    EXPECT_NEAR(w[1], 0.5f * 10 + 0.5f * 30, 1e-4);
}

// One vertex whose normal (0, 2, 0) is not unit length, and one target that moves it +1 in x and
// changes its normal by (0, -2, 0).
MorphPrimitive primitive() {
    MorphPrimitive p;
    render::Vertex v;
    v.position = {1, 2, 3};
    v.normal = {0, 2, 0};
    v.uv = {0.25f, 0.5f};
    p.base_vertices = {v};
    p.position_deltas = {{{1, 0, 0}}};
    p.normal_deltas = {{{0, -2, 0}}};
    return p;
}

TEST(MorphPrimitive, AppliesWeightsAndNormalizes) {
    MorphPrimitive p = primitive();
    // A weight of 1e-9 leaves the position unchanged at float precision, yet the output normal is
    // still rescaled to unit length.
    p.weights = {1e-9f};
    auto tiny = p.sample(0);
    EXPECT_EQ(tiny[0].position, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(tiny[0].normal, (std::array<float, 3>{0, 1, 0}));  // still normalized
    p.weights = {0.5f};
    auto half = p.sample(0);
    EXPECT_EQ(half[0].position, (std::array<float, 3>{1.5f, 2, 3}));
    EXPECT_EQ(half[0].normal, (std::array<float, 3>{0, 1, 0}));
    EXPECT_EQ(half[0].uv, (std::array<float, 2>{0.25f, 0.5f}));
    p.weights = {1.0f};
    // At weight 1 the normal sums to the zero vector and stays zero, not NaN.
    EXPECT_EQ(p.sample(0)[0].normal, (std::array<float, 3>{0, 0, 0}));  // deltas cancel the normal
    // Once a track is set it supplies the weight (0.5 at time 0.5), replacing the fixed weight of
    // 1.
    p.track = std::make_shared<WeightTrack>(track({0.0f, 1.0f}, {0.0f, 1.0f}));
    EXPECT_EQ(p.sample(0.5f)[0].position, (std::array<float, 3>{1.5f, 2, 3}));
}

TEST(MorphPrimitive, ExtraWeightsWithoutTargetsAreIgnored) {
    MorphPrimitive p = primitive();
    p.weights = {0.5f, 1.0f, 1.0f};
    // Only the first weight has a target. The two extra weights add nothing.
    EXPECT_EQ(p.sample(0)[0].position, (std::array<float, 3>{1.5f, 2, 3}));
}

// The mesh node's primitive is a triangle with two position targets: +1 in y, and +1 in x.
class MorphTracks : public ::testing::Test {
protected:
    using Json = test::GltfBuilder::Json;
    test::TempDir dir;
    test::GltfBuilder b;
    int morph_node = -1;

    void SetUp() override {
        Json prim = {{"attributes", {{"POSITION", b.vec3({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})}}},
                     {"targets", Json::array({{{"POSITION", b.vec3({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}})}},
                                              {{"POSITION", b.vec3({{1, 0, 0}, {1, 0, 0}, {1, 0, 0}})}}})}};
        morph_node = b.node({{"mesh", b.mesh_json({{"primitives", Json::array({prim})}})}});
        b.scene({morph_node});
    }
    Json channel(int sampler, int node) {
        return {{"sampler", sampler}, {"target", {{"node", node}, {"path", "weights"}}}};
    }
    Json sampler(std::vector<float> times, std::vector<float> weights, const char* interpolation = "LINEAR") {
        return {{"input", b.scalars(times)}, {"output", b.scalars(weights)}, {"interpolation", interpolation}};
    }
    // Replaces the document's animations, writes the glTF to the temp folder, reloads it and
    // builds tracks. A load error is passed through.
    Result<Tracks> load(Json animations) {
        b.doc["animations"] = std::move(animations);
        auto doc = gltf::load(b.write_gltf(dir.path(), "m").string(), gltf::AssetFolders{dir.path()});
        if (!doc) return fail(doc.error());
        return tracks(doc.value());
    }
};

TEST_F(MorphTracks, PrefersTheAnimationNamedDefault) {
    // The animation named "Default" is chosen even though "Default2" is listed first. The result
    // holds the STEP sampler that targets the mesh node.
    Json animations = Json::array({{{"name", "Default2"},
                                    {"samplers", Json::array({sampler({0}, {1, 1})})},
                                    {"channels", Json::array({channel(0, 0)})}},
                                   {{"name", "Default"},
                                    {"samplers", Json::array({sampler({0, 1}, {0, 0, 1, 1}, "STEP")})},
                                    {"channels", Json::array({channel(0, morph_node)})}}});
    auto t = load(animations);
    ASSERT_TRUE(t) << t.error();
    ASSERT_EQ(t->size(), 1u);
    const auto& track = *t->at(static_cast<std::size_t>(morph_node));
    EXPECT_EQ(track.targets, 2u);
    EXPECT_EQ(track.interpolation, Interpolation::Step);
    // With keys at 0 and 1, time 1.5 wraps to 0.5. Step sampling then holds key 0's weights (0,
    // 0).
    EXPECT_EQ(track.sample(1.5f), (std::vector<float>{0.0f, 0.0f}));  // loops over [0, 1)
}

TEST_F(MorphTracks, FirstAnimationWithoutWeightChannelsGivesNoTracks) {
    int other = b.node({{"name", "plain"}});
    // The only animation has no weights channel, so the result is an empty map, not an error.
    Json animations = Json::array(
        {{{"name", "walk"},
          {"samplers", Json::array({sampler({0, 1}, {0, 0, 0, 0, 0, 0})})},
          {"channels", Json::array({{{"sampler", 0}, {"target", {{"node", other}, {"path", "translation"}}}}})}}});
    auto t = load(animations);
    ASSERT_TRUE(t) << t.error();
    EXPECT_TRUE(t->empty());
}

TEST_F(MorphTracks, Errors) {
    int plain = b.node({{"name", "plain"}});
    struct Case {
        std::vector<float> times;
        std::vector<float> weights;
        const char* interpolation;
        int node;
        const char* error;
    } cases[] = {
        {{0, 0}, {0, 0, 0, 0}, "LINEAR", morph_node, "invalid morph samples on node 0"},
        {{0, 1}, {0, 0, 0}, "LINEAR", morph_node, "invalid morph samples on node 0"},
        {{0, 1}, {0, 0, 0, 0}, "CUBICSPLINE", morph_node, "invalid morph samples on node 0"},
        {{-1, 1}, {0, 0, 0, 0}, "LINEAR", morph_node, "invalid morph samples on node 0"},
        {{0, 1}, {0, 0, 0, 0}, "LINEAR", plain, "morph channel targets a node without a mesh"},
    };
    for (const auto& c : cases) {
        auto t = load(Json::array({{{"samplers", Json::array({sampler(c.times, c.weights, c.interpolation)})},
                                    {"channels", Json::array({channel(0, c.node)})}}}));
        ASSERT_FALSE(t) << c.error;
        EXPECT_EQ(t.error(), c.error);
    }
    // 2 keys × 2 targets × 3 values per cubic key = 12 weights is accepted.
    auto ok12 =
        load(Json::array({{{"samplers", Json::array({sampler({0, 1}, std::vector<float>(12, 0.0f), "CUBICSPLINE")})},
                           {"channels", Json::array({channel(0, morph_node)})}}}));
    EXPECT_TRUE(ok12) << ok12.error();
    // Two weight channels on the same node fail, even when they share one sampler.
    auto twice = load(Json::array({{{"samplers", Json::array({sampler({0}, {0, 0})})},
                                    {"channels", Json::array({channel(0, morph_node), channel(0, morph_node)})}}}));
    ASSERT_FALSE(twice);
    EXPECT_EQ(twice.error(), "duplicate morph channel for node 0");
}

}  // namespace
}  // namespace ov::morph
