// One per-frame step of the application in a busy zone: 300 actors in the table, walking (the
// actor motion and smoothing runs over all of them), and 200 server events queued for the frame
// (position updates, hit points and animations), with the player placed and running on a floor
// and a position pair sent every other frame. The time of one iteration is the CPU the step
// costs per frame, events and all.
#include <benchmark/benchmark.h>
#include <poll.h>

#include <memory>
#include <vector>

#include "app/state.hpp"
#include "game/entity_records.hpp"
#include "net/connect.hpp"
#include "support/loopback_peer.hpp"
#include "world/collision_fixture.hpp"

namespace {

using E = ov::connect::Event;

constexpr int kActors = 300;
constexpr int kEvents = 200;

ov::entity::Entity actor(int i) {
    ov::entity::Entity e;
    e.spawn_id = static_cast<std::uint16_t>(i + 1);
    e.name = i == 0 ? "Bob" : "a_walker" + std::to_string(i);
    e.npc = i != 0;
    e.race = static_cast<std::uint32_t>(1 + i % 12);
    e.size = 6;
    e.run_speed = 0.7f;
    e.walk_speed = 0.3f;
    e.x = 50.0f + static_cast<float>(i % 20) * 5.0f;
    e.y = 50.0f + static_cast<float>(i / 20) * 5.0f;
    e.z = 3.75f;
    e.hp_pct = 100;
    return e;
}

struct Zone {
    ov::ManualClock link_clock;
    ov::test::LoopbackPeer login, zone;
    ov::app::State s;
    std::vector<E> events;

    Zone() {
        s.zone.terrain = ov::zone::test::MeshBuilder().floor(0, 0, 400, 400, 0).build();
        s.front_door.phase = ov::app::Phase::InWorld;
        s.front_door.character = "Bob";
        ov::connect::Config config;
        config.login_endpoint = login.address();
        config.account = "alice";
        config.character = "Bob";
        auto conn = std::make_unique<ov::connect::Connection>(config, link_clock);
        (void)conn->start();
        login.accept();
        step(*conn);
        conn->switch_to(zone.address(), ov::connect::Phase::ZoneConnecting);
        zone.accept();
        step(*conn);
        conn->phase = ov::connect::Phase::InWorld;
        conn->inbox.clear();
        s.front_door.connection = std::move(conn);

        std::vector<std::uint8_t> list;
        for (int i = 0; i < kActors; ++i) {
            const auto one = ov::entity::build_spawn(actor(i));
            list.insert(list.end(), one.begin(), one.end());
        }
        s.handle_net_event(E{E::SpawnList{list}});
        s.input.keys.autorun = true;

        for (int k = 0; k < kEvents; ++k) {
            const auto id = static_cast<std::uint16_t>(2 + (k * 7) % (kActors - 1));
            switch (k % 4) {
                case 0:
                case 1: {
                    ov::entity::ServerPos p;
                    p.spawn_id = id;
                    p.x = 50.0f + static_cast<float>(k % 50);
                    p.y = 80.0f + static_cast<float>(k % 30);
                    p.dx = 1.0f;
                    p.heading = static_cast<float>(k % 512);
                    events.push_back(E{E::SpawnPosition{ov::entity::build_server_pos(p)}});
                    break;
                }
                case 2:
                    events.push_back(E{E::HpPercent{id, static_cast<std::uint8_t>(k % 100)}});
                    break;
                default:
                    events.push_back(E{E::Animation{id, 10, static_cast<std::uint8_t>(k % 40)}});
                    break;
            }
        }
    }

    static void step(ov::connect::Connection& conn) {
        pollfd p{conn.session->native_handle(), POLLIN, 0};
        ::poll(&p, 1, 2000);
        conn.step();
    }
};

void BM_StateUpdate(benchmark::State& state) {
    Zone z;
    auto& inbox = z.s.front_door.connection->inbox;
    std::size_t frames = 0;
    for (auto _ : state) {
        inbox = z.events;  // the frame's events, as the connection's poll would have decoded them
        z.s.update(0.05f, 0.05f);
        // Keeps the peer's socket from filling (rarely, so it hardly counts).
        if (++frames % 256 == 0) z.zone.drain();
    }
    if (!z.s.movement.pose_fixed)
        state.SkipWithError(("the player was never placed: " + z.s.front_door.connection->phase.debug_name()).c_str());
    state.counters["actors"] = static_cast<double>(z.s.session.actors.size());
}
BENCHMARK(BM_StateUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
