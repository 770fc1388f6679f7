// The start-up zone: a flat, gently tiled floor at the path the client looks for first
// (assets/zones/dunmere2/dunmere2.gltf).
#include "gltf_build.hpp"

namespace ov::demo {
namespace {

// Floor size in render units and tiles per side (alternating colours need two materials).
constexpr float kHalfSize = 200.0f;
constexpr int kTiles = 8;

Result<void> write_zone(const Context& ctx) {
    GltfBuilder b;
    std::vector<float> pos[2], nrm[2], uv[2];
    std::vector<std::uint32_t> idx[2];
    const float step = 2 * kHalfSize / kTiles;
    for (int i = 0; i < kTiles; ++i) {
        for (int j = 0; j < kTiles; ++j) {
            int m = (i + j) % 2;
            auto base = static_cast<std::uint32_t>(pos[m].size() / 3);
            float x0 = -kHalfSize + i * step, z0 = -kHalfSize + j * step;
            for (auto [dx, dz] : {std::pair{0.f, 0.f}, {step, 0.f}, {step, step}, {0.f, step}}) {
                pos[m].insert(pos[m].end(), {x0 + dx, 0.0f, z0 + dz});
                nrm[m].insert(nrm[m].end(), {0.0f, 1.0f, 0.0f});
                uv[m].insert(uv[m].end(), {dx / step, dz / step});
            }
            // Counter-clockwise seen from above (+y).
            idx[m].insert(idx[m].end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    }
    auto& doc = b.doc();
    doc["materials"].push_back({{"name", "floor_light"},
                                {"pbrMetallicRoughness", {{"baseColorFactor", {0.55, 0.5, 0.4, 1.0}}}}});
    doc["materials"].push_back({{"name", "floor_dark"},
                                {"pbrMetallicRoughness", {{"baseColorFactor", {0.4, 0.36, 0.3, 1.0}}}}});
    GltfBuilder::Json prims = GltfBuilder::Json::array();
    for (int m = 0; m < 2; ++m) {
        prims.push_back({{"attributes",
                          {{"POSITION", b.floats(pos[m], 3, true)},
                           {"NORMAL", b.floats(nrm[m], 3)},
                           {"TEXCOORD_0", b.floats(uv[m], 2)}}},
                         {"indices", b.indices(idx[m])},
                         {"material", m}});
    }
    doc["meshes"].push_back({{"name", "floor"}, {"primitives", prims}});
    doc["nodes"].push_back({{"name", "floor"}, {"mesh", 0}});
    doc["scenes"].push_back({{"nodes", {0}}});
    doc["scene"] = 0;
    return b.write(ctx.assets / "zones" / "dunmere2", "dunmere2");
}

const Register reg("zone", write_zone);

}  // namespace
}  // namespace ov::demo
