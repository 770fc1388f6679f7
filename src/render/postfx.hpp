// post::PostFx: the targets the world pass draws into and the passes that turn them into the
// window's picture.
//
// The 3-D scene is drawn at the render scale (0.5 to 2 times the window) into a 16-bit float
// colour with a 32-bit float depth (through a multisampled colour that resolves into it when the
// sample count is above 1). After the world pass, `run` records up to five passes: screen-space
// ambient occlusion from the depth, a bloom (bright pass and a separable 9-tap blur at half the
// scaled size), and the composite into the sRGB picture that applies the occlusion, adds the
// bloom and grades the colour (exposure, ACES filmic curve, an endpoint-keeping contrast curve,
// saturation). With grading off the composite passes the scene through with occlusion and bloom.
//
// The object is rebuilt whole on a resize or a render-scale change; both effects start off after
// every rebuild and are set again by the next frame's `set_ssao` and `set_params`.
//
// Include from .cpp files that draw: it pulls in the GPU header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>

#include "common/result.hpp"
#include "platform/gpu_context.hpp"
#include "render/scene.hpp"

namespace ov::post {

inline constexpr float kMinScale = 0.5f;
inline constexpr float kMaxScale = 2.0f;
/// A requested scale closer than this to the current one keeps the targets.
inline constexpr float kScaleTolerance = 0.01f;
/// The SSAO depth comparison bias (world units).
inline constexpr float kSsaoBias = 0.025f;
/// The occlusion fades out with the distance from the camera and is white from this distance on
/// (world units; the occlusion shader's fade ends there too).
inline constexpr float kSsaoFadeEnd = 85.0f;
/// Pixels at least this far in front of the camera are left white by the occlusion pass without
/// being shaded: past the fade's end with room for rounding.
inline constexpr float kSsaoCutDistance = 90.0f;
/// Format of the occlusion target.
inline constexpr WGPUTextureFormat kOcclusionFormat = WGPUTextureFormat_R8Unorm;

/// The render scale in use for a requested one: limited to 0.5..2 (not a number gives 0.5).
float clamp_scale(float scale);

/// Target sizes: the scene's (sw x sh) and the bloom's (hw x hh, half of it, at least 1).
struct Sizes {
    std::uint32_t sw = 1, sh = 1;
    std::uint32_t hw = 1, hh = 1;
    bool operator==(const Sizes&) const = default;
};

/// sw = max(1, floor(width x scale)) with the scale clamped, likewise sh; each limited to
/// `max_side` when it is above 0 (the device refuses larger textures); hw = max(1, sw / 2).
Sizes target_sizes(std::uint32_t width, std::uint32_t height, float scale, std::uint32_t max_side);

/// The grading and bloom parameters, in the order the frame passes them.
struct Params {
    float exposure = 1.0f;
    float bloom_threshold = 0.0f;
    float bloom_intensity = 0.0f;
    float saturation = 1.0f;
    float contrast = 1.0f;
    float enabled = 0.0f;  ///< 1: exposure, tone curve, contrast and saturation apply
};

/// WGSL `Post` (48 bytes): "postfx uniform", "horizontal blur uniform", "vertical blur uniform".
struct PostUniform {
    float exposure = 1.0f;
    float bloom_threshold = 0.0f;
    float bloom_intensity = 0.0f;
    float saturation = 1.0f;
    float contrast = 1.0f;
    float enabled = 0.0f;
    std::array<float, 2> texel{};      ///< one bloom texel: (1 / hw, 1 / hh)
    std::array<float, 2> direction{};  ///< blur direction
    std::array<float, 2> pad{};        ///< x: 1 when the occlusion is applied
};
static_assert(sizeof(PostUniform) == 48);
static_assert(offsetof(PostUniform, texel) == 24 && offsetof(PostUniform, direction) == 32 &&
              offsetof(PostUniform, pad) == 40);

/// WGSL `Cam` of the occlusion shader (176 bytes, "ssao uniform").
struct SsaoUniform {
    std::array<float, 16> view_proj{};      ///< column-major
    std::array<float, 16> inv_view_proj{};  ///< column-major
    std::array<float, 4> camera{};          ///< x, y, z, 0
    std::array<float, 4> params{};          ///< radius, intensity, bias, 1 / sw
    std::array<float, 4> screen{};          ///< sw, sh, the cut depth, 0
};
static_assert(sizeof(SsaoUniform) == 176);
static_assert(offsetof(SsaoUniform, camera) == 128 && offsetof(SsaoUniform, params) == 144 &&
              offsetof(SsaoUniform, screen) == 160);

/// The 48 bytes of one of the three post uniforms.
PostUniform post_uniform(const Params& p, const Sizes& sizes, std::array<float, 2> direction, bool ssao);
/// The depth from which on the occlusion is white whatever the samples find: that of the points
/// `kSsaoCutDistance` in front of `camera` under `view_proj`, when the depth is one function of
/// that distance that grows with it (a perspective projection seen from `camera`); else 1, the
/// cleared depth of the sky.
float occlusion_cut_depth(const glm::mat4& view_proj, const glm::vec3& camera);
/// The occlusion uniform; the inverse and the cut depth (screen z) are computed here.
SsaoUniform ssao_uniform(const glm::mat4& view_proj, const glm::vec3& camera, float radius, float intensity,
                         const Sizes& sizes);

/// The linear colour a picture of `format` is cleared to so that it holds exactly `bytes` (one
/// pixel as stored): 8-bit RGBA or BGRA, sRGB-encoded or not. None for any other format.
std::optional<WGPUColor> clear_for_bytes(WGPUTextureFormat format, const std::array<std::uint8_t, 4>& bytes);
/// The bytes of one opaque pixel of `format` (as `clear_for_bytes` takes them) that a shader
/// writing `rgb` (linear light) stores: each channel limited to 0..1, sRGB-encoded when the
/// format is, rounded to the nearest byte. None for any other format.
std::optional<std::array<std::uint8_t, 4>> bytes_for(WGPUTextureFormat format, const std::array<float, 3>& rgb);
/// `value` rounded to the nearest 16-bit float (ties to even), as the scene target stores it.
float scene_precision(float value);

/// The passes `run` records, in order; the composite always comes last.
struct RunPlan {
    bool ssao = false;
    bool bloom = false;
    /// The passes labelled "postfx pass" before the "postfx composite" (0, 1, 3 or 4).
    std::uint32_t passes() const { return (ssao ? 1u : 0u) + (bloom ? 3u : 0u); }
};

struct PostGpu;

class PostFx {
public:
    /// Builds every target, pipeline and bind group for a `width` x `height` window at `scale`,
    /// in the scene formats and the context's sample count, composited into the context's
    /// picture format. Both effects start off.
    static Result<PostFx> create(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height, float scale);

    PostFx(PostFx&&) noexcept;
    PostFx& operator=(PostFx&&) noexcept;
    ~PostFx();

    /// Rebuilds the whole object for a new window size with the stored scale; a zero side is
    /// ignored. A rebuild that fails keeps the old object and logs why.
    void resize(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height);
    /// Rebuilds at `scale` (clamped) only when it differs from the stored scale by more than
    /// 0.01; whether it rebuilt.
    bool set_scale(const gpu::Context& gpu, float scale);

    /// Occlusion on when requested and the scene is single-sampled; writes pad.x of "postfx
    /// uniform" at once and the whole occlusion uniform.
    void set_ssao(WGPUQueue queue, const glm::mat4& view_proj, const glm::vec3& camera, bool requested, float radius,
                  float intensity);
    /// Bloom on when its intensity is above zero and finite; writes the three post uniforms with
    /// this frame's occlusion flag.
    void set_params(WGPUQueue queue, const Params& params);
    /// Records the occlusion and bloom passes that are on, then the composite into `output`.
    RunPlan run(WGPUCommandEncoder encoder, WGPUTextureView output) const;

    /// The picture `run` would make of a scene cleared to `clear` (linear light) with nothing
    /// drawn, when it is the same everywhere and can be had without the full-screen passes: the
    /// occlusion off, and the scene's luma clearly below the bloom threshold (the bright pass then
    /// gives zero everywhere, so the bloom adds nothing). The composite's grading of that one
    /// colour is worked out on the CPU with the shader's formulas (`composite_of`), from the
    /// colour as the 16-bit float scene holds it. The colour to clear the picture to, or none
    /// (then `run` makes the picture).
    std::optional<WGPUColor> uniform_picture(const WGPUColor& clear) const;

    /// The world pass's attachments: colour cleared to `clear` (multisampled and resolving into
    /// the scene colour when the sample count is above 1), depth cleared to 1.
    render::SceneAttachments world_attachments(const WGPUColor& clear) const;

    float scale() const { return scale_; }
    const Sizes& sizes() const { return sizes_; }
    std::uint32_t width() const { return width_; }  ///< unscaled
    std::uint32_t height() const { return height_; }
    std::uint32_t sample_count() const { return sample_count_; }
    RunPlan plan() const { return {ssao_enabled_, bloom_enabled_}; }
    /// What "postfx uniform" holds (the blur uniforms differ only in the direction).
    const PostUniform& uniform() const { return uniform_; }
    const SsaoUniform& ssao() const { return ssao_; }
    WGPUTextureView color_view() const;
    WGPUTextureView depth_view() const;

private:
    PostFx() = default;
    void write_uniforms(WGPUQueue queue);

    std::unique_ptr<PostGpu> gpu_;
    std::uint32_t width_ = 1, height_ = 1;
    float scale_ = 1.0f;
    std::uint32_t sample_count_ = 1;
    Sizes sizes_;
    bool ssao_enabled_ = false;
    bool bloom_enabled_ = false;
    Params params_;
    PostUniform uniform_;
    SsaoUniform ssao_;
};

}  // namespace ov::post
