// Pipelines compiled on the library's worker threads: one that compiles draws exactly what the
// same pipeline made at once draws; one that fails is reported through the device naming it,
// and a pass that sets it fails its command buffer instead of crashing; a request dropped
// before anyone waited for it goes away cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gpu_context.hpp"
#include "support/gpu_readback.hpp"
#include "support/isolated.hpp"

namespace ov::gpu {
namespace {

// A triangle over the left half of the target, red over the blue clear.
constexpr const char* kTriangle = R"(
@vertex fn vs(@builtin(vertex_index) i: u32) -> @builtin(position) vec4<f32> {
    var p = array<vec2<f32>, 3>(vec2<f32>(-1.0, -3.0), vec2<f32>(0.0, 1.0), vec2<f32>(-1.0, 3.0));
    return vec4<f32>(p[i], 0.5, 1.0);
}
@fragment fn fs() -> @location(0) vec4<f32> { return vec4<f32>(1.0, 0.0, 0.0, 1.0); }
)";

constexpr std::uint32_t kSide = 8;

struct Triangle {
    ShaderModule module;
    WGPUColorTargetState target{};
    WGPUFragmentState fragment{};
    WGPURenderPipelineDescriptor descriptor{};

    Triangle(WGPUDevice device, const char* fragment_entry) {
        module = create_shader_module(device, "triangle", kTriangle);
        target.format = WGPUTextureFormat_RGBA8Unorm;
        target.writeMask = WGPUColorWriteMask_All;
        fragment.module = module.get();
        fragment.entryPoint = sv(fragment_entry);
        fragment.targetCount = 1;
        fragment.targets = &target;
        descriptor.label = sv("triangle pipeline");
        descriptor.vertex.module = module.get();
        descriptor.vertex.entryPoint = sv("vs");
        descriptor.primitive.topology = WGPUPrimitiveTopology_TriangleList;
        descriptor.multisample.count = 1;
        descriptor.multisample.mask = 0xFFFFFFFFu;
        descriptor.fragment = &fragment;
    }
};

// Draws with `pipeline` over a blue clear and reads the picture back.
Result<std::vector<std::uint8_t>> draw(const Context& gpu, WGPURenderPipeline pipeline) {
    const Texture2D target =
        create_texture_2d(gpu.device(), {"target", kSide, kSide, WGPUTextureFormat_RGBA8Unorm,
                                         WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc});
    CommandEncoder encoder = create_encoder(gpu.device(), "draw");
    const WGPURenderPassColorAttachment color = color_attachment(target.view.get(), WGPUColor{0, 0, 1, 1});
    RenderPassEncoder pass = begin_render_pass(encoder.get(), "draw", {&color, 1});
    wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline);
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    wgpuRenderPassEncoderEnd(pass.get());
    submit(gpu.queue(), encoder);
    return test::read_rgba8(gpu, target.texture.get(), kSide, kSide);
}

TEST(AsyncRenderPipeline, DrawsWhatThePipelineMadeAtOnceDraws) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = Context::offscreen();
        if (!gpu) return gpu.error();
        const Triangle t(gpu->device(), "fs");
        const AsyncRenderPipeline pending(gpu->instance.get(), gpu->device(), t.descriptor);
        if (!pending) return "no request made";
        const RenderPipeline at_once(wgpuDeviceCreateRenderPipeline(gpu->device(), &t.descriptor));
        const auto want = draw(*gpu, at_once.get());
        const auto got = draw(*gpu, pending.get());
        if (!want || !got) return "readback failed";
        if (*got != *want) return "the pictures differ";
        // Left half red, right half the clear.
        if ((*got)[0] != 255 || (*got)[2] != 0 || (*got)[4 * (kSide - 1)] != 0 || (*got)[4 * (kSide - 1) + 2] != 255)
            return "the triangle is not where it belongs";
        if (pending.get() != pending.get()) return "a second get gives another pipeline";
        if (gpu->events().uncaptured_errors) return "device errors: " + gpu->events().last_error;
        return {};
    });
    EXPECT_TRUE(r.passed) << r.report;
}

TEST(AsyncRenderPipeline, AFailedPipelineIsReportedAndFailsThePassThatSetsIt) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = Context::offscreen();
        if (!gpu) return gpu.error();
        const Triangle t(gpu->device(), "no_such_entry");
        const AsyncRenderPipeline pending(gpu->instance.get(), gpu->device(), t.descriptor);
        (void)pending.get();
        const DeviceEvents& e = gpu->events();
        if (e.uncaptured_errors != 1 || e.last_error.find("triangle pipeline") == std::string::npos)
            return "the failure was not reported naming the pipeline: " + e.last_error;
        (void)draw(*gpu, pending.get());
        if (e.uncaptured_errors < 2) return "a pass set with the failed pipeline went through";
        return {};
    });
    EXPECT_TRUE(r.passed) << r.report;
}

TEST(AsyncRenderPipeline, RequestsDroppedUnusedOrReplacedGoAwayCleanly) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = Context::offscreen();
        if (!gpu) return gpu.error();
        const Triangle t(gpu->device(), "fs");
        { const AsyncRenderPipeline dropped(gpu->instance.get(), gpu->device(), t.descriptor); }
        AsyncRenderPipeline replaced(gpu->instance.get(), gpu->device(), t.descriptor);
        replaced = AsyncRenderPipeline(gpu->instance.get(), gpu->device(), t.descriptor);
        AsyncRenderPipeline moved(std::move(replaced));
        if (!moved.get()) return "the moved request lost its pipeline";
        if (gpu->events().uncaptured_errors) return "device errors: " + gpu->events().last_error;
        return {};
    });
    EXPECT_TRUE(r.passed) << r.report;
}

}  // namespace
}  // namespace ov::gpu
