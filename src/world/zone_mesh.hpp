// zone::ZoneMesh: the one static-mesh type of the world (zone terrain, merged doors, merged
// ground objects), in the form the world renderer uploads, with draw ranges, materials,
// morph primitives, optional BSP regions and a lazily built collision index.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "world/floor_index.hpp"
#include "world/material_animation.hpp"
#include "world/morph.hpp"
#include "world/vertex.hpp"
#include "world/zone_bsp.hpp"
#include "world/zvf_shading.hpp"

namespace ov::gltf {
class AssetFolders;
struct Document;
struct Material;
struct Node;
}  // namespace ov::gltf

namespace ov::zone {

/// One draw range over a mesh's indices.
struct SubMesh {
    std::vector<std::uint32_t> region_ids;  ///< BSP regions of the range (from the glTF mesh name)
    std::size_t material = 0;               ///< position in ZoneMesh::materials
    std::uint32_t index_start = 0;
    std::uint32_t index_count = 0;
    bool collision_solid = true;  ///< false: collision queries skip these triangles

    bool operator==(const SubMesh&) const = default;
};

/// One material of a zone mesh or skinned model.
struct MaterialDef {
    std::optional<zvf_shading::Material> zvf;
    std::optional<material_animation::TextureAnimation> texture_animation;
    std::optional<std::filesystem::path> texture;  ///< base-colour texture file
    std::array<float, 4> base_color{0.8f, 0.8f, 0.8f, 1.0f};
    float alpha_cutoff = 0.5f;  ///< 0 for opaque materials
    bool double_sided = true;
    bool unlit = false;
    bool water = false;
    bool translucent = false;

    /// Entry 0 of a glTF-loaded mesh.
    static MaterialDef gltf_default() { return {}; }
    /// Entry 0 of a legacy JSON mesh.
    static MaterialDef legacy_default() {
        MaterialDef m;
        m.base_color = {0.42f, 0.45f, 0.30f, 1.0f};
        return m;
    }

    bool operator==(const MaterialDef&) const = default;
};

class ZoneMesh {
public:
    std::vector<render::Vertex> vertices;
    std::vector<std::uint32_t> indices;  ///< triangle list over `vertices`
    std::vector<SubMesh> sub_meshes;
    std::vector<MaterialDef> materials;  ///< entry 0 exists after every load
    std::vector<morph::MorphPrimitive> morph_primitives;
    std::optional<BspVisibility> bsp;
    /// The collision index: empty until the first collision query builds it; shared (not
    /// rebuilt) by clones taken after that; emptied by merge and refresh_geometry.
    mutable std::shared_ptr<const FloorIndex> floor_index;
    std::array<float, 3> bounds_min{0.0f, 0.0f, 0.0f};
    std::array<float, 3> bounds_max{0.0f, 0.0f, 0.0f};

    ZoneMesh() = default;
    ZoneMesh(ZoneMesh&&) = default;
    ZoneMesh& operator=(ZoneMesh&&) = default;

    /// Loads ".gltf"/".glb" files (extension compared in ASCII lower case) with load_gltf,
    /// any other path with load_json.
    static Result<ZoneMesh> load(const std::string& path, const gltf::AssetFolders& folders);
    /// glTF terrain, door or object model; also reads the BSP files of the file's folder. Its
    /// buffers and textures are taken only from inside `folders` (gltf::load, base_color_file);
    /// textures left out are logged once for the file on `ov_client::zone`.
    static Result<ZoneMesh> load_gltf(const std::string& path, const gltf::AssetFolders& folders);
    /// The legacy JSON mesh ({"verts": [x, y, z, ...] z up, "inds": [...]}).
    static Result<ZoneMesh> load_json(const std::string& path);

    /// An independent deep copy; a built collision index is shared, not rebuilt.
    ZoneMesh clone() const { return ZoneMesh(*this); }

    /// Appends `other` (its materials, ranges, morph primitives and geometry, re-based); the
    /// result has no BSP data and an empty collision index.
    void merge(ZoneMesh other);
    /// `merge` without the bounds: for one mesh built from many copies, which then computes its
    /// bounds once (a bound pass per copy would make the build quadratic in the copies).
    void append(ZoneMesh other);
    /// After vertices were moved in place: empties the collision index, recomputes bounds.
    void refresh_geometry();
    /// Bounds over all vertex positions (NaN components never replace a bound).
    void compute_bounds();
    /// Widens `lo` and `hi` by the positions of `some` by the same rule, for loaders that meet
    /// their vertices a block at a time (start from FLT_MAX and -FLT_MAX).
    static void grow_bounds(std::span<const render::Vertex> some, std::array<float, 3>& lo, std::array<float, 3>& hi);

    /// Region queries on the BSP data. Nothing without BSP data, for a non-finite point,
    /// or when the point lies in no region.
    std::optional<std::pair<std::uint32_t, std::span<const std::uint32_t>>> visible_regions_at(
        const std::array<float, 3>& point) const;
    std::optional<bool> water_region_at(const std::array<float, 3>& point) const;
    std::optional<ZoneLine> zone_line_at(const std::array<float, 3>& point) const;

    // Collision queries (mesh axes: x and z horizontal, y up). The first one builds the
    // collision index; all are otherwise read-only.

    /// The index, built now if it is not yet.
    const FloorIndex& collision_index() const;
    /// Copies of the triangles of every index leaf overlapping the rectangle (min x, min z,
    /// max x, max z); may include triangles outside it.
    std::vector<FloorTriangle> collision_candidates(const PlanRect& rect) const;
    /// The highest collision surface at or under y + 6, else the lowest one above; counts
    /// triangles without a draw range and collision-solid water.
    std::optional<float> floor_at(float x, float z, float y) const;
    /// Solid non-water surfaces (at or under `limit`, and the lowest) and the highest water
    /// surface at (x, z); triangles without a draw range are not considered.
    SurfaceHeights surfaces_below(float x, float z, float limit) const;
    /// The floor rule of floor_at over surfaces_below(x, z, y + 6), and the water height.
    std::pair<std::optional<float>, std::optional<float>> floor_and_water(float x, float z, float y) const;

    /// Whether a solid, non-water surface cuts the segment (ignoring contact within 0.001 of
    /// `from` and 0.05 of `to`).
    bool segment_occluded(const std::array<float, 3>& from, const std::array<float, 3>& to) const;
    /// How far along the boom from `anchor` toward `camera` a camera of `radius` may go
    /// without entering walls, unsupported space or the outside of the BSP regions.
    std::array<float, 3> clip_camera_segment(const std::array<float, 3>& anchor, const std::array<float, 3>& camera,
                                             float radius) const;
    /// Where a sphere of radius 1 moving from `from` toward `eye` stops, 0.001 before touching
    /// a surface; `eye` itself when nothing is hit or an input is not finite.
    std::array<float, 3> clip_first_person_eye(const std::array<float, 3>& from, const std::array<float, 3>& eye) const;

    /// Whether a body of radius 1.75 moving on the plan from `from` to `to` (mesh x, z) hits a
    /// wall (a surface steeper than 60 degrees) cut by the slice 6 units above `feet`.
    bool wall_blocked(std::array<float, 2> from, std::array<float, 2> to, float feet) const;
    /// Lifts an actor whose feet (`origin` − `offset`) sank into a floor to rest 0.001 above it.
    float supported_actor_origin(float x, float z, float origin, float offset) const;

    // Brightness from the baked outdoor-light weight (the fourth baked-light component).

    /// The brightness of the first shading triangle (solid, not water) a sphere of radius 0.5
    /// swept from `from` to `to` touches; nothing when none is or a point is not finite.
    std::optional<float> source_triangle_brightness(const std::array<float, 3>& from,
                                                    const std::array<float, 3>& to) const;
    /// The brightness (0.1..1) under an actor of centre `centre` and bounding radius `radius`,
    /// from up to eight probes; 1 when none meets a surface; nothing for a point that is not
    /// finite or a radius that is not finite or is negative.
    std::optional<float> source_actor_brightness(const std::array<float, 3>& centre, float radius) const;

private:
    ZoneMesh(const ZoneMesh&) = default;
    ZoneMesh& operator=(const ZoneMesh&) = default;
};

/// Whether a material name marks a legacy translucent material ("t25_", "t50_", "t75_",
/// compared in ASCII lower case).
bool is_legacy_translucent_material(const std::optional<std::string>& name);

/// Whether a material's name or texture file name marks water.
bool is_water_texture(std::string_view file_name);

/// BSP region ids from a mesh name beginning "region_" ("region_12_0_7_floor" gives 12, 7).
std::vector<std::uint32_t> parse_region_ids(std::string_view mesh_name);

/// The collision flag from a material's extras (`quorvane_collision_solid`); true without
/// extras or without the key.
Result<bool> material_collision_solid(const gltf::Material* material);

/// Appends one node's primitives to the mesh arrays (vertices under transform `m`, column-
/// major 4x4), with one sub-mesh per primitive that has indices and one morph primitive per
/// primitive with morph targets.
/// When `bounds` is given it takes in the positions of the added vertices, as compute_bounds
/// would, while they are at hand.
struct GrowingBounds {
    std::array<float, 3> lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::max()};
    std::array<float, 3> hi{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                            std::numeric_limits<float>::lowest()};
};
Result<void> add_gltf_node(const gltf::Document& doc, std::size_t node_index, const std::array<float, 16>& m,
                           const morph::Tracks& tracks, ZoneMesh& mesh, GrowingBounds* bounds = nullptr);

/// Vertices from positions and their accumulated face normals: each normal is normalized,
/// or (0, 1, 0) when too short.
std::vector<render::Vertex> with_computed_normals(const std::vector<std::array<float, 3>>& positions,
                                                  const std::vector<std::array<float, 3>>& normals);

}  // namespace ov::zone
