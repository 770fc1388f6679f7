// CPU cost of one interface frame of 2,000 solid quads and 2,000 glyphs: building the batches and
// the draw list alone, and building plus flushing into a real (offscreen) 1280 x 720 target with
// the submission awaited.
#include <benchmark/benchmark.h>

#include "platform/gpu_context.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ov;

void build_frame(ui::UiRenderer& r) {
    const ui::Color c{0.9f, 0.8f, 0.7f, 1.0f};
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456789 (){}[]!?";  // 53 drawn glyphs
    r.begin(1280, 720);
    for (int i = 0; i < 2000; ++i) r.rect(c, float(i % 40) * 30.0f, float(i / 40) * 14.0f, 28.0f, 12.0f);
    std::size_t glyphs = 0;
    for (int row = 0; glyphs < 2000; ++row) {
        r.text(c, line, 10.0f, float(row) * 16.0f, 14.0f);
        glyphs += 53;  // drawn characters of the line (spaces draw nothing)
    }
}

void BM_UiFrameBuild(benchmark::State& state) {
    auto ui = ui::UiRenderer::create_cpu_only();
    if (!ui) {
        state.SkipWithError("font");
        return;
    }
    for (auto _ : state) {
        build_frame(**ui);
        auto draws = (*ui)->collect_draws();
        benchmark::DoNotOptimize(draws.data());
    }
}
BENCHMARK(BM_UiFrameBuild)->Unit(benchmark::kMicrosecond);

void on_done(WGPUQueueWorkDoneStatus, WGPUStringView, void*, void*) {}

void BM_UiFrameBuildAndFlush(benchmark::State& state) {
    auto gpu = gpu::Context::offscreen(WGPUTextureFormat_BGRA8UnormSrgb);
    if (!gpu) return state.SkipWithError("no device");
    WGPUDevice dev = gpu->device();
    gpu::Texture2D target =
        gpu::create_texture_2d(dev, {"bench target", 1280, 720, gpu->format, WGPUTextureUsage_RenderAttachment, 1, 1});
    WGPUTextureView view = target.view.get();
    auto ui = ui::UiRenderer::create(*gpu, "");
    if (!ui) return state.SkipWithError("ui");

    for (auto _ : state) {
        build_frame(**ui);
        gpu::CommandEncoder enc = gpu::create_encoder(dev, "bench");
        (*ui)->flush(dev, enc.get(), view);
        gpu::submit(gpu->queue(), enc);
        WGPUQueueWorkDoneCallbackInfo wd{};
        wd.mode = WGPUCallbackMode_WaitAnyOnly;
        wd.callback = on_done;
        gpu::wait(gpu->instance.get(), wgpuQueueOnSubmittedWorkDone(gpu->queue(), wd));
    }
}
BENCHMARK(BM_UiFrameBuildAndFlush)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
