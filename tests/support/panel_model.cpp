/*
 * Writes two small glTF test models through GltfBuilder. Each one is four vertex positions with
 * matching normals and two triangles that share the 0-2 diagonal, added as accessors, one mesh,
 * one named node and a scene, then written out by write_gltf.
 */
#include "support/panel_model.hpp"

#include "support/gltf_builder.hpp"

namespace ov::test {

// Vertices run counter-clockwise seen from +z, so triangles 0-1-2 and 0-2-3 face the way the +z
// normals point.
std::filesystem::path write_panel_model(const std::filesystem::path& dir, const std::string& name, float width,
                                        float height) {
    GltfBuilder b;
    const int pos = b.vec3({{0, 0, 0}, {width, 0, 0}, {width, height, 0}, {0, height, 0}});
    const int nrm = b.vec3({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    const int idx = b.indices({0, 1, 2, 0, 2, 3});
    const int mesh = b.mesh("panel", {{"POSITION", pos}, {"NORMAL", nrm}}, idx);
    b.scene({b.node({{"name", "panel"}, {"mesh", mesh}})});
    return b.write_gltf(dir, name);
}

std::filesystem::path write_floor_zone(const std::filesystem::path& root, const std::string& zone, float side,
                                       float height) {
    GltfBuilder b;
    // Render space: game (x, y, z) is (y, z, x), so the floor lies in the x-z plane at y = height.
    const int pos = b.vec3({{0, height, 0}, {0, height, side}, {side, height, side}, {side, height, 0}});
    // Winding 0-1-2 in the x-z plane gives a +y face normal, matching these normals; with side
    // 200, render x and z both span 0 to 200.
    const int nrm = b.vec3({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    const int idx = b.indices({0, 1, 2, 0, 2, 3});
    const int mesh = b.mesh("floor", {{"POSITION", pos}, {"NORMAL", nrm}}, idx);
    b.scene({b.node({{"name", "floor"}, {"mesh", mesh}})});
    return b.write_gltf(root / "assets" / "zones" / zone, zone);
}

}  // namespace ov::test
