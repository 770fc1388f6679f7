// The demo content's start-up zone drawn by the world renderer from a fixed camera, with the sun's
// shadow pass, the opaque draws, the transparent queue and a blob and target ring, kept as a
// build artefact (artefacts/world_render.png).
#include <gtest/gtest.h>

#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>

#include "render/shadow.hpp"
#include "render/shadow_blobs.hpp"
#include "render/world_renderer.hpp"
#include "support/build_dir.hpp"
#include "support/isolated.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"
#include "world/zone_mesh.hpp"
#include "world_fixture.hpp"

namespace ov::render {
namespace {

namespace fs = std::filesystem;

// Generates demo content, then in run_isolated loads the zone, sets every per-frame input, draws
// one 640 x 360 frame with a shadow pass and checks the transparent queue and the ground's pixels.
TEST(DemoZoneRender, DrawsTheZoneWithShadowsWaterAndBlobs) {
    const auto tool = test::build_dir() / "tools" / "demo_content" / "ov_demo_content";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    test::TempDir assets;
    ASSERT_EQ(std::system((tool.string() + " " + assets.path().string() + " > /dev/null").c_str()), 0);
    const fs::path zone_dir = assets / "zones" / "dunmere2";
    const fs::path artefact = test::build_dir() / "artefacts" / "world_render.png";

    const auto result = test::run_isolated([&]() -> std::string {
        auto mesh = zone::ZoneMesh::load((zone_dir / "dunmere2.gltf").string(), gltf::AssetFolders{assets.path()});
        if (!mesh) return mesh.error();
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb, 4);
        if (!gpu) return gpu.error();
        WGPUQueue queue = gpu->queue();
        auto sun = shadow::Sun::create(*gpu, shadow::kWorldShadowMapSize);
        if (!sun) return sun.error();

        // The camera at (-75, 30, -125) looks down toward (0, 0, -5); the checks below expect
        // ground in the frame's lower half.
        const glm::vec3 eye(-75, 30, -125), target(0, 0, -5);
        const glm::mat4 camera =
            test::mirrored(glm::perspectiveRH_ZO(glm::radians(60.0f), 16.0f / 9.0f, 1.0f, 2000.0f) *
                           glm::lookAtRH(eye, target, glm::vec3(0, 1, 0)));
        auto world = WorldRenderer::create(*gpu, *mesh, zone_dir, camera, *sun);
        if (!world) return world.error();
        auto blobs = shadow::BlobShadows::create(*gpu, camera);
        if (!blobs) return blobs.error();

        // Per frame, in the frame's order.
        const auto region = mesh->visible_regions_at({eye.x, eye.y, eye.z});
        world->set_visible_regions(region ? std::optional(region->first) : std::nullopt,
                                   region ? std::optional(region->second) : std::nullopt);
        world->set_world_camera(queue, camera);
        world->set_env(queue, eye, {0.36f, 0.56f, 0.84f}, true, 250.0f, 700.0f);
        world->set_time(queue, 12.5f);
        sun->set(queue, target, {0.4f, 1.0f, 0.3f}, true, 200.0f, 0.55f);
        const lighting::PointLight torch{{-25, 4, -66}, 30, {1.0f, 0.6f, 0.2f}, 0};
        // One torch passed as a one-element span; a refusal ends the run with its error.
        if (auto r = sun->set_dynamic_lights(queue, std::span(&torch, 1)); !r) return r.error();
        world->set_lighting(queue);
        blobs->set_camera(queue, camera);
        // Two blobs and a red ring, the ring drawn over the second blob's spot at (-15, 0, -95).
        const shadow::Blob marks[] = {shadow::blob_at(-40, 0, -90, 3), shadow::blob_at(-15, 0, -95, 3),
                                      shadow::ring_at({0.9f, 0.2f, 0.2f}, -15, 0, -95, 4)};
        blobs->set_blobs(queue, marks);

        // Filled by queue_transparent inside the opaque callback, then drawn in the same pass
        // after the opaque geometry and the blobs, so translucent surfaces blend over them.
        std::vector<TransparentDraw> transparent;
        auto pic = test::render_world(
            *gpu, 640, 360, {0.36, 0.56, 0.84, 1.0},
            [&](WGPURenderPassEncoder pass) {
                world->draw_opaque(pass);
                blobs->draw(pass);
                world->queue_transparent(transparent);
                draw_transparency(transparent, pass);
            },
            sun->shadow_map_view(), [&](WGPURenderPassEncoder pass) { world->draw_shadow(pass); });
        if (!pic) return pic.error();
        if (!pic->write_png(artefact)) return "artefact not written";

        std::string failures;
        // The pool is expected to be the one translucent draw; any other count is a failure.
        if (transparent.size() != 1) failures += "the pool should be the one translucent draw\n";
        // The lower half is ground, not sky, and not one flat colour.
        int ground = 0;
        float lo = 1e9f, hi = -1e9f;
        for (std::uint32_t y = 200; y < 360; y += 8)
            for (std::uint32_t x = 0; x < 640; x += 8) {
                const auto p = pic->at(x, y);
                ground += std::fabs(p[2] - 0.84f) > 0.05f;
                // The red channel's spread over the samples must reach 0.05, or the ground is one
                // flat colour.
                lo = std::min(lo, p[0]);
                hi = std::max(hi, p[0]);
            }
        if (ground < 1000) failures += "the ground is missing: " + std::to_string(ground) + "\n";
        if (hi - lo < 0.05f) failures += "the ground has no structure\n";
        return failures + test::device_errors(*gpu);
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
}  // namespace ov::render
