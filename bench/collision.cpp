// The collision index on a generated terrain of about 1,000,000 triangles: building the
// index (against its floor, a plain median-split tree over the same triangles), one floor
// query, one camera clip, and one movement frame (a 60 Hz frame of one or two steps, and the
// longest frame of 25 steps) walking across the terrain.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

#include "grid_terrain.hpp"
#include "world/player_motion.hpp"
#include "world/zone_mesh.hpp"

namespace {

void BM_BuildIndex(benchmark::State& state) {
    ov::zone::ZoneMesh mesh = ov::bench::grid_terrain().clone();
    for (auto _ : state) {
        mesh.floor_index.reset();
        benchmark::DoNotOptimize(&mesh.collision_index());
    }
    state.counters["triangles"] = double(mesh.indices.size() / 3);
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The floor: a plain median-split tree over the same triangles, built the plain way. Each
/// triangle's plan box and centre are computed once; an index array is split in place at the
/// median centre of the wider axis (a selection per node, no copies); nodes go to one array.
struct PlainTree {
    struct Tri {
        float cx, cz;
        std::array<float, 4> box;
    };
    struct Node {
        std::array<float, 4> box;
        std::uint32_t first, count, second;
    };
    std::vector<Tri> tris;
    std::vector<std::uint32_t> order;
    std::vector<Node> nodes;

    void split(std::uint32_t lo, std::uint32_t hi) {
        std::array<float, 4> box{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (std::uint32_t k = lo; k < hi; ++k) {
            const auto& b = tris[order[k]].box;
            box = {std::min(box[0], b[0]), std::min(box[1], b[1]), std::max(box[2], b[2]), std::max(box[3], b[3])};
        }
        const std::size_t at = nodes.size();
        nodes.push_back({box, lo, hi - lo, 0});
        if (hi - lo <= 16) return;
        const bool x = box[2] - box[0] >= box[3] - box[1];
        const std::uint32_t mid = lo + (hi - lo) / 2;
        std::nth_element(
            order.begin() + lo, order.begin() + mid, order.begin() + hi,
            [&](std::uint32_t a, std::uint32_t b) { return x ? tris[a].cx < tris[b].cx : tris[a].cz < tris[b].cz; });
        split(lo, mid);
        nodes[at].second = static_cast<std::uint32_t>(nodes.size());
        split(mid, hi);
    }

    static PlainTree build(const ov::zone::ZoneMesh& m) {
        PlainTree t;
        const std::size_t n = m.indices.size() / 3;
        t.tris.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto& a = m.vertices[m.indices[3 * i]].position;
            const auto& b = m.vertices[m.indices[3 * i + 1]].position;
            const auto& c = m.vertices[m.indices[3 * i + 2]].position;
            t.tris[i] = {a[0] + b[0] + c[0],
                         a[2] + b[2] + c[2],
                         {std::min({a[0], b[0], c[0]}), std::min({a[2], b[2], c[2]}), std::max({a[0], b[0], c[0]}),
                          std::max({a[2], b[2], c[2]})}};
        }
        t.order.resize(n);
        std::iota(t.order.begin(), t.order.end(), 0u);
        t.nodes.reserve(n / 4);
        t.split(0, static_cast<std::uint32_t>(n));
        return t;
    }
};

void BM_BuildPlainTree(benchmark::State& state) {
    const ov::zone::ZoneMesh& mesh = ov::bench::grid_terrain();
    for (auto _ : state) benchmark::DoNotOptimize(PlainTree::build(mesh).nodes.data());
}
BENCHMARK(BM_BuildPlainTree)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FloorQuery(benchmark::State& state) {
    const auto& mesh = ov::bench::grid_terrain();
    float x = 1.3f;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mesh.floor_at(x, 700.7f, 10.0f));
        x = x > 1400.0f ? 1.3f : x + 7.1f;
    }
}
BENCHMARK(BM_FloorQuery);

void BM_CameraClip(benchmark::State& state) {
    const auto& mesh = ov::bench::grid_terrain();
    for (auto _ : state) benchmark::DoNotOptimize(mesh.clip_camera_segment({700, 8, 700}, {690, 14, 712}, 0.5f));
}
BENCHMARK(BM_CameraClip);

void BM_MovementFrame(benchmark::State& state) {
    const auto& mesh = ov::bench::grid_terrain();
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
