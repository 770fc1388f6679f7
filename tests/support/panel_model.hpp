// A one-panel glTF model (two triangles, normals facing +z) for the door, ground-object and zone
// load tests and benchmarks: `width` along x from 0, `height` along y from 0, at z = 0. And a
// level floor as a zone's terrain, where the zone load looks for it.
#pragma once

#include <filesystem>
#include <string>

namespace ov::test {

/// Writes `dir/name.gltf` (+ .bin); gives the .gltf path.
std::filesystem::path write_panel_model(const std::filesystem::path& dir, const std::string& name, float width = 2.0f,
                                        float height = 4.0f);

/// Writes `root/assets/zones/<zone>/<zone>.gltf`: a level square floor from game (0, 0) to
/// (`side`, `side`) at game height `height`; gives the .gltf path.
std::filesystem::path write_floor_zone(const std::filesystem::path& root, const std::string& zone, float side = 200.0f,
                                       float height = 5.0f);

}  // namespace ov::test
