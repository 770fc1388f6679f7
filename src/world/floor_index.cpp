#include "world/floor_index.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "world/zone_mesh.hpp"

namespace ov::zone {

namespace {

const std::array<float, 3>& pos(std::span<const render::Vertex> v, std::uint32_t i) { return v[i].position; }

// Minimum and maximum where a NaN operand never replaces a number: fmin and fmax, written out
// (as the C library computes them, signed zeros included) so that the build's loops inline them
// instead of calling the library for every coordinate.
inline float min_num(float a, float b) { return (a <= b || std::isnan(b)) ? a : b; }
inline float max_num(float a, float b) { return (a >= b || std::isnan(b)) ? a : b; }

// A key that orders floats by the IEEE total order (negative NaN first, positive NaN last).
std::int32_t total_order_key(float f) {
    auto bits = std::bit_cast<std::int32_t>(f);
    return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

// A triangle with what the build reads of it, computed once: its plan box, the ordering keys of
// the sums of its vertices' x and of their z, where it is in the candidate source (the list
// given to FloorIndex::build, or a mesh's index list) and its draw range. Items are split in
// place, so the whole build moves these 32 bytes per triangle and copies nothing else.
struct BuildItem {
    std::array<std::int32_t, 2> key;  // total-order keys of (a + b) + c on x and on z
    std::array<float, 4> box;         // min x, min z, max x, max z (NaN coordinates ignored)
    std::uint32_t at;                 // the candidate's position in its source
    std::uint32_t range;              // its draw range (kNoRange: none)
};

constexpr std::uint32_t kNoRange = std::numeric_limits<std::uint32_t>::max();

struct Builder {
    std::vector<BuildItem>& items;
    std::vector<FloorIndex::Node>& nodes;

    // Builds the node over items [lo, hi) and everything below it, depth first.
    void node(std::size_t lo, std::size_t hi) {
        constexpr float inf = std::numeric_limits<float>::infinity();
        float min_x = inf, min_z = inf, max_x = -inf, max_z = -inf;
        for (std::size_t k = lo; k < hi; ++k) {
            const auto& b = items[k].box;
            min_x = min_num(min_x, b[0]);
            min_z = min_num(min_z, b[1]);
            max_x = max_num(max_x, b[2]);
            max_z = max_num(max_z, b[3]);
        }
        const float mx = std::fabs(max_x - min_x) * 0.003f + 0.0001f;
        const float mz = std::fabs(max_z - min_z) * 0.003f + 0.0001f;
        const std::size_t at = nodes.size();
        FloorIndex::Node n;
        n.bounds = {min_x - mx, min_z - mz, max_x + mx, max_z + mz};
        n.first = static_cast<std::uint32_t>(lo);
        n.count = static_cast<std::uint32_t>(hi - lo);
        nodes.push_back(n);
        if (hi - lo <= FloorIndex::kLeafSize) return;

        // Split at the median of the vertex-coordinate sums along the wider axis (ties: x): the
        // element of rank n/2 in place, smaller keys before it.
        const std::size_t axis = (n.bounds[2] - n.bounds[0]) >= (n.bounds[3] - n.bounds[1]) ? 0 : 1;
        const std::size_t mid = lo + (hi - lo) / 2;
        const auto begin = items.begin();
        std::nth_element(begin + static_cast<std::ptrdiff_t>(lo), begin + static_cast<std::ptrdiff_t>(mid),
                         begin + static_cast<std::ptrdiff_t>(hi),
                         [axis](const BuildItem& a, const BuildItem& b) { return a.key[axis] < b.key[axis]; });
        nodes[at].count = 0;
        node(lo, mid);
        nodes[at].second = static_cast<std::uint32_t>(nodes.size());
        node(mid, hi);
    }
};

// Items from candidate triangles, each given as its vertex indices and where it came from;
// triangles naming a vertex outside the list are left out.
inline void add_item(std::vector<BuildItem>& items, std::span<const render::Vertex> vertices,
                     const std::array<std::uint32_t, 3>& v, std::uint32_t at, std::uint32_t range) {
    const auto n = vertices.size();
    if (v[0] >= n || v[1] >= n || v[2] >= n) return;
    const auto &a = pos(vertices, v[0]), &b = pos(vertices, v[1]), &c = pos(vertices, v[2]);
    items.push_back({{total_order_key((a[0] + b[0]) + c[0]), total_order_key((a[2] + b[2]) + c[2])},
                     {min_num(min_num(a[0], b[0]), c[0]), min_num(min_num(a[2], b[2]), c[2]),
                      max_num(max_num(a[0], b[0]), c[0]), max_num(max_num(a[2], b[2]), c[2])},
                     at,
                     range});
}

// The tree over the items; `triangle_of(item)` gives the candidate an item stands for, and
// `prefetch(item)` starts reading what it needs.
template <class TriangleOf, class Prefetch>
FloorIndex finish(std::vector<BuildItem>& items, TriangleOf&& triangle_of, Prefetch&& prefetch) {
    FloorIndex index;
    // A tree of leaves of 9 to 16 triangles has fewer than n / 4 nodes.
    index.nodes.reserve(items.size() / 4 + 1);
    Builder{items, index.nodes}.node(0, items.size());
    // The leaves cover the items in order, so their triangles are the items' in that order. The
    // split has scattered them over their source: each is asked for a few items ahead, so the
    // reads overlap instead of waiting on memory one by one.
    constexpr std::size_t kAhead = 16;
    index.triangles.reserve(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (k + kAhead < items.size()) prefetch(items[k + kAhead]);
        index.triangles.push_back(triangle_of(items[k]));
    }
    return index;
}

// The candidates of a mesh are its triangles range by range (or the whole index list for a
// mesh without ranges), trailing incomplete triples dropped: the list FloorIndex::build takes,
// walked here without being built.
FloorIndex build_for(const ZoneMesh& mesh) {
    const std::size_t count = mesh.indices.size();
    const std::uint32_t* indices = mesh.indices.data();
    std::vector<BuildItem> items;
    items.reserve(count / 3);
    auto add_range = [&](std::size_t start, std::size_t end, std::uint32_t range) {
        for (std::size_t i = start; i + 3 <= end; i += 3)
            add_item(items, mesh.vertices, {indices[i], indices[i + 1], indices[i + 2]}, static_cast<std::uint32_t>(i),
                     range);
    };
    if (mesh.sub_meshes.empty()) {
        add_range(0, count, kNoRange);
    } else {
        for (std::size_t s = 0; s < mesh.sub_meshes.size(); ++s) {
            const auto& sm = mesh.sub_meshes[s];
            const std::size_t start = std::min<std::size_t>(sm.index_start, count);
            const std::size_t end = std::min<std::size_t>(start + sm.index_count, count);
            add_range(start, end, static_cast<std::uint32_t>(s));
        }
    }
    return finish(
        items,
        [&](const BuildItem& item) {
            return FloorTriangle{item.range == kNoRange ? std::nullopt : std::optional<std::uint32_t>(item.range),
                                 {indices[item.at], indices[item.at + 1], indices[item.at + 2]}};
        },
        [&](const BuildItem& item) { __builtin_prefetch(indices + item.at); });
}

}  // namespace

FloorIndex FloorIndex::build(std::vector<FloorTriangle> triangles, std::span<const render::Vertex> vertices) {
    std::vector<BuildItem> items;
    items.reserve(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i)
        add_item(items, vertices, triangles[i].vertices, static_cast<std::uint32_t>(i), kNoRange);
    return finish(
        items, [&](const BuildItem& item) { return triangles[item.at]; },
        [&](const BuildItem& item) { __builtin_prefetch(triangles.data() + item.at); });
}

namespace {

// Depth first, first child before second. The median split halves every node, so the depth
// stays near log2 of the triangle count.
void query_node(const FloorIndex& index, std::uint32_t at, const PlanRect& r, std::vector<FloorTriangle>& out) {
    const FloorIndex::Node& node = index.nodes[at];
    const auto& b = node.bounds;
    // Written as "skip when" so that NaN bounds never skip a node.
    if (r[2] < b[0] || r[0] > b[2] || r[3] < b[1] || r[1] > b[3]) return;
    if (node.leaf()) {
        const auto leaf = index.leaf_triangles(node);
        out.insert(out.end(), leaf.begin(), leaf.end());
        return;
    }
    query_node(index, at + 1, r, out);
    query_node(index, node.second, r, out);
}

}  // namespace

void FloorIndex::query(const PlanRect& r, std::vector<FloorTriangle>& out) const {
    if (!nodes.empty()) query_node(*this, 0, r, out);
}

std::optional<float> height_on_triangle(const std::array<float, 3>& a, const std::array<float, 3>& b,
                                        const std::array<float, 3>& c, float x, float z) {
    const float det = (c[0] - b[0]) * (a[2] - c[2]) + (a[0] - c[0]) * (b[2] - c[2]);
    if (!(std::fabs(det) >= 1e-6f)) return std::nullopt;
    const float l0 = ((b[2] - c[2]) * (x - c[0]) + (c[0] - b[0]) * (z - c[2])) / det;
    const float l1 = ((c[2] - a[2]) * (x - c[0]) + (a[0] - c[0]) * (z - c[2])) / det;
    const float l2 = 1.0f - l0 - l1;
    if (!(l0 >= -0.001f && l1 >= -0.001f && l2 >= -0.001f)) return std::nullopt;
    return l2 * c[1] + (l1 * b[1] + l0 * a[1]);
}

const FloorIndex& ZoneMesh::collision_index() const {
    if (!floor_index) floor_index = std::make_shared<const FloorIndex>(build_for(*this));
    return *floor_index;
}

std::vector<FloorTriangle> ZoneMesh::collision_candidates(const PlanRect& rect) const {
    std::vector<FloorTriangle> out;
    collision_index().query(rect, out);
    return out;
}

namespace {

// Calls f(height, triangle) for every candidate over (x, z) whose vertices are in the list.
template <class F>
void for_each_height(const ZoneMesh& mesh, float x, float z, F&& f) {
    const auto n = mesh.vertices.size();
    for (const auto& t : mesh.collision_candidates({x, z, x, z})) {
        if (t.vertices[0] >= n || t.vertices[1] >= n || t.vertices[2] >= n) continue;
        if (auto h = height_on_triangle(mesh.vertices[t.vertices[0]].position, mesh.vertices[t.vertices[1]].position,
                                        mesh.vertices[t.vertices[2]].position, x, z))
            f(*h, t);
    }
}

void raise(std::optional<float>& slot, float h) { slot = slot ? max_num(*slot, h) : h; }
void lower(std::optional<float>& slot, float h) { slot = slot ? min_num(*slot, h) : h; }

}  // namespace

std::optional<float> ZoneMesh::floor_at(float x, float z, float y) const {
    std::optional<float> highest_below, lowest;
    const float limit = y + 6.0f;
    for_each_height(*this, x, z, [&](float h, const FloorTriangle& t) {
        if (t.sub_mesh && !(*t.sub_mesh < sub_meshes.size() && sub_meshes[*t.sub_mesh].collision_solid)) return;
        if (h <= limit) raise(highest_below, h);
        lower(lowest, h);
    });
    return highest_below ? highest_below : lowest;
}

SurfaceHeights ZoneMesh::surfaces_below(float x, float z, float limit) const {
    SurfaceHeights s;
    for_each_height(*this, x, z, [&](float h, const FloorTriangle& t) {
        if (!t.sub_mesh || *t.sub_mesh >= sub_meshes.size()) return;
        const SubMesh& sm = sub_meshes[*t.sub_mesh];
        const bool water = sm.material < materials.size() && materials[sm.material].water;
        if (water) {
            raise(s.water, h);
            return;
        }
        if (!sm.collision_solid) return;
        lower(s.lowest, h);
        if (h <= limit) raise(s.below, h);
    });
    return s;
}

std::pair<std::optional<float>, std::optional<float>> ZoneMesh::floor_and_water(float x, float z, float y) const {
    const SurfaceHeights s = surfaces_below(x, z, y + 6.0f);
    return {s.below ? s.below : s.lowest, s.water};
}

}  // namespace ov::zone
