// Loading a generated terrain of about 500,000 triangles, against its floor: the glTF library's
// own reading of the same file. Wall time of each, and the growth of the process's peak resident
// memory during each (the peak is reset between them).
#include <benchmark/benchmark.h>
#include <malloc.h>

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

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

/// Resident memory now and at its peak since the last reset, in MB (VmRSS, VmHWM).
std::pair<double, double> rss_mb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    double now = 0, peak = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) now = std::stod(line.substr(6)) / 1024.0;
        if (line.rfind("VmHWM:", 0) == 0) peak = std::stod(line.substr(6)) / 1024.0;
    }
    return {now, peak};
}

/// Starts a phase: the peak is set back to the present size. Returns that size.
double start_phase() {
    std::ofstream("/proc/self/clear_refs") << "5";
    return rss_mb().first;
}

bool no_images(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

/// The floor: the glTF library's own reading of the same file (document and buffers, with its
/// own file reader), nothing converted.
double library_parse(const std::string& path) {
    tinygltf::TinyGLTF reader;
    reader.SetImageLoader(no_images, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    const auto t0 = std::chrono::steady_clock::now();
    const bool ok = reader.LoadASCIIFromFile(&model, &err, &warn, path);
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(model);
    return ok ? std::chrono::duration<double>(t1 - t0).count() : -1.0;
}

// Both measured in each iteration, in turns, so that their ratio holds for one run on one load.
void BM_LoadTerrain(benchmark::State& state) {
    // Large blocks always mapped on their own and given back when freed: otherwise the allocator
    // keeps what one phase freed and the next phase's growth looks smaller than it is.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    ov::test::TempDir dir("ov-bench");
    const std::string path = terrain(dir).string();
    const ov::gltf::AssetFolders folders{dir.path()};
    // The machine is shared: each figure is the best of its runs, which a busy neighbour can
    // only slow down.
    double library_seconds = 1e9, load_seconds = 1e9, library_peak = 0, load_peak = 0;
    std::size_t triangles = 0;
    for (auto _ : state) {
        double base = start_phase();
        const double lib = library_parse(path);
        library_peak = std::max(library_peak, rss_mb().second - base);
        if (lib < 0) return state.SkipWithError("the glTF library could not read the terrain");

        base = start_phase();
        const auto t0 = std::chrono::steady_clock::now();
        auto mesh = ov::zone::ZoneMesh::load_gltf(path, folders);
        const auto t1 = std::chrono::steady_clock::now();
        load_peak = std::max(load_peak, rss_mb().second - base);
        if (!mesh) return state.SkipWithError(mesh.error().c_str());
        triangles = mesh->indices.size() / 3;
        benchmark::DoNotOptimize(mesh);

        library_seconds = std::min(library_seconds, lib);
        load_seconds = std::min(load_seconds, std::chrono::duration<double>(t1 - t0).count());
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
    state.counters["library_ms"] = 1000.0 * library_seconds;
    state.counters["load_ms"] = 1000.0 * load_seconds;
    state.counters["time_ratio"] = load_seconds / library_seconds;
    state.counters["library_peak_mb"] = library_peak;
    state.counters["load_peak_mb"] = load_peak;
    state.counters["peak_ratio"] = load_peak / library_peak;
}
BENCHMARK(BM_LoadTerrain)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
