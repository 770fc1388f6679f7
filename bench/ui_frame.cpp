// CPU cost of one interface frame: 2,000 solid quads and 2,000 glyphs appended, then the draw
// list the flush walks collected (the GPU upload and pass are not part of this figure).
#include <benchmark/benchmark.h>

#include "ui/ui.hpp"

namespace {

void BM_UiFrame2000Quads2000Glyphs(benchmark::State& state) {
    auto ui = ov::ui::UiRenderer::create_cpu_only();
    if (!ui) {
        state.SkipWithError("font");
        return;
    }
    auto& r = **ui;
    const ov::ui::Color c{0.9f, 0.8f, 0.7f, 1.0f};
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456789 (){}[]!?";  // 53 drawn glyphs
    for (auto _ : state) {
        r.begin(1280, 720);
        for (int i = 0; i < 2000; ++i) r.rect(c, float(i % 40) * 30.0f, float(i / 40) * 14.0f, 28.0f, 12.0f);
        std::size_t glyphs = 0;
        for (int row = 0; glyphs < 2000; ++row) {
            r.text(c, line, 10.0f, float(row) * 16.0f, 14.0f);
            glyphs += 53;  // drawn characters of the line (spaces draw nothing)
        }
        auto draws = r.collect_draws();
        benchmark::DoNotOptimize(draws.data());
    }
}
BENCHMARK(BM_UiFrame2000Quads2000Glyphs)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
