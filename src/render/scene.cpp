/*
 * Owns the offscreen scene targets that the 3-D renderers draw into, and the pass that copies the
 * scene colour onto a final target. `create` builds the sampler, the bind-group layout and the
 * composite pipeline once, then the size-dependent targets. `resize` rebuilds only the targets.
 * Renderers take their attachments from `world_attachments`; `composite` then draws a full-screen
 * triangle that samples the resolved colour into the given view.
 */
#include "render/scene.hpp"

#include <algorithm>

#include "common/log.hpp"

namespace ov::render {
namespace {

spdlog::logger& render_log() { return log::get("ov_client::render"); }

// One triangle covering the picture; v grows downwards like the texture's rows.
constexpr const char* kCompositeShader = R"(
@group(0) @binding(0) var scene: texture_2d<f32>;
@group(0) @binding(1) var samp: sampler;

struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) uv: vec2<f32>,
};

@vertex
fn vs(@builtin(vertex_index) i: u32) -> VsOut {
    var corners = array<vec2<f32>, 3>(vec2<f32>(-1.0, -1.0), vec2<f32>(3.0, -1.0), vec2<f32>(-1.0, 3.0));
    let p = corners[i];
    var out: VsOut;
    out.clip = vec4<f32>(p, 0.0, 1.0);
    out.uv = vec2<f32>((p.x + 1.0) * 0.5, 1.0 - (p.y + 1.0) * 0.5);
    return out;
}

@fragment
fn fs_composite(in: VsOut) -> @location(0) vec4<f32> {
    return vec4<f32>(textureSample(scene, samp, in.uv).rgb, 1.0);
}
)";

}  // namespace

Result<Scene> Scene::create(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height) {
    Scene s;
    // The context's sample count decides whether a multisampled colour is made and resolved, and
    // sets depth's sample count. It is read once here and kept for every rebuild.
    s.sample_count_ = gpu.sample_count;
    WGPUDevice device = gpu.device();

    WGPUSamplerDescriptor sd{};
    sd.label = gpu::sv("postfx samp");
    sd.addressModeU = sd.addressModeV = sd.addressModeW = WGPUAddressMode_ClampToEdge;
    // Linear, clamp-to-edge filtering. The layout below declares a filterable float texture to
    // pair with this filtering sampler.
    sd.magFilter = sd.minFilter = WGPUFilterMode_Linear;
    sd.mipmapFilter = WGPUMipmapFilterMode_Nearest;
    sd.lodMaxClamp = 32.0f;
    sd.maxAnisotropy = 1;
    s.sampler_.adopt(wgpuDeviceCreateSampler(device, &sd));

    WGPUBindGroupLayoutEntry entries[2]{};
    entries[0].binding = 0;
    entries[0].visibility = WGPUShaderStage_Fragment;
    entries[0].texture.sampleType = WGPUTextureSampleType_Float;
    entries[0].texture.viewDimension = WGPUTextureViewDimension_2D;
    entries[1].binding = 1;
    entries[1].visibility = WGPUShaderStage_Fragment;
    entries[1].sampler.type = WGPUSamplerBindingType_Filtering;
    WGPUBindGroupLayoutDescriptor bld{};
    bld.label = gpu::sv("postfx comp");
    bld.entryCount = 2;
    bld.entries = entries;
    s.layout_.adopt(wgpuDeviceCreateBindGroupLayout(device, &bld));

    gpu::ShaderModule module = gpu::create_shader_module(device, "postfx", kCompositeShader);
    WGPUBindGroupLayout bgl = s.layout_.get();
    WGPUPipelineLayoutDescriptor pld{};
    pld.label = gpu::sv("postfx composite");
    pld.bindGroupLayoutCount = 1;
    pld.bindGroupLayouts = &bgl;
    gpu::PipelineLayout pipeline_layout(wgpuDeviceCreatePipelineLayout(device, &pld));

    WGPUColorTargetState target{};
    target.format = gpu.format;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState frag{};
    frag.module = module.get();
    frag.entryPoint = gpu::sv("fs_composite");
    frag.targetCount = 1;
    frag.targets = &target;
    WGPURenderPipelineDescriptor pd{};
    pd.label = gpu::sv("postfx composite");
    pd.layout = pipeline_layout.get();
    pd.vertex.module = module.get();
    pd.vertex.entryPoint = gpu::sv("vs");
    pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    pd.primitive.cullMode = WGPUCullMode_None;
    // The composite target is single-sampled whatever the scene's sample count, because it reads
    // the already resolved colour.
    pd.multisample.count = 1;
    pd.multisample.mask = 0xFFFFFFFFu;
    pd.fragment = &frag;
    s.pipeline_.adopt(wgpuDeviceCreateRenderPipeline(device, &pd));
    if (!s.pipeline_) return fail("scene: composite pipeline");

    // Zero sizes are raised to 1, so creation never asks for an empty texture; `resize` ignores
    // them instead.
    if (!s.build_targets(gpu, std::max<std::uint32_t>(width, 1), std::max<std::uint32_t>(height, 1)))
        return fail("scene: targets");
    return s;
}

void Scene::resize(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height) {
    // A zero side, as from a minimised window, keeps the current targets. An unchanged size skips
    // the rebuild and its allocations.
    if (width == 0 || height == 0) return;
    if (width == color_.width && height == color_.height) return;
    // Failure is only logged; the void return gives the caller no way to see it.
    if (!build_targets(gpu, width, height)) render_log().error("scene: targets of {}x{} not built", width, height);
}

bool Scene::build_targets(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height) {
    // The device refuses a side beyond its limit: keep the picture, smaller.
    if (const std::uint32_t side = gpu.limits.max_texture_side; side > 0) {
        // Example: with a limit of 8192, a 10000 × 6000 request becomes 8192 × 6000. A limit of 0
        // means none is known, and the size passes unchanged.
        width = std::min(width, side);
        height = std::min(height, side);
    }
    WGPUDevice device = gpu.device();
    const WGPUTextureUsage render = WGPUTextureUsage_RenderAttachment;
    color_ = gpu::create_texture_2d(
        device, {"postfx target", width, height, kSceneColorFormat, render | WGPUTextureUsage_TextureBinding, 1, 1});
    // The multisampled colour is only a render attachment. It is resolved into `color_`, which is
    // the only one the composite samples.
    msaa_color_ = sample_count_ > 1 ? gpu::create_texture_2d(device, {"postfx target", width, height, kSceneColorFormat,
                                                                      render, sample_count_, 1})
                                    : gpu::Texture2D{};
    // Readable by later passes (occlusion) when single-sampled.
    const WGPUTextureUsage depth_usage = sample_count_ > 1 ? render : render | WGPUTextureUsage_TextureBinding;
    depth_ = gpu::create_texture_2d(device,
                                    {"postfx depth", width, height, kSceneDepthFormat, depth_usage, sample_count_, 1});
    // The multisampled colour is checked only when it was asked for.
    if (!color_ || !depth_ || (sample_count_ > 1 && !msaa_color_)) return false;

    // The bind group holds `color_`'s view, so it must be remade whenever the targets are, or the
    // composite would read the old texture.
    WGPUBindGroupEntry entries[2]{};
    entries[0].binding = 0;
    entries[0].textureView = color_.view.get();
    entries[1].binding = 1;
    entries[1].sampler = sampler_.get();
    WGPUBindGroupDescriptor d{};
    d.label = gpu::sv("postfx comp bg");
    d.layout = layout_.get();
    d.entryCount = 2;
    d.entries = entries;
    bind_group_.adopt(wgpuDeviceCreateBindGroup(device, &d));
    return static_cast<bool>(bind_group_);
}

SceneAttachments Scene::world_attachments(const WGPUColor& clear) const {
    SceneAttachments a;
    // With multisampling the pass draws into the multisampled view and resolves into `color_`;
    // otherwise it draws into `color_` directly. Depth is always `depth_`.
    a.color = sample_count_ > 1 ? gpu::color_attachment(msaa_color_.view.get(), clear, color_.view.get())
                                : gpu::color_attachment(color_.view.get(), clear);
    a.depth = gpu::depth_attachment(depth_.view.get());
    return a;
}

void Scene::composite(WGPUCommandEncoder encoder, WGPUTextureView target) const {
    // A missing encoder, target or bind group makes this a no-op.
    if (!encoder || !target || !bind_group_) return;
    // The clear to opaque black is overwritten, since the triangle covers every pixel and writes
    // alpha 1.
    const WGPURenderPassColorAttachment color = gpu::color_attachment(target, WGPUColor{0.0, 0.0, 0.0, 1.0});
    gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder, "postfx composite", {&color, 1});
    wgpuRenderPassEncoderSetPipeline(pass.get(), pipeline_.get());
    wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, bind_group_.get(), 0, nullptr);
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    wgpuRenderPassEncoderEnd(pass.get());
}

}  // namespace ov::render
