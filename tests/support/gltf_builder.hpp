// Builds small glTF documents in code for loader tests and benchmarks: accessors are appended
// to one binary buffer, and the document is written as ".gltf" + ".bin" or as one ".glb".
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace ov::test {

class GltfBuilder {
public:
    using Json = nlohmann::ordered_json;
    using Vec3 = std::array<float, 3>;

    GltfBuilder();

    /// Raw accessor over bytes appended to the buffer (4-byte aligned).
    int accessor(const void* data, std::size_t bytes, int component_type, const char* type, std::size_t count,
                 bool normalized = false);
    int vec3(const std::vector<Vec3>& v);
    int vec2(const std::vector<std::array<float, 2>>& v);
    int vec4(const std::vector<std::array<float, 4>>& v);
    int scalars(const std::vector<float>& v);
    int indices(const std::vector<std::uint32_t>& v);

    int material(Json m);
    /// An image by URI with a texture on it; gives the texture index.
    int texture(const std::string& uri);
    /// A mesh of one primitive; `material` -1 for none, `indices` -1 for none.
    int mesh(const std::string& name, Json primitive_attributes, int indices = -1, int material = -1);
    int mesh_json(Json mesh);
    int node(Json node);
    /// A scene with these root nodes, made the default scene.
    void scene(std::vector<int> roots);

    /// One triangle at x offset `x`, in its own mesh and node; gives the node index.
    int triangle_node(const std::string& node_name, const std::string& mesh_name, float x, Vec3 translation,
                      int material = -1);

    Json doc;
    std::vector<std::uint8_t> bin;

    /// Writes `dir/name.gltf` and `dir/name.bin`; gives the .gltf path.
    std::filesystem::path write_gltf(const std::filesystem::path& dir, const std::string& name) const;
    /// Writes `dir/name.glb` with the buffer as its binary chunk.
    std::filesystem::path write_glb(const std::filesystem::path& dir, const std::string& name) const;
};

/// Writes a whole file, creating its folders.
void write_bytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace ov::test
