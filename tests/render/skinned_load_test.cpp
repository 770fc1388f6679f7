/*
 * Tests SkinnedModel::load_gltf and the tangent generator against glTF files written into
 * temporary folders, most built from the shared rig fixture and then edited. They cover what a
 * good file yields: vertices, indices, submeshes, materials, joints, the node tree, mount points,
 * clips and bounds. They also cover how missing data is filled in, the joint, vertex and read
 * limits, binary files, and texture and buffer paths outside the asset folders. Failures come back
 * as the Result's error text, and each case compares that string whole.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render/rig_fixture.hpp"
#include "render/skinned.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"

namespace ov::skinned {
namespace {

using test::GltfBuilder;
using Json = GltfBuilder::Json;

// Writes the builder as dir/name.gltf and loads it with dir as the only asset folder; the default
// name shows up in the model's name field.
Result<SkinnedModel> load(const GltfBuilder& b, const test::TempDir& dir, const std::string& name = "rig") {
    return SkinnedModel::load_gltf(b.write_gltf(dir.path(), name).string(), gltf::AssetFolders{dir.path()});
}

TEST(SkinnedLoad, ReadsTheRigWithItsSkinMountsClipsAndBounds) {
    test::TempDir dir;
    auto model = load(test::rig_builder(), dir);
    ASSERT_TRUE(model) << model.error();
    const SkinnedModel& m = *model;

    EXPECT_EQ(m.name, "rig");
    // base_dir holds the file's folder in canonical form.
    EXPECT_EQ(m.base_dir, std::filesystem::canonical(dir.path()));
    ASSERT_EQ(m.vertices.size(), 6u);
    EXPECT_EQ(m.vertices[5].position, (Vec3{0.5f, 2, 0}));
    EXPECT_EQ(m.vertices[5].joints, (std::array<std::uint32_t, 4>{2, 0, 0, 0}));
    EXPECT_EQ(m.vertices[5].normal, (Vec3{0, 1, 0}));  // the strip gives no normals
    // The fixture's six vertices form two quads, whose indices make four triangles; one submesh
    // covers all 12 indices.
    EXPECT_EQ(m.indices, (std::vector<std::uint32_t>{0, 1, 3, 0, 3, 2, 2, 3, 5, 2, 5, 4}));
    ASSERT_EQ(m.submeshes.size(), 1u);
    // Material 0 is the glTF default placed ahead of the file's own materials, so the file's first
    // material becomes index 1.
    EXPECT_EQ(m.submeshes[0].material, 1u);
    EXPECT_EQ(m.submeshes[0].index_count, 12u);
    EXPECT_TRUE(m.submeshes[0].collision_solid);
    ASSERT_EQ(m.materials.size(), 2u);
    EXPECT_EQ(m.materials[0], zone::MaterialDef::gltf_default());
    // drop_back_faces and material_skins each hold one entry per material.
    EXPECT_EQ(m.drop_back_faces, (std::vector<bool>{false, false}));
    EXPECT_EQ(m.material_skins.size(), 2u);

    EXPECT_EQ(m.joints, (std::vector<std::size_t>{0, 1, 2}));
    EXPECT_EQ(m.inverse_bind[2], test::translation_matrix(0, -2, 0));
    EXPECT_EQ(m.rest_pose[1].translation, (Vec3{0, 1, 0}));
    // node_names keeps every node, including the mount nodes and the mesh node body; roots are the
    // nodes that no other node lists as a child.
    EXPECT_EQ(m.node_names, (std::vector<std::string>{"root", "mid", "tip", "head_point", "r_point", "body"}));
    EXPECT_EQ(m.children[1], (std::vector<std::size_t>{2, 4}));
    EXPECT_EQ(m.roots, (std::vector<std::size_t>{0, 5}));
    EXPECT_EQ(m.mounts, (std::map<std::string, std::size_t, std::less<>>{{"head_point", 3}, {"r_point", 4}}));

    ASSERT_EQ(m.animations.size(), 4u);
    // Clip names are case-sensitive, and an unknown name gives a duration of 0 rather than an
    // error.
    EXPECT_FLOAT_EQ(m.animation_duration("l01"), 2.0f);
    EXPECT_FLOAT_EQ(m.animation_duration("L01"), 0.0f);
    const Channel& turn = m.animations.at("p01").channels.at(0);
    EXPECT_EQ(turn.node, 1u);
    EXPECT_EQ(turn.times, (std::vector<float>{0, 1}));
    // A rotation channel stores its keys as the Rotations alternative of the variant.
    ASSERT_TRUE(std::holds_alternative<Rotations>(turn.values));
    // The bounds span the vertex positions: x from -0.5 to 0.5 and y from 0 to 2.
    EXPECT_EQ(m.bounds_min, (Vec3{-0.5f, 0, 0}));
    EXPECT_EQ(m.bounds_max, (Vec3{0.5f, 2, 0}));
}

TEST(SkinnedLoad, NormalisesWeightsAndFillsMissingAttributes) {
    test::TempDir dir;
    GltfBuilder b;
    const int pos = b.vec3({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const int jnt = test::joints_accessor(b, {{0, 1, 0, 0}, {0, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}});
    // Weights are divided by their sum, so (2,2) and (0.25,0.25) both become (0.5,0.5). A sum that
    // is too small is replaced by full weight on the first influence.
    const int wgt = b.vec4({{2, 2, 0, 0}, {0, 0, 0, 0}, {1e-7f, 0, 0, 0}, {0.25f, 0.25f, 0, 0}});
    b.mesh("m", {{"POSITION", pos}, {"JOINTS_0", jnt}, {"WEIGHTS_0", wgt}});
    // Node a carries both the mesh and the skin and is the parent of b; the skin's joints are a
    // and b.
    b.node({{"name", "a"}, {"mesh", 0}, {"skin", 0}, {"children", {1}}});
    b.node({{"name", "b"}});
    b.doc["skins"] = Json::array({{{"joints", {0, 1}}}});
    auto m = load(b, dir);
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->vertices[0].weights, (std::array<float, 4>{0.5f, 0.5f, 0, 0}));
    EXPECT_EQ(m->vertices[1].weights, (std::array<float, 4>{1, 0, 0, 0}));  // sum 0
    EXPECT_EQ(m->vertices[2].weights, (std::array<float, 4>{1, 0, 0, 0}));  // sum at most 1e-6
    EXPECT_EQ(m->vertices[3].weights, (std::array<float, 4>{0.5f, 0.5f, 0, 0}));
    // Missing texture coordinates default to zero.
    EXPECT_EQ(m->vertices[0].uv, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(m->vertices[0].tangent, (std::array<float, 4>{0, 0, 0, 0}));  // no ZVF material: none made
    // Without indices the positions are a triangle list in order; no skin matrices: identities.
    EXPECT_EQ(m->indices, (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(m->inverse_bind, (std::vector<Mat4>{kIdentity, kIdentity}));
}

TEST(SkinnedLoad, TakesEveryMeshPrimitiveByPrimitive) {
    test::TempDir dir;
    GltfBuilder b;
    const int tri = b.vec3({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    // An empty index accessor still adds its three vertices but no indices, so that primitive gets
    // no submesh.
    const int empty = b.indices({});
    Json prims = Json::array({
        {{"attributes", {{"NORMAL", tri}}}},                        // no POSITION: skipped
        {{"attributes", {{"POSITION", tri}}}, {"indices", empty}},  // vertices, no range
        {{"attributes", {{"POSITION", tri}}}, {"indices", b.indices({2, 1, 0})}, {"material", 0}},
    });
    b.material({{"name", "m"}});
    b.mesh_json({{"primitives", prims}});
    b.mesh("unused by any node", {{"POSITION", tri}});
    auto m = load(b, dir);
    ASSERT_TRUE(m) << m.error();
    EXPECT_EQ(m->vertices.size(), 9u);
    // The indexed primitive's 2,1,0 is offset by the 3 vertices before it, giving 5,4,3. The mesh
    // no node uses is loaded too, and with no indices it gives 6,7,8. That makes 9 vertices and 2
    // submeshes: the first uses file material 0, shifted to 1, and the second uses the default
    // material.
    EXPECT_EQ(m->indices, (std::vector<std::uint32_t>{5, 4, 3, 6, 7, 8}));
    ASSERT_EQ(m->submeshes.size(), 2u);
    EXPECT_EQ(m->submeshes[0].index_start, 0u);
    EXPECT_EQ(m->submeshes[0].material, 1u);
    EXPECT_EQ(m->submeshes[1].index_start, 3u);
    EXPECT_EQ(m->submeshes[1].material, 0u);
    // No skin and no nodes: one joint, node 0, identity.
    EXPECT_EQ(m->joints, (std::vector<std::size_t>{0}));
    EXPECT_EQ(m->inverse_bind, (std::vector<Mat4>{kIdentity}));
    // With no nodes there are no roots.
    EXPECT_TRUE(m->roots.empty());
}

/// A model with `count` joints, each its own root node.
GltfBuilder joints_builder(std::size_t count) {
    // Only the single triangle mesh; no node uses it, and the skin lists every node.
    GltfBuilder b;
    b.mesh("m", {{"POSITION", b.vec3({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}});
    Json joints = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        b.node({{"name", "j" + std::to_string(i)}});
        joints.push_back(i);
    }
    b.doc["skins"] = Json::array({{{"joints", joints}}});
    return b;
}

TEST(SkinnedLoad, AcceptsAtMost256Joints) {
    test::TempDir dir;
    // 256 joints load, while 257 fail with the count named in the message.
    auto ok = load(joints_builder(256), dir, "a");
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(ok->joints.size(), 256u);
    auto over = load(joints_builder(257), dir, "b");
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), "Model has 257 joints; renderer limit is 256");
}

TEST(SkinnedLoad, RefusesModelsPastTheRendererBufferOrTheReadBudget) {
    // Accessors without a buffer view hold their elements in a few bytes of text.
    const auto viewless = [](GltfBuilder& b, std::size_t count) {
        b.doc["accessors"].push_back({{"componentType", 5126}, {"count", count}, {"type", "VEC3"}});
        return static_cast<int>(b.doc["accessors"].size()) - 1;
    };
    test::TempDir dir;
    {
        GltfBuilder b = test::rig_builder();
        // One vertex past kMaxModelVertices is refused; the message gives both the vertex limit
        // and the renderer buffer size.
        const int huge = viewless(b, kMaxModelVertices + 1);
        b.doc["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = huge;
        auto m = load(b, dir, "big");
        ASSERT_FALSE(m);
        EXPECT_EQ(m.error(), "Model has more than 3355443 vertices; renderer limit is 268435456 bytes");
    }
    {
        // Each use fits, the uses together pass the document's budget.
        GltfBuilder b = test::rig_builder();
        // Six added primitives each read the viewless accessor twice. Each read fits alone, but
        // the values counted across all reads pass the total named in the message.
        const int many = viewless(b, 300'000);
        Json& primitives = b.doc["meshes"][0]["primitives"];
        const Json first = primitives[0];
        for (int i = 0; i < 6; ++i) {
            primitives.push_back(first);
            primitives.back()["attributes"] = {{"POSITION", many}, {"NORMAL", many}};
            // Without indices, each primitive reads its positions as a plain triangle list.
            primitives.back().erase("indices");
        }
        auto m = load(b, dir, "reused");
        ASSERT_FALSE(m);
        EXPECT_EQ(m.error(), "accessors without buffer data give more than 4194304 values in all");
    }
}

TEST(SkinnedLoad, RefusesMalformedFilesWithOneText) {
    struct Case {
        const char* name;
        void (*edit)(GltfBuilder&);
        const char* error;
    };
    const Case cases[] = {
        {"no vertices",
         [](GltfBuilder& b) {
             b.doc["meshes"] = Json::array();
             // With the meshes gone and node 5's mesh removed, nothing is left to draw.
             b.doc["nodes"][5].erase("mesh");
         },
         "no skinned geometry"},
        {"inverse binds short",
         [](GltfBuilder& b) {
             // One inverse-bind matrix for a three-joint skin.
             b.doc["skins"][0]["inverseBindMatrices"] = test::mat4_accessor(b, {test::translation_matrix(0, 0, 0)});
         },
         "Inverse-bind count does not match joints"},
        {"weighted influence past the skin",
         [](GltfBuilder& b) {
             // Shrinking the skin to two joints leaves weighted vertices on joint 2. The inverse
             // binds are dropped so that their count check does not fail first.
             b.doc["skins"][0]["joints"] = {0, 1};
             b.doc["skins"][0].erase("inverseBindMatrices");
         },
         "Vertex references a joint outside the model skin"},
        {"index past the vertices",
         [](GltfBuilder& b) {
             // Index 6 equals the primitive's vertex count, one past its last vertex.
             b.doc["meshes"][0]["primitives"][0]["indices"] = b.indices({0, 1, 6});
         },
         "Index 6 references a vertex outside its primitive (6 vertices)"},
        {"node with two parents",
         [](GltfBuilder& b) {
             b.doc["nodes"][0]["children"] = {1, 2};
         },
         "node graph is not a forest"},
        {"second parent",
         [](GltfBuilder& b) {
             b.doc["nodes"][2]["children"] = {3, 1};
         },
         "node graph is not a forest"},
        {"cycle no root reaches",
         [](GltfBuilder& b) {
             b.doc["nodes"][1]["children"] = {2};
             b.doc["nodes"][2].erase("children");
             b.doc["nodes"][3]["children"] = {4};
             // Nodes 3 and 4 are cut off from the tree and name each other. Every node still has
             // at most one parent, yet no root reaches them.
             b.doc["nodes"][4]["children"] = {3};
         },
         "node graph is not a forest"},
        {"self child", [](GltfBuilder& b) { b.doc["nodes"][4]["children"] = {4}; }, "node graph is not a forest"},
        {"child past the nodes", [](GltfBuilder& b) { b.doc["nodes"][4]["children"] = {9}; },
         "Node 4 names child 9 outside the node list"},
        {"skin table not an object",
         [](GltfBuilder& b) {
             // The skin table is given as an array where an object is required.
             b.doc["materials"][0]["extras"] = {{"quorvane_zvf_skins", Json::array()}};
         },
         "ZVF skin table must be an object"},
        {"collision flag not a boolean",
         [](GltfBuilder& b) {
             b.doc["materials"][0]["extras"] = {{"quorvane_collision_solid", 1}};
         },
         "quorvane_collision_solid must be a boolean"},
        {"joint past the nodes",
         [](GltfBuilder& b) {
             // Node 9 is past the six nodes; the message names the joint's position in the skin.
             b.doc["skins"][0]["joints"] = {0, 1, 9};
         },
         "Skin joint 2 names node 9 outside the node list"},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        GltfBuilder b = test::rig_builder();
        c.edit(b);
        auto m = load(b, dir);
        ASSERT_FALSE(m) << c.name;
        EXPECT_EQ(m.error(), c.error) << c.name;
    }
    // With empty asset folders and no such file, the load fails on opening; only the prefix of the
    // message is pinned.
    auto missing = SkinnedModel::load_gltf("/nonexistent/model.gltf", gltf::AssetFolders{});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().rfind("open gltf: ", 0), 0u) << missing.error();
}

TEST(SkinnedLoad, ReadsBinaryFilesAndReportsMissingBuffers) {
    test::TempDir dir;
    const GltfBuilder b = test::rig_builder();
    const gltf::AssetFolders folders{dir.path()};
    auto glb = SkinnedModel::load_gltf(b.write_glb(dir.path(), "rig").string(), folders);
    ASSERT_TRUE(glb) << glb.error();
    EXPECT_EQ(glb->vertices.size(), 6u);
    EXPECT_EQ(glb->animations.size(), 4u);

    // A binary file whose buffer has no URI and which carries no binary chunk.
    Json d = b.doc;
    // A hand-built GLB: magic, version 2 and total length, then one JSON chunk padded with spaces
    // to a multiple of four and no binary chunk, so the buffer has nowhere to come from.
    d["buffers"] = Json::array({{{"byteLength", b.bin.size()}}});
    std::string json = d.dump();
    while (json.size() % 4) json.push_back(' ');
    std::string bytes = "glTF";
    // Appends a 32-bit value low byte first, as the GLB header and chunk lengths are stored.
    auto u32 = [&](std::size_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    u32(2);
    u32(12 + 8 + json.size());
    u32(json.size());
    bytes += "JSON" + json;
    test::write_bytes(dir / "chunkless.glb", bytes);
    auto chunkless = SkinnedModel::load_gltf((dir / "chunkless.glb").string(), folders);
    ASSERT_FALSE(chunkless);
    EXPECT_EQ(chunkless.error(), "no blob");

    const auto path = b.write_gltf(dir.path(), "bufferless");
    std::filesystem::remove(dir / "bufferless.bin");
    auto bufferless = SkinnedModel::load_gltf(path.string(), folders);
    ASSERT_FALSE(bufferless);
    // Deleting the .bin beside a text glTF fails with the system's text for a missing file.
    EXPECT_EQ(bufferless.error(), "No such file or directory");
}

TEST(SkinnedLoad, AnInfluenceOfWeightZeroMayNameAnyJoint) {
    test::TempDir dir;
    GltfBuilder b = test::rig_builder();
    const int jnt =
        test::joints_accessor(b, {{0, 99, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}, {2, 0, 0, 0}});
    b.doc["meshes"][0]["primitives"][0]["attributes"]["JOINTS_0"] = jnt;
    auto m = load(b, dir);
    ASSERT_TRUE(m) << m.error();
    // Joint 99 lies far outside the three-joint skin but carries weight 0, so the load succeeds
    // and keeps the index as read.
    EXPECT_EQ(m->vertices[0].joints[1], 99u);
}

TEST(SkinnedLoad, MountsAreNodesEndingExactlyInPoint) {
    test::TempDir dir;
    GltfBuilder b = test::rig_builder();
    b.doc["nodes"][3]["name"] = "R_Point";
    b.doc["nodes"][4]["name"] = "Shield_point";
    b.doc["nodes"][0]["name"] = "_point";
    auto m = load(b, dir);
    ASSERT_TRUE(m) << m.error();
    // The suffix must be lower-case _point, so R_Point is no mount. The key is lower-cased, so
    // Shield_point is stored as shield_point, while node_names keeps the original spelling. A name
    // that is only _point counts too.
    EXPECT_EQ(m->mounts, (std::map<std::string, std::size_t, std::less<>>{{"_point", 0}, {"shield_point", 4}}));
    EXPECT_EQ(m->node_names[4], "Shield_point");
}

TEST(SkinnedLoad, NamesUnnamedClipsByPositionAndCountsDroppedChannelsInTheDuration) {
    test::TempDir dir;
    GltfBuilder b = test::rig_builder();
    b.doc.erase("animations");
    // Unnamed clips are named anim plus their position among all clips, so the weights clip at
    // position 2 becomes anim2.
    test::add_clip(b, "", 1, "translation", {0, 1}, {0, 0, 0, 1, 1, 1});
    test::add_clip(b, "", 1, "translation", {0, 1}, {0, 0, 0, 1, 1, 1});
    test::add_clip(b, "", 1, "weights", {0, 5}, {0, 1});  // morph weights: dropped, still 5 s long
    test::add_clip(b, "same", 1, "translation", {0, 1}, {0, 0, 0, 1, 1, 1});
    test::add_clip(b, "same", 1, "translation", {0, 3}, {0, 0, 0, 1, 1, 1});  // replaces the first
    // A NaN key time leaves a duration of 0.
    test::add_clip(b, "nan", 1, "translation", {0, std::nanf("")}, {0, 0, 0, 1, 1, 1});
    auto m = load(b, dir);
    ASSERT_TRUE(m) << m.error();
    std::vector<std::string> names;
    for (const auto& [name, clip] : m->animations) names.push_back(name);
    // The names come out in sorted order.
    EXPECT_EQ(names, (std::vector<std::string>{"anim0", "anim1", "anim2", "nan", "same"}));
    EXPECT_TRUE(m->animations.at("anim2").channels.empty());
    EXPECT_FLOAT_EQ(m->animation_duration("anim2"), 5.0f);
    EXPECT_FLOAT_EQ(m->animation_duration("same"), 3.0f);
    EXPECT_FLOAT_EQ(m->animation_duration("nan"), 0.0f);
}

TEST(SkinnedLoad, ReadsMaterialsForTheSkinnedRenderer) {
    test::TempDir dir;
    GltfBuilder b = test::rig_builder();
    b.doc["materials"] = Json::array();
    b.material(
        {{"name", "opaque"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", b.texture("skin%20a.png")}}}}}});
    // MASK without a cutoff gets 0.5 and marks the material translucent; doubleSided is carried
    // over.
    b.material({{"name", "t50_veil"}, {"alphaMode", "MASK"}, {"doubleSided", true}});
    b.material({{"name", "blend"}, {"alphaMode", "BLEND"}, {"alphaCutoff", 0.25}});
    b.material({{"name", "flat"},
                {"extensions", {{"KHR_materials_unlit", Json::object()}}},
                {"pbrMetallicRoughness", {{"baseColorFactor", {0.5, 0.25, 1, 1}}}}});
    // The ZVF marker alone (an effect this program does not port): no shading data, back faces dropped.
    b.material({{"name", "zvf"}, {"extras", {{"quorvane_zvf_shader", "opaque_unknown.fx"}}}});
    b.doc["images"].push_back({{"bufferView", 0}, {"mimeType", "image/png"}});
    b.doc["textures"].push_back({{"source", 1}});
    // An image held in a buffer view has no file path, so this material gets no texture.
    b.material({{"name", "embedded"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 1}}}}}});
    auto m = load(b, dir);
    ASSERT_TRUE(m) << m.error();
    ASSERT_EQ(m->materials.size(), 7u);
    const auto& mats = m->materials;
    EXPECT_EQ(mats[1].texture, m->base_dir / "skin a.png");
    EXPECT_FLOAT_EQ(mats[1].alpha_cutoff, 0.0f);
    EXPECT_FALSE(mats[1].double_sided);
    EXPECT_EQ(mats[1].base_color, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_TRUE(mats[2].translucent);
    EXPECT_FLOAT_EQ(mats[2].alpha_cutoff, 0.5f);
    EXPECT_TRUE(mats[2].double_sided);
    EXPECT_TRUE(mats[3].translucent);
    EXPECT_FLOAT_EQ(mats[3].alpha_cutoff, 0.25f);
    EXPECT_TRUE(mats[4].unlit);
    EXPECT_FALSE(mats[4].translucent);
    EXPECT_EQ(mats[4].base_color, (std::array<float, 4>{0.5f, 0.25f, 1, 1}));
    EXPECT_FALSE(mats[5].zvf);
    EXPECT_FALSE(mats[6].texture);
    for (const auto& mat : mats) EXPECT_FALSE(mat.water);
    // Index 5 is the ZVF material, shifted by the default at index 0, and it is the only one that
    // drops back faces.
    EXPECT_EQ(m->drop_back_faces, (std::vector<bool>{false, false, false, false, false, true, false}));
}

// Buffers and textures come from anywhere in the asset folders (a texture or buffer folder shared
// beside the models is usual): a texture outside them is left out with one warning for the model,
// a buffer outside them fails the load naming its file.
TEST(SkinnedLoad, BuffersAndTexturesStayInsideTheAssetFolders) {
    test::TempDir dir;
    GltfBuilder b = test::rig_builder();
    b.doc["materials"] = Json::array();
    // The URIs point beside the model, into a sibling folder inside assets, one level above
    // assets, and to that same escape again with its dots written as %2E.
    for (const char* uri : {"own.png", "../textures/shared.png", "../../outside.png", "%2E%2E/%2E%2E/x.png"})
        b.material({{"name", uri}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", b.texture(uri)}}}}}});
    const auto chars = dir / "assets" / "chars";
    std::filesystem::create_directories(chars);
    const auto assets = std::filesystem::canonical(dir / "assets");
    const gltf::AssetFolders folders{assets};
    const auto path = b.write_gltf(chars, "hum");
    {
        test::LogCapture log("ov_client::skinned");
        auto m = SkinnedModel::load_gltf(path.string(), folders);
        ASSERT_TRUE(m) << m.error();
        EXPECT_EQ(m->materials[1].texture, assets / "chars" / "own.png");
        EXPECT_EQ(m->materials[2].texture, assets / "textures" / "shared.png");
        EXPECT_FALSE(m->materials[3].texture);
        EXPECT_FALSE(m->materials[4].texture);
        // Both outside textures go into one warning that names only the first, as a resolved
        // absolute path.
        EXPECT_EQ(log.lines(),
                  std::vector<std::string>{"warning: character model \"hum\": 2 texture(s) outside the "
                                           "asset folders not used (first \"" +
                                           (std::filesystem::canonical(dir.path()) / "outside.png").string() + "\")"});
    }
    std::filesystem::create_directories(assets / "buffers");
    std::filesystem::copy_file(chars / "hum.bin", assets / "buffers" / "hum.bin");
    std::filesystem::copy_file(chars / "hum.bin", dir / "hum.bin");
    const struct {
        const char* uri;
        std::string error;
    } cases[] = {
        {"../buffers/hum.bin", ""},
        {"../../hum.bin", "read \"" + (assets / "chars").string() + "/../../hum.bin\": outside the asset folder"},
    };
    for (const auto& c : cases) {
        Json d = b.doc;
        d["buffers"] = Json::array({{{"uri", c.uri}, {"byteLength", b.bin.size()}}});
        // Each round overwrites the same .gltf with a new buffer URI.
        test::write_bytes(path, d.dump());
        auto m = SkinnedModel::load_gltf(path.string(), folders);
        EXPECT_EQ(m ? std::string() : m.error(), c.error) << c.uri;
    }
}

TEST(SkinnedLoad, DecomposesNodeMatrices) {
    test::TempDir dir;
    GltfBuilder b = test::rig_builder();
    // Translation (1, 2, 3), 90 degrees about y, scale 2.
    b.doc["nodes"][0]["matrix"] = {0, 0, -2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 1, 2, 3, 1};
    b.doc["nodes"][4]["matrix"] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};  // mirrored in z
    auto m = load(b, dir);
    ASSERT_TRUE(m) << m.error();
    const Transform& t = m->rest_pose[0];
    EXPECT_EQ(t.translation, (Vec3{1, 2, 3}));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t.scale[i], 2.0f, 1e-6f);
    const float h = std::sqrt(0.5f);
    // q and -q are the same rotation, so the sign of w is taken out before comparing; 90 degrees
    // about y gives y = w = sqrt(0.5).
    const float sign = t.rotation[3] < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(sign * t.rotation[1], h, 1e-6f);
    EXPECT_NEAR(sign * t.rotation[3], h, 1e-6f);
    // The mirroring matrix decomposes into a scale of -1 on z and no rotation.
    EXPECT_EQ(m->rest_pose[4].scale, (Vec3{1, 1, -1}));
    EXPECT_EQ(m->rest_pose[4].rotation, (Quat{0, 0, 0, 1}));
}

TEST(Tangents, FollowTheTextureAxisOrFallBackToAFixedAxis) {
    std::vector<SkinnedVertex> v(5);
    v[0].position = {0, 0, 0};
    v[1].position = {1, 0, 0};
    v[2].position = {0, 0, 1};
    v[1].uv = {1, 0};
    v[2].uv = {0, 1};
    v[3].normal = {1, 0, 0};       // no triangle: fallback axis (0, 1, 0) for |n.x| >= 0.9
    v[4].tangent = {0, 0, 1, -1};  // from the file: kept
    // Triangle 0,1,2 has edge (1,0,0) along u and edge (0,0,1) along v, so vertex 0's tangent
    // follows +x.
    generate_tangents(v, std::vector<std::uint32_t>{0, 1, 2, 0, 1});  // trailing pair ignored
    EXPECT_EQ(v[0].tangent, (std::array<float, 4>{1, 0, 0, -1}));
    // Vertex 3 is in no triangle, so its tangent is cross((1,0,0), (0,1,0)) = (0,0,1).
    EXPECT_EQ(v[3].tangent, (std::array<float, 4>{0, 0, 1, 1}));
    EXPECT_EQ(v[4].tangent, (std::array<float, 4>{0, 0, 1, -1}));

    // No texture coordinates: every triangle has det 0, the fallback cross(n, (1, 0, 0)).
    std::vector<SkinnedVertex> flat(3);
    flat[1].position = {1, 0, 0};
    flat[2].position = {0, 0, 1};
    generate_tangents(flat, std::vector<std::uint32_t>{0, 1, 2, 7, 8, 9});  // out-of-range triangle skipped
    // The expected (0,0,-1) is cross((0,1,0), (1,0,0)); the triangle 7,8,9 names vertices past the
    // three present.
    EXPECT_EQ(flat[0].tangent, (std::array<float, 4>{0, 0, -1, 1}));
}

}  // namespace
}  // namespace ov::skinned
