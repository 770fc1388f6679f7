// The start-up player model: a small skinned figure (a box on one joint) with an idle clip
// "p01", at the path the client looks for first (assets/chars/hum.gltf).
#include "gltf_build.hpp"

namespace ov::demo {
namespace {

// Figure size in model units; the client scales every model to the same height.
constexpr float kHalfWidth = 0.3f;
constexpr float kHeight = 2.0f;

Result<void> write_player(const Context& ctx) {
    GltfBuilder b;
    std::vector<float> pos, nrm;
    std::vector<std::uint32_t> idx;
    struct Face {
        float n[3];
        float u[3], v[3];  // in-face axes
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const float half[3] = {kHalfWidth, kHeight / 2, kHalfWidth};
    for (const Face& f : faces) {
        auto base = static_cast<std::uint32_t>(pos.size() / 3);
        for (auto [su, sv] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}}) {
            for (int k = 0; k < 3; ++k) {
                float c = (f.n[k] + su * f.u[k] + sv * f.v[k]) * half[k];
                pos.push_back(k == 1 ? c + kHeight / 2 : c);  // feet at y = 0
                nrm.push_back(f.n[k]);
            }
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    std::size_t count = pos.size() / 3;
    std::vector<std::uint16_t> joints(count * 4, 0);
    std::vector<float> weights;
    for (std::size_t i = 0; i < count; ++i) weights.insert(weights.end(), {1, 0, 0, 0});
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    auto& doc = b.doc();
    doc["materials"].push_back(
        {{"name", "hum_body"}, {"pbrMetallicRoughness", {{"baseColorFactor", {0.7, 0.55, 0.45, 1.0}}}}});
    doc["meshes"].push_back({{"name", "hum"},
                             {"primitives",
                              {{{"attributes",
                                 {{"POSITION", b.floats(pos, 3, true)},
                                  {"NORMAL", b.floats(nrm, 3)},
                                  {"JOINTS_0", b.joints(joints)},
                                  {"WEIGHTS_0", b.floats(weights, 4)}}},
                                {"indices", b.indices(idx)},
                                {"material", 0}}}}});
    // Node 0: the skinned mesh; node 1: the root joint.
    doc["nodes"].push_back({{"name", "hum"}, {"mesh", 0}, {"skin", 0}});
    doc["nodes"].push_back({{"name", "root"}});
    GltfBuilder::Json skin = {{"joints", {1}}, {"inverseBindMatrices", b.floats(identity, 16, false, 0)}};
    doc["skins"] = GltfBuilder::Json::array({skin});
    // Idle clip: a slow sway of the root joint.
    int times = b.floats({0.0f, 1.0f, 2.0f}, 1, true, 0);
    int rotations = b.floats({0, 0, 0, 1, 0, 0, 0.0436f, 0.999f, 0, 0, 0, 1}, 4, false, 0);
    using Json = GltfBuilder::Json;
    Json sampler = {{"input", times}, {"output", rotations}, {"interpolation", "LINEAR"}};
    Json channel = {{"sampler", 0}, {"target", {{"node", 1}, {"path", "rotation"}}}};
    Json clip = {{"name", "p01"}, {"samplers", Json::array({sampler})}, {"channels", Json::array({channel})}};
    doc["animations"] = Json::array({clip});
    doc["scenes"].push_back({{"nodes", {0, 1}}});
    doc["scene"] = 0;
    return b.write(ctx.assets / "chars", "hum");
}

const Register reg("player", write_player);

}  // namespace
}  // namespace ov::demo
