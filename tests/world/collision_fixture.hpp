// Hand-built zone meshes for the collision, sight and movement tests (mesh axes: x and z
// horizontal, y up). Every added shape is its own draw range.
#pragma once

#include <array>
#include <vector>

#include "world/zone_mesh.hpp"

namespace ov::zone::test {

using P = std::array<float, 3>;

struct Surface {
    bool water = false;
    bool solid = true;
};

class MeshBuilder {
public:
    MeshBuilder() { mesh_.materials = {MaterialDef{}}; }

    /// Triangles (three points each) as one draw range.
    MeshBuilder& triangles(const std::vector<P>& points, Surface s = {}) {
        std::size_t material = 0;
        if (s.water) {
            MaterialDef m;
            m.water = true;
            mesh_.materials.push_back(m);
            material = mesh_.materials.size() - 1;
        }
        const auto start = static_cast<std::uint32_t>(mesh_.indices.size());
        for (const P& p : points) {
            render::Vertex v;
            v.position = p;
            mesh_.indices.push_back(static_cast<std::uint32_t>(mesh_.vertices.size()));
            mesh_.vertices.push_back(v);
        }
        mesh_.sub_meshes.push_back({{}, material, start, static_cast<std::uint32_t>(points.size()), s.solid});
        return *this;
    }
    /// A horizontal rectangle at height y.
    MeshBuilder& floor(float x0, float z0, float x1, float z1, float y, Surface s = {}) {
        return triangles({{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z0}, {x1, y, z1}, {x0, y, z1}}, s);
    }
    /// A vertical rectangle in the plane x = const.
    MeshBuilder& wall_x(float x, float z0, float z1, float y0, float y1, Surface s = {}) {
        return triangles({{x, y0, z0}, {x, y0, z1}, {x, y1, z1}, {x, y0, z0}, {x, y1, z1}, {x, y1, z0}}, s);
    }
    /// A vertical rectangle in the plane z = const.
    MeshBuilder& wall_z(float z, float x0, float x1, float y0, float y1, Surface s = {}) {
        return triangles({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y0, z}, {x1, y1, z}, {x0, y1, z}}, s);
    }
    ZoneMesh build() { return std::move(mesh_); }

private:
    ZoneMesh mesh_;
};

/// BSP data with one split plane nx*x + ny*y + nz*z + d: the front side is region 2 (or
/// outside every region when `front_outside`), the back side region 1; `water` regions listed.
inline BspVisibility two_regions(std::array<float, 4> plane, bool front_outside, std::vector<std::uint32_t> water) {
    BspVisibility b;
    BspNode::Split split;
    split.nx = plane[0];
    split.ny = plane[1];
    split.nz = plane[2];
    split.d = plane[3];
    split.front = front_outside ? -1 : 2;
    split.back = 1;
    b.nodes.push_back({split});
    b.nodes.push_back({BspNode::Leaf{1}});
    b.nodes.push_back({BspNode::Leaf{2}});
    b.water_regions.insert(water.begin(), water.end());
    b.sets = {{}, {1, 2}};
    b.set_of_region = {0, 1, 1};
    return b;
}

}  // namespace ov::zone::test
