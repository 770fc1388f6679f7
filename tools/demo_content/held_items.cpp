// Held-item models: rigid glTF meshes without a skin, drawn at a character's "r_point" or
// "l_point". Written as assets/weapons/it<number>.gltf: a sword ("it1", its blade along y so it
// hangs as modelled) and a round-ish shield ("it2"), and a spear lying along x ("it3", which the
// client turns by half a turn about z to put it in the hand).
#include <array>
#include <vector>

#include "gltf_build.hpp"

namespace ov::demo {
namespace {

using Json = GltfBuilder::Json;
using V3 = std::array<float, 3>;

// An axis-aligned box given by two opposite corners; material indexes the item's colours.
struct Part {
    V3 lo, hi;
    int material;
};

// name is the file stem and the mesh and node name; each colour becomes one material, in order.
struct HeldItem {
    const char* name;
    std::vector<std::array<double, 4>> colours;
    std::vector<Part> parts;
};

// Sizes in the characters' model units (a character is five units tall).
const HeldItem kHeldItems[] = {
    {"it1",
     {{0.8, 0.82, 0.86, 1.0}, {0.35, 0.22, 0.1, 1.0}},
     {{{-0.07f, 0.2f, -0.03f}, {0.07f, 2.2f, 0.03f}, 0},
      {{-0.3f, 0.12f, -0.06f}, {0.3f, 0.2f, 0.06f}, 1},
      {{-0.05f, -0.3f, -0.05f}, {0.05f, 0.12f, 0.05f}, 1}}},
    {"it2",
     {{0.55, 0.15, 0.12, 1.0}, {0.75, 0.65, 0.3, 1.0}},
     {{{-0.6f, -0.7f, 0.0f}, {0.6f, 0.7f, 0.1f}, 0}, {{-0.14f, -0.14f, 0.1f}, {0.14f, 0.14f, 0.18f}, 1}}},
    {"it3",
     {{0.45, 0.3, 0.15, 1.0}, {0.7, 0.7, 0.75, 1.0}},
     {{{-2.4f, -0.04f, -0.04f}, {2.0f, 0.04f, 0.04f}, 0}, {{2.0f, -0.1f, -0.06f}, {2.6f, 0.1f, 0.06f}, 1}}},
};

// Makes one primitive per material from all boxes of that material. Each box adds 24 vertices
// (four a face, not shared, so each face keeps its own normal) and 36 indices. The sword's
// material 1 has two boxes, so 48 vertices and 72 indices.
Result<void> write_item(const Context& ctx, const HeldItem& item) {
    GltfBuilder b;
    auto& doc = b.doc();
    for (std::size_t i = 0; i < item.colours.size(); ++i)
        doc["materials"].push_back({{"name", std::string(item.name) + "_" + std::to_string(i)},
                                    {"pbrMetallicRoughness", {{"baseColorFactor", item.colours[i]}}}});
    Json primitives = Json::array();
    for (int material = 0; material < static_cast<int>(item.colours.size()); ++material) {
        std::vector<float> pos, nrm;
        std::vector<std::uint32_t> idx;
        for (const Part& part : item.parts) {
            if (part.material != material) continue;
            for (int axis = 0; axis < 3; ++axis)
                for (int side = 0; side < 2; ++side) {
                    // u and v are the other two axes in cyclic order: axis 2 gives u = 0, v = 1.
                    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                    // Indices count from this primitive's first vertex, as each primitive has its
                    // own accessors.
                    const auto base = static_cast<std::uint32_t>(pos.size() / 3);
                    // The corners go round the face in order, so two triangles cover it.
                    for (auto [cu, cv] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
                        V3 p{};
                        const auto a = static_cast<std::size_t>(axis);
                        p[a] = side ? part.hi[a] : part.lo[a];
                        p[static_cast<std::size_t>(u)] =
                            cu ? part.hi[static_cast<std::size_t>(u)] : part.lo[static_cast<std::size_t>(u)];
                        p[static_cast<std::size_t>(v)] =
                            cv ? part.hi[static_cast<std::size_t>(v)] : part.lo[static_cast<std::size_t>(v)];
                        pos.insert(pos.end(), p.begin(), p.end());
                        V3 n{};
                        n[a] = side ? 1.0f : -1.0f;
                        nrm.insert(nrm.end(), n.begin(), n.end());
                    }
                    // Because u, v follow axis cyclically, this corner order is counter-clockwise
                    // seen from the +axis side; the low face reverses it so both wind
                    // counter-clockwise from outside.
                    if (side)
                        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
                    else
                        idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
                }
        }
        // Unlike the forge, no texture coordinates are written, as the materials are plain
        // colours.
        primitives.push_back({{"attributes", {{"POSITION", b.floats(pos, 3, true)}, {"NORMAL", b.floats(nrm, 3)}}},
                              {"indices", b.indices(idx)},
                              {"material", material}});
    }
    doc["meshes"].push_back({{"name", item.name}, {"primitives", primitives}});
    // One node carries the single mesh, and the scene holds only that node.
    doc["nodes"].push_back({{"name", item.name}, {"mesh", 0}});
    doc["scenes"].push_back({{"nodes", {0}}});
    doc["scene"] = 0;
    return b.write(ctx.assets / "weapons", item.name);
}

Result<void> write_held_items(const Context& ctx) {
    // Stops at the first item that fails to write, so the items after it are not written.
    for (const HeldItem& item : kHeldItems)
        if (auto r = write_item(ctx, item); !r) return r;
    return {};
}

// Runs in name order with the other generators, each time main is called.
const Register register_held_items("held_items", write_held_items);

}  // namespace
}  // namespace ov::demo
