#include "world/floor_index.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "world/zone_mesh.hpp"

namespace ov::zone {

namespace {

const std::array<float, 3>& pos(std::span<const render::Vertex> v, std::uint32_t i) { return v[i].position; }

// Minimum and maximum where a NaN operand never replaces a number.
float min_num(float a, float b) { return std::fmin(a, b); }
float max_num(float a, float b) { return std::fmax(a, b); }

// A key that orders floats by the IEEE total order (negative NaN first, positive NaN last).
std::int32_t total_order_key(float f) {
    auto bits = std::bit_cast<std::int32_t>(f);
    return bits ^ static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 31) >> 1);
}

// A triangle with what the build reads of it, computed once: its plan box and the sums of its
// vertices' x and z coordinates.
struct BuildItem {
    FloorTriangle tri;
    std::array<float, 4> box;  // min x, min z, max x, max z (NaN coordinates ignored)
    std::array<float, 2> sum;  // (a + b) + c on x and on z
};

FloorIndex build_node(std::vector<BuildItem> items) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    float min_x = inf, min_z = inf, max_x = -inf, max_z = -inf;
    for (const auto& it : items) {
        min_x = min_num(min_x, it.box[0]);
        min_z = min_num(min_z, it.box[1]);
        max_x = max_num(max_x, it.box[2]);
        max_z = max_num(max_z, it.box[3]);
    }
    const float mx = std::fabs(max_x - min_x) * 0.003f + 0.0001f;
    const float mz = std::fabs(max_z - min_z) * 0.003f + 0.0001f;

    FloorIndex node;
    node.bounds = {min_x - mx, min_z - mz, max_x + mx, max_z + mz};
    if (items.size() <= FloorIndex::kLeafSize) {
        node.triangles.reserve(items.size());
        for (const auto& it : items) node.triangles.push_back(it.tri);
        return node;
    }

    // Split at the median of the vertex-coordinate sums along the wider axis (ties: x).
    const std::size_t axis = (node.bounds[2] - node.bounds[0]) >= (node.bounds[3] - node.bounds[1]) ? 0 : 1;
    std::vector<std::pair<std::int32_t, std::uint32_t>> keyed(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        keyed[i] = {total_order_key(items[i].sum[axis]), static_cast<std::uint32_t>(i)};
    const std::size_t half = items.size() / 2;
    std::nth_element(keyed.begin(), keyed.begin() + static_cast<std::ptrdiff_t>(half), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<BuildItem> lower, upper;
    lower.reserve(half);
    upper.reserve(items.size() - half);
    for (std::size_t i = 0; i < keyed.size(); ++i) (i < half ? lower : upper).push_back(items[keyed[i].second]);
    keyed = {};
    items = {};
    node.children =
        std::make_unique<std::pair<FloorIndex, FloorIndex>>(build_node(std::move(lower)), build_node(std::move(upper)));
    return node;
}

// The candidate list of a mesh: its triangles range by range (or the whole index list for a
// mesh without ranges), trailing incomplete triples dropped.
std::vector<FloorTriangle> mesh_triangles(const ZoneMesh& mesh) {
    std::vector<FloorTriangle> out;
    const std::size_t count = mesh.indices.size();
    auto add_range = [&](std::size_t start, std::size_t end, std::optional<std::size_t> sub) {
        for (std::size_t i = start; i + 3 <= end; i += 3)
            out.push_back({sub, {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]}});
    };
    if (mesh.sub_meshes.empty()) {
        out.reserve(count / 3);
        add_range(0, count, std::nullopt);
        return out;
    }
    for (std::size_t s = 0; s < mesh.sub_meshes.size(); ++s) {
        const auto& sm = mesh.sub_meshes[s];
        const std::size_t start = std::min<std::size_t>(sm.index_start, count);
        const std::size_t end = std::min<std::size_t>(start + sm.index_count, count);
        add_range(start, end, s);
    }
    return out;
}

}  // namespace

FloorIndex FloorIndex::build(std::vector<FloorTriangle> triangles, std::span<const render::Vertex> vertices) {
    const auto n = vertices.size();
    std::vector<BuildItem> items;
    items.reserve(triangles.size());
    for (const auto& t : triangles) {
        const auto& v = t.vertices;
        if (v[0] >= n || v[1] >= n || v[2] >= n) continue;
        const auto &a = pos(vertices, v[0]), &b = pos(vertices, v[1]), &c = pos(vertices, v[2]);
        items.push_back({t,
                         {min_num(min_num(a[0], b[0]), c[0]), min_num(min_num(a[2], b[2]), c[2]),
                          max_num(max_num(a[0], b[0]), c[0]), max_num(max_num(a[2], b[2]), c[2])},
                         {(a[0] + b[0]) + c[0], (a[2] + b[2]) + c[2]}});
    }
    triangles = {};
    return build_node(std::move(items));
}

void FloorIndex::query(const PlanRect& r, std::vector<FloorTriangle>& out) const {
    // Written as "skip when" so that NaN bounds never skip a node.
    if (r[2] < bounds[0] || r[0] > bounds[2] || r[3] < bounds[1] || r[1] > bounds[3]) return;
    if (children) {
        children->first.query(r, out);
        children->second.query(r, out);
        return;
    }
    out.insert(out.end(), triangles.begin(), triangles.end());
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
    if (!floor_index)
        floor_index = std::make_shared<const FloorIndex>(FloorIndex::build(mesh_triangles(*this), vertices));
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
