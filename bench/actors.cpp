// The actor table under a busy zone's traffic: one second of it is 1,000 new spawns and 10,000
// position updates, applied through the event handlers from the raw payloads. The time of one
// iteration is the CPU the client spends per second of that traffic. A second benchmark times
// one frame of actor motion tracking and smoothing for 1,000 actors on a floor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "game/entity_events.hpp"
#include "game/entity_records.hpp"
#include "world/actor_motion.hpp"
#include "world/zone_mesh.hpp"

namespace {

constexpr int kSpawns = 1000;
constexpr int kUpdates = 10000;

ov::entity::Entity walker(int i) {
    ov::entity::Entity e;
    e.spawn_id = static_cast<std::uint16_t>(i + 1);
    e.name = "a_walker" + std::to_string(i);
    e.npc = i % 2 == 0;
    e.race = static_cast<std::uint32_t>(1 + i % 12);
    e.size = 6;
    e.x = static_cast<float>(i % 40) * 10.0f;
    e.y = static_cast<float>(i / 40) * 10.0f;
    e.hp_pct = 100;
    return e;
}

struct Traffic {
    std::vector<ov::connect::Event::NewSpawn> spawns;
    std::vector<ov::connect::Event::SpawnPosition> updates;

    Traffic() {
        for (int i = 0; i < kSpawns; ++i) spawns.push_back({ov::entity::build_spawn(walker(i))});
        for (int u = 0; u < kUpdates; ++u) {
            ov::entity::ServerPos p;
            p.spawn_id = static_cast<std::uint16_t>(1 + u % kSpawns);
            p.x = static_cast<float>(u % 400);
            p.y = static_cast<float>(u % 300);
            p.dx = u % 3 == 0 ? 0.0f : 1.5f;
            p.heading = static_cast<float>(u % 512);
            updates.push_back({ov::entity::build_server_pos(p)});
        }
    }
};

void BM_OneSecondOfActorTraffic(benchmark::State& state) {
    const Traffic traffic;
    ov::entity::World world;
    for (auto _ : state) {
        for (const auto& s : traffic.spawns) ov::entity::apply(world, s);
        for (const auto& u : traffic.updates) ov::entity::apply(world, u);
        benchmark::DoNotOptimize(world.actors.size());
    }
    state.counters["spawns/s"] = kSpawns;
    state.counters["updates/s"] = kUpdates;
}
BENCHMARK(BM_OneSecondOfActorTraffic)->Unit(benchmark::kMillisecond);

void BM_ActorMotionFrame(benchmark::State& state) {
    ov::zone::ZoneMesh floor;
    floor.materials.resize(1);
    for (auto [x, z] : {std::pair{-100.f, -100.f}, {1000.f, -100.f}, {1000.f, 1000.f}, {-100.f, 1000.f}}) {
        ov::render::Vertex v;
        v.position = {x, 0.0f, z};
        floor.vertices.push_back(v);
    }
    floor.indices = {0, 1, 2, 0, 2, 3};
    floor.sub_meshes.push_back({{}, 0, 0, 6, true});
    floor.collision_index();

    ov::entity::World world;
    for (int i = 0; i < kSpawns; ++i) {
        ov::entity::Entity e = walker(i);
        e.z = 2.0f;  // still NPCs are set onto the floor
        world.actors[e.spawn_id] = e;
    }
    ov::actor_motion::State motion;
    float now = 0.0f;
    for (auto _ : state) {
        now += 1.0f / 60.0f;
        ov::actor_motion::update(motion, world, &floor, now, 1.0f / 60.0f, false);
        benchmark::DoNotOptimize(motion.smoothed_positions.size());
    }
    state.counters["actors"] = kSpawns;
}
BENCHMARK(BM_ActorMotionFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
