// 100 animated actors in the demo zone at 1280 x 720 on the software driver: the player with a
// sword and a shield, and 99 others of three looks (a third of them walking, some armed, some
// dead), drawn through the frame's stages (renderer state, actor stage, texture clock, sun
// shadow pass, world pass, post-processing) and awaited on the device. In the same run: the
// frame of the zone alone and the frame with nothing but the clear and post-processing, the
// floors the actors' cost is read against; and the CPU time of the actor stages alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "frame/actors.hpp"
#include "frame/gpu_stage.hpp"
#include "frame/renderer_state.hpp"
#include "frame/renderers.hpp"
#include "game/appearance_origin.hpp"
#include "game/entity.hpp"
#include "platform/gpu_context.hpp"
#include "world/actor_motion.hpp"
#include "world/gltf.hpp"
#include "world/zone_mesh.hpp"

namespace {

using namespace ov;
namespace fs = std::filesystem;

constexpr std::uint32_t kW = 1280, kH = 720;
constexpr int kActors = 100;  // the player and 99 others
// Spawn id handed to the actor stage as the own actor. The others get ids 2 to 100 (i + 1 for i
// from 1 to 99), so none of them has this id.
constexpr std::uint16_t kOwn = 1;

// A no-op callback. In WaitAnyOnly mode, submit_and_wait blocks on the returned future through
// gpu::wait, not on anything the callback does.
void on_done(WGPUQueueWorkDoneStatus, WGPUStringView, void*, void*) {}

// Clear passes false as the last argument of begin_frame. Zone and Clear give the actor stage the
// empty world and no actor views. Only Actors draws the crowd and the player's body.
enum class Content { Clear, Zone, Actors };

struct Bench {
    fs::path assets;
    gltf::AssetFolders folders;
    std::unique_ptr<gpu::Context> gpu;
    std::unique_ptr<zone::ZoneMesh> mesh;
    std::unique_ptr<frame::Renderers> r;
    glm::mat4 camera{1.0f};
    glm::vec3 eye{0.0f}, target{0.0f};
    float ground = 0.0f;
    // none is never filled. It stands in for world in Clear and Zone frames, so the actor stage
    // runs with no actors.
    entity::World world, none;
    entity::AnimationRecords actions;
    actor_motion::State motion;
    actor_stage::ActorColorMap colors;
    std::vector<frame::ActorView> views;
    // Each begin adds 16 ms, and the total carries over between benchmarks because they share one
    // Bench.
    double seconds = 1.0;

    // The error_code overload keeps a failed removal from throwing in the destructor.
    ~Bench() {
        std::error_code ec;
        if (!assets.empty()) fs::remove_all(assets, ec);
    }

    bool make() {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
        char dir[] = "/tmp/ov-bench-actors-XXXXXX";
        if (!mkdtemp(dir)) return false;
        assets = dir;
        // Both paths are single-quoted so spaces survive the shell, and the tool's output is
        // discarded. A nonzero exit fails make.
        const std::string cmd = "'" + std::string(OV_DEMO_CONTENT_TOOL) + "' '" + assets.string() + "' > /dev/null";
        if (std::system(cmd.c_str()) != 0) return false;
        const fs::path zone_dir = assets / "zones" / "dunmere2";
        folders = gltf::AssetFolders{assets};
        auto loaded = zone::ZoneMesh::load((zone_dir / "dunmere2.gltf").string(), folders);
        auto context = gpu::Context::offscreen();
        // Only when both the zone and the device exist are they moved into the heap members that
        // later steps use.
        if (!loaded || !context) return false;
        mesh = std::make_unique<zone::ZoneMesh>(std::move(*loaded));
        gpu = std::make_unique<gpu::Context>(std::move(*context));

        target = {-20, 0, -80};
        // Ground height at the target, searched within 200 units, or 0 when no floor is found.
        ground = mesh->floor_at(target.x, target.z, 200.0f).value_or(0.0f);
        eye = {target.x - 30.0f, ground + 22.0f, target.z - 45.0f};
        // The eye sits 30 units back on x, 45 on z and 22 above the ground, looking at a point 3
        // above the target. After the right-handed projection (depth 0 to 1, near 0.5, far 2000),
        // x is flipped by the -1 scale.
        camera = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) *
                 glm::perspectiveRH_ZO(glm::radians(60.0f), float(kW) / float(kH), 0.5f, 2000.0f) *
                 glm::lookAtRH(eye, glm::vec3(target.x, ground + 3.0f, target.z), glm::vec3(0, 1, 0));
        auto built = frame::Renderers::create(*gpu, kW, kH, 1.0f, camera);
        if (!built) return false;
        r = std::make_unique<frame::Renderers>(std::move(*built));
        if (!r->load_zone(*gpu, *mesh, zone_dir, camera)) return false;
        // The result of load_actors is not checked, unlike the zone load.
        r->load_actors(*gpu, (assets / "chars" / "hum.gltf").string(), assets / "chars", folders, camera, false);
        const player_avatar::Build b{
            *gpu, r->sun, r->preview_sun, false, assets / "chars", std::nullopt, assets / "weapons", folders};
        // The avatar gets weapons in slots 0 and 1 before the warm-up frame, so their first load
        // is not measured.
        r->avatar.set_weapon(b, 0, 1);
        r->avatar.set_weapon(b, 1, 2);

        // 99 others on a spiral around the player: humans, elves and orcs.
        for (int i = 1; i < kActors; ++i) {
            entity::Entity e;
            e.spawn_id = static_cast<std::uint16_t>(i + 1);
            e.name = "a_walker" + std::to_string(i);
            e.npc = true;
            // Remainder 0 gives race 1, remainder 1 gives race 4, and remainder 2 gives race 54.
            // Only race 4 is given gender 1.
            e.race = i % 3 == 0 ? 1 : i % 3 == 1 ? 4 : 54;
            e.gender = e.race == 4 ? 1 : 0;
            e.size = 6.0f;
            // The angle grows 0.7 rad per actor and the distance 0.45 units, so actor 1 stands
            // 6.45 units from the target and actor 99 stands 50.55 units away.
            const float angle = static_cast<float>(i) * 0.7f, dist = 6.0f + static_cast<float>(i) * 0.45f;
            const float x = target.x + std::cos(angle) * dist, z = target.z + std::sin(angle) * dist;
            e.x = z;
            e.y = x;
            // Height is the floor under the actor plus the race's origin offset at size 6.
            e.z = mesh->floor_at(x, z, 200.0f).value_or(0.0f) + appearance::server_origin_offset(e.race, 6.0f).offset;
            // Heading is i * 41 wrapped at 512, for example 41 for i = 1 and 21 for i = 13.
            e.heading = static_cast<float>(i * 41 % 512);
            // Remainder 1 gives 33 walkers, the race-4 actors.
            if (i % 3 == 1) motion.moving_actors.insert(e.spawn_id);
            // Actors 11, 22, up to 99 are dead, nine in all.
            if (i % 11 == 0) e.dead = true;
            // Every fourth actor has item 1 in slot 7, and every eighth adds item 2 in slot 8.
            if (i % 4 == 0) e.equipment[7] = 1;
            if (i % 8 == 0) e.equipment[8] = 2;
            if (i % 10 == 0) e.equipment[1] = 2;  // a chest piece: appearance sets
            world.actors[e.spawn_id] = e;
            // The view is built from the same entity so that update_renderer_state sees the same
            // positions as the actor stage.
            frame::ActorView v;
            v.spawn_id = e.spawn_id;
            v.position = {e.y, e.z, e.x};
            v.heading = e.heading;
            v.height = 6.0f;
            v.race = e.race;
            views.push_back(v);
        }
        // First use of every look, renderer and pipeline outside the measurement.
        submit_and_wait(frame(Content::Actors));
        return true;
    }

    frame::FrameContext begin(Content c) {
        // Frame time and seconds advance together, so the texture clock and animations move each
        // frame.
        seconds += 0.016;
        frame::FrameContext f = frame::begin_frame({0.016f, 0.016f}, seconds, kW, kH, c != Content::Clear);
        // Copies the camera's 16 floats in glm's column-major order.
        std::copy_n(glm::value_ptr(camera), 16, f.view_projection.begin());
        f.eye = {eye.x, eye.y, eye.z};
        f.player_body_shown = c == Content::Actors;
        f.fog = {{0.36f, 0.56f, 0.84f}, 300.0f, 900.0f, true};
        return f;
    }

    /// Stages 4 to 6: the renderer state, the actor stage and the texture clock.
    void stages(frame::FrameContext& f, Content c) {
        // The player view stands at the target on the ground, where the camera looks.
        frame::SceneInputs in;
        in.world_clock = 600.0f;
        in.subject_feet = {target.x, ground, target.z};
        frame::PlayerView player;
        player.position = {target.x, ground, target.z};
        player.origin_offset = 3.75f;
        in.player = player;
        // Views are passed only for Actors. Zone and Clear leave in.actors empty.
        if (c == Content::Actors) in.actors = views;
        frame::update_renderer_state(f, in, r.get(), gpu->queue());
        // The actor stage runs after the renderer state.
        actor_stage_only(f, c);
    }

    void actor_stage_only(frame::FrameContext& f, Content c) {
        const actor_looks::ModelDirs dirs{assets / "chars", std::nullopt, folders};
        // Chooses the crowd or the empty world according to the content.
        frame::ActorInputs actors{c == Content::Actors ? world : none,
                                  kOwn,
                                  actions,
                                  motion,
                                  mesh.get(),
                                  colors,
                                  std::nullopt,
                                  dirs,
                                  assets / "weapons",
                                  false,
                                  "l01",
                                  static_cast<float>(seconds),
                                  false};
        frame::pose_actors(f, r.get(), gpu.get(), actors);
        frame::set_texture_time(f, r.get());
    }

    // Records a whole frame without submitting it. The caller decides when it reaches the queue.
    gpu::CommandBuffer frame(Content c) {
        frame::FrameContext f = begin(c);
        stages(f, c);
        gpu::CommandEncoder encoder = gpu::create_encoder(gpu->device(), "frame");
        // A fresh render-only target for each frame, at the benchmark size.
        gpu::Texture2D picture =
            gpu::create_texture_2d(gpu->device(), {"picture", kW, kH, gpu->format, WGPUTextureUsage_RenderAttachment});
        f.encoder = encoder.get();
        f.target = picture.view.get();
        // The shadow pass is recorded before the world pass, in the frame's stage order.
        frame::shadow_pass(f, *r, true);
        frame::world_pass(f, *r, nullptr);
        frame::post_processing(f, *r, gpu->queue(), {});
        // The finished buffer is wrapped in gpu::CommandBuffer, which holds it from here on.
        return gpu::CommandBuffer(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    }

    // Blocks until the queue reports the submitted work done, so each timed frame includes the
    // device's work.
    void submit_and_wait(gpu::CommandBuffer commands) {
        WGPUCommandBuffer raw = commands.get();
        wgpuQueueSubmit(gpu->queue(), 1, &raw);
        WGPUQueueWorkDoneCallbackInfo wd{};
        wd.mode = WGPUCallbackMode_WaitAnyOnly;
        wd.callback = on_done;
        gpu::wait(gpu->instance.get(), wgpuQueueOnSubmittedWorkDone(gpu->queue(), wd));
    }
};

// Built on the first call and reused by all four benchmarks. It is null when make fails, and in
// that case each benchmark skips.
Bench* shared() {
    static std::unique_ptr<Bench> bench = [] {
        auto b = std::make_unique<Bench>();
        // On failure, b is destroyed here, and its destructor removes the temp folder.
        return b->make() ? std::move(b) : nullptr;
    }();
    return bench.get();
}

void full_frame(benchmark::State& state, Content c) {
    Bench* b = shared();
    if (!b) return state.SkipWithError("no device, demo content or renderers");
    // One untimed frame, so the first measured frame does not pay for the previous benchmark's
    // leftovers.
    b->submit_and_wait(b->frame(c));
    for (auto _ : state) b->submit_and_wait(b->frame(c));
    // After timing, a fresh frame context is used to count the skinned instances each renderer
    // would draw for this content.
    int instances = 0;
    frame::FrameContext f = b->begin(c);
    f.player_body_shown = c == Content::Actors;
    frame::for_each_drawn_actor(
        f, *b->r, [&](const render::SkinnedRenderer& s) { instances += static_cast<int>(s.instance_count()); });
    state.counters["skinned_instances"] = instances;
}

void BM_FrameClearOnly(benchmark::State& state) { full_frame(state, Content::Clear); }
// Real time is used because most of the frame's cost is on the device, not on this thread.
BENCHMARK(BM_FrameClearOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_FrameZoneOnly(benchmark::State& state) { full_frame(state, Content::Zone); }
BENCHMARK(BM_FrameZoneOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_FrameZoneAnd100Actors(benchmark::State& state) { full_frame(state, Content::Actors); }
BENCHMARK(BM_FrameZoneAnd100Actors)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Times only frame setup and the actor stage, without the renderer state or any pass.
void BM_ActorStagesCpu(benchmark::State& state) {
    Bench* b = shared();
    if (!b) return state.SkipWithError("no device, demo content or renderers");
    std::int64_t n = 0;
    for (auto _ : state) {
        frame::FrameContext f = b->begin(Content::Actors);
        f.player_body_shown = true;
        b->actor_stage_only(f, Content::Actors);
        // Keeps the posed frame context in use.
        benchmark::DoNotOptimize(f.player_dead);
        // Every 64 iterations, an empty command buffer is submitted, with timing paused.
        if (++n % 64 == 0) {
            // Queue writes wait in staging memory until a submission: hand them over now and then.
            state.PauseTiming();
            b->submit_and_wait(gpu::CommandBuffer(
                wgpuCommandEncoderFinish(gpu::create_encoder(b->gpu->device(), "flush").get(), nullptr)));
            state.ResumeTiming();
        }
    }
    // Let the measured frames' queue writes reach the device.
    b->submit_and_wait(b->frame(Content::Actors));
    // Reports how many races and appearance sets the crowd renderer holds after the run.
    state.counters["looks"] = static_cast<double>(b->r->crowd.races.size());
    state.counters["sets"] = static_cast<double>(b->r->crowd.sets.size());
}
BENCHMARK(BM_ActorStagesCpu)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
