// The CPU side of the world renderer: the uniform records it uploads (their byte layouts are
// checked at compile time), the draw list it builds from a zone mesh, BSP region visibility,
// the conservative frustum test shared with the skinned renderer, texture-animation frames and
// the depth keys of translucent draws. Nothing here touches the GPU.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

namespace ov::zone {
class ZoneMesh;
struct MaterialDef;
struct BspVisibility;
}  // namespace ov::zone

namespace ov::material_animation {
struct TextureAnimation;
}

namespace ov::render {

struct Vertex;

/// WGSL `Camera` (112 bytes), shared by the world and skin shaders.
struct CameraUniform {
    std::array<float, 16> view_proj{};                     ///< column-major
    std::array<float, 4> cam_pos{0.0f, 0.0f, 0.0f, 0.0f};  ///< w: 1 for the mirrored world camera
    std::array<float, 4> fog_color{0.36f, 0.56f, 0.84f, 1.0f};
    std::array<float, 4> fog{1e9f, 1e9f, 0.0f, 0.0f};  ///< start, end, enabled, time in seconds

    /// The contents a renderer starts with.
    static CameraUniform initial(const glm::mat4& view_proj);
};
static_assert(sizeof(CameraUniform) == 112);
static_assert(offsetof(CameraUniform, cam_pos) == 64 && offsetof(CameraUniform, fog_color) == 80 &&
              offsetof(CameraUniform, fog) == 96);

/// Byte offsets of the parts of the camera uniform written on their own.
inline constexpr std::uint64_t kCameraMirrorOffset = 76;  ///< `cam_pos.w`
inline constexpr std::uint64_t kCameraEnvOffset = 64;     ///< `cam_pos`, `fog_color`, `fog` (48 bytes)
inline constexpr std::uint64_t kCameraTimeOffset = 108;   ///< `fog.w`

/// The 48 bytes `set_env` writes from offset 64 of the camera uniform. The time in `fog.w`
/// is written as 0 here and restored by the next `set_time`.
struct CameraEnv {
    std::array<float, 4> cam_pos{};
    std::array<float, 4> fog_color{};
    std::array<float, 4> fog{};

    static CameraEnv make(const glm::vec3& camera, bool mirrored, const glm::vec3& fog_color, bool fog_enabled,
                          float fog_start, float fog_end);
};
static_assert(sizeof(CameraEnv) == 48);

/// Bits of `MaterialUniform::params.w`, stored as a float.
inline constexpr float kMaterialUnlit = 1.0f;
inline constexpr float kMaterialDropBackFaces = 2.0f;

/// WGSL `Material` (32 bytes): texture multiplier and (water scroll, blended, alpha cutoff,
/// flags).
struct MaterialUniform {
    std::array<float, 4> base_color{1.0f, 1.0f, 1.0f, 1.0f};
    std::array<float, 4> params{0.0f, 0.0f, 0.0f, 0.0f};

    static MaterialUniform from(const zone::MaterialDef& material);
};
static_assert(sizeof(MaterialUniform) == 32);

/// Whether a shadow shader's fragment stage can discard a fragment of this material: its alpha
/// test can fail (a cutoff above zero, or a negative base alpha under a cutoff of zero), or the
/// shader drops back faces (`back_face_test`, the skin shadow shader) and the material asks for
/// it. Casters for which it cannot are drawn depth-only: the same depths, without a texture read.
bool shadow_may_discard(const MaterialUniform& material, bool back_face_test);

/// An axis-aligned box (world units).
struct ActorBounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};

    /// False only when all eight corners lie strictly outside one clip plane of `view_proj`; a
    /// corner on a plane counts as inside, and any non-finite clip coordinate keeps the box.
    bool visible(const glm::mat4& view_proj) const;
};

/// One draw of a world renderer: one sub-mesh of the mesh, in sub-mesh order.
struct DrawCall {
    std::vector<std::uint32_t> regions;  ///< BSP region ids (may be empty)
    std::size_t material = 0;            ///< index into the mesh's materials (limited when used)
    std::optional<ActorBounds> bounds;   ///< none: never frustum-culled
    std::uint32_t index_start = 0;
    std::uint32_t index_count = 0;
    glm::vec3 centre{0.0f};  ///< mean of the indexed positions, one per occurrence
};

/// A run of vertices [first, first + count) of the mesh.
struct VertexRange {
    std::size_t first = 0;
    std::size_t count = 0;

    bool contains(std::size_t v) const { return v >= first && v - first < count; }
};

/// The vertex ranges the mesh's morph-target primitives (those with targets) rewrite every
/// frame, clipped to the vertex list; a primitive starting past the end is left out (logged).
std::vector<VertexRange> morph_ranges(const zone::ZoneMesh& mesh);

/// One draw per sub-mesh. An index range reaching past the index list is shortened to it and a
/// vertex index past the vertex list is left out of the centre (both logged); a draw reaching
/// such an index, a non-finite position or a vertex of `moving` gets no bounds.
std::vector<DrawCall> build_draws(const zone::ZoneMesh& mesh, std::span<const VertexRange> moving);

/// Recomputes a draw's centre and bounds over new positions (vertices of morph ranges included).
void refit_draw(DrawCall& draw, std::span<const Vertex> vertices, std::span<const std::uint32_t> indices);

/// Where a draw's three lights are chosen: the centre of the first of its regions the mesh's
/// region table knows, else the draw's own centre.
glm::vec3 light_centre(const DrawCall& draw, const std::optional<zone::BspVisibility>& bsp);

/// Which BSP regions are drawn. Starts with every region visible.
class RegionVisibility {
public:
    /// Takes the camera's region and its visible list (none: every region visible). Nothing
    /// changes while the camera stays in the same region and the list stays present or absent:
    /// a new list for an unchanged region is not looked at. Returns whether the state changed.
    bool update(std::optional<std::uint32_t> camera_region, std::optional<std::span<const std::uint32_t>> regions);

    /// A draw is region-visible when it lists no region, every region is visible, or one of its
    /// regions is in the set.
    bool visible(std::span<const std::uint32_t> regions) const;

    std::optional<std::uint32_t> camera_region() const { return camera_region_; }

private:
    std::optional<std::uint32_t> camera_region_;
    std::optional<std::unordered_set<std::uint32_t>> set_;
};

/// The frame of a flip-book animation shown at `seconds`: floor(seconds x 1000 / delay) modulo
/// the frame count; frame 0 for no animation, no frames, a zero delay, or a time that is not a
/// finite number above zero.
std::size_t animation_frame(const material_animation::TextureAnimation* animation, float seconds);

/// The clip-space depth z / w of `centre`; 0 when |w| is 1e-8 or less.
float transparent_depth(const glm::mat4& view_proj, const glm::vec3& centre);

}  // namespace ov::render
