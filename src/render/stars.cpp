/*
 * Builds a seeded starfield once, then each frame turns it into point and sprite vertex records
 * and draws them with two pipelines that share one shader, bind group and vertex layout.
 * Starfield::generate takes every star from one Random sequence, points first, so the sprites
 * depend on how many draws the points used. StarRenderer::create checks the atlas size, generates
 * the field and makes every GPU object, and fails if any of them is missing. draw reads the camera
 * and vertex buffers that update writes, and update rebuilds both vertex lists through
 * build_vertices from the colour map's alpha and the twinkle table.
 */
#include "render/stars.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <numbers>

#include "platform/gpu_context.hpp"

namespace ov::stars {
namespace {

// Both fragment entry points share the vs stage: point returns the vertex colour, while sprite
// multiplies it by the atlas sample, so a sprite's alpha is the atlas alpha times the colour-map
// alpha. Setting z to w gives depth 1, so the LessEqual test set in create passes only where the
// stored depth is still at least 1.
constexpr const char* kStarShader = R"(
struct Camera {
    vp: mat4x4<f32>,
};

@group(0) @binding(0) var<uniform> camera: Camera;
@group(0) @binding(1) var atlas: texture_2d<f32>;
@group(0) @binding(2) var atlas_sampler: sampler;

struct VsOut {
    @builtin(position) clip: vec4<f32>,
    @location(0) color: vec4<f32>,
    @location(1) uv: vec2<f32>,
};

@vertex
fn vs(@location(0) position: vec3<f32>, @location(1) color: vec4<f32>, @location(2) uv: vec2<f32>) -> VsOut {
    var out: VsOut;
    let clip = camera.vp * vec4<f32>(position, 1.0);
    // Every star lies on the far plane.
    out.clip = vec4<f32>(clip.x, clip.y, clip.w, clip.w);
    out.color = color;
    out.uv = uv;
    return out;
}

@fragment
fn point(in: VsOut) -> @location(0) vec4<f32> {
    return in.color;
}

@fragment
fn sprite(in: VsOut) -> @location(0) vec4<f32> {
    return textureSample(atlas, atlas_sampler, in.uv) * in.color;
}
)";

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;

// Maps a 15-bit draw (0..32767) onto 0..1 inclusive; for example, 16384 gives about 0.5.
float fraction(std::uint32_t r) { return static_cast<float>(r) / 32767.0f; }

// Rows 0..29 and columns 0..30 of the colour map, from the first two fractions.
std::uint32_t cell_of(float a, float b) {
    // Both fractions reach 1.0 at a draw of 32767, so the cap of 31 never takes effect here. The
    // cell is row x 32 + column; for example, a = 0.5 and b = 0.5 give row 14 and column 15, which
    // is cell 463.
    const auto row = std::min<std::uint32_t>(31, static_cast<std::uint32_t>(std::floor(29.0f * a)));
    const auto column = std::min<std::uint32_t>(31, static_cast<std::uint32_t>(std::floor(30.0f * b)));
    return row * 32 + column;
}

// Clamps a colour sum to a byte; for example, 200 + 200 = 400 becomes 255.
std::uint8_t saturated(std::uint32_t v) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(v, 255)); }

}  // namespace

// The table is built on the first call and shared after that. The half sine rises from 15 at phase
// 0 to 255 at phase 30, then falls to 27 at phase 59, so wrapping back to phase 0 drops a step to
// 15.
const std::array<std::uint8_t, 60>& point_color::twinkle() {
    static const std::array<std::uint8_t, 60> table = [] {
        std::array<std::uint8_t, 60> t{};
        for (std::size_t k = 0; k < t.size(); ++k) {
            // The sine is 0..1 for k in 0..59, so v stays within 15..255 and the clamp and floor
            // only turn it into a byte.
            const double v = std::sin(static_cast<double>(k) * std::numbers::pi / 60.0) * 240.0 + 15.0;
            t[k] = static_cast<std::uint8_t>(std::floor(std::clamp(v, 0.0, 255.0)));
        }
        return t;
    }();
    return table;
}

Starfield Starfield::generate(std::uint32_t seed) {
    // Points and sprites take their draws from this single sequence in order. Changing
    // kPointStars, or the number of draws each point star takes, therefore changes every sprite
    // too.
    Random random{seed};
    Starfield field;
    field.points.reserve(kPointStars);
    for (std::size_t i = 0; i < kPointStars; ++i) {
        // Each point star takes four draws. a and b place it and pick its cell, r3 gives red and
        // magnitude, and r4 gives green and blue.
        const float a = fraction(random.next()), b = fraction(random.next());
        const std::uint32_t r3 = random.next(), r4 = random.next();
        const float theta = kTwoPi * a, phi = kTwoPi * b;
        PointStar s;
        s.cell = cell_of(a, b);
        // theta and phi each span a full turn, and the components form a unit vector because sin²
        // + cos² = 1 in each factor.
        s.direction = {std::sin(theta) * std::sin(phi), std::sin(theta) * std::cos(phi), std::cos(theta)};
        // r3 and r4 are 15-bit, so the & 255 terms give 0..255 and r4 >> 8 gives 0..127. For
        // example, r3 = 4660 gives red 200 + 52 = 252 and magnitude 4660 >> 8 = 18. Any sum above
        // 255 saturates.
        s.color = {saturated(200 + (r3 & 255)), saturated(200 + (r4 >> 8)), saturated(200 + (r4 & 255))};
        s.magnitude = static_cast<std::uint8_t>(r3 >> 8);
        field.points.push_back(s);
    }
    field.sprites.reserve(kSpriteStars);
    for (std::size_t i = 0; i < kSpriteStars; ++i) {
        // Each sprite takes six draws: a, b and c orient it, the low bits of r4 and r5 pick its
        // atlas cell, and r6 sets its distance.
        const float a = fraction(random.next()), b = fraction(random.next()), c = fraction(random.next());
        const std::uint32_t r4 = random.next(), r5 = random.next(), r6 = random.next();
        SpriteStar s;
        // The low two bits of r5 and r4 pick the column and row of a 4x4 atlas grid whose cells
        // are each a quarter of the texture wide. For example, r5 & 3 = 2 and r4 & 3 = 1 give the
        // cell that starts at (0.5, 0.25).
        const float cx = static_cast<float>(r5 & 3) * 0.25f, cy = static_cast<float>(r4 & 3) * 0.25f;
        // The uv order matches the corner order below: the pair at cy comes first, then the pair
        // at cy + 0.25, with the left coordinate before the right in each pair.
        s.uv = {{{cx, cy}, {cx + 0.25f, cy}, {cx, cy + 0.25f}, {cx + 0.25f, cy + 0.25f}}};

        // These angles orient each sprite: alpha and beta lie in 0..pi and gamma in -pi..pi. f is
        // the outward direction, and u and v span the quad around p.
        const float alpha = kPi * a, beta = kPi * b, gamma = kTwoPi * c - kPi;
        // r6 is 0..32767, so d runs from 150 to 170 units from the viewer.
        const float d = 150.0f + 20.0f * static_cast<float>(r6) / 32767.0f;
        const float sa = std::sin(alpha), ca = std::cos(alpha), sb = std::sin(beta), cb = std::cos(beta);
        const float sg = std::sin(gamma), cg = std::cos(gamma);
        const glm::vec3 u(ca * cb, ca * sb, sa);
        const glm::vec3 v(-sa * sg * cb - cg * sb, -sa * sg * sb + cg * cb, sg * ca);
        const glm::vec3 f(sb * sg - sa * cg * cb, -sa * cg * sb - sg * cb, ca * cg);
        const glm::vec3 p = d * f;
        // The corners pair with the uv list: -u takes the left uv column and +v the first uv row.
        const glm::vec3 corners[4] = {p - u + v, p + u + v, p - u - v, p + u - v};
        for (std::size_t k = 0; k < 4; ++k) s.corners[k] = {corners[k].x, corners[k].y, corners[k].z};
        // The cell comes from a and b with the same scaling as for point stars, although here
        // those fractions set alpha and beta.
        s.cell = cell_of(a, b);
        field.sprites.push_back(s);
    }
    return field;
}

void build_vertices(const Starfield& field, const sky::ColorMap& map, std::uint32_t time_ms, float visibility,
                    std::vector<Vertex>& points, std::vector<Vertex>& sprites) {
    const auto& twinkle = point_color::twinkle();
    // The twinkle phase advances every 100 ms, and each star is offset by its index. For example,
    // at 2,345 ms star 7 uses phase (23 + 7) mod 60 = 30, the brightest.
    const std::uint32_t step = time_ms / 100;
    // resize keeps the capacity that create reserved, so per-frame calls stay within that storage.
    points.resize(field.points.size());
    for (std::size_t i = 0; i < field.points.size(); ++i) {
        const PointStar& s = field.points[i];
        const std::uint32_t t = twinkle[(step + static_cast<std::uint32_t>(i)) % twinkle.size()];
        // A map without the cell (shorter than 1024 texels) hides the star instead of being read
        // past its end.
        const std::uint32_t m = map.alpha(s.cell);
        // The alpha is the product of three byte-scale factors divided by 65536. For example, m =
        // 255, magnitude 127 and t = 255 give 8,258,175 >> 16 = 126, so with m at most 255 a point
        // star reaches at most about half opacity.
        const std::uint32_t a = (m * s.magnitude * t) >> 16;
        // Visibility scales only red, green and blue. Under the SrcAlpha blend, a star with low
        // visibility therefore blends toward black at its unchanged alpha.
        points[i] = Vertex{
            s.direction,
            {visibility * static_cast<float>(s.color[0]) / 255.0f, visibility * static_cast<float>(s.color[1]) / 255.0f,
             visibility * static_cast<float>(s.color[2]) / 255.0f, static_cast<float>(a) / 255.0f},
            {0.0f, 0.0f}};
    }
    // Each sprite yields four consecutive vertices, so sprite j fills records 4j..4j+3, which are
    // the records sprite_indices addresses.
    sprites.resize(field.sprites.size() * 4);
    for (std::size_t j = 0; j < field.sprites.size(); ++j) {
        const SpriteStar& s = field.sprites[j];
        // Sprites use the map alpha with no twinkle or magnitude. Their colour is the visibility
        // in all three channels, and the sprite shader tints it only by the atlas.
        const float a = static_cast<float>(map.alpha(s.cell)) / 255.0f;
        for (std::size_t k = 0; k < 4; ++k)
            sprites[j * 4 + k] = Vertex{s.corners[k], {visibility, visibility, visibility, a}, s.uv[k]};
    }
}

std::vector<std::uint16_t> sprite_indices() {
    std::vector<std::uint16_t> out;
    out.reserve(kSpriteIndices);
    // The largest index is 4 x 199 + 3 = 799, well inside 16 bits, which matches the Uint16 index
    // format used in draw.
    for (std::uint16_t i = 0; i < kSpriteStars; ++i) {
        const auto b = static_cast<std::uint16_t>(4 * i);
        // Opposite windings: the pipelines never cull.
        out.insert(out.end(), {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                               static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 2),
                               static_cast<std::uint16_t>(b + 3)});
    }
    return out;
}

// Holds the GPU objects behind a unique_ptr in StarRenderer; the bind group refers to the camera
// buffer, the atlas view and the sampler held here.
struct StarGpu {
    gpu::Buffer camera;
    gpu::Texture2D atlas;
    gpu::Sampler sampler;
    gpu::BindGroupLayout layout;
    gpu::BindGroup group;
    gpu::Buffer indices;
    gpu::Buffer point_vertices;
    gpu::Buffer sprite_vertices;
    gpu::AsyncRenderPipeline point_pipeline;
    gpu::AsyncRenderPipeline sprite_pipeline;
};

Result<StarRenderer> StarRenderer::create(const gpu::Context& ctx, std::span<const std::uint8_t> atlas,
                                          std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
    // The byte count is computed in size_t, so width x height x 4 does not wrap at 32 bits; for
    // example, a 128 x 128 atlas needs 65,536 bytes.
    if (width == 0 || height == 0 || atlas.size() != std::size_t(width) * height * 4)
        return fail("star atlas: pixel count does not match its size");
    WGPUDevice device = ctx.device();
    StarRenderer r;
    r.field_ = Starfield::generate(seed);
    r.gpu_ = std::make_unique<StarGpu>();
    StarGpu& g = *r.gpu_;

    const glm::mat4 identity(1.0f);
    // The camera starts as the identity, so the uniform holds 64 defined bytes before the first
    // update.
    g.camera =
        gpu::create_buffer_with(device, "original star camera", WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst,
                                std::span<const float>(glm::value_ptr(identity), 16));
    g.atlas = gpu::create_texture_2d(device, {"original star atlas", width, height, WGPUTextureFormat_RGBA8Unorm,
                                              WGPUTextureUsage_TextureBinding | WGPUTextureUsage_CopyDst, 1, 1});
    // The upload is skipped, as is the bind group below, when the texture is missing; the combined
    // check at the end then reports the failure.
    if (g.atlas) {
        WGPUTexelCopyTextureInfo dst{};
        dst.texture = g.atlas.texture.get();
        dst.aspect = WGPUTextureAspect_All;
        WGPUTexelCopyBufferLayout layout{};
        // Rows are tightly packed RGBA8 at 4 bytes per pixel, with one image of height rows.
        layout.bytesPerRow = 4 * width;
        layout.rowsPerImage = height;
        const WGPUExtent3D extent{width, height, 1};
        wgpuQueueWriteTexture(ctx.queue(), &dst, atlas.data(), atlas.size(), &layout, &extent);
    }

    g.sampler = gpu::create_linear_sampler(device, "original star filtering", WGPUAddressMode_ClampToEdge,
                                           WGPUMipmapFilterMode_Nearest);

    WGPUBindGroupLayoutEntry entries[3]{};
    entries[0].binding = 0;
    entries[0].visibility = WGPUShaderStage_Vertex;
    entries[0].buffer.type = WGPUBufferBindingType_Uniform;
    entries[1].binding = 1;
    entries[1].visibility = WGPUShaderStage_Fragment;
    entries[1].texture.sampleType = WGPUTextureSampleType_Float;
    entries[1].texture.viewDimension = WGPUTextureViewDimension_2D;
    entries[2].binding = 2;
    entries[2].visibility = WGPUShaderStage_Fragment;
    entries[2].sampler.type = WGPUSamplerBindingType_Filtering;
    g.layout =
        gpu::create_bind_group_layout(device, "original stars", std::span<const WGPUBindGroupLayoutEntry>(entries, 3));

    if (g.atlas) {
        WGPUBindGroupEntry bge[3]{};
        bge[0].binding = 0;
        bge[0].buffer = g.camera.get();
        // 64 bytes is the single mat4x4<f32> in the shader's Camera struct.
        bge[0].size = 64;
        bge[1].binding = 1;
        bge[1].textureView = g.atlas.view.get();
        bge[2].binding = 2;
        bge[2].sampler = g.sampler.get();
        g.group = gpu::create_bind_group(device, "original stars", g.layout.get(),
                                         std::span<const WGPUBindGroupEntry>(bge, 3));
    }

    const std::vector<std::uint16_t> indices = sprite_indices();
    g.indices = gpu::create_buffer_with(device, "original star indices", WGPUBufferUsage_Index,
                                        std::span<const std::uint16_t>(indices));
    g.point_vertices =
        gpu::create_buffer(device, "original star vertices", WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst,
                           kPointStars * sizeof(Vertex));
    g.sprite_vertices =
        gpu::create_buffer(device, "original star vertices", WGPUBufferUsage_Vertex | WGPUBufferUsage_CopyDst,
                           kSpriteStars * 4 * sizeof(Vertex));

    gpu::ShaderModule module = gpu::create_shader_module(device, "original stars", kStarShader);
    WGPUBindGroupLayout bgl = g.layout.get();
    WGPUPipelineLayoutDescriptor pld{};
    pld.label = gpu::sv("original stars");
    pld.bindGroupLayoutCount = 1;
    pld.bindGroupLayouts = &bgl;
    gpu::PipelineLayout pipeline_layout(wgpuDeviceCreatePipelineLayout(device, &pld));

    // Offsets 0, 12 and 28 follow the Vertex fields (3 floats, then 4, then 2), and the stride is
    // its 36 bytes. Locations 0..2 match the inputs of vs.
    WGPUVertexAttribute attrs[3]{{nullptr, WGPUVertexFormat_Float32x3, 0, 0},
                                 {nullptr, WGPUVertexFormat_Float32x4, 12, 1},
                                 {nullptr, WGPUVertexFormat_Float32x2, 28, 2}};
    WGPUVertexBufferLayout buffer{};
    buffer.stepMode = WGPUVertexStepMode_Vertex;
    buffer.arrayStride = sizeof(Vertex);
    buffer.attributeCount = 3;
    buffer.attributes = attrs;
    WGPUBlendState blend{};
    // Colour blends as straight alpha over the target, while the alpha channel accumulates as src
    // + dst x (1 - src alpha).
    blend.color = {WGPUBlendOperation_Add, WGPUBlendFactor_SrcAlpha, WGPUBlendFactor_OneMinusSrcAlpha};
    blend.alpha = {WGPUBlendOperation_Add, WGPUBlendFactor_One, WGPUBlendFactor_OneMinusSrcAlpha};
    WGPUColorTargetState target{};
    target.format = WGPUTextureFormat_RGBA8Unorm;
    target.blend = &blend;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUDepthStencilState depth{};
    depth.format = WGPUTextureFormat_Depth32Float;
    // Stars are tested against depth but never write it, so they hide neither each other nor
    // anything drawn later in the pass.
    depth.depthWriteEnabled = WGPUOptionalBool_False;
    depth.depthCompare = WGPUCompareFunction_LessEqual;

    // Both pipelines share the layout, vertex stage, blend and depth state; only the topology and
    // the fragment entry point differ.
    auto pipeline = [&](WGPUPrimitiveTopology topology, const char* entry) {
        WGPUFragmentState frag{};
        frag.module = module.get();
        frag.entryPoint = gpu::sv(entry);
        frag.targetCount = 1;
        frag.targets = &target;
        WGPURenderPipelineDescriptor pd{};
        pd.label = gpu::sv("original stars");
        pd.layout = pipeline_layout.get();
        pd.vertex.module = module.get();
        pd.vertex.entryPoint = gpu::sv("vs");
        pd.vertex.bufferCount = 1;
        pd.vertex.buffers = &buffer;
        pd.primitive.topology = topology;
        pd.primitive.frontFace = WGPUFrontFace_CCW;
        pd.primitive.cullMode = WGPUCullMode_None;
        pd.depthStencil = &depth;
        pd.multisample.count = 1;
        pd.multisample.mask = 0xFFFFFFFFu;
        pd.fragment = &frag;
        return gpu::create_render_pipeline(ctx, pd);
    };
    g.point_pipeline = pipeline(WGPUPrimitiveTopology_PointList, "point");
    g.sprite_pipeline = pipeline(WGPUPrimitiveTopology_TriangleList, "sprite");

    // All objects are checked once here. The group stays null when the atlas failed, so any single
    // missing resource fails creation.
    if (!g.camera || !g.atlas || !g.sampler || !g.group || !g.indices || !g.point_vertices || !g.sprite_vertices ||
        !g.point_pipeline || !g.sprite_pipeline)
        return fail("stars: GPU objects could not be created");
    // Reserving the full sizes lets build_vertices resize these vectors without growing them
    // during update.
    r.point_vertices_.reserve(kPointStars);
    r.sprite_vertices_.reserve(kSpriteStars * 4);
    return r;
}

StarRenderer::StarRenderer(StarRenderer&&) noexcept = default;
StarRenderer& StarRenderer::operator=(StarRenderer&&) noexcept = default;
StarRenderer::~StarRenderer() = default;

void StarRenderer::update(WGPUQueueImpl* queue, const glm::mat4& camera, const sky::ColorMap& map,
                          std::uint32_t time_ms, float visibility) {
    // 64 bytes copies the whole matrix in glm's column-major storage, matching the shader's
    // mat4x4.
    wgpuQueueWriteBuffer(queue, gpu_->camera.get(), 0, glm::value_ptr(camera), 64);
    build_vertices(field_, map, time_ms, visibility, point_vertices_, sprite_vertices_);
    // Each write covers the size the buffer was created with, because build_vertices sizes the
    // vectors from the generated field.
    wgpuQueueWriteBuffer(queue, gpu_->point_vertices.get(), 0, point_vertices_.data(),
                         point_vertices_.size() * sizeof(Vertex));
    wgpuQueueWriteBuffer(queue, gpu_->sprite_vertices.get(), 0, sprite_vertices_.data(),
                         sprite_vertices_.size() * sizeof(Vertex));
}

void StarRenderer::draw(WGPURenderPassEncoderImpl* pass) const {
    wgpuRenderPassEncoderSetBindGroup(pass, 0, gpu_->group.get(), 0, nullptr);
    // The bind group set above serves both pipelines, since they share one layout. When
    // set_pipeline returns false the points are skipped, but the sprites are still tried.
    if (gpu::set_pipeline(pass, gpu_->point_pipeline)) {
        wgpuRenderPassEncoderSetVertexBuffer(pass, 0, gpu_->point_vertices.get(), 0, WGPU_WHOLE_SIZE);
        wgpuRenderPassEncoderDraw(pass, static_cast<std::uint32_t>(kPointStars), 1, 0, 0);
    }
    if (!gpu::set_pipeline(pass, gpu_->sprite_pipeline)) return;
    wgpuRenderPassEncoderSetVertexBuffer(pass, 0, gpu_->sprite_vertices.get(), 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderSetIndexBuffer(pass, gpu_->indices.get(), WGPUIndexFormat_Uint16, 0, WGPU_WHOLE_SIZE);
    wgpuRenderPassEncoderDrawIndexed(pass, static_cast<std::uint32_t>(kSpriteIndices), 1, 0, 0, 0);
}

}  // namespace ov::stars
