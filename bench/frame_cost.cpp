// The in-world frame of the demo zone at 1280 x 720 on the software driver against its floor,
// in turns in one run (the ratio holds for one machine load):
//  - the frame: the demo scene of tests/frame/demo_scene.hpp by day under its sky, from the
//    renderer state to the last post-processing pass (sky, sun shadow, world pass with blobs and
//    the translucent queue, occlusion, bloom, composite), without and with the player and 99
//    others;
//  - the floor: the same zone's triangles drawn once in one pass with a plain lit shader (a
//    transform, one directional light, no textures, shadows or post-processing) into the same
//    picture with a depth buffer.
// Each is submitted and awaited; the figures are the medians of the frames, and `ratio` their
// quotient; `frame_cpu_ms`, `floor_cpu_ms` and `cpu_ratio` the same in processor time of all the
// process's threads (the software driver's included), which other work on the machine moves less.
// The frame's processor time is also split by thread: `raster_cpu_ms` the driver's rasteriser
// threads, `queue_cpu_ms` every other thread but the main one (the driver's queue thread, which
// runs the vertex work and bins the triangles while the rasterisers wait, so it adds to the
// frame's wall time in full).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "cpu_time.hpp"
#include "demo_scene.hpp"
#include "platform/gpu_context.hpp"
#include "render/scene.hpp"
#include "support/temp_dir.hpp"
#include "world/zone_mesh.hpp"

namespace {

using namespace ov;
namespace fs = std::filesystem;

constexpr std::uint32_t kW = 1280, kH = 720;

constexpr char kPlainLit[] = R"(
@group(0) @binding(0) var<uniform> view_proj: mat4x4<f32>;

struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) normal: vec3<f32>,
};

@vertex
fn vs(@location(0) position: vec3<f32>, @location(1) normal: vec3<f32>) -> VsOut {
    var out: VsOut;
    out.clip = view_proj * vec4<f32>(position, 1.0);
    out.normal = normal;
    return out;
}

@fragment
fn fs(in: VsOut) -> @location(0) vec4<f32> {
    let light = max(dot(normalize(in.normal), normalize(vec3<f32>(0.4, 1.0, 0.3))), 0.0);
    return vec4<f32>(vec3<f32>(0.25 + 0.6 * light), 1.0);
}
)";

/// The zone in one draw with the plain lit shader.
struct PlainLit {
    gpu::Buffer vertices, indices, camera;
    gpu::BindGroupLayout layout;
    gpu::BindGroup group;
    gpu::ShaderModule shader;
    gpu::PipelineLayout pipeline_layout;
    gpu::RenderPipeline pipeline;
    gpu::Texture2D depth;
    std::uint32_t index_count = 0;

    bool make(const gpu::Context& ctx, const zone::ZoneMesh& mesh, const float* view_proj) {
        WGPUDevice device = ctx.device();
        vertices = gpu::create_buffer_with(device, "plain verts", WGPUBufferUsage_Vertex,
                                           std::span<const render::Vertex>(mesh.vertices));
        indices = gpu::create_buffer_with(device, "plain inds", WGPUBufferUsage_Index,
                                          std::span<const std::uint32_t>(mesh.indices));
        index_count = static_cast<std::uint32_t>(mesh.indices.size());
        camera = gpu::create_buffer_with(device, "plain camera", WGPUBufferUsage_Uniform,
                                         std::span<const float>(view_proj, 16));
        WGPUBindGroupLayoutEntry entry{};
        entry.binding = 0;
        entry.visibility = WGPUShaderStage_Vertex;
        entry.buffer.type = WGPUBufferBindingType_Uniform;
        layout = gpu::create_bind_group_layout(device, "plain", std::span(&entry, 1));
        const WGPUBindGroupEntry bind = gpu::whole_buffer_entry(0, camera.get());
        group = gpu::create_bind_group(device, "plain", layout.get(), std::span(&bind, 1));
        shader = gpu::create_shader_module(device, "plain lit", kPlainLit);
        const WGPUBindGroupLayout groups[1]{layout.get()};
        pipeline_layout = gpu::create_pipeline_layout(device, "plain", groups);

        const WGPUVertexAttribute attributes[2]{{nullptr, WGPUVertexFormat_Float32x3, 0, 0},
                                                {nullptr, WGPUVertexFormat_Float32x3, 12, 1}};
        const WGPUVertexBufferLayout buffer{nullptr, WGPUVertexStepMode_Vertex, sizeof(render::Vertex), 2, attributes};
        WGPUColorTargetState target{};
        target.format = ctx.format;
        target.writeMask = WGPUColorWriteMask_All;
        WGPUFragmentState frag{};
        frag.module = shader.get();
        frag.entryPoint = gpu::sv("fs");
        frag.targetCount = 1;
        frag.targets = &target;
        WGPUDepthStencilState depth_state{};
        depth_state.format = render::kSceneDepthFormat;
        depth_state.depthWriteEnabled = WGPUOptionalBool_True;
        depth_state.depthCompare = WGPUCompareFunction_Less;
        WGPURenderPipelineDescriptor pd{};
        pd.label = gpu::sv("plain lit");
        pd.layout = pipeline_layout.get();
        pd.vertex.module = shader.get();
        pd.vertex.entryPoint = gpu::sv("vs");
        pd.vertex.bufferCount = 1;
        pd.vertex.buffers = &buffer;
        pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
        pd.primitive.cullMode = WGPUCullMode_None;
        pd.depthStencil = &depth_state;
        pd.multisample.count = 1;
        pd.multisample.mask = 0xFFFFFFFFu;
        pd.fragment = &frag;
        pipeline = gpu::RenderPipeline(wgpuDeviceCreateRenderPipeline(device, &pd));
        depth = gpu::create_texture_2d(
            device, {"plain depth", kW, kH, render::kSceneDepthFormat, WGPUTextureUsage_RenderAttachment});
        return vertices && indices && pipeline && depth;
    }

    void record(WGPUCommandEncoder encoder, WGPUTextureView target) const {
        const auto color = gpu::color_attachment(target, WGPUColor{0.36, 0.56, 0.84, 1.0});
        const auto d = gpu::depth_attachment(depth.view.get());
        gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder, "plain lit", {&color, 1}, &d);
        wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline.get());
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, group.get(), 0, nullptr);
        wgpuRenderPassEncoderSetVertexBuffer(pass.get(), 0, vertices.get(), 0, WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderSetIndexBuffer(pass.get(), indices.get(), WGPUIndexFormat_Uint32, 0, WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderDrawIndexed(pass.get(), index_count, 1, 0, 0, 0);
        wgpuRenderPassEncoderEnd(pass.get());
    }
};

struct Bench {
    test::TempDir assets{"bench_frame_cost"};
    std::unique_ptr<test::DemoScene> scene;
    PlainLit floor;
    gpu::Texture2D picture;

    bool make() {
        const std::string cmd =
            "'" + std::string(OV_DEMO_CONTENT_TOOL) + "' '" + assets.path().string() + "' > /dev/null";
        if (std::system(cmd.c_str()) != 0) return false;
        auto made = test::DemoScene::make(assets.path(), kW, kH);
        if (!made) return false;
        scene = std::move(*made);
        const gpu::Context& gpu = scene->gpu();
        picture =
            gpu::create_texture_2d(gpu.device(), {"picture", kW, kH, gpu.format, WGPUTextureUsage_RenderAttachment});
        return picture && floor.make(gpu, scene->zone(), scene->view_projection());
    }

    /// Milliseconds of one frame, recorded by `record` and awaited: wall clock, and processor time
    /// of every thread of the process (the driver's included), which a busy machine shifts less.
    template <class F>
    std::pair<double, double> timed(F&& record) {
        const double cpu0 = bench::process_cpu_ms();
        const auto start = std::chrono::steady_clock::now();
        gpu::CommandEncoder encoder = gpu::create_encoder(scene->gpu().device(), "frame");
        record(encoder.get());
        scene->submit_and_wait(encoder.get());
        return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
                bench::process_cpu_ms() - cpu0};
    }
};

Bench* bench() {
    static std::unique_ptr<Bench> b = [] {
        auto made = std::make_unique<Bench>();
        return made->make() ? std::move(made) : nullptr;
    }();
    return b.get();
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_InWorldFrameAgainstPlainLit(benchmark::State& state) {
    Bench* b = bench();
    if (!b) return state.SkipWithError("no device, demo content or renderers");
    const bool actors = state.range(0) != 0;
    std::vector<double> frame, floor, frame_cpu, floor_cpu, raster_cpu, queue_cpu;
    for (auto _ : state) {
        const auto f0 = b->timed([&](WGPUCommandEncoder e) { b->floor.record(e, b->picture.view.get()); });
        const auto threads0 = bench::driver_threads_cpu();
        const auto f1 = b->timed(
            [&](WGPUCommandEncoder e) { b->scene->record(test::Shot::Day, actors, e, b->picture.view.get()); });
        const auto threads1 = bench::driver_threads_cpu();
        raster_cpu.push_back(threads1.raster_ms - threads0.raster_ms);
        queue_cpu.push_back(threads1.other_ms - threads0.other_ms);
        floor.push_back(f0.first);
        floor_cpu.push_back(f0.second);
        frame.push_back(f1.first);
        frame_cpu.push_back(f1.second);
    }
    state.counters["frame_ms"] = median(frame);
    state.counters["floor_ms"] = median(floor);
    state.counters["ratio"] = median(frame) / median(floor);
    state.counters["frame_cpu_ms"] = median(frame_cpu);
    state.counters["floor_cpu_ms"] = median(floor_cpu);
    state.counters["cpu_ratio"] = median(frame_cpu) / median(floor_cpu);
    state.counters["raster_cpu_ms"] = median(raster_cpu);
    state.counters["queue_cpu_ms"] = median(queue_cpu);
}
BENCHMARK(BM_InWorldFrameAgainstPlainLit)
    ->ArgName("actors")
    ->Arg(0)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
