// One camera placement per frame on a generated terrain of about 1,000,000 triangles: the
// default wheel camera, a custom cycle preset and the observer camera (up to twelve boom
// clips), each with the zone clipping it does in a frame.
#include <benchmark/benchmark.h>

#include <cmath>

#include "common/log.hpp"
#include "frame/camera_placement.hpp"
#include "grid_terrain.hpp"
#include "world/zone_mesh.hpp"

namespace {

ov::camera_placement::Input frame_input() {
    ov::camera_placement::Input in;
    in.in_world = true;
    const float ground = ov::bench::grid_terrain().floor_at(700.0f, 700.0f, 10.0f).value_or(0.0f);
    in.player = {700.0f, ground, 700.0f};
    in.heading = 0.6f;
    in.own = ov::camera_placement::OwnActor{6.0f, 1, 100, "hum"};
    in.width = 1920;
    in.height = 1080;
    in.zone = &ov::bench::grid_terrain();
    return in;
}

void place_frames(benchmark::State& state, std::uint8_t mode, bool observing) {
    ov::log::set_filter(ov::log::Filter::parse("warn"));  // the observer's periodic line
    ov::camera_placement::Input in = frame_input();
    ov::camera_placement::Controls controls;
    controls.cycle.mode = mode;
    controls.wheel = ov::camera_zoom::Wheel::at_distance(20.0f);
    controls.look_pitch = 0.5f;  // looking down at the ground
    ov::camera_placement::Memory memory;
    if (observing) {
        in.observing = true;
        in.observed = ov::camera_placement::Actor{in.player, 0.6f, 6.0f, 0.0f};
        in.observer_target = ov::camera_placement::Actor{{706.0f, in.player[1], 703.0f}, 0.0f, 6.0f, 0.0f};
    }
    std::uint32_t frame = 0;
    for (auto _ : state) {
        in.now_ms = frame * 16;
        in.seconds = frame * 0.016;
        in.heading = 0.6f + 0.01f * float(frame % 100);
        if (in.observed) in.observed->heading = in.heading;
        ++frame;
        benchmark::DoNotOptimize(ov::camera_placement::place(in, controls, memory));
    }
}

void BM_PlaceWheelCamera(benchmark::State& state) { place_frames(state, 6, false); }
BENCHMARK(BM_PlaceWheelCamera)->Unit(benchmark::kMicrosecond);

void BM_PlaceCyclePreset(benchmark::State& state) { place_frames(state, 4, false); }
BENCHMARK(BM_PlaceCyclePreset)->Unit(benchmark::kMicrosecond);

void BM_PlaceObserverCamera(benchmark::State& state) { place_frames(state, 6, true); }
BENCHMARK(BM_PlaceObserverCamera)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
