// A one-panel glTF model (two triangles, normals facing +z) for the door, ground-object and zone
// load tests and benchmarks: `width` along x from 0, `height` along y from 0, at z = 0.
#pragma once

#include <filesystem>
#include <string>

namespace ov::test {

/// Writes `dir/name.gltf` (+ .bin); gives the .gltf path.
std::filesystem::path write_panel_model(const std::filesystem::path& dir, const std::string& name, float width = 2.0f,
                                        float height = 4.0f);

}  // namespace ov::test
