// render::SkinnedRenderer draws one dressed skinned model as up to 256 instances that share one
// pose: the player, a held item, the character preview, or a group of other actors that show
// the same look in the same animation frame. It uploads the model once and per frame takes one
// joint palette, the instances' model matrices with a lighting record each (three point lights
// and the actor's colours), the camera, fog and time; then it records its draws into the sun
// shadow pass and the world (or preview) pass and hands its translucent draws to the frame's
// transparent queue. Each instance is culled on its own against the posed bounds of the model;
// one draw call per material covers each run of consecutive visible instances.
//
// Per frame, in this order: one of set_pose, set_pose_lit, set_crowd, set_crowd_lit (or
// clear_crowd), then set_world_camera, set_env and set_time; while recording, draw_shadow in the
// sun shadow pass, draw_opaque and queue_transparent in the world pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "common/result.hpp"
#include "render/skinned_layout.hpp"
#include "render/transparency.hpp"
#include "world/material_animation.hpp"

struct WGPUQueueImpl;
struct WGPURenderPassEncoderImpl;

namespace ov::gpu {
struct Context;
}
namespace ov::shadow {
class Sun;
}
namespace ov::skinned {
class SkinnedModel;
}

namespace ov::render {

struct SkinnedGpu;

/// What a skinned renderer draws into: the colour format (a raw texture format value of the GPU
/// library) and the sample count of the pass.
struct SkinTarget {
    std::uint32_t format = 0;
    std::uint32_t sample_count = 1;
};

/// The world pass's target: the scene colour at the context's sample count.
SkinTarget scene_target(const gpu::Context& gpu);
/// The character preview's target: the picture's format, one sample.
SkinTarget preview_target(const gpu::Context& gpu);

/// Everything a renderer is built from besides the model and the sun.
struct SkinnedSetup {
    Mat4 model = kIdentityMat4;                        ///< the first instance's model matrix
    std::span<const Mat4> pose;                        ///< the first joint palette
    glm::mat4 camera{1.0f};                            ///< the first view-projection
    SkinTarget target;                                 ///< colour format and samples
    std::optional<std::array<std::uint32_t, 9>> worn;  ///< equipment materials: armour textures
    bool zvf_source_shaders = false;                   ///< ZVF_SOURCE_SHADERS is exactly "1"
};

/// One draw of a skinned renderer: one sub-mesh of the model. Never frustum-culled by itself:
/// the instance test decides.
struct SkinDraw {
    std::size_t material = 0;  ///< limited to the last material when used
    std::uint32_t index_start = 0;
    std::uint32_t index_count = 0;
    glm::vec3 centre{0.0f};  ///< mean of the bind-pose positions its indices reach
};

/// One draw call of `draw_opaque`: a draw's index range over a run of instances.
struct PlannedDraw {
    std::uint32_t draw = 0;
    InstanceRun instances;
    bool operator==(const PlannedDraw&) const = default;
};

class SkinnedRenderer final : public TransparentSource {
public:
    /// Builds every GPU object for `model` (textures resolved against its folder, armour textures
    /// swapped for `setup.worn`) against the sun's layouts, shadow map, point lights and colours.
    /// The renderer starts with one instance at `setup.model`.
    static Result<SkinnedRenderer> create(const gpu::Context& gpu, const skinned::SkinnedModel& model,
                                          const SkinnedSetup& setup, const shadow::Sun& sun);

    SkinnedRenderer(SkinnedRenderer&&) noexcept;
    SkinnedRenderer& operator=(SkinnedRenderer&&) noexcept;
    ~SkinnedRenderer();

    // ---- Per-frame state (queue writes only) -------------------------------------------------

    /// Stores the matrix for culling, writes it and marks the camera as the mirrored world one.
    void set_world_camera(WGPUQueueImpl* queue, const glm::mat4& view_proj);
    void set_env(WGPUQueueImpl* queue, const glm::vec3& camera, const glm::vec3& fog_color, bool fog_enabled,
                 float fog_start, float fog_end);
    /// Texture-animation frames at `seconds`.
    void set_time(float seconds);

    /// One instance lit by the sun's colours.
    void set_pose(WGPUQueueImpl* queue, const Mat4& model, std::span<const Mat4> joints);
    /// One instance lit by `colors`; an invalid colour is refused and nothing changes.
    Result<void> set_pose_lit(WGPUQueueImpl* queue, const Mat4& model, std::span<const Mat4> joints,
                              const ActorColors& colors);
    /// Many instances in one pose, lit by the sun's colours.
    void set_crowd(WGPUQueueImpl* queue, std::span<const Mat4> joints, std::span<const Mat4> models);
    /// Many instances, one colour each; a list that does not fit is refused and nothing changes.
    Result<void> set_crowd_lit(WGPUQueueImpl* queue, std::span<const Mat4> joints, std::span<const Mat4> models,
                               std::span<const ActorColors> colors);
    /// The common step: palette, the first 256 instances, their lighting. No models: no instances.
    void upload_crowd(WGPUQueueImpl* queue, std::span<const Mat4> joints, std::span<const Mat4> models,
                      std::optional<std::span<const ActorColors>> colors);
    /// The lighting records of the first 256 instances at their translations.
    void set_lighting(WGPUQueueImpl* queue, std::span<const Mat4> models,
                      std::optional<std::span<const ActorColors>> colors);
    /// No instances until the next upload.
    void clear_crowd();

    // ---- Recording ---------------------------------------------------------------------------

    /// Opaque draws of every instance into the sun shadow pass (no frustum test).
    void draw_shadow(WGPURenderPassEncoderImpl* pass) const;
    /// Opaque draws of the visible instances.
    void draw_opaque(WGPURenderPassEncoderImpl* pass) const;
    /// Appends one depth-keyed entry per translucent draw and visible instance.
    void queue_transparent(std::vector<TransparentDraw>& list) const;
    /// Its own translucent draws, sorted far to near among themselves, drawn at once.
    void draw_transparent(WGPURenderPassEncoderImpl* pass) const;
    void draw_transparent_entry(WGPURenderPassEncoderImpl* pass, std::uint32_t draw,
                                std::uint32_t instance) const override;

    // ---- Inspection --------------------------------------------------------------------------

    std::uint32_t instance_count() const { return instance_count_; }
    std::span<const Mat4> instances() const { return instances_; }
    /// The lighting records last written, one per instance.
    std::span<const ActorLights> lights() const { return lights_; }
    std::span<const SkinDraw> draws() const { return draws_; }
    const std::optional<ActorBounds>& bounds() const { return bounds_; }
    bool instance_visible(std::uint32_t instance) const;
    /// The draw calls `draw_opaque` records now, in order.
    std::vector<PlannedDraw> opaque_plan() const;
    std::size_t material_frame(std::size_t material) const;
    bool mirrored() const { return mirrored_; }

private:
    SkinnedRenderer() = default;

    std::size_t material_of(const SkinDraw& draw) const;
    /// The pipeline and the groups and buffers every draw shares; false, binding nothing, when
    /// the pipeline is missing (refused by the GPU library): nothing is to be drawn then.
    [[nodiscard]] bool bind_common(WGPURenderPassEncoderImpl* pass, bool transparent) const;

    struct MaterialState {
        std::optional<material_animation::TextureAnimation> animation;
        std::size_t frame = 0;
        std::size_t frame_count = 1;
        bool translucent = false;
        bool shadow_masked = false;  ///< its shadow shader may discard: drawn into the shadow map textured
    };

    std::unique_ptr<SkinnedGpu> gpu_;
    std::optional<JointBoxes> boxes_;
    glm::mat4 view_proj_{1.0f};
    std::vector<Mat4> instances_;
    std::vector<ActorLights> lights_;
    std::shared_ptr<const std::vector<lighting::PointLight>> point_lights_;
    std::shared_ptr<const shadow::EnvironmentColours> environment_;
    std::vector<MaterialState> materials_;
    std::vector<SkinDraw> draws_;
    std::optional<ActorBounds> bounds_;
    std::uint32_t instance_count_ = 0;
    bool mirrored_ = false;
    bool zvf_shading_ = false;  ///< a material has ZVF shading: drawn with the ZVF pipelines
};

}  // namespace ov::render
