// The start-up zone (assets/zones/dunmere2/dunmere2.gltf): a tiled floor, a wall, a pool of
// water and a zone line at the east edge, with the BSP files that mark the water region and
// the zone line.
//
// Regions (world coordinates, y up): x > 180 is region 3, the zone line to zone 2; otherwise
// z > 100 is region 2, water; the rest is region 1.
#include <stb_image_write.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "generator.hpp"

namespace ov::demo {
namespace {

using Json = nlohmann::ordered_json;

constexpr float kHalfSize = 200.0f;
constexpr int kTiles = 8;
constexpr float kZoneLineX = 180.0f;
constexpr float kWaterZ = 100.0f;

/// Vertex and index arrays of one primitive.
struct Prim {
    std::vector<float> pos, nrm, uv;
    std::vector<std::uint32_t> idx;

    /// A quad from corner `o` along edges `u` and `v` (counter-clockwise seen from u x v).
    void quad(std::array<float, 3> o, std::array<float, 3> u, std::array<float, 3> v, std::array<float, 3> n,
              float uv_scale) {
        const auto base = static_cast<std::uint32_t>(pos.size() / 3);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) {
            for (int k = 0; k < 3; ++k) pos.push_back(o[k] + c[0] * u[k] + c[1] * v[k]);
            nrm.insert(nrm.end(), n.begin(), n.end());
            uv.insert(uv.end(), {c[0] * uv_scale, c[1] * uv_scale});
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
};

class Writer {
public:
    Json doc = {{"asset", {{"version", "2.0"}, {"generator", "ov_demo_content"}}},
                {"scenes", Json::array()},
                {"nodes", Json::array()},
                {"meshes", Json::array()},
                {"materials", Json::array()},
                {"images", Json::array()},
                {"textures", Json::array()},
                {"accessors", Json::array()},
                {"bufferViews", Json::array()}};
    std::vector<std::uint8_t> bin;

    int accessor(const void* data, std::size_t bytes, int component, const char* type, std::size_t count) {
        while (bin.size() % 4) bin.push_back(0);
        const std::size_t offset = bin.size();
        bin.resize(offset + bytes);
        std::memcpy(bin.data() + offset, data, bytes);
        doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        doc["accessors"].push_back({{"bufferView", doc["bufferViews"].size() - 1},
                                    {"componentType", component},
                                    {"count", count},
                                    {"type", type}});
        return static_cast<int>(doc["accessors"].size() - 1);
    }
    Json primitive(const Prim& p, int material) {
        const int pos = accessor(p.pos.data(), p.pos.size() * 4, 5126, "VEC3", p.pos.size() / 3);
        std::array<float, 3> lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        for (std::size_t i = 0; i < p.pos.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], p.pos[i]);
            hi[i % 3] = std::max(hi[i % 3], p.pos[i]);
        }
        doc["accessors"][static_cast<std::size_t>(pos)]["min"] = lo;
        doc["accessors"][static_cast<std::size_t>(pos)]["max"] = hi;
        return {{"attributes",
                 {{"POSITION", pos},
                  {"NORMAL", accessor(p.nrm.data(), p.nrm.size() * 4, 5126, "VEC3", p.nrm.size() / 3)},
                  {"TEXCOORD_0", accessor(p.uv.data(), p.uv.size() * 4, 5126, "VEC2", p.uv.size() / 2)}}},
                {"indices", accessor(p.idx.data(), p.idx.size() * 4, 5125, "SCALAR", p.idx.size())},
                {"material", material}};
    }
    int material(Json m, const char* texture = nullptr) {
        if (texture) {
            doc["images"].push_back({{"uri", texture}});
            doc["textures"].push_back({{"source", doc["images"].size() - 1}});
            m["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", doc["textures"].size() - 1}};
        }
        doc["materials"].push_back(std::move(m));
        return static_cast<int>(doc["materials"].size() - 1);
    }
    void node(const std::string& name, const std::string& mesh_name, Json primitives) {
        doc["meshes"].push_back({{"name", mesh_name}, {"primitives", std::move(primitives)}});
        doc["nodes"].push_back({{"name", name}, {"mesh", doc["meshes"].size() - 1}});
    }
};

/// A small solid-colour PNG with a faint checker, so textures exist on disk.
Result<void> write_png(const std::filesystem::path& path, std::array<std::uint8_t, 3> rgb) {
    constexpr int kSide = 16;
    std::vector<std::uint8_t> px(kSide * kSide * 3);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < 3; ++c)
                px[std::size_t((y * kSide + x) * 3 + c)] =
                    std::uint8_t(rgb[std::size_t(c)] - (((x / 4 + y / 4) % 2) ? 12 : 0));
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), std::size_t(size));
        },
        &out, kSide, kSide, 3, px.data(), kSide * 3);
    return write_file(path, out);
}

Result<void> write_zone(const Context& ctx) {
    const auto dir = ctx.assets / "zones" / "dunmere2";
    Writer w;
    const int light =
        w.material({{"name", "floor_light"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.55, 0.5, 0.4, 1.0}}}}});
    const int dark =
        w.material({{"name", "floor_dark"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.4, 0.36, 0.3, 1.0}}}}});
    const int stone = w.material({{"name", "wall_stone"}, {"doubleSided", true}}, "stone.png");
    const int water = w.material({{"name", "pool"},
                                  {"alphaMode", "BLEND"},
                                  {"doubleSided", true},
                                  {"pbrMetallicRoughness", {{"baseColorFactor", {0.6, 0.8, 1.0, 0.6}}}},
                                  {"extras", {{"quorvane_collision_solid", false}}}},
                                 "water01.png");

    // Floor: alternating tiles, counter-clockwise seen from above (+y).
    Prim tiles[2];
    const float step = 2 * kHalfSize / kTiles;
    for (int i = 0; i < kTiles; ++i)
        for (int j = 0; j < kTiles; ++j)
            tiles[(i + j) % 2].quad({-kHalfSize + i * step, 0, -kHalfSize + j * step + step}, {step, 0, 0},
                                    {0, 0, -step}, {0, 1, 0}, 1.0f);
    w.node("floor", "region_1_2_3_floor", Json::array({w.primitive(tiles[0], light), w.primitive(tiles[1], dark)}));

    // A wall north of the start point, facing it.
    Prim wall;
    wall.quad({-40, 0, -60}, {80, 0, 0}, {0, 20, 0}, {0, 0, 1}, 4.0f);
    w.node("wall", "region_1_wall", Json::array({w.primitive(wall, stone)}));

    // The pool's surface, slightly above the floor, over the water region.
    Prim pool;
    pool.quad({-kHalfSize, 0.5f, kHalfSize}, {kZoneLineX + kHalfSize, 0, 0}, {0, 0, -(kHalfSize - kWaterZ)}, {0, 1, 0},
              8.0f);
    w.node("pool", "region_2_pool", Json::array({w.primitive(pool, water)}));

    w.doc["scenes"].push_back({{"nodes", {0, 1, 2}}});
    w.doc["scene"] = 0;
    w.doc["buffers"] = Json::array({{{"uri", "dunmere2.bin"}, {"byteLength", w.bin.size()}}});
    if (auto r = write_file(dir / "dunmere2.bin",
                            std::string_view(reinterpret_cast<const char*>(w.bin.data()), w.bin.size()));
        !r)
        return r;
    if (auto r = write_file(dir / "dunmere2.gltf", w.doc.dump(1)); !r) return r;
    if (auto r = write_png(dir / "stone.png", {150, 140, 125}); !r) return r;
    if (auto r = write_png(dir / "water01.png", {70, 110, 160}); !r) return r;

    // Node 0 splits at the zone line, node 2 at the water's edge.
    const std::string tree =
        "# demo zone regions\n"
        "1,0,0," +
        std::to_string(-kZoneLineX) +
        ",1,2\n"
        "3,Zoneline,Absolute,2\n"
        "0,0,1," +
        std::to_string(-kWaterZ) +
        ",3,4\n"
        "2,Water\n"
        "1\n";
    if (auto r = write_file(dir / "bsp_tree.txt", tree); !r) return r;
    Json regions = {{"region_count", 3}, {"regions", Json::array()}};
    const float centres[3][3] = {{0, 0, 0}, {0, 0, 150}, {190, 0, 0}};
    for (int r = 0; r < 3; ++r)
        regions["regions"].push_back({{"id", r + 1},
                                      {"bounds", {centres[r][0], centres[r][1], centres[r][2], 100}},
                                      {"byte_entries", true},
                                      {"visibility_lists", Json::array({{{"visible", {1, 2, 3}}}})}});
    return write_file(dir / "bsp_regions.json", regions.dump(1));
}

const Register reg("zone", write_zone);

}  // namespace
}  // namespace ov::demo
