// The sky on the GPU: the dome and the horizon band coloured from the sky's colour map of the
// moment, with the stars between them, rendered in a pass of their own ("original sky layers")
// into an off-screen 8-bit image, then painted by the world pass as its background (the sky
// composite). Colours are interpolated as encoded bytes; sampling the image through an sRGB view
// decodes them afterwards.
//
// The sky exists at most once: loaded at start-up from the sky directory, absent for the run when
// its assets fail to load. The rules without the GPU (catalogue, tracks, weather, meshes) live in
// world/sky.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "common/function_ref.hpp"
#include "common/result.hpp"
#include "render/stars.hpp"
#include "world/sky.hpp"

struct WGPUQueueImpl;
struct WGPUDeviceImpl;
struct WGPUCommandEncoderImpl;
struct WGPURenderPassEncoderImpl;
struct WGPUTextureImpl;

namespace ov::gpu {
struct Context;
}

namespace ov::sky {

/// The 8-bit colour format of the sky's own pass (not sRGB: bytes are kept as encoded).
inline constexpr std::uint32_t kSkyColorFormat = 18;  // WGPUTextureFormat_RGBA8Unorm

struct DomeGpu;

/// One sky mesh with its pipeline, camera uniform ("source sky camera"), bind group ("source
/// sky"), vertex buffer ("source sky vertices", rewritten by every upload) and index buffer
/// ("source sky indices").
class DomeRenderer {
public:
    /// `format` is a WGPUTextureFormat value. `encoded` picks the fragment entry that keeps the
    /// colour as encoded (else it decodes sRGB to linear); `blended` mixes by source alpha.
    static Result<DomeRenderer> with_mesh(const gpu::Context& gpu, std::uint32_t format, std::uint32_t sample_count,
                                          bool encoded, bool blended, DomeMesh mesh);
    /// The dome mesh, one sample, encoded, not blended.
    static Result<DomeRenderer> with_encoding(const gpu::Context& gpu, std::uint32_t format);

    DomeRenderer(DomeRenderer&&) noexcept;
    DomeRenderer& operator=(DomeRenderer&&) noexcept;
    ~DomeRenderer();

    /// Writes the matrix and the vertices coloured from `map`.
    void upload(WGPUQueueImpl* queue, const glm::mat4& matrix, const ColorMap& map, bool horizon_alpha,
                float brightness);
    void draw(WGPURenderPassEncoderImpl* pass) const;

    /// May be replaced before an upload only by a mesh of the same vertex and index counts.
    DomeMesh mesh;

private:
    DomeRenderer() = default;

    std::vector<Vertex> vertices_;     ///< reused by every upload
    std::size_t vertex_capacity_ = 0;  ///< vertices the buffer holds
    std::uint32_t index_count_ = 0;
    std::unique_ptr<DomeGpu> gpu_;
};

struct CompositeGpu;

/// Paints the sky image into the world pass: one screen-covering triangle at the far plane.
class Composite {
public:
    /// For a world pass of `scene_format` (a WGPUTextureFormat value) and `sample_count`.
    static Result<Composite> create(const gpu::Context& gpu, std::uint32_t scene_format, std::uint32_t sample_count);

    Composite(Composite&&) noexcept;
    Composite& operator=(Composite&&) noexcept;
    ~Composite();

    /// A target of `width` x `height` (each at least 1), rebuilt only when the size changed.
    void ensure_target(WGPUDeviceImpl* device, std::uint32_t width, std::uint32_t height);
    std::optional<std::array<std::uint32_t, 2>> target_size() const;
    /// The sky image ("encoded original sky"); it also allows copies out, for tests.
    WGPUTextureImpl* target_texture() const;

    /// Records the pass "original sky layers" into the target (nothing without one): colour
    /// cleared to (0, 0, 0, 1), depth to 1; `layers` records the draws.
    void render(WGPUCommandEncoderImpl* encoder, FunctionRef<void(WGPURenderPassEncoderImpl*)> layers) const;
    /// Draws the target into `pass`, when there is one.
    void draw(WGPURenderPassEncoderImpl* pass) const;

private:
    Composite() = default;

    std::unique_ptr<CompositeGpu> gpu_;
};

/// The sky of the current zone.
class Sky {
public:
    /// Reads the catalogue, "ColorMap-DefaultDay.dds" and "stars.dds" from `dir` and builds the
    /// renderers; `scene_format` and `scene_samples` are those of the world pass the composite
    /// draws into. `now_seconds` starts the stars' twinkle clock.
    static Result<Sky> load(const std::filesystem::path& dir, const gpu::Context& gpu, std::uint32_t scene_format,
                            std::uint32_t scene_samples, double now_seconds);

    Sky(Sky&&) noexcept;
    Sky& operator=(Sky&&) noexcept;
    ~Sky();

    /// A zone change (or the zone environment's name): no weather, nothing drawn, no colours.
    void set_zone(std::string_view zone) { state.set_zone(zone); }

    /// One frame: samples the zone's tracks, cross-fades the weather and uploads the dome, the
    /// stars and the horizon band. The horizon colour when the sky is to be drawn, else nothing.
    std::optional<Rgb> update(WGPUQueueImpl* queue, const glm::mat4& view_projection, const glm::vec3& eye, bool storm,
                              float day_fraction, float frame_seconds, float brightness, double now_seconds);
    /// The sky's own pass, when a sky was updated this frame (a size below 1 becomes 1).
    void prepare(WGPUDeviceImpl* device, WGPUCommandEncoderImpl* encoder, std::uint32_t width, std::uint32_t height);
    /// The sky image into the world pass, when a sky was updated this frame.
    void draw(WGPURenderPassEncoderImpl* pass) const;

    bool active() const { return state.active; }
    const Composite& composite() const { return composite_; }

    SkyState state;

private:
    Sky(DomeRenderer dome, DomeRenderer horizon, stars::StarRenderer stars, Composite composite);

    DomeRenderer dome_;
    DomeRenderer horizon_;
    stars::StarRenderer stars_;
    Composite composite_;
    double started_ = 0.0;  ///< seconds since start when the sky was loaded
};

}  // namespace ov::sky
