// The CPU side of the skinned renderer: the per-instance and per-actor records it uploads (their
// byte layouts checked at compile time), the joint palette padded with identities, the bind-pose
// box of every joint and the posed bounds of a whole model built from them, the checks of
// per-actor lighting colours, the runs of consecutive visible instances that become one draw
// each, and the fixed camera and model matrix of the character preview. Nothing here touches
// the GPU.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <vector>

#include "common/result.hpp"
#include "render/shadow.hpp"
#include "render/world_layout.hpp"
#include "world/lighting.hpp"

namespace ov::skinned {
struct SkinnedVertex;
}

namespace ov::render {

using Mat4 = std::array<float, 16>;  ///< column-major, as the skinned models give them

inline constexpr Mat4 kIdentityMat4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

/// One renderer draws at most this many instances in one pose; more are dropped.
inline constexpr std::size_t kMaxSkinInstances = 256;
/// Joint slots of the palette uniform; joints past the last slot are ignored.
inline constexpr std::size_t kPaletteJoints = 256;
inline constexpr std::uint64_t kPaletteBytes = kPaletteJoints * sizeof(Mat4);
static_assert(kPaletteBytes == 16384);
/// The instance buffer ("instance models"): one model matrix per instance.
inline constexpr std::uint64_t kInstanceBytes = kMaxSkinInstances * sizeof(Mat4);

/// The lighting colours of one actor (ambient, special, directional), encoded units.
using ActorColors = shadow::EnvironmentColours;

/// WGSL `ActorLights` (128 bytes, one per instance): the three point lights chosen at the
/// instance's position, best first (radius 0 marks an empty slot), the ambient colour with the
/// special colour added and limited to 1, and the directional colour.
struct ActorLights {
    std::array<lighting::PointLight, 3> points{};
    std::array<float, 4> ambient{};
    std::array<float, 4> directional{};

    bool operator==(const ActorLights&) const = default;
};
static_assert(sizeof(ActorLights) == 128);
static_assert(offsetof(ActorLights, ambient) == 96 && offsetof(ActorLights, directional) == 112);

/// The record of one instance lit by `lights` and `colors`.
ActorLights actor_lights(const lighting::SelectedLights& lights, const ActorColors& colors);

/// The uniform `Material` of a skinned material: no water scroll ever; bit 2 of the flags when
/// the model drops this material's back faces.
MaterialUniform skin_material_uniform(const zone::MaterialDef& material, bool drop_back_faces);

/// 256 matrices: `joints` first (at most 256), identity after them.
std::array<Mat4, kPaletteJoints> padded_palette(std::span<const Mat4> joints);

/// Bind-space boxes of the 256 joint slots: each slot encloses the positions of the vertices
/// that joint influences with a weight above 0; an empty slot is none.
using JointBoxes = std::array<std::optional<ActorBounds>, kPaletteJoints>;

/// The boxes of a vertex list, or none for the whole model when a position is not finite, a
/// weight is negative or not finite, or a weighted influence names a joint past slot 255: such
/// a model is never culled.
std::optional<JointBoxes> joint_boxes(std::span<const skinned::SkinnedVertex> vertices);

/// The model-space box of a pose: the union of every joint box moved by its joint matrix
/// (identity for slots past the pose). None without boxes, without any box, or when a moved
/// corner is not finite.
std::optional<ActorBounds> posed_bounds(const std::optional<JointBoxes>& boxes, std::span<const Mat4> joints);

/// The check of a colour list against an instance count, both limited to 256: "actor
/// environment instance count mismatch" when they differ, "invalid actor environment" when a
/// component is negative (-0 passes) or not finite.
Result<void> validate_actor_colors(std::size_t count, std::span<const ActorColors> colors);
/// One colour under the same rule.
Result<void> validate_actor_color(const ActorColors& colors);

/// A run of consecutive instances [first, end).
struct InstanceRun {
    std::uint32_t first = 0;
    std::uint32_t end = 0;

    bool operator==(const InstanceRun&) const = default;
};

/// The runs of consecutive instances among the first `count` for which `visible` holds.
std::vector<InstanceRun> visible_runs(std::uint32_t count, const std::function<bool(std::uint32_t)>& visible);

/// The fixed view-projection of the 512 x 640 character preview: perspective (0.55 rad, aspect
/// 0.8, near 0.5, far 200, depth 0..1) seen from (0, 0, 13) along -z.
glm::mat4 preview_camera();

/// The preview's model matrix: move `position` to the origin, turn about +y by `heading` plus
/// three quarters of a turn, scale by `scale`.
Mat4 preview_model_mat(const glm::vec3& position, float scale, float heading);

glm::mat4 to_glm(const Mat4& m);
Mat4 from_glm(const glm::mat4& m);

}  // namespace ov::render
