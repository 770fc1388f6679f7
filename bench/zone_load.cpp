// Loading a generated terrain of about 500,000 triangles: wall time of the whole load, the
// time spent in the glTF reader (document and buffer parsing), and the process's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "support/gltf_builder.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"
#include "world/zone_mesh.hpp"

namespace {

constexpr int kQuads = 500;  // 500 x 500 quads = 500,000 triangles, 251,001 vertices

std::filesystem::path terrain(const ov::test::TempDir& dir) {
    ov::test::GltfBuilder b;
    const int n = kQuads + 1;
    std::vector<ov::test::GltfBuilder::Vec3> pos, nrm;
    std::vector<std::array<float, 2>> uv;
    std::vector<std::array<float, 4>> col;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float h = 4.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f);
            pos.push_back({x * 2.0f, h, z * 2.0f});
            nrm.push_back({0, 1, 0});
            uv.push_back({x / 8.0f, z / 8.0f});
            col.push_back({0.5f, 0.5f, 0.5f, 1.0f});
        }
    std::vector<std::uint32_t> idx;
    idx.reserve(std::size_t(kQuads) * kQuads * 6);
    for (int z = 0; z < kQuads; ++z)
        for (int x = 0; x < kQuads; ++x) {
            const auto a = std::uint32_t(z * n + x), b2 = a + 1, c = a + std::uint32_t(n), d = c + 1;
            idx.insert(idx.end(), {a, c, b2, b2, c, d});
        }
    int ground = b.material({{"name", "ground"}});
    b.mesh("region_1_terrain",
           {{"POSITION", b.vec3(pos)}, {"NORMAL", b.vec3(nrm)}, {"TEXCOORD_0", b.vec2(uv)}, {"COLOR_0", b.vec4(col)}},
           b.indices(idx), ground);
    b.scene({b.node({{"name", "terrain"}, {"mesh", 0}})});
    return b.write_gltf(dir.path(), "terrain");
}

double peak_rss_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_LoadTerrain(benchmark::State& state) {
    ov::test::TempDir dir("ov-bench");
    const std::string path = terrain(dir).string();
    const double rss_before = peak_rss_mb();
    double reader_seconds = 0, total_seconds = 0;
    std::size_t triangles = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        auto doc = ov::gltf::load(path);
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(doc);
        doc = ov::fail("");  // release the document before the full load
        const auto t2 = std::chrono::steady_clock::now();
        auto mesh = ov::zone::ZoneMesh::load_gltf(path);
        const auto t3 = std::chrono::steady_clock::now();
        if (!mesh)
            state.SkipWithError(mesh.error().c_str());
        else
            triangles = mesh->indices.size() / 3;
        benchmark::DoNotOptimize(mesh);
        reader_seconds += std::chrono::duration<double>(t1 - t0).count();
        total_seconds += std::chrono::duration<double>(t3 - t2).count();
        state.SetIterationTime(std::chrono::duration<double>(t3 - t2).count());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["reader_share_pct"] = total_seconds > 0 ? 100.0 * reader_seconds / total_seconds : 0.0;
    state.counters["peak_rss_mb"] = peak_rss_mb();
    state.counters["peak_rss_growth_mb"] = peak_rss_mb() - rss_before;
}
BENCHMARK(BM_LoadTerrain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
