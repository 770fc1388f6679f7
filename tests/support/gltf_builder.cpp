/*
 * Builds a glTF document in memory. Each accessor call appends its bytes to the one binary buffer
 * `bin` and adds a buffer view and an accessor to `doc`. The other adders push JSON entries and
 * return their array index for later references. Buffer views all name buffer 0, whose entry is
 * only added at write time. Both writers work on a copy of the document, so one builder can be
 * written in both forms.
 */
#include "support/gltf_builder.hpp"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace ov::test {

GltfBuilder::GltfBuilder() {
    doc = Json::object();
    doc["asset"] = {{"version", "2.0"}};
    for (const char* k : {"buffers", "bufferViews", "accessors", "meshes", "nodes", "materials", "scenes"})
        doc[k] = Json::array();
}

// Pads the buffer to a multiple of 4 first, so every byteOffset is 4-aligned; e.g. after a 6-byte
// accessor the next one starts at offset 8. `count` is taken as given and not checked against
// `bytes`.
int GltfBuilder::accessor(const void* data, std::size_t bytes, int component_type, const char* type, std::size_t count,
                          bool normalized) {
    while (bin.size() % 4) bin.push_back(0);
    const std::size_t offset = bin.size();
    const auto* p = static_cast<const std::uint8_t*>(data);
    bin.insert(bin.end(), p, p + bytes);
    doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
    Json acc = {{"bufferView", doc["bufferViews"].size() - 1},
                {"componentType", component_type},
                {"count", count},
                {"type", type}};
    if (normalized) acc["normalized"] = true;
    doc["accessors"].push_back(acc);
    return static_cast<int>(doc["accessors"].size() - 1);
}

int GltfBuilder::vec3(const std::vector<Vec3>& v) {
    int a = accessor(v.data(), v.size() * 12, 5126, "VEC3", v.size());
    // POSITION accessors need min and max; harmless on the others.
    Vec3 lo{0, 0, 0}, hi{0, 0, 0};
    // Bounds are taken per component, starting from the first vertex; an empty vector leaves both
    // at zero. E.g. (0,0,0), (0.5,0,0), (0,0,0.5) give min (0,0,0) and max (0.5,0,0.5).
    for (std::size_t i = 0; i < v.size(); ++i)
        for (int k = 0; k < 3; ++k) {
            lo[k] = i == 0 ? v[i][k] : std::min(lo[k], v[i][k]);
            hi[k] = i == 0 ? v[i][k] : std::max(hi[k], v[i][k]);
        }
    doc["accessors"][static_cast<std::size_t>(a)]["min"] = lo;
    doc["accessors"][static_cast<std::size_t>(a)]["max"] = hi;
    return a;
}
int GltfBuilder::vec2(const std::vector<std::array<float, 2>>& v) {
    return accessor(v.data(), v.size() * 8, 5126, "VEC2", v.size());
}
int GltfBuilder::vec4(const std::vector<std::array<float, 4>>& v) {
    return accessor(v.data(), v.size() * 16, 5126, "VEC4", v.size());
}
int GltfBuilder::scalars(const std::vector<float>& v) {
    return accessor(v.data(), v.size() * 4, 5126, "SCALAR", v.size());
}
int GltfBuilder::indices(const std::vector<std::uint32_t>& v) {
    return accessor(v.data(), v.size() * 4, 5125, "SCALAR", v.size());
}

int GltfBuilder::material(Json m) {
    doc["materials"].push_back(std::move(m));
    return static_cast<int>(doc["materials"].size() - 1);
}

// Each call adds a new image and texture, even for a URI already added. The texture's source is
// the image just pushed.
int GltfBuilder::texture(const std::string& uri) {
    if (!doc.contains("images")) doc["images"] = Json::array();
    if (!doc.contains("textures")) doc["textures"] = Json::array();
    doc["images"].push_back({{"uri", uri}});
    doc["textures"].push_back({{"source", doc["images"].size() - 1}});
    return static_cast<int>(doc["textures"].size() - 1);
}

int GltfBuilder::mesh(const std::string& name, Json attributes, int indices, int material) {
    Json prim = {{"attributes", std::move(attributes)}};
    if (indices >= 0) prim["indices"] = indices;
    if (material >= 0) prim["material"] = material;
    Json m = {{"primitives", Json::array({prim})}};
    if (!name.empty()) m["name"] = name;
    return mesh_json(std::move(m));
}

int GltfBuilder::mesh_json(Json m) {
    doc["meshes"].push_back(std::move(m));
    return static_cast<int>(doc["meshes"].size() - 1);
}

int GltfBuilder::node(Json n) {
    doc["nodes"].push_back(std::move(n));
    return static_cast<int>(doc["nodes"].size() - 1);
}

void GltfBuilder::scene(std::vector<int> roots) {
    doc["scenes"].push_back({{"nodes", roots}});
    doc["scene"] = doc["scenes"].size() - 1;
}

// Makes a right triangle with legs of 0.5 along x and z, placed by `translation` on its node; e.g.
// x = 2 gives (2,0,0), (2.5,0,0), (2,0,0.5).
int GltfBuilder::triangle_node(const std::string& node_name, const std::string& mesh_name, float x, Vec3 translation,
                               int material) {
    int pos = vec3({{x, 0, 0}, {x + 0.5f, 0, 0}, {x, 0, 0.5f}});
    int m = mesh(mesh_name, {{"POSITION", pos}}, -1, material);
    Json n = {{"mesh", m}, {"translation", translation}};
    if (!node_name.empty()) n["name"] = node_name;
    return node(std::move(n));
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::filesystem::path GltfBuilder::write_gltf(const std::filesystem::path& dir, const std::string& name) const {
    // Works on a copy so that repeated writes never add buffers to `doc`.
    Json d = doc;
    d["buffers"] = Json::array({{{"uri", name + ".bin"}, {"byteLength", bin.size()}}});
    write_bytes(dir / (name + ".bin"), std::string(bin.begin(), bin.end()));
    write_bytes(dir / (name + ".gltf"), d.dump());
    return dir / (name + ".gltf");
}

std::filesystem::path GltfBuilder::write_glb(const std::filesystem::path& dir, const std::string& name) const {
    Json d = doc;
    d["buffers"] = Json::array({{{"byteLength", bin.size()}}});
    std::string json = d.dump();
    while (json.size() % 4) json.push_back(' ');
    std::string data(bin.begin(), bin.end());
    while (data.size() % 4) data.push_back('\0');
    std::string out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    out += "glTF";
    u32(2);
    // 12-byte file header, then an 8-byte length-and-type header and padded body for each chunk;
    // e.g. 100 bytes of JSON and 36 of data give 164.
    u32(static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + data.size()));
    u32(static_cast<std::uint32_t>(json.size()));
    out += "JSON";
    out += json;
    u32(static_cast<std::uint32_t>(data.size()));
    out += std::string("BIN\0", 4);
    out += data;
    write_bytes(dir / (name + ".glb"), out);
    return dir / (name + ".glb");
}

}  // namespace ov::test
