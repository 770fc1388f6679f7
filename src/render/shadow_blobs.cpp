/*
 * Draws the blob shadows and the target ring as one instanced quad pass. `create` builds every GPU
 * object once: a camera uniform seeded with the first view-projection, a six-vertex quad, an
 * instance buffer with room for `kMaxBlobs` blobs, and a pipeline that alpha-blends over the scene
 * colour target and depth-tests against the scene depth without writing to it. Per frame,
 * `set_camera` and `set_blobs` overwrite those buffers through the queue, and `draw` binds them
 * and issues a single draw. `blob_at` and `ring_at` build instances through `placed`, and the
 * tint's w tells the fragment shader which shape to draw.
 */
#include "render/shadow_blobs.hpp"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/gpu_context.hpp"
#include "render/scene.hpp"

namespace ov::shadow {

namespace {

// The vertex stage rebuilds each instance's model matrix from locations 2 to 5, which are the four
// columns in `Blob::model`, and reads the tint from location 6. Any w of 0.5 or more selects the
// ring, so blob tints (w 0) and ring tints (w 1) split cleanly. In blob alpha terms: d 0.3 gives
// the full 0.42, d 1.0 at the middle of an edge gives 0, and a corner (d about 1.41) also gives 0,
// so the square outline never shows.
constexpr const char* kBlobShader = R"(
struct Cam {
    vp: mat4x4<f32>,
};

@group(0) @binding(0) var<uniform> cam: Cam;

struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) uv: vec2<f32>,
    @location(1) tint: vec4<f32>,
};

@vertex
fn vs(@location(0) position: vec3<f32>, @location(1) uv: vec2<f32>,
      @location(2) m0: vec4<f32>, @location(3) m1: vec4<f32>, @location(4) m2: vec4<f32>,
      @location(5) m3: vec4<f32>, @location(6) tint: vec4<f32>) -> VsOut {
    var out: VsOut;
    let model = mat4x4<f32>(m0, m1, m2, m3);
    out.clip = cam.vp * (model * vec4<f32>(position, 1.0));
    out.uv = uv;
    out.tint = tint;
    return out;
}

@fragment
fn fs(in: VsOut) -> @location(0) vec4<f32> {
    // 0 at the centre, 1 at the middle of an edge.
    let d = distance(in.uv, vec2<f32>(0.5, 0.5)) * 2.0;
    if (in.tint.w >= 0.5) {
        // A bright annulus peaking just inside the inscribed circle, fading on both sides.
        let ring = smoothstep(0.62, 0.82, d) * (1.0 - smoothstep(0.92, 1.05, d));
        return vec4<f32>(in.tint.rgb, ring * 0.9);
    }
    // Flat to 0.55 of the radius, then fading out; never darker than 42 % black.
    let alpha = (1.0 - smoothstep(0.55, 1.0, d)) * 0.42;
    return vec4<f32>(0.0, 0.0, 0.0, alpha);
}
)";

// Holds 12 bytes of position at offset 0 and 8 bytes of uv at offset 12, as `quad_attrs` expects.
// The static_assert keeps the 20-byte `arrayStride` honest.
struct QuadVertex {
    float position[3];
    float uv[2];
};
static_assert(sizeof(QuadVertex) == 20);

/// Two triangles of a flat square in the x-z plane.
constexpr QuadVertex kQuad[6] = {
    {{-1, 0, -1}, {0, 0}}, {{1, 0, -1}, {1, 0}}, {{1, 0, 1}, {1, 1}},
    {{-1, 0, -1}, {0, 0}}, {{1, 0, 1}, {1, 1}},  {{-1, 0, 1}, {0, 1}},
};

// Translate is applied after scale, so the quad corners (±1, 0, ±1) land at (x ± size, y, z ±
// size) and `size` is a half-width. For example, size 0.5 at (10, 0, 4) spans x 9.5 to 10.5.
// `value_ptr` gives the matrix column by column, which is the m0..m3 order the shader reassembles.
Blob placed(float x, float y, float z, float size, const std::array<float, 4>& tint) {
    const glm::mat4 m = glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)), glm::vec3(size, 1.0f, size));
    Blob b;
    std::copy_n(glm::value_ptr(m), 16, b.model.begin());
    b.tint = tint;
    return b;
}

}  // namespace

// Everything here is created once in `create`. The instance buffer is only ever partly filled, up
// to `count_` blobs.
struct BlobGpu {
    gpu::Buffer camera;
    gpu::BindGroupLayout camera_layout;
    gpu::BindGroup camera_group;
    gpu::Buffer quad;
    gpu::Buffer instances;
    gpu::AsyncRenderPipeline pipeline;
};

// The zero tint has w 0, which selects the dark-disc branch; its rgb is never read.
Blob blob_at(float x, float y, float z, float size) { return placed(x, y + 0.15f, z, size, {0, 0, 0, 0}); }

// The 0.2 lift puts the ring 0.05 above a blob at the same spot. The w of 1 selects the ring
// branch, which uses the rgb as its colour.
Blob ring_at(const glm::vec3& colour, float x, float y, float z, float size) {
    return placed(x, y + 0.2f, z, size, {colour.x, colour.y, colour.z, 1.0f});
}

Result<BlobShadows> BlobShadows::create(const gpu::Context& ctx, const glm::mat4& view_proj) {
    WGPUDevice device = ctx.device();
    BlobShadows blobs;
    blobs.gpu_ = std::make_unique<BlobGpu>();
    BlobGpu& g = *blobs.gpu_;

    // Seeding the buffer with `view_proj` makes the first draw correct before any `set_camera`.
    // CopyDst is what lets `set_camera` overwrite it later.
    g.camera = gpu::create_buffer_with(device, "blob cam", WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst,
                                       std::span<const float>(glm::value_ptr(view_proj), 16));
    WGPUBindGroupLayoutEntry entry{};
    entry.binding = 0;
    entry.visibility = WGPUShaderStage_Vertex;
    entry.buffer.type = WGPUBufferBindingType_Uniform;
    g.camera_layout =
        gpu::create_bind_group_layout(device, "blob cam bgl", std::span<const WGPUBindGroupLayoutEntry>(&entry, 1));
    WGPUBindGroupEntry bge{};
    bge.binding = 0;
    bge.buffer = g.camera.get();
    // 64 bytes is exactly one mat4, the whole `Cam` struct.
    bge.size = 64;
    g.camera_group = gpu::create_bind_group(device, "blob cam bg", g.camera_layout.get(),
                                            std::span<const WGPUBindGroupEntry>(&bge, 1));

    g.quad = gpu::create_buffer_with(device, "blob quad", WGPUBufferUsage_Vertex, std::span<const QuadVertex>(kQuad));
    // The buffer holds 256 × 80 = 20480 bytes. `set_blobs` clamps its writes to this size.
    g.instances = gpu::create_buffer(device, "blob instances", WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst,
                                     kMaxBlobs * sizeof(Blob));

    gpu::ShaderModule module = gpu::create_shader_module(device, "blob shader", kBlobShader);
    WGPUBindGroupLayout layout = g.camera_layout.get();
    WGPUPipelineLayoutDescriptor pld{};
    pld.label = gpu::sv("blob layout");
    pld.bindGroupLayoutCount = 1;
    pld.bindGroupLayouts = &layout;
    gpu::PipelineLayout pipeline_layout(wgpuDeviceCreatePipelineLayout(device, &pld));

    WGPUVertexAttribute quad_attrs[2]{{nullptr, WGPUVertexFormat_Float32x3, 0, 0},
                                      {nullptr, WGPUVertexFormat_Float32x2, 12, 1}};
    WGPUVertexAttribute instance_attrs[5]{};
    // Five Float32x4 attributes at offsets 0, 16, 32, 48 and 64 go to locations 2 to 6: four
    // matrix columns, then the tint. Together they cover the 80 bytes of a `Blob`.
    for (std::uint32_t i = 0; i < 5; ++i) instance_attrs[i] = {nullptr, WGPUVertexFormat_Float32x4, 16ull * i, 2 + i};
    WGPUVertexBufferLayout buffers[2]{};
    buffers[0].stepMode = WGPUVertexStepMode_Vertex;
    buffers[0].arrayStride = sizeof(QuadVertex);
    buffers[0].attributeCount = 2;
    buffers[0].attributes = quad_attrs;
    buffers[1].stepMode = WGPUVertexStepMode_Instance;
    buffers[1].arrayStride = sizeof(Blob);
    buffers[1].attributeCount = 5;
    buffers[1].attributes = instance_attrs;

    WGPUBlendState blend{};
    // Colour is blended source-over by alpha, so a blob with alpha 0.42 keeps 58 % of the ground
    // colour beneath it.
    blend.color = {WGPUBlendOperation_Add, WGPUBlendFactor_SrcAlpha, WGPUBlendFactor_OneMinusSrcAlpha};
    blend.alpha = {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha};
    WGPUColorTargetState target{};
    target.format = render::kSceneColorFormat;
    target.blend = &blend;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState frag{};
    frag.module = module.get();
    frag.entryPoint = gpu::sv("fs");
    frag.targetCount = 1;
    frag.targets = &target;
    WGPUDepthStencilState depth{};
    depth.format = render::kSceneDepthFormat;
    // With no depth write, overlapping blobs and the ring never hide each other. The LessEqual
    // test still hides them behind opaque geometry already in the depth buffer.
    depth.depthWriteEnabled = WGPUOptionalBool_False;
    depth.depthCompare = WGPUCompareFunction_LessEqual;
    WGPURenderPipelineDescriptor pd{};
    pd.label = gpu::sv("blob pipeline");
    pd.layout = pipeline_layout.get();
    pd.vertex.module = module.get();
    pd.vertex.entryPoint = gpu::sv("vs");
    pd.vertex.bufferCount = 2;
    pd.vertex.buffers = buffers;
    pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    pd.primitive.frontFace = WGPUFrontFace_CCW;
    pd.primitive.cullMode = WGPUCullMode_None;
    pd.depthStencil = &depth;
    pd.multisample.count = ctx.sample_count;
    pd.multisample.mask = 0xFFFFFFFFu;
    pd.fragment = &frag;
    g.pipeline = gpu::create_render_pipeline(ctx, pd);

    // Every object is checked once, after all of them are built, so a failure anywhere returns an
    // error instead of a half-built `BlobShadows`.
    if (!g.camera || !g.camera_group || !g.quad || !g.instances || !g.pipeline)
        return fail("blob shadows: GPU objects could not be created");
    return blobs;
}

BlobShadows::BlobShadows(BlobShadows&&) noexcept = default;
BlobShadows& BlobShadows::operator=(BlobShadows&&) noexcept = default;
BlobShadows::~BlobShadows() = default;

void BlobShadows::set_camera(WGPUQueueImpl* queue, const glm::mat4& view_proj) {
    wgpuQueueWriteBuffer(queue, gpu_->camera.get(), 0, glm::value_ptr(view_proj), 64);
}

void BlobShadows::set_blobs(WGPUQueueImpl* queue, std::span<const Blob> blobs) {
    // A list of 300 uploads the first 256 and sets the count to 256. An empty list sets the count
    // to 0 and writes nothing, so `draw` skips the pass.
    const std::size_t n = std::min(blobs.size(), kMaxBlobs);
    count_ = static_cast<std::uint32_t>(n);
    if (n) wgpuQueueWriteBuffer(queue, gpu_->instances.get(), 0, blobs.data(), n * sizeof(Blob));
}

void BlobShadows::draw(WGPURenderPassEncoderImpl* pass) const {
    // Nothing is bound or drawn when there are no blobs or when `set_pipeline` reports false.
    if (count_ == 0 || !gpu::set_pipeline(pass, gpu_->pipeline)) return;
    wgpuRenderPassEncoderSetBindGroup(pass, 0, gpu_->camera_group.get(), 0, nullptr);
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, gpu_->quad.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetVertexBuffer(pass, 1, gpu_->instances.get(), 0, WGPU_WHOLE_SIZE);
    // Each instance draws the 6 vertices of the quad, and there are `count_` instances.
    wgpuRenderPassEncoderDraw(pass, 6, count_, 0, 0);
}

}  // namespace ov::shadow
