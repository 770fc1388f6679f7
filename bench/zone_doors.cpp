// Loading the demo zone with a crowded door list and object set: the terrain, 200 doors of the
// zone's door model merged into one door mesh, 2,000 ground objects of two models merged into one
// object mesh, and the collision copy of both. Reports the wall time of each part, the size of
// the merged meshes and the process's peak memory. A second benchmark times one door-motion
// tick with every door swinging.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>

#include "app/zone_cycle.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "world/doors.hpp"
#include "world/gltf.hpp"
#include "world/world_objects.hpp"
#include "world/zone_mesh.hpp"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A 20 x 10 grid.
constexpr int kDoors = 200;
// A 50 x 40 grid.
constexpr int kObjects = 2000;

// The executable's path read from /proc, two levels up. When it cannot be read, the path is empty,
// and the generator path below becomes relative.
fs::path build_dir() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path();  // <build>/bench/bench_zone_doors
}

double peak_rss_mb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // On Linux, ru_maxrss counts kilobytes, so dividing by 1024 gives megabytes; it is the peak of
    // the whole process so far.
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

// Generates the demo content into a temporary folder and builds the door and object lists the
// benchmarks load.
struct Demo {
    ov::test::TempDir assets{"bench_zone_doors"};
    bool ok = false;
    std::vector<ov::net::DoorInfo> doors;
    std::unordered_map<std::uint32_t, ov::net::ObjectInfo> objects;

    Demo() {
        ov::test::Process gen(build_dir() / "tools" / "demo_content" / "ov_demo_content", {assets.path().string()});
        // ok is true only when the generator exits with 0 within 60 seconds.
        ok = gen.wait(60s) == 0;
        // Doors on a 20 x 10 grid of every motion kind; objects on a 50 x 40 grid.
        const std::uint8_t types[] = {0, 3, 5, 10, 25, 60, 75, 100, 105, 9};
        for (int i = 0; i < kDoors; ++i) {
            ov::net::DoorInfo d;
            d.name = "DOOR_WOOD";
            // The ids stay distinct only while kDoors is at most 256, the range of the 8-bit id.
            d.door_id = static_cast<std::uint8_t>(i);
            // Columns i % 20 run from -180 to 162 in steps of 18; rows i / 20 run from -180 to 144
            // in steps of 36.
            d.x = -180.0f + 18.0f * static_cast<float>(i % 20);
            d.y = -180.0f + 36.0f * static_cast<float>(i / 20);
            // Headings fall in 0..511; door 14 gets 518 % 512 = 6.
            d.heading = static_cast<float>((i * 37) % 512);
            d.size = 100;
            d.open_type = types[i % 10];
            doors.push_back(d);
        }
        for (int i = 0; i < kObjects; ++i) {
            ov::net::ObjectInfo o;
            // Ids run from 1 to 2000, so every map key is distinct.
            o.id = static_cast<std::uint32_t>(i + 1);
            // Odd indices are crates and even ones the other model.
            o.name = i % 2 ? "CRATE_ACTORDEF" : "IT63_ACTORDEF";
            // x spans -190 to 182.4 and y spans -190 to 180.5.
            o.x = -190.0f + 7.6f * static_cast<float>(i % 50);
            o.y = -190.0f + 9.5f * static_cast<float>(i / 50);
            o.heading = static_cast<float>((i * 53) % 512);
            objects.emplace(o.id, o);
        }
    }
    fs::path exe_folder() const { return assets.path().parent_path(); }
    fs::path zone_dir() const { return assets.path() / "zones" / "dunmere2"; }
};

Demo& demo() {
    // A function-local static: the content is generated once, on first use, and both benchmarks
    // share it.
    static Demo d;
    return d;
}

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void BM_LoadZoneWithDoorsAndObjects(benchmark::State& state) {
    Demo& d = demo();
    if (!d.ok) {
        state.SkipWithError("demo content could not be generated");
        return;
    }
    // Summed over the iterations and divided by their count at the end.
    double terrain_s = 0, doors_s = 0, objects_s = 0, collision_s = 0;
    std::size_t door_vertices = 0, object_vertices = 0, mesh_bytes = 0, issues = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const ov::gltf::AssetFolders folders{d.assets.path()};
        auto terrain = ov::zone::ZoneMesh::load((d.zone_dir() / "dunmere2.gltf").string(), folders);
        const auto t1 = Clock::now();
        auto door_scene = ov::doors::DoorScene::load_with_global(
            d.zone_dir() / "objects", d.assets.path() / "objects" / "global", d.doors, folders);
        const auto t2 = Clock::now();
        auto object_scene = ov::world_objects::Scene::load(d.assets.path(), "dunmere2", d.objects);
        const auto t3 = Clock::now();
        // A missing scene is passed as a null pointer, and the check below catches it.
        auto collision = ov::zone_cycle::dynamic_collision(door_scene.scene ? &*door_scene.scene : nullptr,
                                                           object_scene.scene ? &*object_scene.scene : nullptr);
        const auto t4 = Clock::now();
        // The check comes after all four timestamps but before the sums, so a failed iteration
        // adds no time.
        if (!terrain || !door_scene.scene || !object_scene.scene || !collision) {
            state.SkipWithError("the demo zone did not load");
            return;
        }
        terrain_s += seconds(t0, t1);
        doors_s += seconds(t1, t2);
        objects_s += seconds(t2, t3);
        collision_s += seconds(t3, t4);
        // The sizes are overwritten each iteration, so the reported ones come from the last.
        door_vertices = door_scene.scene->mesh.vertices.size();
        object_vertices = object_scene.scene->mesh.vertices.size();
        issues = door_scene.issues.size() + object_scene.issues.size();
        mesh_bytes = 0;
        // Indices are counted at 4 bytes each. A mesh with 1000 vertices and 3000 indices adds
        // 1000 * sizeof(Vertex) + 12,000 bytes.
        for (const auto* m : {&door_scene.scene->mesh, &object_scene.scene->mesh, &*collision})
            mesh_bytes += m->vertices.size() * sizeof(ov::render::Vertex) + m->indices.size() * 4;
        // Each door instance's own base vertex copy is counted too.
        for (const auto& inst : door_scene.scene->instances)
            mesh_bytes += inst.base_vertices.size() * sizeof(ov::render::Vertex);
        benchmark::DoNotOptimize(collision);
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["terrain_ms"] = 1000.0 * terrain_s / n;
    state.counters["doors_ms"] = 1000.0 * doors_s / n;
    state.counters["objects_ms"] = 1000.0 * objects_s / n;
    state.counters["collision_ms"] = 1000.0 * collision_s / n;
    state.counters["door_vertices"] = static_cast<double>(door_vertices);
    state.counters["object_vertices"] = static_cast<double>(object_vertices);
    state.counters["issues"] = static_cast<double>(issues);
    state.counters["meshes_mb"] = static_cast<double>(mesh_bytes) / (1024.0 * 1024.0);
    // The peak covers everything the process did so far, including content generation and earlier
    // runs.
    state.counters["peak_rss_mb"] = peak_rss_mb();
}
BENCHMARK(BM_LoadZoneWithDoorsAndObjects)->Unit(benchmark::kMillisecond);

void BM_TickEveryDoorMoving(benchmark::State& state) {
    Demo& d = demo();
    // The door scene loads once, outside the timed loop.
    auto loaded =
        ov::doors::DoorScene::load_with_global(d.zone_dir() / "objects", d.assets.path() / "objects" / "global",
                                               d.doors, ov::gltf::AssetFolders{d.assets.path()});
    if (!loaded.scene) {
        state.SkipWithError("no door scene");
        return;
    }
    ov::doors::DoorScene& scene = *loaded.scene;
    std::uint8_t action = ov::doors::kActionOpen;
    int frame = 0;
    for (auto _ : state) {
        // Every door is sent the other way each second of frames, so something always moves.
        if (frame++ % 60 == 0) {
            // Orders go by each instance's door_id.
            for (const auto& inst : scene.instances) scene.move_door(inst.info.door_id, action);
            action = action == ov::doors::kActionOpen ? ov::doors::kActionClose : ov::doors::kActionOpen;
        }
        benchmark::DoNotOptimize(scene.tick(1.0f / 60.0f));
    }
}
BENCHMARK(BM_TickEveryDoorMoving)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
