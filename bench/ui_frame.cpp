// CPU cost of one interface frame of 2,000 solid quads and 2,000 glyphs: building the batches and
// the draw list alone, and building plus flushing into a real (offscreen) 1280 x 720 target with
// the submission awaited; and the same kind of drawing inside windows (one layer each).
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

/// The same work spread over layers: a base layer, then windows of `quads` solid quads each
/// (with a title line), the way game windows draw. Each window's lists must keep their capacity
/// from frame to frame, and grow geometrically within one.
void build_layered_frame(ui::UiRenderer& r, int windows, int quads) {
    const ui::Color c{0.9f, 0.8f, 0.7f, 1.0f};
    r.begin(1280, 720);
    r.text(c, "base layer", 10.0f, 10.0f, 14.0f);
    for (int w = 0; w < windows; ++w) {
        const float x = 40.0f + 30.0f * float(w), y = 40.0f + 20.0f * float(w);
        r.begin_window(x, y, 600.0f, 400.0f);
        r.panel(c, c, x, y, 600.0f, 400.0f);
        r.text(c, "Window title", x + 8.0f, y + 6.0f, 14.0f);
        for (int i = 0; i < quads; ++i)
            r.rect(c, x + float(i % 60) * 10.0f, y + float(i / 60 % 40) * 10.0f, 8.0f, 8.0f);
    }
}

void BM_UiFrameBuildInWindows(benchmark::State& state) {
    auto ui = ui::UiRenderer::create_cpu_only();
    if (!ui) return state.SkipWithError("font");
    const int windows = static_cast<int>(state.range(0)), quads = static_cast<int>(state.range(1));
    for (auto _ : state) {
        build_layered_frame(**ui, windows, quads);
        auto draws = (*ui)->collect_draws();
        benchmark::DoNotOptimize(draws.data());
    }
    state.counters["quads"] = double(windows) * quads;
}
// Four windows of 500 quads (the 2,000-quad frame in layers), and one window of 4,000 and of 16,000.
BENCHMARK(BM_UiFrameBuildInWindows)->Args({4, 500})->Args({1, 4000})->Args({1, 16000})->Unit(benchmark::kMicrosecond);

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
