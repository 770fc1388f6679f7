/*
 * Loads, combines and queries the world's static mesh. load picks the reader by file extension;
 * merge and append fold another mesh into this one by re-basing its indices, draw ranges,
 * materials and morph primitives; refresh_geometry and compute_bounds keep the bounds in step with
 * the vertices; the region queries look points up in the optional BSP data. Every change to the
 * geometry here empties the collision index, so the next collision query builds it from the new
 * vertices.
 */
#include "world/zone_mesh.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "common/ascii.hpp"

namespace ov::zone {

namespace {
/// Minimum and maximum that prefer a number over a NaN.
float num_min(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::min(a, b); }
// When both arguments are NaN, the result is NaN.
float num_max(float a, float b) { return std::isnan(a) ? b : std::isnan(b) ? a : std::max(a, b); }
}  // namespace

void ZoneMesh::grow_bounds(std::span<const render::Vertex> some, std::array<float, 3>& lo, std::array<float, 3>& hi) {
    for (const auto& v : some)
        for (int a = 0; a < 3; ++a) {
            lo[a] = num_min(lo[a], v.position[a]);
            hi[a] = num_max(hi[a], v.position[a]);
        }
}

void ZoneMesh::compute_bounds() {
    // The extremes let the first vertex set both bounds; with no vertices the bounds stay inverted
    // (min FLT_MAX, max -FLT_MAX), which is why merge and refresh_geometry call this only for a
    // non-empty mesh.
    std::array<float, 3> lo{FLT_MAX, FLT_MAX, FLT_MAX};
    std::array<float, 3> hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    grow_bounds(vertices, lo, hi);
    bounds_min = lo;
    bounds_max = hi;
}

Result<ZoneMesh> ZoneMesh::load(const std::string& path, const gltf::AssetFolders& folders) {
    const std::string lower = ascii::to_lower(path);
    // The suffix is tested on the lower-case copy, so "Terrain.GLB" goes to load_gltf; any other
    // name, including one without an extension, goes to load_json.
    auto ends_with = [&](std::string_view suffix) {
        return lower.size() >= suffix.size() && std::string_view(lower).substr(lower.size() - suffix.size()) == suffix;
    };
    if (ends_with(".gltf") || ends_with(".glb")) return load_gltf(path, folders);
    return load_json(path);
}

void ZoneMesh::merge(ZoneMesh other) {
    append(std::move(other));
    if (!vertices.empty()) compute_bounds();
}

void ZoneMesh::append(ZoneMesh other) {
    floor_index.reset();
    // Merged meshes (doors, objects, the collision copy) stay far below 2^32 vertices and
    // indices; the re-based values use u32 arithmetic like the indices themselves.
    const auto vb = static_cast<std::uint32_t>(vertices.size());
    const std::size_t mb = materials.size();
    const auto ib = static_cast<std::uint32_t>(indices.size());

    // A mesh with indices but no ranges first gets one range over all its indices with material 0,
    // so its triangles stay drawn and collision-solid once ranged triangles follow; 300 indices
    // give {material 0, start 0, count 300}.
    if (!indices.empty() && sub_meshes.empty()) sub_meshes.push_back({{}, 0, 0, ib, true});
    // Unranged indices of `other` get a range starting at ib with material mb, its own entry 0
    // after re-basing.
    if (!other.indices.empty() && other.sub_meshes.empty())
        sub_meshes.push_back({{}, mb, ib, static_cast<std::uint32_t>(other.indices.size()), true});

    for (auto& m : other.morph_primitives) {
        // Morph primitives point at vertices, so they shift by the old vertex count.
        m.first_vertex += vb;
        morph_primitives.push_back(std::move(m));
    }
    vertices.insert(vertices.end(), other.vertices.begin(), other.vertices.end());
    // Doors and objects are merged one copy at a time: an exact reserve would copy the whole
    // index list on every merge.
    if (indices.capacity() < indices.size() + other.indices.size())
        indices.reserve(std::max(indices.size() + other.indices.size(), 2 * indices.capacity()));
    // Each index is offset by the old vertex count: with 100 vertices already here, index 5 of
    // `other` becomes 105.
    for (std::uint32_t i : other.indices) indices.push_back(i + vb);
    // Ranges re-base both their material (by mb) and their start (by ib).
    for (auto& s : other.sub_meshes) {
        s.material += mb;
        s.index_start += ib;
        sub_meshes.push_back(std::move(s));
    }
    for (auto& m : other.materials) materials.push_back(std::move(m));
    // The combined mesh keeps no BSP data, so afterwards every region query, zone_line_at
    // included, gives nothing.
    bsp.reset();
    floor_index.reset();
}

void ZoneMesh::refresh_geometry() {
    floor_index.reset();
    if (!vertices.empty()) compute_bounds();
}

std::vector<render::Vertex> with_computed_normals(const std::vector<std::array<float, 3>>& positions,
                                                  const std::vector<std::array<float, 3>>& normals) {
    std::vector<render::Vertex> out(positions.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        out[i].position = positions[i];
        // A vertex without a given normal is treated as having a zero one and ends pointing up.
        const auto& n = i < normals.size() ? normals[i] : std::array<float, 3>{0, 0, 0};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A normal (0, 3, 4) of length 5 becomes (0, 0.6, 0.8).
        if (len > 1e-6f)
            out[i].normal = {n[0] / len, n[1] / len, n[2] / len};
        else
            out[i].normal = {0.0f, 1.0f, 0.0f};
    }
    return out;
}

std::optional<std::pair<std::uint32_t, std::span<const std::uint32_t>>> ZoneMesh::visible_regions_at(
    const std::array<float, 3>& point) const {
    if (!bsp) return std::nullopt;
    auto r = bsp->region_at(point);
    if (!r) return std::nullopt;
    return std::make_pair(*r, bsp->visible_set(*r));
}

std::optional<bool> ZoneMesh::water_region_at(const std::array<float, 3>& point) const {
    if (!bsp) return std::nullopt;
    auto r = bsp->region_at(point);
    if (!r) return std::nullopt;
    // A point inside the BSP but outside every region gives nothing, not false.
    return bsp->water_regions.count(*r) > 0;
}

std::optional<ZoneLine> ZoneMesh::zone_line_at(const std::array<float, 3>& point) const {
    if (!bsp) return std::nullopt;
    auto r = bsp->region_at(point);
    if (!r) return std::nullopt;
    // Only regions listed in zone_lines have a line; the line is returned as a copy.
    auto it = bsp->zone_lines.find(*r);
    if (it == bsp->zone_lines.end()) return std::nullopt;
    return it->second;
}

}  // namespace ov::zone
