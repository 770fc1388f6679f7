// shadow::Sun: the one directional light of the scene. It owns the square depth map of the sun
// shadow pass, the light uniform the world and skin shaders read (light matrix, sun direction,
// shadow parameters, the world's three lighting colours), the point-light list shared with
// every mesh renderer with its GPU storage for up to 4096 lights, the comparison sampler and
// the two bind group layouts renderers build their pipelines against. It must exist before any
// renderer. The sky includes this header too: it stays free of the GPU header.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <span>
#include <vector>

#include "common/result.hpp"
#include "world/lighting.hpp"

struct WGPUQueueImpl;
struct WGPUTextureViewImpl;

namespace ov::gpu {
struct Context;
}

namespace ov::shadow {

/// WGSL `Light` (144 bytes, buffer "sun light uniform").
struct LightUniform {
    std::array<float, 16> light_vp{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  ///< column-major
    std::array<float, 4> sun_dir{0.4f, 1.0f, 0.3f, 0.0f};                            ///< toward the sun
    std::array<float, 4> params{0.55f, 0.0015f, 1.0f, 0.0f};                         ///< strength, bias, texel, enabled
    std::array<float, 4> ambient{0.45f, 0.45f, 0.45f, 0.0f};
    std::array<float, 4> directional{0.55f, 0.55f, 0.55f, 0.0f};
    std::array<float, 4> special{0.0f, 0.0f, 0.0f, 0.0f};  ///< added unweighted to lit world surfaces

    /// The contents a sun with a `size` x `size` shadow map starts with.
    static LightUniform initial(std::uint32_t size);
};
static_assert(sizeof(LightUniform) == 144);
static_assert(offsetof(LightUniform, sun_dir) == 64 && offsetof(LightUniform, params) == 80 &&
              offsetof(LightUniform, ambient) == 96 && offsetof(LightUniform, directional) == 112 &&
              offsetof(LightUniform, special) == 128);

/// The world's lighting colours in encoded units.
struct EnvironmentColours {
    glm::vec3 ambient{0.45f};
    glm::vec3 special{0.0f};
    glm::vec3 directional{0.55f};

    bool operator==(const EnvironmentColours&) const = default;
};

/// Point lights the storage buffer holds at most.
inline constexpr std::size_t kMaxPointLights = 4096;
/// Count (u32) and three u32 zeros before the lights.
inline constexpr std::uint64_t kPointLightHeaderBytes = 16;
inline constexpr std::uint64_t kPointLightBufferBytes = kPointLightHeaderBytes + kMaxPointLights * 32;
/// The size `State` gives the world sun's shadow map.
inline constexpr std::uint32_t kWorldShadowMapSize = 2048;
/// Depth bias subtracted from the reference depth of every shadow comparison.
inline constexpr float kShadowDepthBias = 0.0015f;

/// The direction toward the sun, normalised; (0.4, 1, 0.3) normalised when `direction` is zero
/// or not finite.
glm::vec3 sun_direction(const glm::vec3& direction);

/// The light uniform for a shadow volume fitted around `focus`: an orthographic box of side
/// 2 x radius across the light, from 2 x radius toward the sun to 2 x radius beyond the focus.
LightUniform fit_light(const glm::vec3& focus, const glm::vec3& direction, bool enabled, float radius, float strength,
                       std::uint32_t size, const EnvironmentColours& colours);

/// Every component finite and not negative (-0 passes); else "invalid ambient/directional color".
Result<void> check_environment(const EnvironmentColours& colours);

/// Same length and every float equal (a NaN is never equal).
bool same_lights(std::span<const lighting::PointLight> a, std::span<const lighting::PointLight> b);

/// GPU objects of a sun; renderers reach them through render/shadow_internal.hpp.
struct SunGpu;

class Sun {
public:
    /// A sun with a `size` x `size` shadow map (0 becomes 1). Shadows start off.
    static Result<Sun> create(const gpu::Context& gpu, std::uint32_t size);
    /// The character preview's sun: a 1 x 1 map, shadows off.
    static Result<Sun> disabled(const gpu::Context& gpu) { return create(gpu, 1); }

    Sun(Sun&&) noexcept;
    Sun& operator=(Sun&&) noexcept;
    ~Sun();

    /// Fits the shadow volume and writes the whole uniform (strength limited to 0..1).
    void set(WGPUQueueImpl* queue, const glm::vec3& focus, const glm::vec3& direction, bool enabled, float radius,
             float strength);
    /// Replaces the world colours; an invalid colour changes nothing.
    Result<void> set_world_environment(WGPUQueueImpl* queue, const glm::vec3& ambient, const glm::vec3& special,
                                       const glm::vec3& directional);
    /// `set_world_environment` with no special colour.
    Result<void> set_environment(WGPUQueueImpl* queue, const glm::vec3& ambient, const glm::vec3& directional);

    /// Replaces the zone's lights (they stay empty when the upload is refused).
    Result<void> set_point_lights(WGPUQueueImpl* queue, std::span<const lighting::PointLight> lights);
    /// Uploads the zone's lights followed by `lights` (the frame's carried and actor lights).
    Result<void> set_dynamic_lights(WGPUQueueImpl* queue, std::span<const lighting::PointLight> lights);
    /// More than 4096 lights empty the shared list and the GPU count, and fail with "{} source
    /// lights exceed the 4096-light GPU allocation"; an unchanged list writes nothing.
    Result<void> upload_point_lights(WGPUQueueImpl* queue, std::span<const lighting::PointLight> lights);

    /// The list last uploaded, shared read-only with every mesh renderer.
    std::shared_ptr<const std::vector<lighting::PointLight>> point_lights() const { return shared_lights_; }
    /// The last accepted world colours, shared with the skinned renderers.
    std::shared_ptr<const EnvironmentColours> environment() const { return environment_; }
    /// What the uniform holds now.
    const LightUniform& uniform() const { return uniform_; }
    std::uint32_t size() const { return size_; }

    /// The depth view the sun shadow pass draws into.
    WGPUTextureViewImpl* shadow_map_view() const;
    const SunGpu& gpu() const { return *gpu_; }

private:
    Sun() = default;
    void write_uniform(WGPUQueueImpl* queue);

    std::unique_ptr<SunGpu> gpu_;
    std::uint32_t size_ = 1;
    LightUniform uniform_;
    std::vector<lighting::PointLight> zone_lights_;
    std::vector<lighting::PointLight> dynamic_scratch_;  ///< reused by set_dynamic_lights
    std::shared_ptr<std::vector<lighting::PointLight>> shared_lights_;
    std::shared_ptr<EnvironmentColours> environment_;
};

}  // namespace ov::shadow
