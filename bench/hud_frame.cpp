// CPU time to build the whole in-world HUD for one frame: every panel, 30 buffs and a
// discipline, eight gems, the hot bar, ten chat lines with the line being typed, and the radar
// with 200 actors around the player (with the zone map open, all 200 once more); the batches
// and the draw list, no GPU. The floor is an interface frame that only begins and collects.
#include <benchmark/benchmark.h>

#include "frame/hud_stage.hpp"
#include "support/hud_fixture.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ov;

void register_icon_sheets(ui::UiRenderer& r) {
    // Drawing-only keys: the icon quads are built as with loaded sheets.
    for (int n = 1; n <= 7; ++n) r.textures["spell:" + std::to_string(n)] = nullptr;
    for (int n = 1; n <= 4; ++n) r.textures["item:" + std::to_string(n)] = nullptr;
}

void BM_HudFrame(benchmark::State& state) {
    auto ui = ui::UiRenderer::create_cpu_only();
    if (!ui) return state.SkipWithError("font");
    ui::UiRenderer& r = **ui;
    register_icon_sheets(r);
    const test::HudFixture fixture;
    frame::HudInputs in = fixture.inputs(1280, 720);
    in.open_window = static_cast<std::uint8_t>(state.range(0));
    std::size_t quads = 0;
    for (auto _ : state) {
        r.begin(1280, 720);
        const frame::HudResults results = frame::draw_hud(r, in);
        benchmark::DoNotOptimize(results);
        const auto draws = r.collect_draws();
        quads = 0;
        for (const auto& d : draws) quads += d.verts->size() / 6;
        benchmark::DoNotOptimize(draws.data());
    }
    state.counters["quads"] = static_cast<double>(quads);
}
BENCHMARK(BM_HudFrame)->Arg(0)->Arg(9)->ArgNames({"window"})->Unit(benchmark::kMicrosecond);

void BM_EmptyInterfaceFrame(benchmark::State& state) {
    auto ui = ui::UiRenderer::create_cpu_only();
    if (!ui) return state.SkipWithError("font");
    for (auto _ : state) {
        (*ui)->begin(1280, 720);
        const auto draws = (*ui)->collect_draws();
        benchmark::DoNotOptimize(draws.data());
    }
}
BENCHMARK(BM_EmptyInterfaceFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
