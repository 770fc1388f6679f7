// Character models: small rigged figures built from boxes, one per bone, with the clips the
// client's clip choice looks for (idle "p01", walk "l01", run "l02", attack "c01", death "d05",
// the sitting posture "p02", the emotes wave "s03" and bow "s06")
// and the hand and head mount points. Written as assets/chars/<code>.gltf for a human male
// ("hum", the start-up player), an elf female ("elf") and an orc ("orc").
#include <array>
#include <cmath>

#include "gltf_build.hpp"

namespace ov::demo {
namespace {

using Json = GltfBuilder::Json;
using V3 = std::array<float, 3>;

struct Figure {
    const char* code;
    float height;  ///< model units, feet at kFeet
    float width;   ///< shoulder width scale
    std::array<double, 4> skin;
    std::array<double, 4> cloth;
};

// The client places a model's origin above the actor's feet by its race's origin offset, which
// is 3.125 model units for these races (the actor's size x 0.2 x 3.125 in the world, the model
// drawn at 0.2 x size): the feet stand that far below the origin. Five model units are an
// actor's full size.
constexpr float kFeet = -3.125f;

constexpr Figure kFigures[] = {
    {"hum", 5.0f, 2.5f, {0.78, 0.6, 0.48, 1.0}, {0.35, 0.3, 0.55, 1.0}},
    {"elf", 5.1f, 2.06f, {0.9, 0.78, 0.66, 1.0}, {0.25, 0.5, 0.3, 1.0}},
    {"orc", 5.4f, 3.2f, {0.45, 0.55, 0.3, 1.0}, {0.45, 0.3, 0.2, 1.0}},
};

// Joints in skin order; a node each, nodes 0..kJoints-1. Positions are fractions of the
// height (y) and of half the shoulder width (x), relative to the parent.
enum Joint { kRoot, kSpine, kHead, kLeftArm, kRightArm, kLeftLeg, kRightLeg, kJoints };
struct Bone {
    const char* name;
    int parent;
    V3 offset;
};
constexpr Bone kBones[kJoints] = {
    {"root", -1, {0, 0.5f, 0}},         {"spine", kRoot, {0, 0.05f, 0}},     {"head", kSpine, {0, 0.35f, 0}},
    {"l_arm", kSpine, {0.3f, 0.3f, 0}}, {"r_arm", kSpine, {-0.3f, 0.3f, 0}}, {"l_leg", kRoot, {0.12f, 0, 0}},
    {"r_leg", kRoot, {-0.12f, 0, 0}},
};
// Mount points after the joints: (name, parent joint, offset as above).
constexpr Bone kMounts[] = {
    {"head_point", kHead, {0, 0.12f, 0}},
    {"l_point", kLeftArm, {0, -0.33f, 0.05f}},
    {"r_point", kRightArm, {0, -0.33f, 0.05f}},
};

struct Box {
    Joint joint;
    V3 lo, hi;  ///< fractions as for the bones, absolute in the bind pose
    bool skin;  ///< skin material, else cloth
};
constexpr Box kBoxes[] = {
    {kRoot, {-0.22f, 0.45f, -0.1f}, {0.22f, 0.56f, 0.1f}, false},
    {kSpine, {-0.25f, 0.55f, -0.11f}, {0.25f, 0.86f, 0.11f}, false},
    {kHead, {-0.1f, 0.88f, -0.1f}, {0.1f, 1.0f, 0.1f}, true},
    {kLeftArm, {0.25f, 0.52f, -0.06f}, {0.35f, 0.85f, 0.06f}, true},
    {kRightArm, {-0.35f, 0.52f, -0.06f}, {-0.25f, 0.85f, 0.06f}, true},
    {kLeftLeg, {0.03f, 0.0f, -0.08f}, {0.21f, 0.5f, 0.08f}, false},
    {kRightLeg, {-0.21f, 0.0f, -0.08f}, {-0.03f, 0.5f, 0.08f}, false},
};

V3 scaled(const Figure& f, const V3& v) { return {v[0] * f.width, v[1] * f.height, v[2] * f.width}; }

// The figures are laid out facing +z (left hand at +x) and written facing +x, the forward of the
// client's actor models: a quarter turn about y, (x, y, z) -> (z, y, -x).
V3 turned(const V3& v) { return {v[2], v[1], -v[0]}; }

/// A point of the bind pose (not an offset from a parent): scaled, then lowered to the feet.
V3 placed(const Figure& f, const V3& v) {
    V3 p = scaled(f, v);
    p[1] += kFeet;
    return p;
}

/// A bone's own translation: the root's is a point of the bind pose, the others' offsets.
V3 bone_translation(const Figure& f, int joint) {
    return turned(kBones[joint].parent < 0 ? placed(f, kBones[joint].offset) : scaled(f, kBones[joint].offset));
}

std::array<V3, kJoints> bind_positions(const Figure& f) {
    std::array<V3, kJoints> world{};
    for (int j = 0; j < kJoints; ++j) {
        const V3 o = bone_translation(f, j);
        const V3 p = kBones[j].parent < 0 ? V3{0, 0, 0} : world[static_cast<std::size_t>(kBones[j].parent)];
        world[static_cast<std::size_t>(j)] = {p[0] + o[0], p[1] + o[1], p[2] + o[2]};
    }
    return world;
}

/// A rotation of `degrees` about the layout's x axis, turned (the written model's -z), as
/// (x, y, z, w).
std::array<float, 4> about_x(float degrees) {
    const float half = degrees * 3.14159265f / 360.0f;
    return {0, 0, -std::sin(half), std::cos(half)};
}

struct Track {
    Joint joint;
    const char* path;  ///< "rotation" (degrees about x) or "translation" (y offset, fraction of height)
    std::vector<float> values;
};

struct Clip {
    const char* name;
    std::vector<float> times;
    std::vector<Track> tracks;
};

std::vector<Clip> clips() {
    return {
        {"p01",
         {0, 1, 2},
         {{kSpine, "rotation", {0, 3, 0}}, {kLeftArm, "rotation", {0, -4, 0}}, {kRightArm, "rotation", {0, 4, 0}}}},
        {"l01",
         {0, 0.25f, 0.5f, 0.75f, 1},
         {{kLeftLeg, "rotation", {0, 25, 0, -25, 0}},
          {kRightLeg, "rotation", {0, -25, 0, 25, 0}},
          {kLeftArm, "rotation", {0, -20, 0, 20, 0}},
          {kRightArm, "rotation", {0, 20, 0, -20, 0}}}},
        {"l02",
         {0, 0.15f, 0.3f, 0.45f, 0.6f},
         {{kLeftLeg, "rotation", {0, 45, 0, -45, 0}},
          {kRightLeg, "rotation", {0, -45, 0, 45, 0}},
          {kLeftArm, "rotation", {0, -40, 0, 40, 0}},
          {kRightArm, "rotation", {0, 40, 0, -40, 0}},
          {kSpine, "rotation", {10, 10, 10, 10, 10}},
          {kRoot, "translation", {0, 0.03f, 0, 0.03f, 0}}}},
        {"c01",
         {0, 0.3f, 0.45f, 0.8f},
         {{kRightArm, "rotation", {0, -150, -60, 0}}, {kSpine, "rotation", {0, -8, 12, 0}}}},
        // Sitting down (posture 110): the hips drop to the floor, the legs swing forward and the
        // hands come to rest on the knees; the last frame holds while the actor sits.
        {"p02",
         {0, 0.5f},
         {{kRoot, "translation", {0, -0.42f}},
          {kLeftLeg, "rotation", {0, -90}},
          {kRightLeg, "rotation", {0, -90}},
          {kLeftArm, "rotation", {0, -35}},
          {kRightArm, "rotation", {0, -35}},
          {kSpine, "rotation", {0, 8}}}},
        // Emotes: a wave of the raised right arm (animation 29) and a bow from the waist (48).
        {"s03", {0, 0.25f, 0.5f, 0.75f, 1.0f, 1.3f}, {{kRightArm, "rotation", {0, -160, -130, -160, -130, 0}}}},
        {"s06", {0, 0.4f, 0.9f, 1.3f}, {{kSpine, "rotation", {0, 45, 45, 0}}}},
        {"d05",
         {0, 0.6f, 1.2f},
         {{kRoot, "rotation", {0, -60, -90}},
          {kRoot, "translation", {0, -0.2f, -0.4f}},
          {kLeftLeg, "rotation", {0, 30, 90}},
          {kRightLeg, "rotation", {0, 30, 90}}}},
    };
}

Result<void> write_figure(const Context& ctx, const Figure& f) {
    GltfBuilder b;
    auto& doc = b.doc();
    doc["materials"].push_back(
        {{"name", std::string(f.code) + "_skin"}, {"pbrMetallicRoughness", {{"baseColorFactor", f.skin}}}});
    doc["materials"].push_back(
        {{"name", std::string(f.code) + "_cloth"}, {"pbrMetallicRoughness", {{"baseColorFactor", f.cloth}}}});

    // One primitive per material; every box is bound wholly to its bone.
    Json primitives = Json::array();
    for (bool skin : {true, false}) {
        std::vector<float> pos, nrm, weights;
        std::vector<std::uint16_t> joints;
        std::vector<std::uint32_t> idx;
        for (const Box& box : kBoxes) {
            if (box.skin != skin) continue;
            const V3 lo = placed(f, box.lo), hi = placed(f, box.hi);
            for (int axis = 0; axis < 3; ++axis)
                for (int side = 0; side < 2; ++side) {
                    // The face on `side` of `axis`, its corners wound outward.
                    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                    const auto base = static_cast<std::uint32_t>(pos.size() / 3);
                    for (auto [cu, cv] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
                        V3 p{};
                        p[static_cast<std::size_t>(axis)] =
                            side ? hi[static_cast<std::size_t>(axis)] : lo[static_cast<std::size_t>(axis)];
                        p[static_cast<std::size_t>(u)] =
                            cu ? hi[static_cast<std::size_t>(u)] : lo[static_cast<std::size_t>(u)];
                        p[static_cast<std::size_t>(v)] =
                            cv ? hi[static_cast<std::size_t>(v)] : lo[static_cast<std::size_t>(v)];
                        const V3 tp = turned(p);
                        pos.insert(pos.end(), tp.begin(), tp.end());
                        V3 n{};
                        n[static_cast<std::size_t>(axis)] = side ? 1.0f : -1.0f;
                        const V3 tn = turned(n);
                        nrm.insert(nrm.end(), tn.begin(), tn.end());
                        joints.insert(joints.end(), {static_cast<std::uint16_t>(box.joint), 0, 0, 0});
                        weights.insert(weights.end(), {1, 0, 0, 0});
                    }
                    if (side)
                        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
                    else
                        idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
                }
        }
        primitives.push_back({{"attributes",
                               {{"POSITION", b.floats(pos, 3, true)},
                                {"NORMAL", b.floats(nrm, 3)},
                                {"JOINTS_0", b.joints(joints)},
                                {"WEIGHTS_0", b.floats(weights, 4)}}},
                              {"indices", b.indices(idx)},
                              {"material", skin ? 0 : 1}});
    }
    doc["meshes"].push_back({{"name", f.code}, {"primitives", primitives}});

    // Nodes: the joints, the mount points, then the skinned mesh.
    std::array<Json, kJoints + std::size(kMounts)> nodes;
    for (int j = 0; j < kJoints; ++j)
        nodes[static_cast<std::size_t>(j)] = {{"name", kBones[j].name}, {"translation", bone_translation(f, j)}};
    for (std::size_t m = 0; m < std::size(kMounts); ++m)
        nodes[kJoints + m] = {{"name", kMounts[m].name}, {"translation", turned(scaled(f, kMounts[m].offset))}};
    auto add_child = [&](int parent, std::size_t child) {
        nodes[static_cast<std::size_t>(parent)]["children"].push_back(child);
    };
    for (int j = 1; j < kJoints; ++j) add_child(kBones[j].parent, static_cast<std::size_t>(j));
    for (std::size_t m = 0; m < std::size(kMounts); ++m) add_child(kMounts[m].parent, kJoints + m);
    for (auto& n : nodes) doc["nodes"].push_back(n);
    const std::size_t body = doc["nodes"].size();
    doc["nodes"].push_back({{"name", std::string(f.code) + "_body"}, {"mesh", 0}, {"skin", 0}});

    const auto bind = bind_positions(f);
    std::vector<float> inverse_bind;
    for (const V3& p : bind)
        inverse_bind.insert(inverse_bind.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1});
    Json joint_list = Json::array();
    for (int j = 0; j < kJoints; ++j) joint_list.push_back(j);
    doc["skins"] =
        Json::array({{{"joints", joint_list}, {"inverseBindMatrices", b.floats(inverse_bind, 16, false, 0)}}});

    Json animations = Json::array();
    for (const Clip& clip : clips()) {
        const int input = b.floats(clip.times, 1, true, 0);
        Json samplers = Json::array(), channels = Json::array();
        for (const Track& t : clip.tracks) {
            std::vector<float> out;
            const bool rotation = std::string_view(t.path) == "rotation";
            for (float v : t.values) {
                if (rotation) {
                    const auto q = about_x(v);
                    out.insert(out.end(), q.begin(), q.end());
                } else {
                    const V3 rest = bone_translation(f, t.joint);
                    out.insert(out.end(), {rest[0], rest[1] + v * f.height, rest[2]});
                }
            }
            samplers.push_back(
                {{"input", input}, {"output", b.floats(out, rotation ? 4 : 3, false, 0)}, {"interpolation", "LINEAR"}});
            channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", t.joint}, {"path", t.path}}}});
        }
        animations.push_back({{"name", clip.name}, {"samplers", samplers}, {"channels", channels}});
    }
    doc["animations"] = animations;
    doc["scenes"].push_back({{"nodes", {0, body}}});
    doc["scene"] = 0;
    return b.write(ctx.assets / "chars", f.code);
}

Result<void> write_characters(const Context& ctx) {
    for (const Figure& f : kFigures)
        if (auto r = write_figure(ctx, f); !r) return r;
    return {};
}

const Register register_characters("characters", write_characters);

}  // namespace
}  // namespace ov::demo
