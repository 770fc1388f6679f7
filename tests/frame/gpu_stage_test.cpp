// The GPU stages of the frame without a window: the world pass clears the scene to the frame's
// clear colour and post-processing carries it into the final picture; outside the world that is
// the dark front-door colour, in world the quantised fog colour.
#include "frame/gpu_stage.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "render/scene.hpp"
#include "support/gpu_readback.hpp"
#include "support/isolated.hpp"

namespace {

using namespace ov;

// One frame's world pass and post-processing into an 8 x 8 sRGB picture; the middle pixel.
Result<std::array<int, 4>> frame_pixel(bool in_world, const frame::Rgb& fog) {
    auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb);
    if (!gpu) return fail(gpu.error());
    auto scene = render::Scene::create(*gpu, 8, 8);
    if (!scene) return fail(scene.error());
    gpu::Texture2D picture = gpu::create_texture_2d(
        gpu->device(),
        {"picture", 8, 8, gpu->format, WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc, 1, 1});
    gpu::CommandEncoder encoder = gpu::create_encoder(gpu->device(), "frame");

    auto f = frame::begin_frame({}, 0.0, 8, 8, in_world);
    f.fog.color = fog;
    f.encoder = encoder.get();
    f.target = picture.view.get();
    frame::sky_pass(f);
    frame::shadow_pass(f, true);
    frame::world_pass(f, *scene);
    frame::post_processing(f, *scene);
    frame::preview_pass(f, 1, false);
    gpu::submit(gpu->queue(), encoder);

    auto px = test::read_rgba8(*gpu, picture.texture.get(), 8, 8);
    if (!px) return fail(px.error());
    if (gpu->events().uncaptured_errors) return fail("device error: " + gpu->events().last_error);
    const std::size_t i = (4 * 8 + 4) * 4;
    return std::array<int, 4>{(*px)[i], (*px)[i + 1], (*px)[i + 2], (*px)[i + 3]};
}

TEST(GpuStages, FrontDoorAndFogClearReachThePicture) {
    const auto result = test::run_isolated([] {
        std::string failures;
        auto dark = frame_pixel(false, {1.0f, 1.0f, 1.0f});
        if (!dark) return dark.error();
        // (20, 20, 26) by the sRGB curve; the software driver encodes this dark range by the
        // curve's power part alone, (18, 18, 22).
        const auto d = *dark;
        if (d[0] < 17 || d[0] > 21 || d[1] != d[0] || d[2] < 21 || d[2] > 27 || d[3] != 255)
            failures +=
                "front door " + std::to_string(d[0]) + "," + std::to_string(d[1]) + "," + std::to_string(d[2]) + "\n";
        // The fog's sRGB bytes come back: 0.5 is byte 128, 0.25 byte 64.
        auto fog = frame_pixel(true, {0.5f, 0.25f, 1.2f});
        if (!fog) return fog.error();
        const auto g = *fog;
        if (std::abs(g[0] - 128) > 1 || std::abs(g[1] - 64) > 1 || g[2] != 255)
            failures += "fog " + std::to_string(g[0]) + "," + std::to_string(g[1]) + "," + std::to_string(g[2]) + "\n";
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
