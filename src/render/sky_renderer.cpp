/*
 * Builds the sky's GPU side and drives it each frame. DomeRenderer holds one coloured mesh with
 * its camera uniform and pipeline. Composite owns an off-screen 8-bit sky image with its own depth
 * and paints that image into the world pass. Sky ties two dome renderers (dome and horizon), the
 * star renderer and the composite together. Per frame, update uploads matrices and vertex colours,
 * prepare records the sky's own pass into the image, and draw samples the image as a full-screen
 * triangle; prepare and draw do nothing until update has set the state active.
 */
#include "render/sky_renderer.hpp"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "common/convert.hpp"
#include "common/read_file.hpp"
#include "platform/gpu_context.hpp"
#include "world/gltf.hpp"
#include "world/zvf_texture.hpp"

namespace ov::sky {
namespace {

namespace fs = std::filesystem;

// The vertex stage writes z = w, so after the perspective divide every sky fragment has depth 1.
// fs clamps the colour and decodes it from sRGB to linear with the piecewise curve, forcing alpha
// to 1. fs_encoded passes the colour through unchanged, alpha included, which the horizon's
// blending then uses.
constexpr const char* kDomeShader = R"(
struct Camera {
    vp: mat4x4<f32>,
};

@group(0) @binding(0) var<uniform> camera: Camera;

struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) color: vec4<f32>,
};

@vertex
fn vs(@location(0) position: vec3<f32>, @location(1) color: vec4<f32>) -> VsOut {
    var out: VsOut;
    let p = camera.vp * vec4<f32>(position, 1.0);
    // Every sky vertex lies on the far plane.
    out.clip = vec4<f32>(p.x, p.y, p.w, p.w);
    out.color = color;
    return out;
}

fn decode(s: f32) -> f32 {
    if (s <= 0.04045) {
        return s / 12.92;
    }
    return pow((s + 0.055) / 1.055, 2.4);
}

@fragment
fn fs(in: VsOut) -> @location(0) vec4<f32> {
    let c = clamp(in.color.rgb, vec3<f32>(0.0), vec3<f32>(1.0));
    return vec4<f32>(decode(c.r), decode(c.g), decode(c.b), 1.0);
}

@fragment
fn fs_encoded(in: VsOut) -> @location(0) vec4<f32> {
    return in.color;
}
)";

// Draws without a vertex buffer, taking positions from vertex_index. The triangle (-1,-1), (3,-1),
// (-1,3) covers the whole clip square. The uv flips y so that screen top maps to v = 0. For
// example, vertex (3,-1) gets uv (2,1); interpolated across the screen, this yields 0 to 1 on both
// axes.
constexpr const char* kCompositeShader = R"(
@group(0) @binding(0) var sky: texture_2d<f32>;
@group(0) @binding(1) var sky_sampler: sampler;

struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) uv: vec2<f32>,
};

@vertex
fn vs(@builtin(vertex_index) index: u32) -> VsOut {
    var p = vec2<f32>(-1.0, -1.0);
    if (index == 1u) {
        p = vec2<f32>(3.0, -1.0);
    } else if (index == 2u) {
        p = vec2<f32>(-1.0, 3.0);
    }
    var out: VsOut;
    out.clip = vec4<f32>(p, 1.0, 1.0);
    out.uv = vec2<f32>(p.x * 0.5 + 0.5, 0.5 - p.y * 0.5);
    return out;
}

@fragment
fn fs(in: VsOut) -> @location(0) vec4<f32> {
    return vec4<f32>(textureSample(sky, sky_sampler, in.uv).rgb, 1.0);
}
)";

// The format the sky's pass renders into; its bytes are stored exactly as the dome shaders output
// them.
constexpr WGPUTextureFormat kSkyFormat = WGPUTextureFormat_RGBA8Unorm;
// The same texels read through an sRGB view; sampling through it decodes the bytes to linear.
constexpr WGPUTextureFormat kSkyDecodedFormat = WGPUTextureFormat_RGBA8UnormSrgb;
// Keeps the header's raw format value in step with the enum, so callers passing kSkyColorFormat
// get the same format.
static_assert(kSkyColorFormat == kSkyFormat);
// The colour maps are 32x32 and the atlas 128x128: a file anywhere near these caps is not one.
constexpr std::uint64_t kMaxDayMapBytes = 1024 * 1024;
constexpr std::uint64_t kMaxAtlasBytes = 4 * 1024 * 1024;
// Checked twice: as the decoder's bound, and again on the decoded size.
constexpr std::uint32_t kAtlasSide = 128;

// Depth test without writes. Sky fragments sit at depth 1 and pass LessEqual wherever the stored
// depth is still 1 or more. Because nothing is written, later layers (stars, horizon) are never
// hidden by the dome.
WGPUDepthStencilState far_plane_depth() {
    WGPUDepthStencilState depth{};
    depth.format = WGPUTextureFormat_Depth32Float;
    depth.depthWriteEnabled = WGPUOptionalBool_False;
    depth.depthCompare = WGPUCompareFunction_LessEqual;
    return depth;
}

// A view of a new 32-bit float depth texture "depth".
gpu::Texture2D create_depth(WGPUDevice device, std::uint32_t width, std::uint32_t height, std::uint32_t samples) {
    return gpu::create_texture_2d(device, {"depth", width, height, WGPUTextureFormat_Depth32Float,
                                           WGPUTextureUsage_RenderAttachment, samples, 1});
}

struct Rgba {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
};

Result<Rgba> read_image(const fs::path& path, std::uint64_t max_bytes, const zvf_texture::Bounds& bounds) {
    auto bytes = read_file::bytes(path.string(), max_bytes, path.filename().string() + ": file too large");
    if (!bytes) return fail(bytes.error());
    auto image = zvf_texture::decode(*bytes, bounds);
    if (!image) return fail(image.error());
    return Rgba{image->width, image->height, image->to_rgba8()};
}

}  // namespace

// ---- DomeRenderer ---------------------------------------------------------------------------

struct DomeGpu {
    gpu::AsyncRenderPipeline pipeline;
    gpu::Buffer camera;
    gpu::BindGroupLayout layout;
    gpu::BindGroup group;
    // Sized once at creation; upload never writes past vertex_capacity_.
    gpu::Buffer vertices;
    gpu::Buffer indices;
};

// Creates every object first and checks them together at the end. The camera starts as the
// identity, and the mesh is moved in only on success.
Result<DomeRenderer> DomeRenderer::with_mesh(const gpu::Context& ctx, std::uint32_t format, std::uint32_t sample_count,
                                             bool encoded, bool blended, DomeMesh mesh) {
    WGPUDevice device = ctx.device();
    DomeRenderer r;
    r.gpu_ = std::make_unique<DomeGpu>();
    DomeGpu& g = *r.gpu_;

    const glm::mat4 identity(1.0f);
    g.camera = gpu::create_buffer_with(device, "source sky camera", WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst,
                                       std::span<const float>(glm::value_ptr(identity), 16));
    WGPUBindGroupLayoutEntry entry{};
    entry.binding = 0;
    entry.visibility = WGPUShaderStage_Vertex;
    entry.buffer.type = WGPUBufferBindingType_Uniform;
    g.layout =
        gpu::create_bind_group_layout(device, "source sky", std::span<const WGPUBindGroupLayoutEntry>(&entry, 1));
    WGPUBindGroupEntry bge{};
    bge.binding = 0;
    bge.buffer = g.camera.get();
    // 64 bytes: one 4x4 float matrix, the shader's Camera struct.
    bge.size = 64;
    g.group =
        gpu::create_bind_group(device, "source sky", g.layout.get(), std::span<const WGPUBindGroupEntry>(&bge, 1));

    // Only complete vertices count: 10 positions with 8 texels give 8 vertices, and the extra
    // positions are ignored.
    const std::size_t vertex_count = std::min(mesh.positions.size(), mesh.texels.size());
    // At least one Vertex, so an empty mesh still gets a non-zero buffer.
    g.vertices = gpu::create_buffer(device, "source sky vertices", WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst,
                                    std::max<std::size_t>(vertex_count, 1) * sizeof(Vertex));
    // Written once and without CopyDst, so the indices are fixed for the renderer's life. This is
    // why a replacement mesh must keep the same counts.
    g.indices = gpu::create_buffer_with(device, "source sky indices", WGPUBufferUsage_Index,
                                        std::span<const std::uint16_t>(mesh.indices));
    r.index_count_ = static_cast<std::uint32_t>(mesh.indices.size());
    r.vertex_capacity_ = vertex_count;

    gpu::ShaderModule module = gpu::create_shader_module(device, "source sky", kDomeShader);
    WGPUBindGroupLayout bgl = g.layout.get();
    WGPUPipelineLayoutDescriptor pld{};
    pld.label = gpu::sv("source sky");
    pld.bindGroupLayoutCount = 1;
    pld.bindGroupLayouts = &bgl;
    gpu::PipelineLayout pipeline_layout(wgpuDeviceCreatePipelineLayout(device, &pld));

    // Position is three floats at offset 0 (location 0), and colour is four floats at byte 12
    // (location 1), matching the vertex stage's inputs.
    WGPUVertexAttribute attrs[2]{{nullptr, WGPUVertexFormat_Float32x3, 0, 0},
                                 {nullptr, WGPUVertexFormat_Float32x4, 12, 1}};
    WGPUVertexBufferLayout buffer{};
    buffer.stepMode = WGPUVertexStepMode_Vertex;
    buffer.arrayStride = sizeof(Vertex);
    buffer.attributeCount = 2;
    buffer.attributes = attrs;
    WGPUBlendState blend{};
    // Straight-alpha blending: a source alpha of 0.25 gives 0.25 of the source colour plus 0.75 of
    // what lies below.
    blend.color = {WGPUBlendOperation_Add, WGPUBlendFactor_SrcAlpha, WGPUBlendFactor_OneMinusSrcAlpha};
    blend.alpha = {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha};
    WGPUColorTargetState target{};
    target.format = static_cast<WGPUTextureFormat>(format);
    target.blend = blended ? &blend : nullptr;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState frag{};
    frag.module = module.get();
    // Encoded output keeps the bytes for the Unorm sky image; the other entry decodes to linear.
    frag.entryPoint = gpu::sv(encoded ? "fs_encoded" : "fs");
    frag.targetCount = 1;
    frag.targets = &target;
    const WGPUDepthStencilState depth = far_plane_depth();
    WGPURenderPipelineDescriptor pd{};
    pd.label = gpu::sv("source sky");
    pd.layout = pipeline_layout.get();
    pd.vertex.module = module.get();
    pd.vertex.entryPoint = gpu::sv("vs");
    pd.vertex.bufferCount = 1;
    pd.vertex.buffers = &buffer;
    pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    pd.primitive.frontFace = WGPUFrontFace_CCW;
    // No culling, so the mesh shows whatever its winding when seen from inside.
    pd.primitive.cullMode = WGPUCullMode_None;
    pd.depthStencil = &depth;
    // A sample count of 0 is treated as 1.
    pd.multisample.count = std::max<std::uint32_t>(sample_count, 1);
    pd.multisample.mask = 0xFFFFFFFFu;
    pd.fragment = &frag;
    g.pipeline = gpu::create_render_pipeline(ctx, pd);

    // A failure of the camera, group, vertex or index buffer, or the pipeline, fails the whole
    // renderer with one message.
    if (!g.camera || !g.group || !g.vertices || !g.indices || !g.pipeline)
        return fail("sky dome: GPU objects could not be created");
    r.mesh = std::move(mesh);
    r.vertices_.reserve(vertex_count);
    return r;
}

// The dome mesh at one sample, with encoded colours and no blending.
Result<DomeRenderer> DomeRenderer::with_encoding(const gpu::Context& gpu, std::uint32_t format) {
    return with_mesh(gpu, format, 1, true, false, dome_mesh());
}

DomeRenderer::DomeRenderer(DomeRenderer&&) noexcept = default;
DomeRenderer& DomeRenderer::operator=(DomeRenderer&&) noexcept = default;
DomeRenderer::~DomeRenderer() = default;

// Writes the matrix at offset 0, then colours vertices_ from the mesh and the map before writing
// them out.
void DomeRenderer::upload(WGPUQueueImpl* queue, const glm::mat4& matrix, const ColorMap& map, bool horizon_alpha,
                          float brightness) {
    wgpuQueueWriteBuffer(queue, gpu_->camera.get(), 0, glm::value_ptr(matrix), 64);
    color_vertices(mesh, map, horizon_alpha, brightness, vertices_);
    // A replaced mesh keeps the counts the buffers were made for; never write past them.
    const std::size_t count = std::min(vertices_.size(), vertex_capacity_);
    if (count) wgpuQueueWriteBuffer(queue, gpu_->vertices.get(), 0, vertices_.data(), count * sizeof(Vertex));
}

// Returns without binding anything when the pipeline is not available. Otherwise it draws every
// index as one instance.
void DomeRenderer::draw(WGPURenderPassEncoderImpl* pass) const {
    if (!gpu::set_pipeline(pass, gpu_->pipeline)) return;
    wgpuRenderPassEncoderSetBindGroup(pass, 0, gpu_->group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, gpu_->vertices.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetIndexBuffer(pass, gpu_->indices.get(), WGPUIndexFormat_Uint16, 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderDrawIndexed(pass, index_count_, 1, 0, 0, 0);
}

// ---- Composite ------------------------------------------------------------------------------

/// The sky's own image at the surface's size.
struct SkyTarget {
    gpu::Texture2D texture;    ///< "encoded original sky", rendered through its default view
    gpu::TextureView decoded;  ///< the sRGB view the composite samples
    gpu::BindGroup group;      ///< "decoded original sky"
    // Single-sample depth at the image's size, cleared to 1 for each sky pass.
    gpu::Texture2D depth;
    std::uint32_t width = 0, height = 0;
};

struct CompositeGpu {
    gpu::BindGroupLayout layout;
    gpu::Sampler sampler;
    gpu::AsyncRenderPipeline pipeline;
    std::optional<SkyTarget> target;
};

// Builds no image: ensure_target creates it at frame time at the surface's size.
Result<Composite> Composite::create(const gpu::Context& ctx, std::uint32_t scene_format, std::uint32_t sample_count) {
    WGPUDevice device = ctx.device();
    Composite c;
    c.gpu_ = std::make_unique<CompositeGpu>();
    CompositeGpu& g = *c.gpu_;

    WGPUBindGroupLayoutEntry entries[2]{};
    entries[0].binding = 0;
    entries[0].visibility = WGPUShaderStage_Fragment;
    entries[0].texture.sampleType = WGPUTextureSampleType_Float;
    entries[0].texture.viewDimension = WGPUTextureViewDimension_2D;
    entries[1].binding = 1;
    entries[1].visibility = WGPUShaderStage_Fragment;
    entries[1].sampler.type = WGPUSamplerBindingType_Filtering;
    g.layout =
        gpu::create_bind_group_layout(device, "sky composite", std::span<const WGPUBindGroupLayoutEntry>(entries, 2));

    // Clamped to the edge, so edge texels never wrap to the opposite side.
    g.sampler =
        gpu::create_linear_sampler(device, "sky composite", WGPUAddressMode_ClampToEdge, WGPUMipmapFilterMode_Nearest);

    gpu::ShaderModule module = gpu::create_shader_module(device, "sky composite", kCompositeShader);
    WGPUBindGroupLayout bgl = g.layout.get();
    WGPUPipelineLayoutDescriptor pld{};
    pld.label = gpu::sv("sky composite");
    pld.bindGroupLayoutCount = 1;
    pld.bindGroupLayouts = &bgl;
    gpu::PipelineLayout pipeline_layout(wgpuDeviceCreatePipelineLayout(device, &pld));

    // No blending: where the depth test passes, the opaque sky colour replaces what is there.
    WGPUColorTargetState target{};
    target.format = static_cast<WGPUTextureFormat>(scene_format);
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState frag{};
    frag.module = module.get();
    frag.entryPoint = gpu::sv("fs");
    frag.targetCount = 1;
    frag.targets = &target;
    const WGPUDepthStencilState depth = far_plane_depth();
    WGPURenderPipelineDescriptor pd{};
    pd.label = gpu::sv("sky composite");
    pd.layout = pipeline_layout.get();
    pd.vertex.module = module.get();
    pd.vertex.entryPoint = gpu::sv("vs");
    pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    pd.primitive.frontFace = WGPUFrontFace_CCW;
    pd.primitive.cullMode = WGPUCullMode_None;
    pd.depthStencil = &depth;
    pd.multisample.count = std::max<std::uint32_t>(sample_count, 1);
    pd.multisample.mask = 0xFFFFFFFFu;
    pd.fragment = &frag;
    g.pipeline = gpu::create_render_pipeline(ctx, pd);

    if (!g.layout || !g.sampler || !g.pipeline) return fail("sky composite: GPU objects could not be created");
    return c;
}

Composite::Composite(Composite&&) noexcept = default;
Composite& Composite::operator=(Composite&&) noexcept = default;
Composite::~Composite() = default;

// Sizes are raised to at least 1, so 0x720 becomes 1x720. If the size is unchanged, the target is
// kept. Otherwise the old target is dropped first, and if any object then fails, no target
// remains, so render and draw do nothing.
void Composite::ensure_target(WGPUDeviceImpl* device, std::uint32_t width, std::uint32_t height) {
    width = std::max<std::uint32_t>(width, 1);
    height = std::max<std::uint32_t>(height, 1);
    CompositeGpu& g = *gpu_;
    if (g.target && g.target->width == width && g.target->height == height) return;
    g.target.reset();

    SkyTarget t;
    WGPUTextureDescriptor td{};
    td.label = gpu::sv("encoded original sky");
    // CopySrc lets target_texture be copied out.
    td.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopySrc;
    td.dimension = WGPUTextureDimension_2D;
    td.size = {width, height, 1};
    td.format = kSkyFormat;
    td.mipLevelCount = 1;
    td.sampleCount = 1;
    // Sampling through the sRGB view decodes the encoded bytes to linear light.
    const WGPUTextureFormat view_formats[] = {kSkyDecodedFormat};
    td.viewFormatCount = 1;
    td.viewFormats = view_formats;
    t.texture.texture.adopt(wgpuDeviceCreateTexture(device, &td));
    if (!t.texture.texture) return;
    // The default Unorm view is the render attachment, so the encoded bytes are stored unchanged.
    t.texture.view.adopt(wgpuTextureCreateView(t.texture.texture.get(), nullptr));
    t.texture.width = width;
    t.texture.height = height;
    WGPUTextureViewDescriptor vd{};
    vd.label = gpu::sv("decoded original sky");
    vd.format = kSkyDecodedFormat;
    vd.dimension = WGPUTextureViewDimension_2D;
    vd.baseMipLevel = 0;
    vd.mipLevelCount = 1;
    vd.baseArrayLayer = 0;
    vd.arrayLayerCount = 1;
    vd.aspect = WGPUTextureAspect_All;
    t.decoded.adopt(wgpuTextureCreateView(t.texture.texture.get(), &vd));

    WGPUBindGroupEntry bge[2]{};
    bge[0].binding = 0;
    bge[0].textureView = t.decoded.get();
    bge[1].binding = 1;
    bge[1].sampler = g.sampler.get();
    t.group = gpu::create_bind_group(device, "decoded original sky", g.layout.get(),
                                     std::span<const WGPUBindGroupEntry>(bge, 2));
    t.depth = create_depth(device, width, height, 1);
    t.width = width;
    t.height = height;
    // The target is committed only when every object exists.
    if (t.texture && t.decoded && t.group && t.depth) g.target = std::move(t);
}

std::optional<std::array<std::uint32_t, 2>> Composite::target_size() const {
    if (!gpu_->target) return std::nullopt;
    return std::array<std::uint32_t, 2>{gpu_->target->width, gpu_->target->height};
}

WGPUTextureImpl* Composite::target_texture() const {
    return gpu_->target ? gpu_->target->texture.texture.get() : nullptr;
}

// Needs both a target and an encoder. The pass is begun and ended here, so `layers` only records
// draws into it.
void Composite::render(WGPUCommandEncoderImpl* encoder, FunctionRef<void(WGPURenderPassEncoderImpl*)> layers) const {
    if (!gpu_->target || !encoder) return;
    const SkyTarget& t = *gpu_->target;
    const WGPURenderPassColorAttachment color = gpu::color_attachment(t.texture.view.get(), WGPUColor{0, 0, 0, 1});
    const WGPURenderPassDepthStencilAttachment depth = gpu::depth_attachment(t.depth.view.get(), 1.0f);
    gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder, "original sky layers", {&color, 1}, &depth);
    layers(pass.get());
    wgpuRenderPassEncoderEnd(pass.get());
}

void Composite::draw(WGPURenderPassEncoderImpl* pass) const {
    if (!gpu_->target || !gpu::set_pipeline(pass, gpu_->pipeline)) return;
    wgpuRenderPassEncoderSetBindGroup(pass, 0, gpu_->target->group.get(), 0, nullptr);
    // Three vertices and one instance: the full-screen triangle of the composite shader.
    wgpuRenderPassEncoderDraw(pass, 3, 1, 0, 0);
}

// ---- Sky ------------------------------------------------------------------------------------

Sky::Sky(DomeRenderer dome, DomeRenderer horizon, stars::StarRenderer stars, Composite composite)
    : dome_(std::move(dome)),
      horizon_(std::move(horizon)),
      stars_(std::move(stars)),
      composite_(std::move(composite)) {}

Sky::Sky(Sky&&) noexcept = default;
Sky& Sky::operator=(Sky&&) noexcept = default;
Sky::~Sky() = default;

// Checks in order: the catalogue, the canonical folder, both file paths, the day map, the star
// atlas, then each renderer. The first failure is returned and no Sky is built.
Result<Sky> Sky::load(const fs::path& folder, const gpu::Context& gpu, std::uint32_t scene_format,
                      std::uint32_t scene_samples, double now_seconds) {
    auto catalog = Catalog::load(folder);
    if (!catalog) return fail(catalog.error());
    // The catalogue has checked that the folder resolves; its files are taken only from inside it.
    std::error_code ec;
    const fs::path dir = fs::canonical(folder, ec);
    if (ec) return fail(ec.message());
    // Each file path must stay inside the canonical folder before it is read.
    for (const char* name : {"ColorMap-DefaultDay.dds", "stars.dds"})
        if (!gltf::inside(dir, dir / name)) return fail(std::string(name) + ": outside the sky folder");

    constexpr std::string_view kDayMapSize = "original default day map must be 32x32";
    // The size bound goes to the decoder, and the decoded size is checked again below.
    auto day = read_image(dir / "ColorMap-DefaultDay.dds", kMaxDayMapBytes, zvf_texture::square(kMapSide, kDayMapSize));
    if (!day) return fail(day.error());
    if (day->width != kMapSide || day->height != kMapSide) return fail(std::string(kDayMapSize));
    auto day_map = ColorMap::from_rgba(day->pixels);
    if (!day_map) return fail(day_map.error());

    constexpr std::string_view kAtlasSize = "original star atlas must be 128x128";
    auto atlas = read_image(dir / "stars.dds", kMaxAtlasBytes, zvf_texture::square(kAtlasSide, kAtlasSize));
    if (!atlas) return fail(atlas.error());
    if (atlas->width != kAtlasSide || atlas->height != kAtlasSide) return fail(std::string(kAtlasSize));

    auto dome = DomeRenderer::with_encoding(gpu, kSkyFormat);
    if (!dome) return fail(dome.error());
    // The horizon is blended over what lies below. It starts from the default Horizon at eye
    // height 0; update replaces this mesh each frame, relying on the counts staying the same.
    auto horizon = DomeRenderer::with_mesh(gpu, kSkyFormat, 1, true, true, horizon_mesh(Horizon{}, 0.0f));
    if (!horizon) return fail(horizon.error());
    auto stars = stars::StarRenderer::create(gpu, atlas->pixels, atlas->width, atlas->height, stars::kSkySeed);
    if (!stars) return fail(stars.error());
    auto composite = Composite::create(gpu, scene_format, scene_samples);
    if (!composite) return fail(composite.error());

    // The twinkle clock starts at now_seconds, and the day map serves as the colour map until the
    // state advances.
    Sky sky(std::move(*dome), std::move(*horizon), std::move(*stars), std::move(*composite));
    sky.started_ = now_seconds;
    sky.state.catalog = std::move(*catalog);
    sky.state.last_map = std::move(*day_map);
    return sky;
}

// When the state yields no zone, nothing is uploaded and nothing is returned. Uploads run in the
// order dome, stars, horizon; the stars use the dome's matrix.
std::optional<Rgb> Sky::update(WGPUQueueImpl* queue, const glm::mat4& view_projection, const glm::vec3& eye, bool storm,
                               float day_fraction, float frame_seconds, float brightness, double now_seconds) {
    const ZoneSky* zone = state.advance(storm, day_fraction, frame_seconds);
    if (!zone) return std::nullopt;
    const Matrices m = matrices(view_projection, eye, day_fraction);
    dome_.upload(queue, m.dome, state.last_map, false, brightness);
    // The twinkle clock: milliseconds since the sky was loaded, kept to 32 bits.
    const auto ms = static_cast<std::uint32_t>(saturate_cast<std::uint64_t>((now_seconds - started_) * 1000.0));
    stars_.update(queue, m.dome, state.last_map, ms, brightness);
    // Rebuilt from the zone's horizon and the eye height before the upload, so the upload colours
    // this frame's mesh.
    horizon_.mesh = horizon_mesh(zone->horizon, eye.y);
    horizon_.upload(queue, m.horizon, state.last_map, true, brightness);
    state.active = true;
    // The horizon colour is read from the current colour map at kHorizonTexel.
    return state.last_map.rgb(kHorizonTexel);
}

// Layers are drawn in the order dome, stars, horizon, each later layer painted over the earlier
// ones in the sky image.
void Sky::prepare(WGPUDeviceImpl* device, WGPUCommandEncoderImpl* encoder, std::uint32_t width, std::uint32_t height) {
    if (!state.active) return;
    composite_.ensure_target(device, width, height);
    composite_.render(encoder, [&](WGPURenderPassEncoderImpl* pass) {
        dome_.draw(pass);
        stars_.draw(pass);
        horizon_.draw(pass);
    });
}

void Sky::draw(WGPURenderPassEncoderImpl* pass) const {
    if (state.active) composite_.draw(pass);
}

}  // namespace ov::sky
