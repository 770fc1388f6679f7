// Pipelines compiled on the library's worker threads: one that compiles draws exactly what the
// same pipeline made at once draws; one that the library refuses is reported once through the
// device, naming it, and its draws are left out so that the rest of the frame goes through; the
// test mode that has a pipeline refused on purpose; a request dropped before anyone waited for it
// goes away cleanly. Then what the device does with errors made every frame: the log takes each
// text once and then counts, and presenting recycles the memory of frames the library refused.
// Last, presenting holds the frame loop to a few frames ahead of the GPU.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/gpu_context.hpp"
#include "support/gpu_readback.hpp"
#include "support/isolated.hpp"
#include "support/log_capture.hpp"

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

// Draws with `pipeline` over a blue clear and reads the picture back; with no pipeline there is
// no draw.
Result<std::vector<std::uint8_t>> draw(const Context& gpu, WGPURenderPipeline pipeline) {
    const Texture2D target =
        create_texture_2d(gpu.device(), {"target", kSide, kSide, WGPUTextureFormat_RGBA8Unorm,
                                         WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc});
    CommandEncoder encoder = create_encoder(gpu.device(), "draw");
    const WGPURenderPassColorAttachment color = color_attachment(target.view.get(), WGPUColor{0, 0, 1, 1});
    RenderPassEncoder pass = begin_render_pass(encoder.get(), "draw", {&color, 1});
    if (pipeline) {
        wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline);
        wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    }
    wgpuRenderPassEncoderEnd(pass.get());
    submit(gpu.queue(), encoder);
    return test::read_rgba8(gpu, target.texture.get(), kSide, kSide);
}

bool all_blue(const std::vector<std::uint8_t>& rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        if (rgba[i] != 0 || rgba[i + 1] != 0 || rgba[i + 2] != 255) return false;
    return true;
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

TEST(AsyncRenderPipeline, ARefusedPipelineIsReportedOnceAndItsDrawsAreLeftOut) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = Context::offscreen();
        if (!gpu) return gpu.error();
        const Triangle t(gpu->device(), "no_such_entry");
        const AsyncRenderPipeline pending(gpu->instance.get(), gpu->device(), t.descriptor);
        if (pending.get()) return "the refused pipeline was handed out";
        if (!pending) return "a refused pipeline counts as never asked for";
        const DeviceEvents& e = gpu->events();
        if (e.uncaptured_errors != 1 || e.last_error.find("render pipeline \"triangle pipeline\" refused") != 0)
            return "the refusal was not reported naming the pipeline: " + e.last_error;
        // The frame that would have drawn with it: the pass is recorded without the draw, and the
        // command buffer goes through.
        const Texture2D target =
            create_texture_2d(gpu->device(), {"target", kSide, kSide, WGPUTextureFormat_RGBA8Unorm,
                                              WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc});
        CommandEncoder encoder = create_encoder(gpu->device(), "draw");
        const WGPURenderPassColorAttachment color = color_attachment(target.view.get(), WGPUColor{0, 0, 1, 1});
        RenderPassEncoder pass = begin_render_pass(encoder.get(), "draw", {&color, 1});
        if (set_pipeline(pass.get(), pending)) return "a refused pipeline was set";
        wgpuRenderPassEncoderEnd(pass.get());
        submit(gpu->queue(), encoder);
        const auto picture = test::read_rgba8(*gpu, target.texture.get(), kSide, kSide);
        if (!picture || !all_blue(*picture)) return "the pass did not clear its target";
        if (e.uncaptured_errors != 1) return "more device errors: " + e.last_error;
        return {};
    });
    EXPECT_TRUE(r.passed) << r.report;
}

TEST(AsyncRenderPipeline, TheTestModeRefusesThePipelinesOfItsLabelOnly) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = Context::offscreen();
        if (!gpu) return gpu.error();
        const Triangle t(gpu->device(), "fs");
        struct Case {
            std::optional<std::string> refuse;
            bool refused;
        };
        const Case cases[] = {
            {std::nullopt, false}, {"triangle pipeline", true}, {"triangle", false}, {"triangle pipeline ", false},
            {"", false},
        };
        std::uint32_t refusals = 0;
        for (const Case& c : cases) {
            gpu->refuse_pipeline = c.refuse;
            const AsyncRenderPipeline p = create_render_pipeline(*gpu, t.descriptor);
            const auto picture = draw(*gpu, p.get());
            if (!picture) return "readback failed";
            refusals += c.refused;
            const std::string what = "with \"" + c.refuse.value_or("(unset)") + "\": ";
            if ((p.get() == nullptr) != c.refused || all_blue(*picture) != c.refused)
                return what + (c.refused ? "drawn" : "not drawn");
            if (gpu->events().uncaptured_errors != refusals) return what + "device errors: " + gpu->events().last_error;
        }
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

// ---- Errors made every frame -------------------------------------------------------------------

TEST(UncapturedErrors, EachTextIsLoggedOnceThenTheRepeatsAreCounted) {
    struct Case {
        const char* what;
        std::uint32_t errors;
        std::uint32_t texts;  ///< the errors cycle through this many texts
        std::uint32_t lines;
    };
    const Case cases[] = {
        {"one error", 1, 1, 1},
        {"one text, every frame", 12'000, 1, 1 + 3},  // the text, then the counts at 100, 1,000, 10,000
        {"two texts in turn", 99, 2, 2},
        {"more texts than are logged in full", 1'000, 40, kLoggedErrorTexts + 2},
    };
    for (const Case& c : cases) {
        DeviceEvents events;
        std::vector<std::string> lines;
        for (std::uint32_t i = 0; i < c.errors; ++i)
            if (auto line =
                    uncaptured_error_line(events, WGPUErrorType_Validation, "text " + std::to_string(i % c.texts)))
                lines.push_back(std::move(*line));
        EXPECT_EQ(lines.size(), c.lines) << c.what;
        EXPECT_EQ(events.uncaptured_errors, c.errors) << c.what;
        EXPECT_EQ(events.last_error, "text " + std::to_string((c.errors - 1) % c.texts)) << c.what;
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines.front(), "gpu error: type=2 text 0") << c.what;
        const bool counted = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("gpu errors: 1000 so far (each text is logged once); the last: type=2 text ", 0) == 0;
        });
        EXPECT_EQ(counted, c.errors >= 1'000) << c.what;
    }
}

TEST(UncapturedErrors, TheDeviceLogsAnErrorOfEveryFrameOnceAndThenCounts) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = Context::offscreen();
        if (!gpu) return gpu.error();
        const test::LogCapture log("ov_client::render");
        for (int i = 0; i < 1'000; ++i) wgpuDeviceInjectError(gpu->device(), WGPUErrorType_Validation, sv("the same"));
        const auto lines = log.lines();
        if (lines.size() != 3) return "the log took " + std::to_string(lines.size()) + " lines:\n" + log.text();
        if (lines[0].find("gpu error: type=2 the same") == std::string::npos ||
            lines[2].find("gpu errors: 1000 so far") == std::string::npos)
            return "the lines are:\n" + log.text();
        return {};
    });
    EXPECT_TRUE(r.passed) << r.report;
}

// Submits a frame's pass over `target`, cleared to blue: `draws` draws of the triangle with
// `pipeline`.
void submit_frame(const Context& gpu, WGPUTextureView target, WGPURenderPipeline pipeline, int draws) {
    CommandEncoder encoder = create_encoder(gpu.device(), "frame");
    const WGPURenderPassColorAttachment color = color_attachment(target, WGPUColor{0, 0, 1, 1});
    RenderPassEncoder pass = begin_render_pass(encoder.get(), "frame", {&color, 1});
    wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline);
    for (int d = 0; d < draws; ++d) wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    wgpuRenderPassEncoderEnd(pass.get());
    submit(gpu.queue(), encoder);
}

// How long a test waits for the GPU to finish the work it was given: generous, for a software GPU
// on a busy machine.
constexpr std::uint64_t kSettleNs = 120'000'000'000;

// This process's resident memory in bytes.
std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// What the process may grow by while frames are recycled: the allocators settle, and the address
// sanitizer keeps up to 256 MB of freed memory aside to catch late uses of it.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kAllowedGrowth = (64u + 256u) << 20;
#else
constexpr std::size_t kAllowedGrowth = 64u << 20;
#endif

TEST(Context, PresentingRecyclesTheMemoryOfFramesTheLibraryRefused) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = Context::offscreen();
        if (!gpu) return gpu.error();
        const Triangle t(gpu->device(), "no_such_entry");
        // The library's error object, as a pipeline made at once that it refused.
        const RenderPipeline refused(wgpuDeviceCreateRenderPipeline(gpu->device(), &t.descriptor));
        const Texture2D target = create_texture_2d(
            gpu->device(), {"target", kSide, kSide, WGPUTextureFormat_RGBA8Unorm, WGPUTextureUsage_RenderAttachment});
        const std::vector<std::byte> data(1 << 20, std::byte{7});
        // Each frame as the client's: a buffer of its own, an upload, and a pass the library
        // refuses, which fails the frame's submission.
        auto frame = [&] {
            const Buffer vertices =
                create_buffer_with_data(gpu->device(), "frame vertices", WGPUBufferUsage_Vertex, data);
            const Buffer uniforms = create_buffer(gpu->device(), "frame uniforms",
                                                  WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst, data.size());
            wgpuQueueWriteBuffer(gpu->queue(), uniforms.get(), 0, data.data(), data.size());
            submit_frame(*gpu, target.view.get(), refused.get(), 1);
            gpu->present();
        };
        // Memory is read once the GPU has done every frame so far: what a frame still running
        // holds is not what the frames keep.
        auto settled_bytes = [&] { return gpu->finish(kSettleNs) ? resident_bytes() : 0; };
        for (int i = 0; i < 50; ++i) frame();
        const std::size_t before = settled_bytes();
        constexpr int kFrames = 300;  // some 600 MB of buffers and uploads, were none recycled
        for (int i = 0; i < kFrames; ++i) frame();
        const std::size_t after = settled_bytes();
        if (before == 0 || after == 0) return "the GPU's work could not be waited for";
        const std::size_t grown = after - std::min(after, before);
        if (grown > kAllowedGrowth)
            return "grew by " + std::to_string(grown >> 20) + " MB over " + std::to_string(kFrames) + " frames";
        if (gpu->events().uncaptured_errors < 2 * kFrames) return "the frames were not refused";
        return {};
    });
    EXPECT_TRUE(r.passed) << r.report;
}

TEST(Context, PresentingHoldsTheFrameLoopToTheFramesInFlight) {
    const auto r = test::run_isolated([]() -> std::string {
        auto gpu = Context::offscreen();
        if (!gpu) return gpu.error();
        const Triangle t(gpu->device(), "fs");
        const RenderPipeline pipeline(wgpuDeviceCreateRenderPipeline(gpu->device(), &t.descriptor));
        // Frames quick to record and slow for a software GPU to draw: many draws over a large
        // target, so that the frame loop, unheld, would run far ahead of the GPU.
        constexpr std::uint32_t kTargetSide = 1024;
        const Texture2D target = create_texture_2d(
            gpu->device(),
            {"target", kTargetSide, kTargetSide, WGPUTextureFormat_RGBA8Unorm, WGPUTextureUsage_RenderAttachment});
        // Each frame's own future: done once the GPU has done that frame.
        std::vector<WGPUFuture> frames;
        constexpr int kFrames = 24;
        for (int n = 0; n < kFrames; ++n) {
            submit_frame(*gpu, target.view.get(), pipeline.get(), 16);
            WGPUQueueWorkDoneCallbackInfo cb{};
            cb.mode = WGPUCallbackMode_WaitAnyOnly;
            cb.callback = [](WGPUQueueWorkDoneStatus, WGPUStringView, void*, void*) {};
            frames.push_back(wgpuQueueOnSubmittedWorkDone(gpu->queue(), cb));
            gpu->present();
            if (gpu->frames_in_flight.size() > kFramesInFlight)
                return "frame " + std::to_string(n) + ": " + std::to_string(gpu->frames_in_flight.size()) +
                       " frames in flight";
            // The frame presented `kFramesInFlight` frames ago is done.
            if (n >= static_cast<int>(kFramesInFlight) &&
                wait_for(gpu->instance.get(), frames[n - kFramesInFlight], 0) != Waited::Done)
                return "frame " + std::to_string(n) + ": the GPU has not done frame " +
                       std::to_string(n - kFramesInFlight);
        }
        if (!gpu->finish(kSettleNs) || !gpu->frames_in_flight.empty()) return "the last frames were not waited for";
        for (int n = 0; n < kFrames; ++n)
            if (wait_for(gpu->instance.get(), frames[n], 0) != Waited::Done)
                return "after the wait, frame " + std::to_string(n) + " is not done";
        if (gpu->events().uncaptured_errors) return "device errors: " + gpu->events().last_error;
        return {};
    });
    EXPECT_TRUE(r.passed) << r.report;
}

}  // namespace
}  // namespace ov::gpu
