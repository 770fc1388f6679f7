// The frame's GPU passes over the demo zone at 1280 x 720 on the software driver, submitted and
// awaited, against the empty-frame floor measured first in the same run:
//  - Floor: one cleared pass into the picture, submitted and awaited;
//  - Frame/PostfxOn and Frame/PostfxOff: the renderer-state stage, the sun shadow pass, the world
//    pass and post-processing with the default settings, and with `postfx` off (occlusion on in
//    both, as the settings default);
//  - one pass at a time (with the renderer-state stage): the shadow pass, the world pass, the
//    composite alone, occlusion with the composite, bloom and grading with the composite.
// Every benchmark reports `x_floor`, its mean frame time over the floor's, and `cpu_ms`, the
// processor time of one frame over all the process's threads (the software driver's included),
// which other work on a busy machine moves less than the wall clock.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "cpu_time.hpp"
#include "frame/camera_placement.hpp"
#include "frame/gpu_stage.hpp"
#include "frame/renderer_state.hpp"
#include "frame/renderers.hpp"
#include "platform/gpu_context.hpp"
#include "support/process.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"
#include "world/zone_mesh.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace ov;

constexpr std::uint32_t kWidth = 1280, kHeight = 720;

fs::path build_dir() {
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path();  // <build>/bench/bench_frame_passes
}

void on_done(WGPUQueueWorkDoneStatus, WGPUStringView, void*, void*) {}

struct Bench {
    gpu::Context gpu;
    zone::ZoneMesh mesh;
    frame::Renderers r;
    gpu::Texture2D picture;
    camera_placement::Controls controls;
    camera_placement::Memory memory;
    double seconds = 0.0;

    static std::unique_ptr<Bench> make() {
        test::TempDir assets("bench_passes");
        test::Process gen(build_dir() / "tools" / "demo_content" / "ov_demo_content", {assets.path().string()});
        if (gen.wait(60s) != 0) return nullptr;
        const fs::path zone_dir = assets.path() / "zones" / "dunmere2";
        auto mesh = zone::ZoneMesh::load((zone_dir / "dunmere2.gltf").string(), gltf::AssetFolders{assets.path()});
        if (!mesh) return nullptr;
        auto gpu = gpu::Context::offscreen(WGPUTextureFormat_RGBA8UnormSrgb);
        if (!gpu) return nullptr;
        auto r = frame::Renderers::create(*gpu, kWidth, kHeight, 1.0f, glm::mat4(1.0f));
        if (!r) return nullptr;
        // Textures are read here: the folder may go afterwards.
        if (!r->load_zone(*gpu, *mesh, zone_dir, glm::mat4(1.0f))) return nullptr;
        gpu::Texture2D picture = gpu::create_texture_2d(
            gpu->device(), {"picture", kWidth, kHeight, gpu->format, WGPUTextureUsage_RenderAttachment});
        if (!picture) return nullptr;
        return std::unique_ptr<Bench>(
            new Bench{std::move(*gpu), std::move(*mesh), std::move(*r), std::move(picture), {}, {}, 0.0});
    }

    /// The frame up to its passes: the camera over the zone's middle as the offline walk places
    /// it, the zone's default fog, the renderer-state stage.
    frame::FrameContext begin() {
        seconds += 0.016;
        frame::FrameContext f = frame::begin_frame({0.016f, 0.016f}, seconds, kWidth, kHeight, true);
        camera_placement::Input in;
        in.in_world = true;
        const float x = 0.5f * (mesh.bounds_min[0] + mesh.bounds_max[0]);
        const float z = 0.5f * (mesh.bounds_min[2] + mesh.bounds_max[2]);
        in.player = {x, mesh.floor_at(x, z, 100000.0f).value_or(0.0f), z};
        in.zone = &mesh;
        in.width = kWidth;
        in.height = kHeight;
        in.seconds = seconds;
        const auto placed = camera_placement::place(in, controls, memory);
        f.view_projection = placed.view_projection;
        f.eye = placed.eye;
        f.player_body_shown = placed.body_shown;
        f.fog = {{92 / 255.0f, 143 / 255.0f, 214 / 255.0f}, 1000.0f, 4800.0f, true};
        frame::SceneInputs scene;
        scene.player = frame::PlayerView{};
        scene.player->position = in.player;
        scene.subject_feet = in.player;
        frame::update_renderer_state(f, scene, &r, gpu.queue());
        return f;
    }

    void submit_and_wait(gpu::CommandEncoder& encoder) {
        gpu::submit(gpu.queue(), encoder);
        WGPUQueueWorkDoneCallbackInfo wd{};
        wd.mode = WGPUCallbackMode_WaitAnyOnly;
        wd.callback = on_done;
        gpu::wait(gpu.instance.get(), wgpuQueueOnSubmittedWorkDone(gpu.queue(), wd));
    }
};

Bench* bench() {
    static std::unique_ptr<Bench> b = Bench::make();
    return b.get();
}

// The floor's mean frame time, measured by the first benchmark of the run.
double& floor_seconds() {
    static double s = 0.0;
    return s;
}

// Runs the benchmark's loop; the mean wall-clock seconds of one frame. Sets `cpu_ms`.
template <class F>
double timed(benchmark::State& state, F&& frame_once) {
    const double cpu = bench::process_cpu_ms();
    const auto start = std::chrono::steady_clock::now();
    std::int64_t n = 0;
    for (auto _ : state) {
        frame_once();
        ++n;
    }
    const double frames = static_cast<double>(std::max<std::int64_t>(n, 1));
    state.counters["cpu_ms"] = (bench::process_cpu_ms() - cpu) / frames;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
}

enum Pass : unsigned { kShadow = 1, kWorld = 2, kPost = 4 };

void run(benchmark::State& state, unsigned passes, frame::PostSettings post) {
    Bench* b = bench();
    if (!b) return state.SkipWithError("no device, demo content or renderers");
    auto frame_once = [&] {
        frame::FrameContext f = b->begin();
        gpu::CommandEncoder encoder = gpu::create_encoder(b->gpu.device(), "frame");
        f.encoder = encoder.get();
        f.target = b->picture.view.get();
        if (passes & kShadow) frame::shadow_pass(f, b->r, true);
        if (passes & kWorld) frame::world_pass(f, b->r, nullptr);
        if (passes & kPost) frame::post_processing(f, b->r, b->gpu.queue(), post);
        b->submit_and_wait(encoder);
    };
    frame_once();  // first use of every pipeline
    const double mean = timed(state, frame_once);
    if (floor_seconds() > 0.0) state.counters["x_floor"] = mean / floor_seconds();
}

void BM_Floor(benchmark::State& state) {
    Bench* b = bench();
    if (!b) return state.SkipWithError("no device, demo content or renderers");
    auto frame_once = [&] {
        gpu::CommandEncoder encoder = gpu::create_encoder(b->gpu.device(), "frame");
        const WGPURenderPassColorAttachment c = gpu::color_attachment(b->picture.view.get(), WGPUColor{0, 0, 0, 1});
        gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder.get(), "world pass", {&c, 1});
        wgpuRenderPassEncoderEnd(pass.get());
        pass.reset();
        b->submit_and_wait(encoder);
    };
    frame_once();
    floor_seconds() = timed(state, frame_once);
}

const frame::PostSettings kDefaults{true, true, 55.0f, 108.0f};

void BM_Frame_PostfxOn(benchmark::State& s) { run(s, kShadow | kWorld | kPost, kDefaults); }
void BM_Frame_PostfxOff(benchmark::State& s) { run(s, kShadow | kWorld | kPost, {false, true, 55.0f, 108.0f}); }
void BM_Pass_Shadow(benchmark::State& s) { run(s, kShadow, kDefaults); }
void BM_Pass_World(benchmark::State& s) { run(s, kWorld, kDefaults); }
void BM_Pass_Composite(benchmark::State& s) { run(s, kPost, {false, false, 0.0f, 100.0f}); }
void BM_Pass_SsaoAndComposite(benchmark::State& s) { run(s, kPost, {false, true, 0.0f, 100.0f}); }
void BM_Pass_BloomAndGradedComposite(benchmark::State& s) { run(s, kPost, {true, false, 55.0f, 108.0f}); }

// The floor first: the others report against it.
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Frame_PostfxOn)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Frame_PostfxOff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK(BM_Pass_Shadow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Pass_World)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Pass_Composite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Pass_SsaoAndComposite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Pass_BloomAndGradedComposite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
