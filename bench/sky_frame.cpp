// The sky's CPU work in one frame: the colour map of the moment (a track sampled inside a key's
// cross-fade, crossed with the storm track mid-change of weather), the dome's 962 and the
// horizon's 65 vertex colours with the horizon rebuilt for the eye height, and the 10,000 point
// and 800 sprite star vertices rebuilt for the twinkle (388,800 bytes a frame). Beside it, the
// ground brightness under one actor on a generated terrain of about 1,000,000 triangles: standing
// on it (the first probe hits) and floating over the void beside it (all eight probes miss).
#include <benchmark/benchmark.h>

#include <cmath>

#include "grid_terrain.hpp"
#include "render/stars.hpp"
#include "world/sky.hpp"
#include "world/zone_mesh.hpp"

namespace {

ov::sky::ColorMap filled(std::uint8_t shade) {
    ov::sky::ColorMap m;
    m.texels.resize(1024);
    for (std::size_t i = 0; i < m.texels.size(); ++i)
        m.texels[i] = {shade, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - shade),
                       static_cast<std::uint8_t>(i * 7)};
    return m;
}

ov::sky::Track track(std::uint8_t base) {
    ov::sky::Track t;
    for (std::uint32_t k = 0; k < 4; ++k)
        t.keys.push_back({filled(static_cast<std::uint8_t>(base + 40 * k)), k * 16384u, 8192u});
    return t;
}

void BM_SkyColoursAndStars(benchmark::State& state) {
    ov::sky::ZoneSky zone{track(10), track(90), ov::sky::Horizon{0.0f, 0.2f, 0.1f, 0.3f, 0.0f, 100.0f}, 30.0f};
    ov::sky::Weather weather;
    (void)weather.mix(zone, false, 0.3f, 0.0f);
    const ov::sky::DomeMesh dome = ov::sky::dome_mesh();
    const ov::stars::Starfield field = ov::stars::Starfield::generate(1);
    std::vector<ov::sky::Vertex> dome_vertices, horizon_vertices;
    std::vector<ov::stars::Vertex> points, sprites;
    float day = 0.27f;  // inside the second key's cross-fade
    std::uint32_t ms = 0;
    bool storm = true;
    for (auto _ : state) {
        const ov::sky::ColorMap map = weather.mix(zone, storm, day, 0.016f);
        ov::sky::color_vertices(dome, map, false, 0.9f, dome_vertices);
        const ov::sky::DomeMesh horizon = ov::sky::horizon_mesh(zone.horizon, 40.0f);
        ov::sky::color_vertices(horizon, map, true, 0.9f, horizon_vertices);
        ov::stars::build_vertices(field, map, ms, 0.9f, points, sprites);
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(horizon_vertices.data());
        day += 1e-6f;
        ms += 16;
        if (weather.elapsed >= zone.transition_time) storm = !storm;  // keep a change of weather going
    }
}
BENCHMARK(BM_SkyColoursAndStars)->Unit(benchmark::kMicrosecond);

void BM_ActorBrightness_OnTheGround(benchmark::State& state) {
    const auto& mesh = ov::bench::grid_terrain();
    float x = 500.0f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh.source_actor_brightness({x, 8.0f, 700.0f}, 3.0f));
        x = x > 900.0f ? 500.0f : x + 0.37f;
    }
}
BENCHMARK(BM_ActorBrightness_OnTheGround)->Unit(benchmark::kMicrosecond);

void BM_ActorBrightness_OverTheVoid(benchmark::State& state) {
    const auto& mesh = ov::bench::grid_terrain();
    for (auto _ : state) benchmark::DoNotOptimize(mesh.source_actor_brightness({-200.0f, 8.0f, 700.0f}, 3.0f));
}
BENCHMARK(BM_ActorBrightness_OverTheVoid)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
