// The demo's forge: a stone hearth with glowing coals standing in the courtyard a few steps
// ahead and to the left of the player, between the archivist and the drillmaster, served by the scripted zone server's
// world-container feature. A click on it opens it with a lump of iron ore and a piece of coal inside; Combine turns
// them into an iron bar. Its model is written as the start-up zone's object "forge"
// (assets/zones/dunmere2/objects/forge.gltf); the ground object's id (its drop id) is 50, from
// the items/containers range 50..59.
#include <array>
#include <vector>

#include "gltf_build.hpp"
#include "scenario_items.hpp"

namespace ov::demo {
namespace {

using Json = GltfBuilder::Json;
using V3 = std::array<float, 3>;

struct Block {
    V3 lo, hi;
    int material;
};

// World units (a person is about six tall): a waist-high hearth, the coal bed on it and a stone
// back with a hood.
const std::array<double, 4> kColours[] = {{0.34, 0.32, 0.30, 1.0}, {1.0, 0.42, 0.08, 1.0}};
const Block kBlocks[] = {
    {{-2.2f, 0.0f, -1.5f}, {2.2f, 3.2f, 1.5f}, 0},  // hearth
    {{-1.8f, 3.2f, -1.1f}, {1.8f, 3.6f, 0.9f}, 1},  // coals
    {{-2.2f, 3.2f, 0.9f}, {2.2f, 6.4f, 1.5f}, 0},   // back
    {{-2.4f, 6.4f, -0.4f}, {2.4f, 7.0f, 1.7f}, 0},  // hood
};

Result<void> write_forge(const Context& ctx) {
    GltfBuilder b;
    auto& doc = b.doc();
    for (std::size_t i = 0; i < std::size(kColours); ++i)
        doc["materials"].push_back(
            {{"name", "forge_" + std::to_string(i)}, {"pbrMetallicRoughness", {{"baseColorFactor", kColours[i]}}}});
    Json primitives = Json::array();
    for (int material = 0; material < static_cast<int>(std::size(kColours)); ++material) {
        std::vector<float> pos, nrm, uv;
        std::vector<std::uint32_t> idx;
        for (const Block& block : kBlocks) {
            if (block.material != material) continue;
            // Each face: four corners, counter-clockwise seen from outside.
            for (std::size_t axis = 0; axis < 3; ++axis)
                for (int side = 0; side < 2; ++side) {
                    const std::size_t u = (axis + 1) % 3, v = (axis + 2) % 3;
                    const auto base = static_cast<std::uint32_t>(pos.size() / 3);
                    for (auto [cu, cv] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
                        V3 p{};
                        p[axis] = side ? block.hi[axis] : block.lo[axis];
                        p[u] = cu ? block.hi[u] : block.lo[u];
                        p[v] = cv ? block.hi[v] : block.lo[v];
                        pos.insert(pos.end(), p.begin(), p.end());
                        V3 n{};
                        n[axis] = side ? 1.0f : -1.0f;
                        nrm.insert(nrm.end(), n.begin(), n.end());
                        uv.insert(uv.end(), {static_cast<float>(cu), static_cast<float>(cv)});
                    }
                    if (side)
                        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
                    else
                        idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
                }
        }
        primitives.push_back(
            {{"attributes",
              {{"POSITION", b.floats(pos, 3, true)}, {"NORMAL", b.floats(nrm, 3)}, {"TEXCOORD_0", b.floats(uv, 2)}}},
             {"indices", b.indices(idx)},
             {"material", material}});
    }
    doc["meshes"].push_back({{"name", "forge"}, {"primitives", primitives}});
    doc["nodes"].push_back({{"name", "forge"}, {"mesh", 0}});
    doc["scenes"].push_back({{"nodes", {0}}});
    doc["scene"] = 0;
    return b.write(ctx.assets / "zones" / "dunmere2" / "objects", "forge");
}

const Register model("forge", write_forge);

// Server axes: the player stands at (0, 150) facing south (falling y); positive x is on the
// right. The forge stands in reach (100) and in sight, clear of the people's paths.
const RegisterScenarioPart forge_part("forge", [](Json& scenario) {
    scenario["objects"]["dunmere2"].push_back({{"id", 50},
                                               {"name", "FORGE_ACTORDEF"},
                                               {"x", -12.0},
                                               {"y", 123.0},
                                               {"z", 0.0},
                                               {"heading", 128.0},
                                               {"kind", 17}});
    Json make = slot_item(0, 1063, "Iron Bar", 553);
    make.erase("slot");
    scenario["world_containers"] = Json::array(
        {{{"object", 50},
          {"zone", "dunmere2"},
          {"type", 17},
          {"name", ""},
          {"icon", 0},
          {"items", Json::array({slot_item(0, 1061, "Iron Ore", 541), slot_item(1, 1062, "Lump of Coal", 547)})},
          {"combines", Json::array({{{"from", {1061, 1062}}, {"make", make}}})}}});
});

}  // namespace
}  // namespace ov::demo
