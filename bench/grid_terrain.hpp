// The generated terrain the collision, camera and brightness benchmarks share: 708 x 708 quads
// (1,002,528 triangles) of gently rolling ground, two units apart, with its collision index
// built and the outdoor light varying along x in the vertex colours' alpha.
#pragma once

#include <cmath>
#include <cstdint>

#include "world/zone_mesh.hpp"

namespace ov::bench {

constexpr int kTerrainQuads = 708;

inline const zone::ZoneMesh& grid_terrain() {
    static const zone::ZoneMesh mesh = [] {
        zone::ZoneMesh m;
        const int n = kTerrainQuads + 1;
        m.vertices.resize(std::size_t(n) * n);
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                auto& v = m.vertices[std::size_t(z) * n + x];
                v.position = {x * 2.0f, 4.0f * std::sin(x * 0.05f) * std::cos(z * 0.07f), z * 2.0f};
                v.color = {1.0f, 1.0f, 1.0f, 0.5f + 0.5f * std::sin(x * 0.1f)};
            }
        m.indices.reserve(std::size_t(kTerrainQuads) * kTerrainQuads * 6);
        for (int z = 0; z < kTerrainQuads; ++z)
            for (int x = 0; x < kTerrainQuads; ++x) {
                const auto a = std::uint32_t(z * n + x), b = a + 1, c = a + std::uint32_t(n), d = c + 1;
                m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
            }
        m.materials.resize(1);
        m.sub_meshes.push_back({{}, 0, 0, static_cast<std::uint32_t>(m.indices.size()), true});
        m.collision_index();
        return m;
    }();
    return mesh;
}

}  // namespace ov::bench
