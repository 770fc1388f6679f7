// The collision index of a zone mesh: a two-dimensional (x, z) tree over the mesh's triangles
// whose leaves hold at most 16 triangles. It only answers which triangles may lie over or
// under a rectangle; the queries decide heights triangle by triangle.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "world/vertex.hpp"

namespace ov::zone {

/// One collision candidate: three vertex indices (in index-list order) and the draw range
/// they came from (absent for a mesh without draw ranges). 20 bytes: an index holds one per
/// triangle of the zone.
struct FloorTriangle {
    std::optional<std::uint32_t> sub_mesh;
    std::array<std::uint32_t, 3> vertices{0, 0, 0};

    bool operator==(const FloorTriangle&) const = default;
};

/// A rectangle on the mesh's horizontal plane: min x, min z, max x, max z.
using PlanRect = std::array<float, 4>;

/// The tree, immutable once built, in two flat arrays: nodes in depth-first order (node 0 is the
/// root, an inner node's first child follows it) and the triangles of the leaves, leaf by leaf.
struct FloorIndex {
    static constexpr std::size_t kLeafSize = 16;

    struct Node {
        PlanRect bounds{0, 0, 0, 0};  ///< the node's extent with a small margin
        std::uint32_t first = 0;      ///< leaves: where their triangles start in `triangles`
        std::uint32_t count = 0;      ///< leaves: how many they hold (at most kLeafSize)
        std::uint32_t second = 0;     ///< inner nodes: the second child; 0 in a leaf

        bool leaf() const { return second == 0; }
    };

    std::vector<Node> nodes;
    std::vector<FloorTriangle> triangles;  ///< only the leaves hold triangles

    /// Builds the tree over `triangles`. Triangles naming a vertex outside `vertices` are
    /// left out, so neither the build nor a query ever reads past the vertex list.
    static FloorIndex build(std::vector<FloorTriangle> triangles, std::span<const render::Vertex> vertices);

    /// Appends the triangles of every leaf whose bounds overlap `rect` (touching counts).
    void query(const PlanRect& rect, std::vector<FloorTriangle>& out) const;

    /// A leaf's triangles.
    std::span<const FloorTriangle> leaf_triangles(const Node& leaf) const {
        return std::span(triangles).subspan(leaf.first, leaf.count);
    }
};

/// What lies at a horizontal point (see ZoneMesh::surfaces_below).
struct SurfaceHeights {
    std::optional<float> below;   ///< highest solid, non-water surface at or under the limit
    std::optional<float> lowest;  ///< lowest solid, non-water surface at any height
    std::optional<float> water;   ///< highest water surface at any height

    bool operator==(const SurfaceHeights&) const = default;
};

/// Height of triangle (a, b, c) at the horizontal point (x, z), or nothing when the point is
/// not over it (with 0.001 of slack on the barycentric weights, so points on a shared edge hit
/// both neighbours) or the triangle is vertical or degenerate in plan.
std::optional<float> height_on_triangle(const std::array<float, 3>& a, const std::array<float, 3>& b,
                                        const std::array<float, 3>& c, float x, float z);

}  // namespace ov::zone
