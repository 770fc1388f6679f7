// render::WorldRenderer draws one static mesh set: the terrain of the current zone, the zone's
// door models or its ground-object models (one renderer each). It uploads the mesh once, keeps
// one material per mesh material with a bind group per texture-animation frame, and per frame
// takes the camera, fog, time, visible BSP regions and point lights, then records its draws
// into the sun shadow pass and the world pass and hands its translucent draws to the frame's
// transparent queue.
//
// Per frame, in this order: set_visible_regions, set_world_camera, set_env, set_time; later
// set_lighting once the sun's point lights for the frame are final; then, while recording,
// draw_shadow in the sun shadow pass, draw_opaque and queue_transparent in the world pass, and
// render::draw_transparency over the frame's whole queue after all opaque geometry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/result.hpp"
#include "render/transparency.hpp"
#include "render/world_layout.hpp"
#include "world/lighting.hpp"
#include "world/material_animation.hpp"
#include "world/morph.hpp"

struct WGPUQueueImpl;
struct WGPURenderPassEncoderImpl;

namespace ov::gpu {
struct Context;
}
namespace ov::zone {
class ZoneMesh;
}
namespace ov::shadow {
class Sun;
}

namespace ov::render {

struct WorldGpu;

class WorldRenderer final : public TransparentSource {
public:
    /// Builds every GPU object for `mesh` in the scene's colour format and sample count, against
    /// the sun's layouts, shadow map and point lights. Relative texture paths are resolved
    /// against `texture_dir`; missing textures fall back to the shared pool, then to white.
    static Result<WorldRenderer> create(const gpu::Context& gpu, const zone::ZoneMesh& mesh,
                                        const std::filesystem::path& texture_dir, const glm::mat4& view_proj,
                                        const shadow::Sun& sun);

    WorldRenderer(WorldRenderer&&) noexcept;
    WorldRenderer& operator=(WorldRenderer&&) noexcept;
    ~WorldRenderer();

    // ---- Per-frame state (queue writes only) -------------------------------------------------

    /// The camera's BSP region and its visible list (none: every region visible).
    void set_visible_regions(std::optional<std::uint32_t> camera_region,
                             std::optional<std::span<const std::uint32_t>> regions);
    /// Stores the matrix for culling, writes it and marks the camera as the mirrored world camera.
    void set_world_camera(WGPUQueueImpl* queue, const glm::mat4& view_proj);
    /// Camera position and fog; the time in `fog.w` reads 0 until the next set_time.
    void set_env(WGPUQueueImpl* queue, const glm::vec3& camera, const glm::vec3& fog_color, bool fog_enabled,
                 float fog_start, float fog_end);
    /// Texture-animation frames, the water scroll time and the morph-target vertices at `seconds`.
    void set_time(WGPUQueueImpl* queue, float seconds);
    /// The three lights of every visible draw from the sun's current list; invisible draws get
    /// none. One buffer write.
    void set_lighting(WGPUQueueImpl* queue);
    /// Replaces the vertices of a re-posed copy of the mesh this renderer was built from. A mesh
    /// with another vertex or sub-mesh count is refused with an error line (returns false).
    bool set_geometry(WGPUQueueImpl* queue, const zone::ZoneMesh& mesh);

    // ---- Recording ---------------------------------------------------------------------------

    /// Opaque draws into the sun shadow pass (region-visible, no frustum test).
    void draw_shadow(WGPURenderPassEncoderImpl* pass) const;
    /// Opaque draws into the world pass.
    void draw_opaque(WGPURenderPassEncoderImpl* pass) const;
    /// Appends a depth-keyed entry for every visible translucent draw.
    void queue_transparent(std::vector<TransparentDraw>& list) const;
    void draw_transparent_entry(WGPURenderPassEncoderImpl* pass, std::uint32_t draw,
                                std::uint32_t instance) const override;

    // ---- Inspection --------------------------------------------------------------------------

    /// Region-visible and, with bounds, inside the stored camera's frustum.
    bool draw_is_visible(std::size_t draw) const;
    std::span<const DrawCall> draws() const { return draws_; }
    /// The light records last written, one per draw (one zero record without draws).
    std::span<const lighting::SelectedLights> selected_lights() const { return selected_; }
    /// The texture-animation frame in use by a material.
    std::size_t material_frame(std::size_t material) const;
    const RegionVisibility& regions() const { return regions_; }
    bool mirrored() const { return mirrored_; }

private:
    WorldRenderer() = default;

    /// A draw's material, limited to the last one.
    std::size_t material_of(const DrawCall& draw) const;
    bool region_visible(const DrawCall& draw) const { return regions_.visible(draw.regions); }

    struct MaterialState {
        std::optional<material_animation::TextureAnimation> animation;
        std::size_t frame = 0;
        std::size_t frame_count = 1;  ///< bind groups built for it
        bool translucent = false;
        bool shadow_masked = false;  ///< its alpha test may discard: drawn into the shadow map textured
    };

    std::unique_ptr<WorldGpu> gpu_;
    glm::mat4 view_proj_{1.0f};
    bool mirrored_ = false;
    RegionVisibility regions_;
    std::shared_ptr<const std::vector<lighting::PointLight>> point_lights_;
    std::vector<MaterialState> materials_;
    std::vector<DrawCall> draws_;
    std::vector<glm::vec3> light_centres_;
    std::vector<lighting::SelectedLights> selected_;
    std::vector<morph::MorphPrimitive> morphs_;  ///< with targets, each within the vertex list
    std::size_t vertex_count_ = 0;
    std::size_t index_count_ = 0;
};

}  // namespace ov::render
