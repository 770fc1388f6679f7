/*
 * Builds and drives the post-processing stage. `create` makes every target, pipeline and bind
 * group inside one `PostGpu`, and `resize` and `set_scale` replace the whole object by building a
 * new one and move-assigning it. Each frame, `set_params` and `set_ssao` refresh the CPU copies of
 * the uniforms and write them to the queue, and `world_attachments` gives the world pass its
 * targets. `run` then records the occlusion, a bloom ping-pong between two half-size targets, and
 * the composite into the picture. `uniform_picture` lets a caller skip those passes when a plain
 * clear yields the same bytes, using the byte conversions and the 16-bit rounding defined here.
 */
#include "render/postfx.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>
#include <span>

#include "common/convert.hpp"
#include "common/log.hpp"
#include "render/postfx_shader.hpp"

namespace ov::post {

namespace {

// Every error of this file, from a failed rebuild, goes to this logger.
spdlog::logger& render_log() { return log::get("ov_client::render"); }

// The bloom and composite passes clear to this before drawing. Only their pipeline's triangle
// replaces it.
constexpr WGPUColor kOpaqueBlack{0.0, 0.0, 0.0, 1.0};
// The occlusion target is cleared to this, the value that pixels the occlusion pass does not shade
// keep.
constexpr WGPUColor kWhite{1.0, 1.0, 1.0, 1.0};

// Fragment-only 2-D texture slot. The sample type decides whether a filtering sampler may read it.
WGPUBindGroupLayoutEntry texture_entry(std::uint32_t binding, WGPUTextureSampleType type) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = binding;
    e.visibility = WGPUShaderStage_Fragment;
    e.texture.sampleType = type;
    e.texture.viewDimension = WGPUTextureViewDimension_2D;
    return e;
}

WGPUBindGroupLayoutEntry sampler_entry(std::uint32_t binding) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = binding;
    e.visibility = WGPUShaderStage_Fragment;
    e.sampler.type = WGPUSamplerBindingType_Filtering;
    return e;
}

// The size is left at zero, so the layout does not fix a minimum binding size.
WGPUBindGroupLayoutEntry uniform_entry(std::uint32_t binding) {
    WGPUBindGroupLayoutEntry e{};
    e.binding = binding;
    e.visibility = WGPUShaderStage_Fragment;
    e.buffer.type = WGPUBufferBindingType_Uniform;
    return e;
}

WGPUBindGroupEntry view_at(std::uint32_t binding, WGPUTextureView view) {
    WGPUBindGroupEntry e{};
    e.binding = binding;
    e.textureView = view;
    return e;
}

WGPUBindGroupEntry sampler_at(std::uint32_t binding, WGPUSampler sampler) {
    WGPUBindGroupEntry e{};
    e.binding = binding;
    e.sampler = sampler;
    return e;
}

// Binds the buffer from offset 0 to its end. Each uniform buffer here is created exactly the size
// of its struct.
WGPUBindGroupEntry buffer_at(std::uint32_t binding, WGPUBuffer buffer) {
    WGPUBindGroupEntry e{};
    e.binding = binding;
    e.buffer = buffer;
    e.size = WGPU_WHOLE_SIZE;
    return e;
}

/// A full-screen pipeline: vertex "vs" without buffers, no depth, one sample, one target
/// written whole without blending.
gpu::AsyncRenderPipeline make_pipeline(const gpu::Context& ctx, const char* label, WGPUBindGroupLayout group,
                                       WGPUShaderModule module, const char* fragment_entry, WGPUTextureFormat format,
                                       std::span<const WGPUConstantEntry> constants = {},
                                       const WGPUDepthStencilState* depth = nullptr) {
    // One bind group layout only, matching the single `SetBindGroup` at index 0 in
    // `full_screen_pass`.
    WGPUPipelineLayoutDescriptor pld{};
    pld.label = gpu::sv(label);
    pld.bindGroupLayoutCount = 1;
    pld.bindGroupLayouts = &group;
    gpu::PipelineLayout layout(wgpuDeviceCreatePipelineLayout(ctx.device(), &pld));

    WGPUColorTargetState target{};
    target.format = format;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState frag{};
    frag.module = module;
    frag.entryPoint = gpu::sv(fragment_entry);
    frag.constantCount = constants.size();
    frag.constants = constants.data();
    frag.targetCount = 1;
    frag.targets = &target;
    WGPURenderPipelineDescriptor pd{};
    pd.label = gpu::sv(label);
    pd.layout = layout.get();
    pd.vertex.module = module;
    pd.vertex.entryPoint = gpu::sv("vs");
    pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    pd.primitive.cullMode = WGPUCullMode_None;
    pd.multisample.count = 1;
    // All samples are enabled; with one sample only the lowest bit matters.
    pd.multisample.mask = 0xFFFFFFFFu;
    pd.fragment = &frag;
    pd.depthStencil = depth;
    return gpu::create_render_pipeline(ctx, pd);
}

/// `depth`, when given, is the scene depth attached for testing only. Without its pipeline (the GPU
/// library refused it) the pass only clears its target.
void full_screen_pass(WGPUCommandEncoder encoder, const char* label, WGPUTextureView target, const WGPUColor& clear,
                      const gpu::AsyncRenderPipeline& pipeline, WGPUBindGroup group, WGPUTextureView depth = nullptr) {
    // The colour target is cleared to `clear` first, so a pass that draws nothing still leaves a
    // defined picture.
    const WGPURenderPassColorAttachment color = gpu::color_attachment(target, clear);
    WGPURenderPassDepthStencilAttachment read_only{};
    read_only.view = depth;
    read_only.depthReadOnly = true;
    read_only.stencilReadOnly = true;
    // The depth attachment is read-only for depth and stencil, so the scene depth the occlusion
    // tests against is not altered.
    gpu::RenderPassEncoder pass = gpu::begin_render_pass(encoder, label, {&color, 1}, depth ? &read_only : nullptr);
    if (gpu::set_pipeline(pass.get(), pipeline)) {
        wgpuRenderPassEncoderSetBindGroup(pass.get(), 0, group, 0, nullptr);
        // Three vertices with no vertex buffer: the vertex entry "vs" must produce the full-screen
        // triangle from the vertex index alone.
        wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    }
    wgpuRenderPassEncoderEnd(pass.get());
}

// glm stores the matrix column after column, so the 16 floats keep the column-major order the
// uniform's fields use.
std::array<float, 16> to_array(const glm::mat4& m) {
    std::array<float, 16> out{};
    std::copy_n(glm::value_ptr(m), 16, out.begin());
    return out;
}

}  // namespace

// Owns every GPU object of one `PostFx`. It is rebuilt together with it, so views inside the bind
// groups always point at the targets created in the same `create`.
struct PostGpu {
    gpu::Texture2D color;           ///< "postfx target": the scene colour (or the resolve target)
    gpu::Texture2D msaa_color;      ///< "postfx target", only with more than one sample
    gpu::Texture2D depth;           ///< "postfx depth", the world pass's depth
    gpu::Texture2D separate_depth;  ///< "postfx depth", single-sample, only with more than one sample
    gpu::TextureView ssao_depth;    ///< the depth the occlusion reads
    // The first bloom target: the bright pass writes it, the vertical blur overwrites it, and the
    // composite reads it.
    gpu::Texture2D bloom_a;
    // The bloom target between the two blurs: the horizontal blur writes it, and the vertical blur
    // reads it.
    gpu::Texture2D bloom_b;
    // The occlusion result at the scene size, read by the composite at binding 4.
    gpu::Texture2D occlusion;
    gpu::Sampler sampler;
    gpu::Buffer post_uniform;
    gpu::Buffer hblur_uniform;
    gpu::Buffer vblur_uniform;
    gpu::Buffer ssao_uniform;
    gpu::BindGroupLayout one_tex_layout;
    gpu::BindGroupLayout comp_layout;
    gpu::BindGroupLayout ssao_layout;
    gpu::AsyncRenderPipeline bright;
    gpu::AsyncRenderPipeline blur;
    gpu::AsyncRenderPipeline composite;
    gpu::AsyncRenderPipeline ssao;
    gpu::BindGroup comp_group;
    gpu::BindGroup ssao_group;
    gpu::BindGroup scene_group;    ///< scene colour, "postfx uniform": the bright pass
    gpu::BindGroup bloom_a_group;  ///< bloom A, "horizontal blur uniform"
    gpu::BindGroup bloom_b_group;  ///< bloom B, "vertical blur uniform"

    WGPUTextureFormat output_format = WGPUTextureFormat_Undefined;  ///< the picture's
};

// A positive infinity passes the first test and is then limited to `kMaxScale`.
float clamp_scale(float scale) {
    if (!(scale >= kMinScale)) return kMinScale;  // not a number too
    return std::min(scale, kMaxScale);
}

// Example: a 1920 x 1080 window at 0.75 gives sw 1440 and sh 810, then hw 720 and hh 405. At scale
// 0.5 a 1 x 1 window floors to 0, is raised to 1, and its half is raised to 1 again.
Sizes target_sizes(std::uint32_t width, std::uint32_t height, float scale, std::uint32_t max_side) {
    const float s = clamp_scale(scale);
    auto side = [&](std::uint32_t n) {
        std::uint32_t v =
            std::max<std::uint32_t>(1, saturate_cast<std::uint32_t>(std::floor(static_cast<float>(n) * s)));
        // `max_side` 0 means no device limit is applied.
        return max_side > 0 ? std::min(v, max_side) : v;
    };
    Sizes out;
    out.sw = side(width);
    out.sh = side(height);
    out.hw = std::max<std::uint32_t>(1, out.sw / 2);
    out.hh = std::max<std::uint32_t>(1, out.sh / 2);
    return out;
}

PostUniform post_uniform(const Params& p, const Sizes& sizes, std::array<float, 2> direction, bool ssao) {
    PostUniform u;
    u.exposure = p.exposure;
    u.bloom_threshold = p.bloom_threshold;
    u.bloom_intensity = p.bloom_intensity;
    u.saturation = p.saturation;
    u.contrast = p.contrast;
    u.enabled = p.enabled;
    // The texel is of the bloom targets (hw, hh), not of the scene, since the blurs run at half
    // size.
    u.texel = {1.0f / static_cast<float>(sizes.hw), 1.0f / static_cast<float>(sizes.hh)};
    u.direction = direction;
    // Only `pad.x` carries data: the composite's occlusion flag. `set_ssao` later rewrites just
    // these 4 bytes.
    u.pad = {ssao ? 1.0f : 0.0f, 0.0f};
    return u;
}

SsaoUniform ssao_uniform(const glm::mat4& view_proj, const glm::vec3& camera, float radius, float intensity,
                         const Sizes& sizes) {
    SsaoUniform u;
    u.view_proj = to_array(view_proj);
    u.inv_view_proj = to_array(glm::inverse(view_proj));
    u.camera = {camera.x, camera.y, camera.z, 0.0f};
    // The last parameter is the width of one scene texel in texture coordinates.
    u.params = {radius, intensity, kSsaoBias, 1.0f / static_cast<float>(sizes.sw)};
    // The third screen field is the depth the occlusion triangle is drawn at. With the identity
    // matrix `create` starts from, the w row's gradient is zero and it comes out 1.
    u.screen = {static_cast<float>(sizes.sw), static_cast<float>(sizes.sh), occlusion_cut_depth(view_proj, camera),
                0.0f};
    return u;
}

// A depth of 1 disables the cut: only sky pixels, cleared to 1, fail the pass's Greater test, so
// every scene pixel is shaded.
float occlusion_cut_depth(const glm::mat4& view_proj, const glm::vec3& camera) {
    // The clip z and w rows (glm indexes column first).
    const glm::dvec4 z{view_proj[0][2], view_proj[1][2], view_proj[2][2], view_proj[3][2]};
    const glm::dvec4 w{view_proj[0][3], view_proj[1][3], view_proj[2][3], view_proj[3][3]};
    const glm::dvec3 zg(z), wg(w);
    const double wl = glm::length(wg);
    // A zero or non-finite w gradient, as for an orthographic or identity matrix, cannot be a
    // perspective seen from a point.
    if (!std::isfinite(wl) || !std::isfinite(glm::length(zg)) || !(wl > 0.0)) return 1.0f;
    // z = k w + c everywhere when the z row's gradient is the w row's times k.
    const double k = glm::dot(zg, wg) / (wl * wl);
    // The remainder must be negligible relative to the z gradient. Otherwise depth is not a
    // function of w alone and no single depth separates near from far.
    if (glm::length(zg - k * wg) > 1e-6 * glm::length(zg)) return 1.0f;
    // c is what remains of the z row's constant term once k times the w row's is taken away.
    const double c = z.w - k * w.w;
    // w grows by the gradient's length per unit of distance at most, so a point whose w is that
    // of the camera plus the cut distance times it is at least the cut distance away.
    const double w_cut = glm::dot(wg, glm::dvec3(camera)) + w.w + static_cast<double>(kSsaoCutDistance) * wl;
    // The depth k + c / w must grow with w.
    if (!(w_cut > 0.0) || !(c < 0.0)) return 1.0f;
    // Example: a [0,1] perspective with near 0.1, far 1000 and a camera at w = 0 with a unit
    // gradient gives k about 1.0001, c about -0.10001 and w_cut 90, so cut is about 0.9990.
    const double cut = k + c / w_cut;
    if (!(cut > 0.0) || !(cut < 1.0)) return 1.0f;
    // Rounded up: a pixel at the float below the cut is still shaded.
    return std::nextafter(static_cast<float>(cut), 2.0f);
}

// Only 8-bit unsigned normalised colour formats are handled. Each case sets whether to decode sRGB
// and whether red and blue are swapped in memory.
std::optional<WGPUColor> clear_for_bytes(WGPUTextureFormat format, const std::array<std::uint8_t, 4>& bytes) {
    bool srgb = false, bgra = false;
    switch (format) {
        case WGPUTextureFormat_RGBA8Unorm:
            break;
        case WGPUTextureFormat_RGBA8UnormSrgb:
            srgb = true;
            break;
        case WGPUTextureFormat_BGRA8Unorm:
            bgra = true;
            break;
        case WGPUTextureFormat_BGRA8UnormSrgb:
            srgb = bgra = true;
            break;
        default:
            return std::nullopt;
    }
    // The middle of each byte's interval: the encoding rounds it back to that byte.
    auto linear = [&](std::uint8_t b) {
        const double v = b / 255.0;
        if (!srgb) return v;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // In BGRA storage the red byte comes third, so the output colour always has red first whatever
    // the layout.
    const std::uint8_t r = bgra ? bytes[2] : bytes[0], b = bgra ? bytes[0] : bytes[2];
    return WGPUColor{linear(r), linear(bytes[1]), linear(b), bytes[3] / 255.0};
}

std::optional<std::array<std::uint8_t, 4>> bytes_for(WGPUTextureFormat format, const std::array<float, 3>& rgb) {
    // Reuses `clear_for_bytes` only as the test of whether the format is supported, so both
    // functions accept the same four formats.
    if (!clear_for_bytes(format, {0, 0, 0, 255})) return std::nullopt;
    const bool srgb = format == WGPUTextureFormat_RGBA8UnormSrgb || format == WGPUTextureFormat_BGRA8UnormSrgb;
    const bool bgra = format == WGPUTextureFormat_BGRA8Unorm || format == WGPUTextureFormat_BGRA8UnormSrgb;
    auto byte = [&](float c) {
        // NaN and infinities become 0 before encoding, and finite values are limited to 0..1.
        float v = std::isfinite(c) ? std::clamp(c, 0.0f, 1.0f) : 0.0f;
        // The linear-to-sRGB curve. Example: linear 0.5 encodes to about 0.7354, times 255 about
        // 187.5, stored as 188.
        if (srgb) v = v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
        return static_cast<std::uint8_t>(std::clamp(std::round(v * 255.0f), 0.0f, 255.0f));
    };
    const std::uint8_t r = byte(rgb[0]), g = byte(rgb[1]), b = byte(rgb[2]);
    // Alpha is always 255; the channel order follows the format's storage, as `clear_for_bytes`
    // reads it.
    return std::array<std::uint8_t, 4>{bgra ? b : r, g, bgra ? r : b, 255};
}

float scene_precision(float value) {
    // Zero, infinities and NaN are already exact in a half and pass through unchanged.
    if (!std::isfinite(value) || value == 0.0f) return value;
    // A half keeps 11 significant bits down to 2^-14, then steps of 2^-24; past 65504 it is
    // infinite.
    int e = 0;
    // `frexp` gives value = m x 2^e with |m| in [0.5, 1), so a normal half spaces its values by
    // 2^(e-11) in that range.
    std::frexp(value, &e);
    // Clamping e at -13 makes the step 2^-24 for every value below 2^-14, the spacing of half
    // subnormals. Example: 1.0 has e = 1 and step 2^-10.
    const float step = std::ldexp(1.0f, std::max(e, -13) - 11);
    // `nearbyint` rounds in the current rounding mode, to nearest with ties to even by default.
    const float rounded = std::nearbyint(value / step) * step;
    // Example: 65520 lies midway between 65504 and 65536 at step 32 and rounds to 65536, the even
    // multiple, so it becomes infinity like a half would.
    return std::fabs(rounded) > 65504.0f ? std::copysign(INFINITY, value) : rounded;
}

Result<PostFx> PostFx::create(const gpu::Context& ctx, std::uint32_t width, std::uint32_t height, float scale) {
    WGPUDevice device = ctx.device();
    PostFx p;
    // A zero window side is raised to 1, so every size and texel computed below stays finite.
    p.width_ = std::max<std::uint32_t>(width, 1);
    p.height_ = std::max<std::uint32_t>(height, 1);
    p.scale_ = clamp_scale(scale);
    // A context sample count of 0 is treated as single-sampled.
    p.sample_count_ = std::max<std::uint32_t>(ctx.sample_count, 1);
    // The uniform is computed before any GPU object exists, with both effects off; the same values
    // are uploaded at the end of `create`.
    p.sizes_ = target_sizes(p.width_, p.height_, p.scale_, ctx.limits.max_texture_side);
    p.uniform_ = post_uniform(p.params_, p.sizes_, {1.0f, 0.0f}, false);
    p.gpu_ = std::make_unique<PostGpu>();
    PostGpu& g = *p.gpu_;
    const Sizes& s = p.sizes_;
    const std::uint32_t n = p.sample_count_;

    // Targets.
    const WGPUTextureUsage render = WGPUTextureUsage_RenderAttachment;
    // Targets read by a later pass also need texture binding; targets only drawn into or resolved
    // from do not.
    const WGPUTextureUsage sampled = render | WGPUTextureUsage_TextureBinding;
    const WGPUTextureFormat scene = render::kSceneColorFormat;
    g.color = gpu::create_texture_2d(device, {"postfx target", s.sw, s.sh, scene, sampled, 1, 1});
    // With multisampling the world pass draws here, and the resolve writes `color`.
    if (n > 1) g.msaa_color = gpu::create_texture_2d(device, {"postfx target", s.sw, s.sh, scene, render, n, 1});
    g.depth = gpu::create_texture_2d(
        device, {"postfx depth", s.sw, s.sh, render::kSceneDepthFormat, n > 1 ? render : sampled, n, 1});
    // The occlusion never runs with multisampling; its group still needs a single-sample depth.
    if (n > 1)
        g.separate_depth =
            gpu::create_texture_2d(device, {"postfx depth", s.sw, s.sh, render::kSceneDepthFormat, sampled, 1, 1});
    g.bloom_a = gpu::create_texture_2d(device, {"postfx target", s.hw, s.hh, scene, sampled, 1, 1});
    g.bloom_b = gpu::create_texture_2d(device, {"postfx target", s.hw, s.hh, scene, sampled, 1, 1});
    // Same scene size as `color`, but one channel, in the occlusion format.
    g.occlusion = gpu::create_texture_2d(device, {"postfx target", s.sw, s.sh, kOcclusionFormat, sampled, 1, 1});
    // Any missing target fails the whole build before views or groups refer to it.
    if (!g.color || (n > 1 && (!g.msaa_color || !g.separate_depth)) || !g.depth || !g.bloom_a || !g.bloom_b ||
        !g.occlusion)
        return fail("postfx: targets of " + std::to_string(s.sw) + "x" + std::to_string(s.sh) + " not created");
    {
        // A single-mip, single-layer view restricted to the depth aspect, the form the occlusion
        // group binds at its unfilterable-float slot.
        WGPUTextureViewDescriptor vd{};
        vd.label = gpu::sv("postfx depth");
        vd.format = render::kSceneDepthFormat;
        vd.dimension = WGPUTextureViewDimension_2D;
        vd.baseMipLevel = 0;
        vd.mipLevelCount = 1;
        vd.baseArrayLayer = 0;
        vd.arrayLayerCount = 1;
        vd.aspect = WGPUTextureAspect_DepthOnly;
        // With multisampling the occlusion group is built on `separate_depth`; `set_ssao` keeps
        // the occlusion off whenever the sample count is above 1.
        WGPUTexture source = n > 1 ? g.separate_depth.texture.get() : g.depth.texture.get();
        g.ssao_depth.adopt(wgpuTextureCreateView(source, &vd));
    }

    // Linear filtering with clamped edges, so bloom and composite samples near a border repeat the
    // edge texel.
    g.sampler =
        gpu::create_linear_sampler(device, "postfx samp", WGPUAddressMode_ClampToEdge, WGPUMipmapFilterMode_Nearest);

    // CopyDst lets `wgpuQueueWriteBuffer` update the uniforms every frame without recreating them.
    const WGPUBufferUsage uniform = WGPUBufferUsage_Uniform | WGPUBufferUsage_CopyDst;
    g.post_uniform = gpu::create_buffer(device, "postfx uniform", uniform, sizeof(PostUniform));
    g.hblur_uniform = gpu::create_buffer(device, "horizontal blur uniform", uniform, sizeof(PostUniform));
    g.vblur_uniform = gpu::create_buffer(device, "vertical blur uniform", uniform, sizeof(PostUniform));
    g.ssao_uniform = gpu::create_buffer(device, "ssao uniform", uniform, sizeof(SsaoUniform));

    // Layouts. The depth is bound as an unfilterable float texture: loading from a depth binding
    // is refused by the compatibility back end, this form is read right by every one.
    const WGPUBindGroupLayoutEntry one_tex[] = {texture_entry(0, WGPUTextureSampleType_Float), sampler_entry(1),
                                                uniform_entry(3)};
    // The one-texture layout skips binding 2, so the uniform sits at binding 3 in both layouts
    // used with the one "postfx" module.
    const WGPUBindGroupLayoutEntry comp[] = {texture_entry(0, WGPUTextureSampleType_Float), sampler_entry(1),
                                             texture_entry(2, WGPUTextureSampleType_Float), uniform_entry(3),
                                             texture_entry(4, WGPUTextureSampleType_Float)};
    WGPUBindGroupLayoutEntry ssao_uniform_entry = uniform_entry(1);
    ssao_uniform_entry.visibility |= WGPUShaderStage_Vertex;  // the triangle's depth
    const WGPUBindGroupLayoutEntry ssao[] = {texture_entry(0, WGPUTextureSampleType_UnfilterableFloat),
                                             ssao_uniform_entry};
    g.one_tex_layout = gpu::create_bind_group_layout(device, "postfx 1tex", one_tex);
    g.comp_layout = gpu::create_bind_group_layout(device, "postfx comp", comp);
    g.ssao_layout = gpu::create_bind_group_layout(device, "ssao bgl", ssao);

    gpu::ShaderModule post_module = gpu::create_shader_module(device, "postfx", postfx_shader_wgsl());
    gpu::ShaderModule ssao_module = gpu::create_shader_module(device, "ssao", ssao_shader_wgsl());
    g.bright = make_pipeline(ctx, "postfx bright", g.one_tex_layout.get(), post_module.get(), "fs_bright", scene);
    g.blur = make_pipeline(ctx, "postfx blur", g.one_tex_layout.get(), post_module.get(), "fs_blur", scene);
    // The composite's override is 1 only when the scene is exactly the window's size, as at scale
    // 1 without a device limit.
    const WGPUConstantEntry at_texels{nullptr, gpu::sv("ao_at_texels"),
                                      s.sw == p.width_ && s.sh == p.height_ ? 1.0 : 0.0};
    // Only the composite writes the context's picture format; the bright, blur and occlusion
    // pipelines write scene or occlusion formats.
    g.composite = make_pipeline(ctx, "postfx composite", g.comp_layout.get(), post_module.get(), "fs_composite",
                                ctx.format, {&at_texels, 1});
    // The occlusion shades only the pixels nearer than its triangle (see `occlusion_cut_depth`).
    WGPUDepthStencilState nearer{};
    nearer.format = render::kSceneDepthFormat;
    nearer.depthWriteEnabled = WGPUOptionalBool_False;
    // Greater passes where the triangle's depth exceeds the stored depth, i.e. where the scene is
    // nearer than the cut. Depth is never written, so the scene depth stays intact.
    nearer.depthCompare = WGPUCompareFunction_Greater;
    g.ssao = make_pipeline(ctx, "ssao", g.ssao_layout.get(), ssao_module.get(), "fs", kOcclusionFormat, {}, &nearer);

    // Groups.
    WGPUSampler smp = g.sampler.get();
    // The composite reads the scene colour, the final bloom in `bloom_a`, and the occlusion, all
    // through one sampler and the "postfx uniform".
    const WGPUBindGroupEntry comp_entries[] = {view_at(0, g.color.view.get()), sampler_at(1, smp),
                                               view_at(2, g.bloom_a.view.get()), buffer_at(3, g.post_uniform.get()),
                                               view_at(4, g.occlusion.view.get())};
    g.comp_group = gpu::create_bind_group(device, "postfx comp bg", g.comp_layout.get(), comp_entries);
    const WGPUBindGroupEntry ssao_entries[] = {view_at(0, g.ssao_depth.get()), buffer_at(1, g.ssao_uniform.get())};
    g.ssao_group = gpu::create_bind_group(device, "ssao bg", g.ssao_layout.get(), ssao_entries);
    auto one_tex_group = [&](WGPUTextureView view, WGPUBuffer buffer) {
        const WGPUBindGroupEntry e[] = {view_at(0, view), sampler_at(1, smp), buffer_at(3, buffer)};
        return gpu::create_bind_group(device, "postfx bg1", g.one_tex_layout.get(), e);
    };
    // The bright pass reads the scene colour; the two blur groups read each half-size target with
    // its direction's uniform.
    g.scene_group = one_tex_group(g.color.view.get(), g.post_uniform.get());
    g.bloom_a_group = one_tex_group(g.bloom_a.view.get(), g.hblur_uniform.get());
    g.bloom_b_group = one_tex_group(g.bloom_b.view.get(), g.vblur_uniform.get());

    g.output_format = ctx.format;

    // Every object the passes use is checked once here, after all of them have been attempted.
    if (!g.ssao_depth || !g.sampler || !g.post_uniform || !g.hblur_uniform || !g.vblur_uniform || !g.ssao_uniform ||
        !g.bright || !g.blur || !g.composite || !g.ssao || !g.comp_group || !g.ssao_group || !g.scene_group ||
        !g.bloom_a_group || !g.bloom_b_group)
        return fail("postfx: GPU objects could not be created");

    // The uniforms hold their starting values until the first frame sets them.
    p.ssao_ = ssao_uniform(glm::mat4(1.0f), glm::vec3(0.0f), 0.0f, 0.0f, s);
    WGPUQueue queue = ctx.queue();
    // Writes the three post uniforms, with the occlusion flag false as every new object starts.
    p.write_uniforms(queue);
    wgpuQueueWriteBuffer(queue, g.ssao_uniform.get(), 0, &p.ssao_, sizeof p.ssao_);
    return p;
}

PostFx::PostFx(PostFx&&) noexcept = default;
PostFx& PostFx::operator=(PostFx&&) noexcept = default;
PostFx::~PostFx() = default;

void PostFx::resize(const gpu::Context& ctx, std::uint32_t width, std::uint32_t height) {
    // A minimised window reporting 0 keeps the current targets rather than building 1 x 1 ones.
    if (width == 0 || height == 0) return;
    auto rebuilt = create(ctx, width, height, scale_);
    if (!rebuilt) {
        render_log().error("{} (window {}x{})", rebuilt.error(), width, height);
        return;
    }
    *this = std::move(*rebuilt);
}

bool PostFx::set_scale(const gpu::Context& ctx, float scale) {
    // A NaN request fails the comparison and returns false without rebuilding.
    if (!(std::fabs(scale - scale_) > kScaleTolerance)) return false;
    auto rebuilt = create(ctx, width_, height_, scale);
    if (!rebuilt) {
        render_log().error("{} (render scale {})", rebuilt.error(), scale);
        return false;
    }
    *this = std::move(*rebuilt);
    return true;
}

void PostFx::write_uniforms(WGPUQueue queue) {
    // The post uniform and the horizontal blur uniform get identical bytes; only the vertical one
    // differs, in its direction.
    uniform_ = post_uniform(params_, sizes_, {1.0f, 0.0f}, ssao_enabled_);
    const PostUniform vertical = post_uniform(params_, sizes_, {0.0f, 1.0f}, ssao_enabled_);
    wgpuQueueWriteBuffer(queue, gpu_->post_uniform.get(), 0, &uniform_, sizeof uniform_);
    wgpuQueueWriteBuffer(queue, gpu_->hblur_uniform.get(), 0, &uniform_, sizeof uniform_);
    wgpuQueueWriteBuffer(queue, gpu_->vblur_uniform.get(), 0, &vertical, sizeof vertical);
}

void PostFx::set_ssao(WGPUQueue queue, const glm::mat4& view_proj, const glm::vec3& camera, bool requested,
                      float radius, float intensity) {
    // The occlusion stays off whenever the scene is multisampled, whatever was requested.
    ssao_enabled_ = requested && sample_count_ == 1;
    uniform_.pad[0] = ssao_enabled_ ? 1.0f : 0.0f;
    // Only the 4 bytes at offset 40 are written, leaving the grading values that `set_params`
    // wrote untouched.
    wgpuQueueWriteBuffer(queue, gpu_->post_uniform.get(), offsetof(PostUniform, pad), &uniform_.pad[0], 4);
    // The whole occlusion uniform, including its inverse matrix and cut depth, is rebuilt on each
    // call.
    ssao_ = ssao_uniform(view_proj, camera, radius, intensity, sizes_);
    wgpuQueueWriteBuffer(queue, gpu_->ssao_uniform.get(), 0, &ssao_, sizeof ssao_);
}

void PostFx::set_params(WGPUQueue queue, const Params& params) {
    params_ = params;
    // A NaN, zero, negative or infinite intensity turns the bloom off.
    bloom_enabled_ = params.bloom_intensity > 0.0f && std::isfinite(params.bloom_intensity);
    // An infinite intensity would add the bloom target, which no pass wrote, without limit.
    if (!bloom_enabled_) params_.bloom_intensity = std::min(params_.bloom_intensity, 0.0f);
    write_uniforms(queue);
}

RunPlan PostFx::run(WGPUCommandEncoder encoder, WGPUTextureView output) const {
    // A null encoder or output records nothing and reports no passes.
    if (!encoder || !output) return {};
    const PostGpu& g = *gpu_;
    const RunPlan plan{ssao_enabled_, bloom_enabled_};
    if (plan.ssao)
        full_screen_pass(encoder, "postfx pass", g.occlusion.view.get(), kWhite, g.ssao, g.ssao_group.get(),
                         g.depth.view.get());
    if (plan.bloom) {
        // Bright into A, horizontal blur A to B, vertical blur B back to A: the composite reads A.
        full_screen_pass(encoder, "postfx pass", g.bloom_a.view.get(), kOpaqueBlack, g.bright, g.scene_group.get());
        full_screen_pass(encoder, "postfx pass", g.bloom_b.view.get(), kOpaqueBlack, g.blur, g.bloom_a_group.get());
        full_screen_pass(encoder, "postfx pass", g.bloom_a.view.get(), kOpaqueBlack, g.blur, g.bloom_b_group.get());
    }
    full_screen_pass(encoder, "postfx composite", output, kOpaqueBlack, g.composite, g.comp_group.get());
    return plan;
}

std::optional<WGPUColor> PostFx::uniform_picture(const WGPUColor& clear) const {
    // The occlusion varies per pixel with the depth, so no single clear colour can stand for it.
    if (ssao_enabled_) return std::nullopt;
    const std::array<float, 3> scene{scene_precision(static_cast<float>(clear.r)),
                                     scene_precision(static_cast<float>(clear.g)),
                                     scene_precision(static_cast<float>(clear.b))};
    if (bloom_enabled_) {
        // The bright pass keeps max(0, luma - threshold): zero for a luma clearly below it.
        const float l = scene[0] * 0.2126f + scene[1] * 0.7152f + scene[2] * 0.0722f;
        // Within 0.001 of the threshold or above it, or NaN, rounding could let the bright pass
        // output something, so the passes must run.
        if (!(l < uniform_.bloom_threshold - 1e-3f)) return std::nullopt;
    }
    const Grading grading{uniform_.exposure, uniform_.contrast, uniform_.saturation, uniform_.enabled > 0.5f};
    // The composite's grading of the one colour, converted to the bytes the picture would store.
    const auto bytes = bytes_for(gpu_->output_format, composite_of(scene, grading));
    if (!bytes) return std::nullopt;
    return clear_for_bytes(gpu_->output_format, *bytes);
}

render::SceneAttachments PostFx::world_attachments(const WGPUColor& clear) const {
    const PostGpu& g = *gpu_;
    render::SceneAttachments a;
    // With multisampling the world pass draws into `msaa_color` and resolves into `color`;
    // otherwise it draws into `color` directly.
    a.color = sample_count_ > 1 ? gpu::color_attachment(g.msaa_color.view.get(), clear, g.color.view.get())
                                : gpu::color_attachment(g.color.view.get(), clear);
    // The same depth view the occlusion pass later attaches read-only.
    a.depth = gpu::depth_attachment(g.depth.view.get());
    return a;
}

WGPUTextureView PostFx::color_view() const { return gpu_->color.view.get(); }
WGPUTextureView PostFx::depth_view() const { return gpu_->depth.view.get(); }

}  // namespace ov::post
