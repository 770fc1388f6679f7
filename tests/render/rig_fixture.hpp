// A small rigged model for the skinned-model tests: three joints in a vertical chain, a strip of
// six vertices bound to them, two mount points and four clips.
//
//   node 0 "root"        joint 0, at the origin            children 1
//   node 1 "mid"         joint 1, (0, 1, 0) from root      children 2, 4
//   node 2 "tip"         joint 2, (0, 1, 0) from mid       children 3
//   node 3 "head_point"  (0, 0.5, 0) from tip: y 2.5 in the rest pose
//   node 4 "r_point"     (0.5, 0, 0) from mid
//   node 5 "body"        the mesh, skinned by skin 0
//
// Strip vertices at x = -0.5 and 0.5 on the heights y = 0, 1, 2, each bound wholly to the joint
// at its height. Clips: "p01" (mid turns 0 -> 90 degrees about z over 1 s), "l01" (root moves
// (0,0,0) -> (2,0,0) over 2 s), "c01" (tip scales 1 -> 2 over 1 s), "d05" (root sinks to y -1
// over 1 s).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "support/gltf_builder.hpp"

namespace ov::test {

inline int joints_accessor(GltfBuilder& b, const std::vector<std::array<std::uint16_t, 4>>& joints) {
    return b.accessor(joints.data(), joints.size() * 8, 5123, "VEC4", joints.size());
}

inline int mat4_accessor(GltfBuilder& b, const std::vector<std::array<float, 16>>& m) {
    return b.accessor(m.data(), m.size() * 64, 5126, "MAT4", m.size());
}

inline std::array<float, 16> translation_matrix(float x, float y, float z) {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

/// Appends a clip of one channel; `path` "translation", "rotation", "scale" or "weights".
inline void add_clip(GltfBuilder& b, const std::string& name, int node, const std::string& path,
                     const std::vector<float>& times, const std::vector<float>& values) {
    using Json = GltfBuilder::Json;
    const int input = b.scalars(times);
    const char* type = path == "rotation" ? "VEC4" : path == "weights" ? "SCALAR" : "VEC3";
    const std::size_t width = path == "rotation" ? 4 : path == "weights" ? 1 : 3;
    const int output = b.accessor(values.data(), values.size() * 4, 5126, type, values.size() / width);
    Json clip = {{"samplers", Json::array({{{"input", input}, {"output", output}}})},
                 {"channels", Json::array({{{"sampler", 0}, {"target", {{"node", node}, {"path", path}}}}})}};
    if (!name.empty()) clip["name"] = name;
    if (!b.doc.contains("animations")) b.doc["animations"] = Json::array();
    b.doc["animations"].push_back(std::move(clip));
}

inline GltfBuilder rig_builder() {
    using Json = GltfBuilder::Json;
    GltfBuilder b;
    std::vector<GltfBuilder::Vec3> positions;
    std::vector<std::array<float, 2>> uvs;
    std::vector<std::array<std::uint16_t, 4>> joints;
    std::vector<std::array<float, 4>> weights;
    for (std::uint16_t level = 0; level < 3; ++level)
        for (float x : {-0.5f, 0.5f}) {
            positions.push_back({x, float(level), 0});
            uvs.push_back({x + 0.5f, float(level) / 2});
            joints.push_back({level, 0, 0, 0});
            weights.push_back({1, 0, 0, 0});
        }
    const int pos = b.vec3(positions);
    const int uv = b.vec2(uvs);
    const int jnt = joints_accessor(b, joints);
    const int wgt = b.vec4(weights);
    const int idx = b.indices({0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4});
    const int mat = b.material({{"name", "rig"}});
    b.mesh("strip", {{"POSITION", pos}, {"TEXCOORD_0", uv}, {"JOINTS_0", jnt}, {"WEIGHTS_0", wgt}}, idx, mat);

    b.node({{"name", "root"}, {"children", {1}}});
    b.node({{"name", "mid"}, {"translation", {0, 1, 0}}, {"children", {2, 4}}});
    b.node({{"name", "tip"}, {"translation", {0, 1, 0}}, {"children", {3}}});
    b.node({{"name", "head_point"}, {"translation", {0, 0.5, 0}}});
    b.node({{"name", "r_point"}, {"translation", {0.5, 0, 0}}});
    b.node({{"name", "body"}, {"mesh", 0}, {"skin", 0}});
    const int ibm =
        mat4_accessor(b, {translation_matrix(0, 0, 0), translation_matrix(0, -1, 0), translation_matrix(0, -2, 0)});
    b.doc["skins"] = Json::array({{{"joints", {0, 1, 2}}, {"inverseBindMatrices", ibm}}});
    b.scene({0, 5});

    const float h = std::sqrt(0.5f);
    add_clip(b, "p01", 1, "rotation", {0, 1}, {0, 0, 0, 1, 0, 0, h, h});
    add_clip(b, "l01", 0, "translation", {0, 2}, {0, 0, 0, 2, 0, 0});
    add_clip(b, "c01", 2, "scale", {0, 1}, {1, 1, 1, 2, 2, 2});
    add_clip(b, "d05", 0, "translation", {0, 1}, {0, 0, 0, 0, -1, 0});
    return b;
}

}  // namespace ov::test
