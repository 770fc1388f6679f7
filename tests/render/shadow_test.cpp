// The sun's point-light list and colours, and the blob shadows, on the software driver.
#include "render/shadow.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/shadow_blobs.hpp"
#include "render/world_renderer.hpp"
#include "support/isolated.hpp"
#include "world_fixture.hpp"

namespace ov::shadow {
namespace {

// It makes n lights one unit apart along x at height 1. Every other field is the same for each
// light, since only the count matters to these tests.
std::vector<lighting::PointLight> lights(std::size_t n) {
    std::vector<lighting::PointLight> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = {{static_cast<float>(i), 1, 0}, 5, {1, 1, 1}, 0};
    return out;
}

template <class Body>
void with_gpu(Body body) {
    // The body runs in isolation on a default offscreen context, and any uncaptured device errors
    // are appended to its failure text.
    const auto result = test::run_isolated([&]() -> std::string {
        auto gpu = gpu::Context::offscreen();
        if (!gpu) return gpu.error();
        return body(*gpu) + test::device_errors(*gpu);
    });
    EXPECT_TRUE(result.passed) << result.report;
}

TEST(SunLights, MoreThan4096LightsEmptyTheListUntilAListFits) {
    with_gpu([](const gpu::Context& gpu) -> std::string {
        // kWorldShadowMapSize is expected to give a 2048-texel map.
        auto sun = Sun::create(gpu, kWorldShadowMapSize);
        if (!sun) return sun.error();
        if (sun->size() != 2048) return "size";
        std::string failures;
        // point_lights() hands out a shared list that later uploads change, so it is read again
        // after each call.
        auto shared = sun->point_lights();
        // The renderer is built on this Sun, so set_lighting reads the same light list.
        auto renderer = render::WorldRenderer::create(gpu, test::flat_quad(0, 1, {}), {}, glm::mat4(1.0f), *sun);
        if (!renderer) return renderer.error();

        // 4096 lights is the largest count accepted.
        if (!sun->set_point_lights(gpu.queue(), lights(4096))) failures += "4096 lights refused\n";
        if (shared->size() != 4096) failures += "4096 lights not shared\n";

        // One light over the limit must be refused with a message naming both counts.
        const auto refused = sun->set_point_lights(gpu.queue(), lights(4097));
        if (refused || refused.error() != "4097 source lights exceed the 4096-light GPU allocation")
            failures += "4097 lights: wrong result\n";
        // A refusal empties the shared list instead of keeping the last accepted one.
        if (!shared->empty()) failures += "the shared list should be empty after a refusal\n";
        renderer->set_lighting(gpu.queue());
        // After the refusal, the renderer's first selection must be the default, empty one.
        if (renderer->selected_lights()[0] != lighting::SelectedLights{}) failures += "the renderer still lights\n";

        // The zone's lights stay empty: the frame's own lights alone are uploaded next.
        if (!sun->set_dynamic_lights(gpu.queue(), lights(2))) failures += "dynamic lights refused\n";
        // With the zone list emptied by the refusal, the shared list holds only the two dynamic
        // lights.
        if (shared->size() != 2) failures += "dynamic lights: " + std::to_string(shared->size()) + "\n";
        if (!sun->set_point_lights(gpu.queue(), lights(3)) || !sun->set_dynamic_lights(gpu.queue(), lights(1)))
            failures += "refused\n";
        // Three zone lights followed by one dynamic light give four, with the zone lights first.
        if (shared->size() != 4) failures += "zone lights followed by dynamic lights expected\n";
        // 3 zone lights plus 4094 dynamic lights makes 4097, so the limit holds for the total
        // across both lists.
        if (sun->set_dynamic_lights(gpu.queue(), lights(4094))) failures += "4097 lights in all were accepted\n";
        return failures;
    });
}

TEST(SunLights, InvalidColoursLeaveThePreviousOnesInForce) {
    with_gpu([](const gpu::Context& gpu) -> std::string {
        auto sun = Sun::disabled(gpu);
        if (!sun) return sun.error();
        std::string failures;
        // The disabled sun starts with params[3] at 0 and params[2] at 1.
        if (sun->uniform().params[3] != 0.0f || sun->uniform().params[2] != 1.0f) failures += "preview sun params\n";
        if (!sun->set_environment(gpu.queue(), glm::vec3(0.2f), glm::vec3(0.5f, 0.5f, 0.4f)))
            failures += "valid colours refused\n";
        // A single negative ambient component is enough to refuse the colours.
        const auto bad = sun->set_world_environment(gpu.queue(), glm::vec3(-0.01f, 0, 0), glm::vec3(0), glm::vec3(0));
        if (bad || bad.error() != "invalid ambient/directional color") failures += "negative ambient accepted\n";
        // The middle colour is zero because set_environment is given only the other two.
        const EnvironmentColours want{glm::vec3(0.2f), glm::vec3(0.0f), glm::vec3(0.5f, 0.5f, 0.4f)};
        if (*sun->environment() != want) failures += "shared colours changed by a refusal\n";
        if (sun->uniform().special != std::array<float, 4>{0, 0, 0, 0}) failures += "special should be zero\n";
        // `set` rewrites the whole uniform with the accepted colours.
        sun->set(gpu.queue(), glm::vec3(0), glm::vec3(0, 1, 0), true, 10, 1.7f);
        if (sun->uniform().ambient[0] != 0.2f || sun->uniform().params[0] != 1.0f) failures += "set lost colours\n";
        return failures;
    });
}

constexpr WGPUColor kWhite{1, 1, 1, 1};

// The alpha a blob or ring fragment has at distance d (0 centre, 1 mid-edge) from its centre.
float smoothstep(float a, float b, float x) {
    // t is clamped, so the result is 0 below a and 1 above b. For example, smoothstep(0.55, 1,
    // 0.775) gives t = 0.5, and 0.25 x 2 = 0.5.
    const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

TEST(BlobShadowsPixels, DiscProfileRingAndTheInstanceCap) {
    with_gpu([](const gpu::Context& gpu) -> std::string {
        // 64 pixels across 4 units, looking down; a blob of size 2 covers all of it.
        const glm::mat4 camera = test::top_down(10, 2);
        auto blobs = BlobShadows::create(gpu, camera);
        if (!blobs) return blobs.error();
        std::string failures;
        // It uploads a list, then renders a 64x64 picture over a white clear with only the blobs
        // drawn.
        auto draw = [&](std::span<const Blob> list) {
            blobs->set_blobs(gpu.queue(), list);
            return test::render_world(gpu, 64, 64, kWhite, [&](WGPURenderPassEncoder p) { blobs->draw(p); });
        };
        // Distance of pixel (x, 32)'s centre from the quad centre, in half-widths.
        auto d_at = [](std::uint32_t x) { return std::fabs((x + 0.5f) / 32.0f - 1.0f); };

        const Blob one[] = {blob_at(0, 0, 0, 2)};
        auto pic = draw(one);
        if (!pic) return pic.error();
        // White under a black disc of alpha a is 1 - a; flat 0.42 in the middle.
        failures += std::fabs(pic->centre()[0] - 0.58f) < 0.002f ? "" : "blob centre\n";
        for (std::uint32_t x : {40u, 50u, 55u, 60u}) {
            // The disc keeps its full 0.42 alpha out to d 0.55, then fades to zero at d 1.
            const float want = 1.0f - (1.0f - smoothstep(0.55f, 1.0f, d_at(x))) * 0.42f;
            if (std::fabs(pic->at(x, 32)[0] - want) > 0.003f)
                failures += "blob at d " + std::to_string(d_at(x)) + ": " + std::to_string(pic->at(x, 32)[0]) + "\n";
        }

        // The ring is tinted red, so over white its red channel stays 1 and green drops to 1 - a.
        const Blob ring[] = {ring_at({1, 0, 0}, 0, 0, 0, 2)};
        pic = draw(ring);
        if (!pic) return pic.error();
        if (std::fabs(pic->centre()[1] - 1.0f) > 0.002f) failures += "ring centre should be clear\n";
        for (std::uint32_t x : {52u, 55u, 58u, 62u}) {
            const float d = d_at(x);
            // The ring rises between d 0.62 and 0.82, falls between 0.92 and 1.05, and peaks at
            // 0.9 alpha.
            const float a = smoothstep(0.62f, 0.82f, d) * (1.0f - smoothstep(0.92f, 1.05f, d)) * 0.9f;
            if (std::fabs(pic->at(x, 32)[1] - (1.0f - a)) > 0.003f || std::fabs(pic->at(x, 32)[0] - 1.0f) > 0.002f)
                failures += "ring at d " + std::to_string(d) + ": " + std::to_string(pic->at(x, 32)[1]) + "\n";
        }

        // 300 blobs: the 256 first lie far away, the 257th would cover the centre.
        std::vector<Blob> many(300, blob_at(500, 0, 500, 1));
        // Index 256 is the 257th blob, the first one past the cap.
        many[256] = blob_at(0, 0, 0, 2);
        pic = draw(many);
        if (!pic) return pic.error();
        // count() reports the instances kept after the cap, not the length of the list.
        if (blobs->count() != 256) failures += "count " + std::to_string(blobs->count()) + "\n";
        if (std::fabs(pic->centre()[0] - 1.0f) > 0.002f) failures += "a blob past the cap was drawn\n";

        // An empty list clears the previous instances, so nothing is drawn.
        pic = draw({});
        if (!pic) return pic.error();
        if (blobs->count() != 0 || std::fabs(pic->centre()[0] - 1.0f) > 0.002f) failures += "empty list drew\n";
        return failures;
    });
}

TEST(BlobPlacement, LiftedScaledAndTinted) {
    const Blob b = blob_at(1, 2, 3, 2);
    // model is column-major, so model[13] is the y translation.
    const glm::mat4 m = glm::make_mat4(b.model.data());
    // Size 2 covers a 4 x 4 square of ground centred on the actor.
    const glm::vec4 corner = m * glm::vec4(1, 0, 1, 1);
    // The corner (1, 0, 1) is scaled by 2 and moved to (1, 2, 3), giving (3, 2.15, 5), so the blob
    // sits 0.15 above the ground height of 2.
    EXPECT_FLOAT_EQ(corner.x, 3.0f);
    EXPECT_FLOAT_EQ(corner.y, 2.15f);
    EXPECT_FLOAT_EQ(corner.z, 5.0f);
    EXPECT_EQ(b.tint, (std::array<float, 4>{0, 0, 0, 0}));
    const Blob r = ring_at({0.2f, 0.4f, 0.6f}, 1, 2, 3, 2);
    // The ring is lifted 0.2 above the ground height, higher than a blob's 0.15.
    EXPECT_FLOAT_EQ(r.model[13], 2.2f);
    // A ring's tint is its colour with alpha 1, while a blob's tint is all zeros.
    EXPECT_EQ(r.tint, (std::array<float, 4>{0.2f, 0.4f, 0.6f, 1.0f}));
}

}  // namespace
}  // namespace ov::shadow
