// The GPU half of the interface renderer: atlases and named textures, the one pipeline, and the
// "ui pass" that draws the batches of a frame.
#include "ui/ui_gpu.hpp"

#include <stb_image.h>

#include <cstring>

#include "common/log.hpp"
#include "ui/ui.hpp"

namespace ov::ui {

namespace {

// Every warning and info message of this file goes to the logger named ov_client::ui.
spdlog::logger& ui_log() { return log::get("ov_client::ui"); }

// The vertex stage passes each position through as clip-space x and y (z 0, w 1), so vertices must
// already be in clip space when they are uploaded. The fragment stage multiplies the vertex colour
// by the sampled texel per channel, so a texel of (1, 1, 1, 1) leaves the vertex colour unchanged.
constexpr const char* kShader = R"(
@group(0) @binding(0) var tex: texture_2d<f32>;
@group(0) @binding(1) var samp: sampler;

struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) uv: vec2<f32>,
    @location(1) color: vec4<f32>,
};

@vertex
fn vs_main(@location(0) pos: vec2<f32>, @location(1) uv: vec2<f32>, @location(2) color: vec4<f32>) -> VsOut {
    var out: VsOut;
    out.clip = vec4<f32>(pos, 0.0, 1.0);
    out.uv = uv;
    out.color = color;
    return out;
}

@fragment
fn fs_main(in: VsOut) -> @location(0) vec4<f32> {
    let texel = textureSample(tex, samp, in.uv);
    return vec4<f32>(in.color.rgb * texel.rgb, in.color.a * texel.a);
}
)";

// Binding 0 takes the texture view and binding 1 the sampler. These numbers must match the layout
// built in create and the @binding attributes of kShader, or the bind group will not fit the
// pipeline.
gpu::BindGroup make_bind_group(WGPUDevice device, WGPUBindGroupLayout layout, WGPUSampler sampler,
                               WGPUTextureView view) {
    WGPUBindGroupEntry entries[2]{};
    entries[0].binding = 0;
    entries[0].textureView = view;
    entries[1].binding = 1;
    entries[1].sampler = sampler;
    WGPUBindGroupDescriptor d{};
    d.label = gpu::sv("ui tex bg");
    d.layout = layout;
    d.entryCount = 2;
    d.entries = entries;
    return gpu::BindGroup(wgpuDeviceCreateBindGroup(device, &d));
}

}  // namespace

std::optional<gpu::TextureView> upload_texture(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height,
                                               std::span<const std::uint8_t> rgba) {
    // The byte count must be exactly four per pixel: a 16 x 8 texture needs 512 bytes. The product
    // is formed in std::size_t, not in 32 bits.
    if (width == 0 || height == 0 || rgba.size() != std::size_t{width} * height * 4) {
        ui_log().warn("ui: texture {}x{} with {} bytes skipped", width, height, rgba.size());
        return std::nullopt;
    }
    // The device limit is checked before creation, so an oversized request returns none with a
    // warning instead of reaching the GPU library.
    if (const std::uint32_t side = gpu.limits.max_texture_side; width > side || height > side) {
        ui_log().warn("ui: texture {}x{} exceeds the device's maximum side {}; skipped", width, height, side);
        return std::nullopt;
    }
    // The sRGB format makes sampling convert texels to linear values. TextureBinding lets the
    // shader read the texture, and CopyDst allows the queue write below.
    gpu::Texture2D texture =
        gpu::create_texture_2d(gpu.device(), {"ui tex", width, height, WGPUTextureFormat_RGBA8UnormSrgb,
                                              WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst, 1, 1});
    // A failed creation gives none, just as a rejected size does.
    if (!texture) return std::nullopt;
    WGPUTexelCopyTextureInfo dst{};
    dst.texture = texture.texture.get();
    dst.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferLayout layout{};
    // Rows are tightly packed: a 256-pixel-wide texture has 1024 bytes per row. rowsPerImage
    // covers the single layer.
    layout.bytesPerRow = 4 * width;
    layout.rowsPerImage = height;
    WGPUExtent3D extent{width, height, 1};
    wgpuQueueWriteTexture(gpu.queue(), &dst, rgba.data(), rgba.size(), &layout, &extent);
    // The view keeps the texture alive after the texture handle is dropped.
    return std::move(texture.view);
}

// Asking stbi_load for 4 channels always yields RGBA, whatever the file holds, so `channels` is
// read but not used.
std::optional<gpu::TextureView> load_png(const gpu::Context& gpu, const std::string& path) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) return std::nullopt;
    // The owner frees the decoded pixels on every return path, including after the upload has been
    // queued.
    std::unique_ptr<stbi_uc, void (*)(void*)> owner(pixels, stbi_image_free);
    // Non-positive sides are rejected before they are cast to unsigned.
    if (w <= 0 || h <= 0) return std::nullopt;
    const auto uw = static_cast<std::uint32_t>(w), uh = static_cast<std::uint32_t>(h);
    // The byte count is rebuilt from the forced 4 channels; upload_texture checks it again against
    // the sides.
    return upload_texture(gpu, uw, uh, {pixels, std::size_t{uw} * uh * 4});
}

UiRenderer::UiRenderer() = default;
UiRenderer::~UiRenderer() = default;

Result<std::unique_ptr<UiRenderer>> UiRenderer::create(const gpu::Context& gpu, const std::string& icons_dir) {
    return create(gpu, icons_dir, build_interface_atlases());
}

// The order of steps matters. The layout and sampler must exist before any register_texture call,
// because register_texture builds a bind group only when gpu_ holds them. The atlases are checked
// first, so a failed atlas build returns its own error before any GPU object is made.
Result<std::unique_ptr<UiRenderer>> UiRenderer::create(const gpu::Context& gpu, const std::string& icons_dir,
                                                       Result<InterfaceAtlases> atlases) {
    WGPUDevice device = gpu.device();
    if (!atlases) return fail(atlases.error());
    std::unique_ptr<UiRenderer> ui(new UiRenderer());
    auto& r = *ui;
    r.adopt_fonts(atlases->sans, atlases->serif);
    r.gpu_ = std::make_unique<UiGpu>();
    UiGpu& g = *r.gpu_;

    // Both entries are visible only to the fragment stage. The filtering sampler type matches the
    // linear sampler created below.
    WGPUBindGroupLayoutEntry entries[2]{};
    entries[0].binding = 0;
    entries[0].visibility = WGPUShaderStage_Fragment;
    entries[0].texture.sampleType = WGPUTextureSampleType_Float;
    entries[0].texture.viewDimension = WGPUTextureViewDimension_2D;
    entries[1].binding = 1;
    entries[1].visibility = WGPUShaderStage_Fragment;
    entries[1].sampler.type = WGPUSamplerBindingType_Filtering;
    g.layout = gpu::create_bind_group_layout(device, "ui bgl", std::span<const WGPUBindGroupLayoutEntry>(entries, 2));

    // Clamp-to-edge keeps UVs at an atlas border from wrapping to the opposite side.
    g.sampler =
        gpu::create_linear_sampler(device, "ui sampler", WGPUAddressMode_ClampToEdge, WGPUMipmapFilterMode_Nearest);

    // Both atlases are square, kAtlasSize per side. If either upload fails, the whole renderer
    // fails with "font: atlas upload".
    auto sans_view = upload_texture(gpu, kAtlasSize, kAtlasSize, atlases->sans.rgba);
    auto serif_view = upload_texture(gpu, kAtlasSize, kAtlasSize, atlases->serif.rgba);
    if (!sans_view || !serif_view) return fail("font: atlas upload");
    g.atlas_bind_group = make_bind_group(device, g.layout.get(), g.sampler.get(), sans_view->get());
    g.serif_bind_group = make_bind_group(device, g.layout.get(), g.sampler.get(), serif_view->get());

    // A missing or undecodable file is skipped without an error, because load registers only on
    // success. The keys are item:1..item:34 from dragitem1.png..dragitem34.png and
    // spell:1..spell:7 from spells01.png..spells07.png. The {:02} format pads n = 7 to "07".
    if (!icons_dir.empty()) {
        auto load = [&](const std::string& key, const std::string& file) {
            if (auto view = load_png(gpu, icons_dir + "/" + file)) r.register_texture(device, key, view->get());
        };
        for (int n = 1; n <= 34; ++n) load("item:" + std::to_string(n), "dragitem" + std::to_string(n) + ".png");
        for (int n = 1; n <= 7; ++n) load("spell:" + std::to_string(n), fmt::format("spells{:02}.png", n));
        // The count is taken before the skin atlas is loaded, so it covers only the item and spell
        // sheets found.
        ui_log().info("ui: loaded {} icon sheets", r.textures.size());
        load("ui:atlas", "uiatlas.png");
        if (r.has_texture("ui:atlas")) ui_log().info("ui: loaded skin atlas");
    }

    gpu::ShaderModule module = gpu::create_shader_module(device, "ui shader", kShader);

    WGPUBindGroupLayout bgl = g.layout.get();
    WGPUPipelineLayoutDescriptor pld{};
    pld.label = gpu::sv("ui pl");
    pld.bindGroupLayoutCount = 1;
    pld.bindGroupLayouts = &bgl;
    // There is one bind group layout at index 0, shared by the atlases and every named texture, so
    // any group made by make_bind_group fits this pipeline.
    gpu::PipelineLayout pipeline_layout(wgpuDeviceCreatePipelineLayout(device, &pld));

    // Each attribute is {chain, format, byte offset, shader location}. Position sits at offset 0,
    // uv at 8 and colour at 16, so UiVertex must lay out two floats, two floats and then four
    // floats in that order.
    WGPUVertexAttribute attrs[3]{};
    attrs[0] = {nullptr, WGPUVertexFormat_Float32x2, 0, 0};
    attrs[1] = {nullptr, WGPUVertexFormat_Float32x2, 8, 1};
    attrs[2] = {nullptr, WGPUVertexFormat_Float32x4, 16, 2};
    WGPUVertexBufferLayout vbl{};
    vbl.stepMode = WGPUVertexStepMode_Vertex;
    vbl.arrayStride = sizeof(UiVertex);
    vbl.attributeCount = 3;
    vbl.attributes = attrs;
    // Colour uses straight alpha blending: src * a + dst * (1 - a). Alpha uses src + dst * (1 -
    // a), so a 0.5-alpha texel over an opaque target leaves alpha at 1.
    WGPUBlendState blend{};
    blend.color = {WGPUBlendOperation_Add, WGPUBlendFactor_SrcAlpha, WGPUBlendFactor_OneMinusSrcAlpha};
    blend.alpha = {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha};
    WGPUColorTargetState target{};
    // The pipeline only fits render targets of gpu.format; flush must be given a view in that
    // format.
    target.format = gpu.format;
    target.blend = &blend;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState frag{};
    frag.module = module.get();
    frag.entryPoint = gpu::sv("fs_main");
    frag.targetCount = 1;
    frag.targets = &target;
    WGPURenderPipelineDescriptor pd{};
    pd.label = gpu::sv("ui pipeline");
    pd.layout = pipeline_layout.get();
    pd.vertex.module = module.get();
    pd.vertex.entryPoint = gpu::sv("vs_main");
    pd.vertex.bufferCount = 1;
    pd.vertex.buffers = &vbl;
    pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    pd.primitive.frontFace = WGPUFrontFace_CCW;
    // With culling off, a triangle is drawn whichever way its vertices wind.
    pd.primitive.cullMode = WGPUCullMode_None;
    pd.multisample.count = 1;
    pd.multisample.mask = 0xFFFFFFFFu;
    pd.fragment = &frag;
    // flush draws nothing while pipeline.get() is null.
    g.pipeline = gpu::create_render_pipeline(gpu, pd);
    return ui;
}

// Without gpu_, a device or a view, the key still gets a binding, but with an empty bind group.
// flush then drops every draw that uses that key.
void UiRenderer::register_texture(WGPUDevice device, const std::string& key, WGPUTextureView view) {
    auto binding = std::make_shared<TextureBinding>();
    if (gpu_ && device && view)
        binding->bind_group = make_bind_group(device, gpu_->layout.get(), gpu_->sampler.get(), view);
    textures[key] = std::move(binding);  // an earlier binding of the key is released here
}

// Draws are gathered, each is resolved to a bind group and given its own vertex buffer, and then a
// single pass records them all. false means no pass was added to the encoder.
bool UiRenderer::flush(WGPUDevice device, WGPUCommandEncoder encoder, WGPUTextureView target) {
    const auto draws = collect_draws();
    // Without its pipeline (the GPU library refused it) the interface is left out of the picture.
    if (draws.empty() || !gpu_ || !device || !encoder || !target || !gpu_->pipeline.get()) return false;

    // group is a borrowed handle owned by gpu_ or by textures; nothing in flush replaces those
    // owners while the pass is recorded.
    struct Prepared {
        WGPUBindGroup group;
        gpu::Buffer buffer;
        std::uint32_t count;
    };
    std::vector<Prepared> prepared;
    prepared.reserve(draws.size());
    for (const auto& d : draws) {
        WGPUBindGroup group = nullptr;
        switch (d.texture) {
            case DrawTexture::Sans:
                group = gpu_->atlas_bind_group.get();
                break;
            case DrawTexture::Serif:
                group = gpu_->serif_bind_group.get();
                break;
            case DrawTexture::Skin:
            // Skin and Named both look up d.key. An unregistered key, or one registered without a
            // GPU, leaves group null.
            case DrawTexture::Named: {
                auto it = textures.find(d.key);
                if (it != textures.end() && it->second) group = it->second->bind_group.get();
                break;
            }
        }
        // Such a draw is skipped on its own; the remaining draws still render.
        if (!group) continue;
        // A fresh vertex buffer is filled for each draw on every frame.
        gpu::Buffer buffer =
            gpu::create_buffer_with(device, "ui verts", WGPUBufferUsage_Vertex, std::span<const UiVertex>(*d.verts));
        if (!buffer) continue;
        prepared.push_back({group, std::move(buffer), static_cast<std::uint32_t>(d.verts->size())});
    }
    // If every draw was skipped, no pass is begun.
    if (prepared.empty()) return false;

    // The batches are recorded in the order collect_draws returned them, so a later batch blends
    // over an earlier one.
    const WGPURenderPassColorAttachment color = gpu::color_attachment(target, std::nullopt);
    gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder, "ui pass", {&color, 1});
    wgpuRenderPassEncoderSetPipeline(pass.get(), gpu_->pipeline.get());  // there is one: see above
    for (const auto& p : prepared) {
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, p.group, 0, nullptr);
        // The bound range is exactly the draw's vertices: a quad of 6 vertices binds 6 *
        // sizeof(UiVertex) bytes.
        wgpuRenderPassEncoderSetVertexBuffer(pass.get(), 0, p.buffer.get(), 0, p.count * sizeof(UiVertex));
        wgpuRenderPassEncoderDraw(pass.get(), p.count, 1, 0, 0);
    }
    // The pass must end before the caller can finish the encoder.
    wgpuRenderPassEncoderEnd(pass.get());
    return true;
}

}  // namespace ov::ui
