// The scene targets and their composite on a real device (offscreen): what the world pass clears
// the scene to arrives in the sRGB picture unchanged, with one sample and with four (resolved),
// and a resize keeps the composite reading the new targets.
#include "render/scene.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "platform/gpu_context.hpp"
#include "support/gpu_readback.hpp"
#include "support/isolated.hpp"

namespace {

using namespace ov;

// Clears the scene to `clear`, composites it into a fresh sRGB picture of the scene's size, and
// returns what failed when the middle pixel is not within one step of `want`.
std::string composite_check(const gpu::Context& gpu, const render::Scene& scene, const WGPUColor& clear,
                            std::array<int, 4> want) {
    gpu::Texture2D picture =
        gpu::create_texture_2d(gpu.device(), {"picture", scene.width(), scene.height(), gpu.format,
                                              WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc, 1, 1});
    gpu::CommandEncoder encoder = gpu::create_encoder(gpu.device(), "frame");
    {
        const render::SceneAttachments a = scene.world_attachments(clear);
        gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder.get(), "world pass", {&a.color, 1}, &a.depth);
        wgpuRenderPassEncoderEnd(pass.get());
    }
    scene.composite(encoder.get(), picture.view.get());
    gpu::submit(gpu.queue(), encoder);
    auto px = test::read_rgba8(gpu, picture.texture.get(), scene.width(), scene.height());
    if (!px) return px.error();
    const std::size_t i = (static_cast<std::size_t>(scene.height() / 2) * scene.width() + scene.width() / 2) * 4;
    std::string seen;
    bool ok = true;
    for (int c = 0; c < 4; ++c) {
        ok = ok && std::abs(int((*px)[i + c]) - want[c]) <= 1;
        seen += std::to_string((*px)[i + c]) + (c < 3 ? "," : "");
    }
    return ok ? std::string() : "pixel " + seen + "\n";
}

TEST(Scene, TheCompositePassesTheSceneColourThroughWithOneAndFourSamples) {
    for (std::uint32_t samples : {1u, 4u}) {
        const auto result = test::run_isolated([samples] {
            auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb, samples);
            if (!gpu) return gpu.error();
            if (gpu->sample_count != samples) return std::string("sample count not kept");
            auto scene = render::Scene::create(*gpu, 8, 6);
            if (!scene) return scene.error();
            std::string failures;
            // Linear (0.5, 0.25, 1.0) is sRGB (188, 137, 255).
            failures += composite_check(*gpu, *scene, {0.5, 0.25, 1.0, 1.0}, {188, 137, 255, 255});
            scene->resize(*gpu, 16, 4);
            if (scene->width() != 16 || scene->height() != 4) failures += "resize not applied\n";
            failures += composite_check(*gpu, *scene, {1.0, 0.0, 0.0, 1.0}, {255, 0, 0, 255});
            if (gpu->events().uncaptured_errors) failures += "device errors: " + gpu->events().last_error + "\n";
            return failures;
        });
        EXPECT_TRUE(result.passed) << samples << " samples: " << result.report;
    }
}

TEST(Scene, SampleCountsOtherThanOneAndFourBecomeFour) {
    const std::array<std::array<std::uint32_t, 2>, 6> cases{{{0, 1}, {1, 1}, {2, 4}, {4, 4}, {8, 4}, {16, 4}}};
    for (const auto& [asked, got] : cases) EXPECT_EQ(gpu::supported_sample_count(asked), got) << asked;
}

}  // namespace
