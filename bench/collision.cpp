// The collision index on a generated terrain of about 1,000,000 triangles: building the
// index, one floor query, one camera clip, and one movement frame (a 60 Hz frame of one or
// two steps, and the longest frame of 25 steps) walking across the terrain.
#include <benchmark/benchmark.h>

#include <cmath>

#include "world/player_motion.hpp"
#include "world/zone_mesh.hpp"

namespace {

constexpr int kQuads = 708;  // 708 x 708 quads = 1,002,528 triangles

const ov::zone::ZoneMesh& terrain() {
    static const ov::zone::ZoneMesh mesh = [] {
        ov::zone::ZoneMesh m;
        const int n = kQuads + 1;
        m.vertices.resize(std::size_t(n) * n);
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                m.vertices[std::size_t(z) * n + x].position = {
                    x * 2.0f, 4.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f), z * 2.0f};
        m.indices.reserve(std::size_t(kQuads) * kQuads * 6);
        for (int z = 0; z < kQuads; ++z)
            for (int x = 0; x < kQuads; ++x) {
                const auto a = std::uint32_t(z * n + x), b = a + 1, c = a + std::uint32_t(n), d = c + 1;
                m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
            }
        m.materials.resize(1);
        m.sub_meshes.push_back({{}, 0, 0, static_cast<std::uint32_t>(m.indices.size()), true});
        m.collision_index();
        return m;
    }();
    return mesh;
}

void BM_BuildIndex(benchmark::State& state) {
    ov::zone::ZoneMesh mesh = terrain().clone();
    for (auto _ : state) {
        mesh.floor_index.reset();
        benchmark::DoNotOptimize(&mesh.collision_index());
    }
    state.counters["triangles"] = double(mesh.indices.size() / 3);
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FloorQuery(benchmark::State& state) {
    const auto& mesh = terrain();
    float x = 1.3f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh.floor_at(x, 700.7f, 10.0f));
        x = x > 1400.0f ? 1.3f : x + 7.1f;
    }
}
BENCHMARK(BM_FloorQuery);

void BM_CameraClip(benchmark::State& state) {
    const auto& mesh = terrain();
    for (auto _ : state) benchmark::DoNotOptimize(mesh.clip_camera_segment({700, 8, 700}, {690, 14, 712}, 0.5f));
}
BENCHMARK(BM_CameraClip);

void BM_MovementFrame(benchmark::State& state) {
    const auto& mesh = terrain();
    const float frame = float(state.range(0)) / 1000.0f;
    ov::zone::PlayerMotion motion{.x = 700, .y = 100, .z = 10};
    ov::ground_motion::State ground;
    const ov::zone::MoveInput input{.forward = true, .run = true};
    for (auto _ : state) {
        ov::zone::advance_player_frame_with_ground(mesh, nullptr, motion, input, ground, frame, 0.7f, 0.3f);
        if (motion.y > 1300) motion.y = 100;
    }
}
BENCHMARK(BM_MovementFrame)->Arg(16)->Arg(250)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
