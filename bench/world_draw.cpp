// Draw submission of a 500,000-triangle terrain by the world renderer on the software driver:
// the CPU cost of one frame (per-frame state, sun shadow pass and world pass recorded and the
// command buffer finished), and the frame with the GPU work submitted and awaited, at 1280 x 720
// into the scene formats with a 2048 shadow map.
#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/gpu_context.hpp"
#include "render/postfx.hpp"
#include "render/shadow.hpp"
#include "render/world_renderer.hpp"
#include "world/zone_mesh.hpp"

namespace {

using namespace ov;

constexpr int kCells = 500;  // 500 x 500 cells of two triangles
// kCells must be a multiple of kChunk, because each chunk reads kChunk full rows and columns of
// cells.
constexpr int kChunk = 20;   // cells per side of one draw: 625 draws
// The grid spans 500 * 2 = 1000 units on each side, centred on the origin.
constexpr float kCell = 2.0f;

zone::ZoneMesh terrain() {
    zone::ZoneMesh mesh;
    // half is 500, so i = 0 gives x = -500 and i = 500 gives x = 500.
    const float half = kCells * kCell / 2;
    mesh.vertices.reserve((kCells + 1) * (kCells + 1));
    for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
            render::Vertex v;
            const float x = i * kCell - half, z = j * kCell - half;
            // The heights stay within plus or minus 8 units.
            v.position = {x, 8.0f * std::sin(x * 0.02f) * std::cos(z * 0.03f), z};
            v.uv = {i * 0.25f, j * 0.25f};
            v.color = {0.05f, 0.05f, 0.05f, 1.0f};
            mesh.vertices.push_back(v);
        }
    zone::MaterialDef grass, rock;
    grass.base_color = {0.4f, 0.6f, 0.3f, 1};
    rock.base_color = {0.5f, 0.5f, 0.5f, 1};
    // The chunks use only indices 1 and 2, so the default material at index 0 is never drawn.
    mesh.materials = {zone::MaterialDef::gltf_default(), grass, rock};
    // Row-major index over rows of 501 vertices: at(0, 1) is 501 and the largest, at(500, 500), is
    // 251,000.
    auto at = [](int i, int j) { return static_cast<std::uint32_t>(j * (kCells + 1) + i); };
    for (int cj = 0; cj < kCells; cj += kChunk)
        for (int ci = 0; ci < kCells; ci += kChunk) {
            const auto first = static_cast<std::uint32_t>(mesh.indices.size());
            // Each cell gives two triangles sharing the diagonal from (i, j) to (i + 1, j + 1).
            for (int j = cj; j < cj + kChunk; ++j)
                for (int i = ci; i < ci + kChunk; ++i)
                    mesh.indices.insert(mesh.indices.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j),
                                                             at(i + 1, j + 1), at(i + 1, j)});
            // The material alternates like a checkerboard between grass (1) and rock (2). Each
            // draw covers 20 * 20 * 6 = 2400 indices, starting at first.
            mesh.sub_meshes.push_back({{},
                                       static_cast<std::size_t>(1 + (ci / kChunk + cj / kChunk) % 2),
                                       first,
                                       static_cast<std::uint32_t>(mesh.indices.size()) - first,
                                       true});
        }
    // The bounds are computed only after every vertex is in place.
    mesh.compute_bounds();
    return mesh;
}

// Does nothing; the wait in submit_and_wait blocks on the future returned with this callback.
void on_done(WGPUQueueWorkDoneStatus, WGPUStringView, void*, void*) {}

struct Frame {
    gpu::Context gpu;
    shadow::Sun sun;
    render::WorldRenderer world;
    post::PostFx scene;
    glm::mat4 camera;
    // The list is kept between frames so its capacity is reused.
    std::vector<render::TransparentDraw> transparent;

    static std::unique_ptr<Frame> make() {
        auto gpu = gpu::Context::offscreen();
        // Any failed creation gives nullptr, which the benchmarks turn into a skip.
        if (!gpu) return nullptr;
        auto sun = shadow::Sun::create(*gpu, shadow::kWorldShadowMapSize);
        if (!sun) return nullptr;
        const glm::vec3 eye(0, 300, 700);
        // The x axis is mirrored, and depth runs from 0 to 1 between 1 and 3000. The farthest
        // terrain corner, (500, 0, -500), is about 1334 units from the eye, well inside the far
        // plane.
        const glm::mat4 camera = glm::scale(glm::mat4(1.0f), glm::vec3(-1, 1, 1)) *
                                 glm::perspectiveRH_ZO(glm::radians(60.0f), 16.0f / 9.0f, 1.0f, 3000.0f) *
                                 glm::lookAtRH(eye, glm::vec3(0), glm::vec3(0, 1, 0));
        auto world = render::WorldRenderer::create(*gpu, terrain(), {}, camera, *sun);
        if (!world) return nullptr;
        auto scene = post::PostFx::create(*gpu, 1280, 720, 1.0f);
        if (!scene) return nullptr;
        return std::unique_ptr<Frame>(
            new Frame{std::move(*gpu), std::move(*sun), std::move(*world), std::move(*scene), camera, {}});
    }

    /// One frame up to the finished command buffer.
    gpu::CommandBuffer record(float seconds) {
        WGPUQueue queue = gpu.queue();
        world.set_visible_regions(std::nullopt, std::nullopt);
        world.set_world_camera(queue, camera);
        // The eye and colour here match the camera's eye and the world pass's clear colour.
        world.set_env(queue, {0, 300, 700}, {0.36f, 0.56f, 0.84f}, true, 400.0f, 1500.0f);
        world.set_time(queue, seconds);
        sun.set(queue, glm::vec3(0), {0.4f, 1.0f, 0.3f}, true, 600.0f, 0.55f);
        world.set_lighting(queue);
        gpu::CommandEncoder encoder = gpu::create_encoder(gpu.device(), "frame");
        {
            // The shadow pass has only a depth attachment and is recorded before the world pass in
            // the same encoder.
            const auto depth = gpu::depth_attachment(sun.shadow_map_view());
            gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder.get(), "sun shadow pass", {}, &depth);
            world.draw_shadow(pass.get());
            // Each pass lives in its own block, so its wrapper is released before the next pass
            // begins.
            wgpuRenderPassEncoderEnd(pass.get());
        }
        {
            const render::SceneAttachments a = scene.world_attachments({0.36, 0.56, 0.84, 1.0});
            gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder.get(), "world pass", {&a.color, 1}, &a.depth);
            world.draw_opaque(pass.get());
            // Cleared each frame so the previous frame's transparent draws are not drawn again.
            transparent.clear();
            world.queue_transparent(transparent);
            render::draw_transparency(transparent, pass.get());
            wgpuRenderPassEncoderEnd(pass.get());
        }
        return gpu::CommandBuffer(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    }

    void submit_and_wait(gpu::CommandBuffer commands) {
        WGPUCommandBuffer raw = commands.get();
        wgpuQueueSubmit(gpu.queue(), 1, &raw);
        WGPUQueueWorkDoneCallbackInfo wd{};
        // With WaitAnyOnly, the callback can only fire inside a wait, so gpu::wait must be called.
        wd.mode = WGPUCallbackMode_WaitAnyOnly;
        wd.callback = on_done;
        gpu::wait(gpu.instance.get(), wgpuQueueOnSubmittedWorkDone(gpu.queue(), wd));
    }
};

// Times only the recording; the command buffers made inside the loop are dropped without being
// submitted.
void BM_WorldDrawCpu(benchmark::State& state) {
    auto frame = Frame::make();
    if (!frame) return state.SkipWithError("no device or renderer");
    float t = 0.0f;
    for (auto _ : state) {
        // Time advances 0.016 s per frame.
        gpu::CommandBuffer commands = frame->record(t += 0.016f);
        benchmark::DoNotOptimize(commands.get());
    }
    // Let the queue writes of the measured frames reach the device before it goes.
    frame->submit_and_wait(frame->record(t));
    // 500 * 500 cells * 2 = 500,000 triangles.
    state.counters["triangles"] = kCells * kCells * 2.0;
    // Read back from the renderer rather than worked out from kChunk.
    state.counters["draws"] = static_cast<double>(frame->world.draws().size());
}
BENCHMARK(BM_WorldDrawCpu)->Unit(benchmark::kMillisecond);

void BM_WorldDrawGpuInclusive(benchmark::State& state) {
    auto frame = Frame::make();
    if (!frame) return state.SkipWithError("no device or renderer");
    float t = 0.0f;
    // Submitted once before the timing loop, so the first use of each pipeline is not measured.
    frame->submit_and_wait(frame->record(t));  // first use of every pipeline
    for (auto _ : state) frame->submit_and_wait(frame->record(t += 0.016f));
}
// Real time is used because the thread waits on the GPU; each run lasts at least 3 seconds.
BENCHMARK(BM_WorldDrawGpuInclusive)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
