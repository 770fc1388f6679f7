/*
 * Tests the zone loader that turns glTF and GLB files into a ZoneMesh. Each test builds a document
 * with GltfBuilder, writes it into a TempDir and loads it through ZoneMesh::load or load_gltf.
 * AssetFolders bounds where buffers and textures may be read. Each test then checks the Result:
 * either the exact error text, or the vertices, indices, sub-meshes, materials, morph data and
 * bounds it produced. Error strings are compared exactly or by prefix, so any change to the
 * loader's messages must be made here too.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>

#include "common/json.hpp"
#include "support/gltf_builder.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone {
namespace {

using ov::test::GltfBuilder;
using Json = GltfBuilder::Json;

// Writes the builder's document under `name` in dir and loads it with dir as the only asset
// folder. A distinct name lets one test load several documents from the same TempDir without
// overwriting earlier files.
Result<ZoneMesh> load_built(const GltfBuilder& b, const ov::test::TempDir& dir, const std::string& name = "zone") {
    return ZoneMesh::load_gltf(b.write_gltf(dir.path(), name).string(), gltf::AssetFolders{dir.path()});
}

// None of these files exist, so every load fails. The error prefix alone shows which reader was
// chosen: the extension match ignores case, while "zone.gltf.json" and a bare name go elsewhere.
TEST(ZoneLoad, ChoosesTheLoaderByExtension) {
    ov::test::TempDir dir;
    struct Case {
        const char* file;
        bool gltf;
    } cases[] = {{"ZONE.GLB", true}, {"Zone.GlTf", true}, {"zone.gltf.json", false}, {"zone", false}};
    for (const auto& c : cases) {
        auto r = ZoneMesh::load((dir / c.file).string(), gltf::AssetFolders{dir.path()});
        ASSERT_FALSE(r) << c.file;
        // rfind with position 0 is a starts-with test: true only when the glTF reader produced the
        // error.
        EXPECT_EQ(r.error().rfind("open gltf: ", 0) == 0, c.gltf) << c.file << ": " << r.error();
    }
}

// With 600,000 VEC3 floats, each use of the accessor is 1.8 million values. Two primitives with
// two attributes, shown by three nodes, make twelve uses and 21.6 million values if every use
// counts.
TEST(ZoneLoad, AccessorsWithoutBufferDataAreBoundedAcrossTheWholeDocument) {
    ov::test::TempDir dir;
    GltfBuilder b;
    // Zeros without a buffer view: each use of the accessor fits, many uses together do not,
    // whether by the primitives of one mesh or by many nodes showing it.
    b.doc["accessors"].push_back({{"componentType", 5126}, {"count", 600'000}, {"type", "VEC3"}});
    // Index of the accessor just pushed. It has no bufferView, so the loader must make its values
    // up as zeros.
    const int zeros = static_cast<int>(b.doc["accessors"].size()) - 1;
    Json primitives = Json::array();
    for (int i = 0; i < 2; ++i) primitives.push_back({{"attributes", {{"POSITION", zeros}, {"NORMAL", zeros}}}});
    const int mesh = b.mesh_json({{"name", "zeros"}, {"primitives", primitives}});
    std::vector<int> roots = {b.triangle_node("ref", "m0", 0, {0, 0, 0})};
    for (int i = 0; i < 3; ++i) roots.push_back(b.node({{"mesh", mesh}}));
    b.scene(roots);
    auto loaded = load_built(b, dir);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), "accessors without buffer data give more than " + std::to_string(gltf::kMaxMadeUpValues) +
                                  " values in all");
}

// The expected order puts the near nodes and the all-"b_" node first in scene order, then the
// rest. A "render_only" name forces the second pass even at distance zero, and exactly 1.0 away
// still counts as near.
TEST(ZoneLoad, PlacesNodesInTwoPassesRelativeToTheReferenceNode) {
    ov::test::TempDir dir;
    GltfBuilder b;
    int wall = b.material({{"name", "b_wall"}});
    std::vector<int> roots = {
        b.triangle_node("ref", "m0", 0, {0, 0, 0}),                 // near: first pass
        b.triangle_node("far", "m1", 100, {5, 0, 0}),               // second
        b.triangle_node("edge", "m2", 200, {1, 0, 0}),              // exactly 1.0 away: first
        b.triangle_node("beyond", "m3", 300, {1, 0.1f, 0}),         // second
        b.triangle_node("render_only_glow", "m4", 400, {0, 0, 0}),  // second even at the origin
        b.triangle_node("wall", "m5", 500, {50, 0, 0}, wall),       // far but all "b_": first
    };
    b.scene(roots);
    auto mesh = load_built(b, dir);
    ASSERT_TRUE(mesh) << mesh.error();
    std::vector<float> first_x;
    // Every triangle node gives three vertices, so stepping by 3 reads each node's first vertex.
    // The expected values equal translation x plus the number passed to triangle_node, e.g. "edge"
    // 1 + 200 = 201 and "wall" 50 + 500 = 550.
    for (std::size_t i = 0; i < mesh->vertices.size(); i += 3) first_x.push_back(mesh->vertices[i].position[0]);
    EXPECT_EQ(first_x, (std::vector<float>{0, 201, 550, 105, 301, 400}));
    ASSERT_EQ(mesh->sub_meshes.size(), 6u);
    EXPECT_EQ(mesh->sub_meshes[2].material, 1u);  // the b_wall range: glTF material 0 is entry 1
    // Sub-mesh 3 is "far", the first of the second pass. Three earlier triangles of three indices
    // each make its start 9.
    EXPECT_EQ(mesh->sub_meshes[3].index_start, 9u);
}

TEST(ZoneLoad, ReferenceTransformPlacesEveryNode) {
    ov::test::TempDir dir;
    {
        GltfBuilder b;
        // The reference's translation (10,0,0) is undone for every node: the reference lands at
        // the origin, and (12,0,3) becomes (2,0,3).
        b.scene({b.triangle_node("ref", "m0", 0, {10, 0, 0}), b.triangle_node("other", "m1", 0, {12, 0, 3})});
        auto mesh = load_built(b, dir, "a");
        ASSERT_TRUE(mesh) << mesh.error();
        EXPECT_EQ(mesh->vertices[0].position, (std::array<float, 3>{0, 0, 0}));
        EXPECT_EQ(mesh->vertices[3].position, (std::array<float, 3>{2, 0, 3}));
    }
    {
        // No node uses mesh 0: the identity is the reference.
        GltfBuilder b;
        b.triangle_node("unused", "m0", 0, {0, 0, 0});
        // Clearing the nodes leaves mesh 0 defined but unused. The new node points at mesh 1,
        // which is added below, so the loader falls back to the identity, and the translation of 3
        // survives unchanged.
        b.doc["nodes"] = Json::array();
        b.scene({b.node({{"mesh", 1}, {"translation", {3, 0, 0}}})});
        b.mesh("m1", {{"POSITION", b.vec3({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})}});
        auto mesh = load_built(b, dir, "b");
        ASSERT_TRUE(mesh) << mesh.error();
        EXPECT_EQ(mesh->vertices[0].position, (std::array<float, 3>{3, 0, 0}));
    }
    {
        GltfBuilder b;
        int n = b.triangle_node("ref", "m0", 0, {0, 0, 0});
        // A zero x scale makes the reference matrix non-invertible, so nothing can be placed
        // relative to it and the load fails.
        b.doc["nodes"][0]["scale"] = {0, 1, 1};
        b.scene({n});
        auto mesh = load_built(b, dir, "c");
        ASSERT_FALSE(mesh);
        EXPECT_EQ(mesh.error(), "glTF terrain reference has a singular transform");
    }
}

// Each case reaches some node twice during the scene walk. The error names the first repeated
// index: node 2 through both parents, root 0 listed twice, and node 0 again through 0→1→0.
TEST(ZoneLoad, RefusesScenesThatReachANodeTwice) {
    ov::test::TempDir dir;
    struct Case {
        const char* what;
        Json nodes;
        std::vector<int> roots;
        int repeated;
    } cases[] = {
        {"two parents", Json::array({{{"children", {2}}}, {{"children", {2}}}, {{"mesh", 0}}}), {0, 1}, 2},
        {"root listed twice", Json::array({{{"mesh", 0}}}), {0, 0}, 0},
        {"child cycle", Json::array({{{"children", {1}}, {"mesh", 0}}, {{"children", {0}}}}), {0}, 0},
    };
    for (const auto& c : cases) {
        GltfBuilder b;
        // Every case shares this one three-vertex mesh 0, so only the node graph differs between
        // cases.
        b.mesh("m", {{"POSITION", b.vec3({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})}});
        b.doc["nodes"] = c.nodes;
        b.scene(c.roots);
        auto mesh = load_built(b, dir);
        ASSERT_FALSE(mesh) << c.what;
        EXPECT_EQ(mesh.error(),
                  "glTF scene repeats node " + std::to_string(c.repeated) + " (cycle or multiple parents)")
            << c.what;
    }
}

TEST(ZoneLoad, ReportsDocumentErrors) {
    ov::test::TempDir dir;
    {
        GltfBuilder b;  // a node without a mesh and a mesh without positions
        // This mesh has normals but no POSITION, and the first node has no mesh, so neither adds
        // geometry.
        b.mesh("empty", {{"NORMAL", b.vec3({{0, 1, 0}})}});
        b.scene({b.node({{"name", "x"}}), b.node({{"mesh", 0}})});
        auto mesh = load_built(b, dir, "nogeo");
        ASSERT_FALSE(mesh);
        EXPECT_EQ(mesh.error(), "gltf produced no geometry");
    }
    {
        GltfBuilder b;
        // A node and mesh exist, but scene() is never called, so there is nothing to render.
        b.triangle_node("n", "m", 0, {0, 0, 0});
        auto mesh = load_built(b, dir, "noscene");
        ASSERT_FALSE(mesh);
        EXPECT_EQ(mesh.error(), "glTF has no renderable scene");
    }
    {
        GltfBuilder b;
        b.scene({b.triangle_node("n", "m", 0, {0, 0, 0})});
        b.doc["nodes"][0]["scale"] = {10, 1, 1};
        // Each transform is finite alone, but scale 10 times the child's 1e38 gives 1e39, beyond
        // the f32 maximum. The error therefore names child node 1 rather than its parent.
        b.doc["nodes"][0]["children"] = {b.node({{"translation", {1e38, 0, 0}}})};
        auto mesh = load_built(b, dir, "inf");
        ASSERT_FALSE(mesh);
        EXPECT_EQ(mesh.error(), "glTF node 1 has a non-finite transform");
    }
}

// Buffer URIs are always resolved as file paths under the canonical model folder. Even a data: URI
// is not decoded; it becomes a file name that does not exist.
TEST(ZoneLoad, BuffersAreFilesEvenForDataUris) {
    ov::test::TempDir dir;
    GltfBuilder b;
    b.scene({b.triangle_node("n", "m", 0, {0, 0, 0})});
    auto path = b.write_gltf(dir.path(), "zone");
    const std::string canonical = std::filesystem::canonical(dir.path()).string();

    const gltf::AssetFolders folders{dir.path()};
    std::filesystem::remove(dir / "zone.bin");
    auto missing = ZoneMesh::load_gltf(path.string(), folders);
    ASSERT_FALSE(missing);
    // The error quotes the canonical path, followed by the system's message for the failed read.
    EXPECT_EQ(missing.error(), "read \"" + canonical + "/zone.bin\": No such file or directory");

    Json doc = b.doc;
    doc["buffers"] =
        Json::array({{{"uri", "data:application/octet-stream;base64,AAAAAAAAAAAAAAAA"}, {"byteLength", 12}}});
    ov::test::write_bytes(path, doc.dump());
    auto data = ZoneMesh::load_gltf(path.string(), folders);
    ASSERT_FALSE(data);
    // Only the prefix is compared, because the rest of the data URI is appended to the quoted
    // path.
    EXPECT_EQ(data.error().rfind("read \"" + canonical + "/data:application/octet-stream;base64,", 0), 0u)
        << data.error();
}

// A zone as real asset sets lay it out: its buffer and a texture in a folder shared beside the
// zone folders, inside the assets folder. They load from there; a crafted URI, a ".." or a link
// leading out of the assets folder reads nothing, and a FIFO does not block the load.
TEST(ZoneLoad, BuffersComeFromAnywhereInTheAssetFolderAndNowhereElse) {
    // The layout is assets/zones/z for the model and assets/zones/shared for its buffer. Beside
    // them sit a file outside assets, a link from shared to that file, and a FIFO.
    ov::test::TempDir dir;
    const auto assets = dir / "assets";
    const auto zone = assets / "zones" / "z";
    std::filesystem::create_directories(assets / "zones" / "shared");
    GltfBuilder b;
    b.scene({b.triangle_node("n", "m", 0, {0, 0, 0})});
    auto path = b.write_gltf(zone, "z");
    const std::string base = std::filesystem::canonical(zone).string();
    std::filesystem::rename(zone / "z.bin", assets / "zones" / "shared" / "z.bin");
    std::filesystem::copy_file(assets / "zones" / "shared" / "z.bin", dir / "outside.bin");
    std::filesystem::create_symlink(dir / "outside.bin", assets / "zones" / "shared" / "link.bin");
    ASSERT_EQ(::mkfifo((assets / "zones" / "shared" / "fifo.bin").c_str(), 0600), 0);
    // The whole assets folder is allowed, so "../shared" from the zone folder stays inside it.
    const gltf::AssetFolders folders{assets};

    // In the expected messages, percent-encoded dots in either case are decoded first. The quoted
    // path is the model folder joined with the decoded URI, not normalised. A link is judged by
    // where it leads, and the FIFO is refused as not a regular file.
    const struct {
        const char* uri;
        std::string error;  ///< empty: it loads
    } cases[] = {
        {"../shared/z.bin", ""},
        {"%2E%2E/shared/z.bin", ""},
        {"../../../outside.bin", "read \"" + base + "/../../../outside.bin\": outside the asset folder"},
        {"%2e%2e/%2e%2e/%2e%2e/outside.bin", "read \"" + base + "/../../../outside.bin\": outside the asset folder"},
        {"../shared/%2E%2E/../../outside.bin",
         "read \"" + base + "/../shared/../../../outside.bin\": outside the asset folder"},
        {"../shared/link.bin", "read \"" + base + "/../shared/link.bin\": outside the asset folder"},
        {"../shared/fifo.bin", "read \"" + base + "/../shared/fifo.bin\": not a regular file"},
    };
    for (const auto& c : cases) {
        Json doc = b.doc;
        // Each case rewrites only the buffer URI, keeping the true byteLength so a successful read
        // matches.
        doc["buffers"] = Json::array({{{"uri", c.uri}, {"byteLength", b.bin.size()}}});
        ov::test::write_bytes(path, doc.dump());
        auto mesh = ZoneMesh::load_gltf(path.string(), folders);
        EXPECT_EQ(mesh ? std::string() : mesh.error(), c.error) << c.uri;
    }
    // The zone's own folder alone does not hold the shared one.
    Json doc = b.doc;
    doc["buffers"] = Json::array({{{"uri", "../shared/z.bin"}, {"byteLength", b.bin.size()}}});
    ov::test::write_bytes(path, doc.dump());
    // Here the allowed folder is only the zone's own, so the sibling shared folder counts as
    // outside.
    auto own_folder = ZoneMesh::load_gltf(path.string(), gltf::AssetFolders{zone});
    ASSERT_FALSE(own_folder);
    EXPECT_EQ(own_folder.error(), "read \"" + base + "/../shared/z.bin\": outside the asset folder");
}

// Textures likewise: the zone's own and the shared folder's are taken, those outside the assets
// folder are left out with one warning naming the first. The files are never opened here.
TEST(ZoneLoad, TexturesComeFromAnywhereInTheAssetFolderAndOthersAreRefusedWithAWarning) {
    ov::test::TempDir dir;
    const auto zone = dir / "assets" / "zones" / "z";
    std::filesystem::create_directories(zone);
    GltfBuilder b;
    std::vector<int> nodes;
    // Three ".." steps from zones/z climb out of assets into the temp dir. Both the encoded and
    // plain forms escape, to a.png and b.png.
    for (const char* uri : {"t/a.png", "../shared/stone.png", "%2E%2E/%2E%2E/%2E%2E/a.png", "../../../b.png"}) {
        const int m = b.material({{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", b.texture(uri)}}}}}});
        // Material m becomes mesh material entry m + 1, because entry 0 is the default, so the
        // expectations index from 1.
        nodes.push_back(b.triangle_node("", uri, 0, {0, 0, 0}, m));
    }
    b.scene(nodes);
    const auto path = b.write_gltf(zone, "z");
    const auto assets = std::filesystem::canonical(dir / "assets");
    // Captures the lines logged to this named logger during the load.
    ov::test::LogCapture log("ov_client::zone");
    auto mesh = ZoneMesh::load_gltf(path.string(), gltf::AssetFolders{assets});
    ASSERT_TRUE(mesh) << mesh.error();
    EXPECT_EQ(mesh->materials[1].texture, assets / "zones" / "z" / "t" / "a.png");
    EXPECT_EQ(mesh->materials[2].texture, assets / "zones" / "shared" / "stone.png");
    // A refused texture only clears the material's texture; the load itself still succeeds.
    EXPECT_EQ(mesh->materials[3].texture, std::nullopt);
    EXPECT_EQ(mesh->materials[4].texture, std::nullopt);
    // The two refusals give one warning with their count. It names the first, in decoded,
    // canonical form.
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"warning: model \"" + path.string() +
                                       "\": 2 texture(s) outside the asset folders not used (first \"" +
                                       (std::filesystem::canonical(dir.path()) / "a.png").string() + "\")"});
}

// Numbers beyond the f32 range are errors rather than casts; nesting beyond the bound is refused
// before the glTF library walks it.
TEST(ZoneLoad, NumbersOutsideTheF32RangeAndDeepNestingAreRefused) {
    ov::test::TempDir dir;
    {
        GltfBuilder b;
        b.scene({b.triangle_node("n", "m", 0, {0, 0, 0})});
        // 1e39 exceeds the f32 maximum, so the value cannot be held as a finite float and is
        // reported as a non-finite transform.
        b.doc["nodes"][0]["translation"] = {1e39, 0, 0};
        auto mesh = load_built(b, dir, "far");
        ASSERT_FALSE(mesh);
        EXPECT_EQ(mesh.error(), "glTF node 0 has a non-finite transform");
    }
    {
        GltfBuilder b;
        int m = b.material({{"name", "hot"}, {"pbrMetallicRoughness", {{"baseColorFactor", {1e39, 0, 0, 1}}}}});
        b.scene({b.triangle_node("n", "m", 0, {0, 0, 0}, m)});
        auto mesh = load_built(b, dir, "bright");
        ASSERT_FALSE(mesh);
        EXPECT_EQ(mesh.error(), "glTF material \"hot\" has a number outside the f32 range");
    }
    {
        GltfBuilder b;
        b.scene({b.triangle_node("n", "m", 0, {0, 0, 0})});
        auto path = b.write_gltf(dir.path(), "deep");
        // The file is first written through write_gltf, which also writes its buffer. The JSON is
        // then overwritten with 100,000 nested brackets inserted before the final '}'.
        std::string text = b.doc.dump();
        // The nesting limit must apply to the raw text before the glTF library parses it;
        // otherwise this depth would reach its recursive walk.
        text.insert(text.size() - 1, ",\"extras\":" + std::string(100'000, '[') + std::string(100'000, ']'));
        ov::test::write_bytes(path, text);
        auto mesh = ZoneMesh::load_gltf(path.string(), gltf::AssetFolders{dir.path()});
        ASSERT_FALSE(mesh);
        EXPECT_EQ(mesh.error(), "open gltf: nesting deeper than 128 levels");
    }
}

TEST(ZoneLoad, GlbLoadsLikeGltf) {
    ov::test::TempDir dir;
    GltfBuilder b;
    b.scene({b.triangle_node("n", "region_4_9", 0, {0, 0, 0})});
    auto a = ZoneMesh::load(b.write_gltf(dir.path(), "z").string(), gltf::AssetFolders{dir.path()});
    // The same document as GLB must give vertices identical to the .gltf load.
    auto g = ZoneMesh::load(b.write_glb(dir.path(), "z").string(), gltf::AssetFolders{dir.path()});
    ASSERT_TRUE(a) << a.error();
    ASSERT_TRUE(g) << g.error();
    EXPECT_EQ(a->vertices, g->vertices);
    // The mesh name "region_4_9" supplies the sub-mesh's region ids.
    EXPECT_EQ(g->sub_meshes[0].region_ids, (std::vector<std::uint32_t>{4, 9}));
    EXPECT_EQ(g->bounds_max, (std::array<float, 3>{0.5f, 0, 0.5f}));
}

// A large terrain as ".glb": its binary chunk is full of bytes that read as brackets, and only
// the JSON chunk is held to the nesting bound.
TEST(ZoneLoad, ALargeGlbTerrainLoadsAndItsJsonChunkKeepsTheNestingBound) {
    ov::test::TempDir dir;
    // 401 × 401 = 160,801 vertices, and 400 × 400 quads × 2 = 320,000 triangles, which is 960,000
    // indices.
    constexpr std::uint32_t kSide = 400;  // quads a side: 320,000 triangles
    std::vector<GltfBuilder::Vec3> positions;
    positions.reserve((kSide + 1) * (kSide + 1));
    for (std::uint32_t z = 0; z <= kSide; ++z)
        for (std::uint32_t x = 0; x <= kSide; ++x)
            positions.push_back(
                {2.0f * float(x), 5.0f * std::sin(0.1f * float(x)) * std::cos(0.1f * float(z)), 2.0f * float(z)});
    std::vector<std::uint32_t> indices;
    indices.reserve(std::size_t{kSide} * kSide * 6);
    for (std::uint32_t z = 0; z < kSide; ++z)
        for (std::uint32_t x = 0; x < kSide; ++x) {
            // a is a quad's corner and c the vertex one row further. The quad is split into (a, c,
            // a+1) and (a+1, c, c+1).
            const std::uint32_t a = z * (kSide + 1) + x, c = a + kSide + 1;
            indices.insert(indices.end(), {a, c, a + 1, a + 1, c, c + 1});
        }
    GltfBuilder b;
    const int terrain = b.mesh("terrain", {{"POSITION", b.vec3(positions)}}, b.indices(indices));
    b.scene({b.node({{"mesh", terrain}})});
    const auto path = b.write_glb(dir.path(), "big");
    {
        std::ifstream in(path, std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The binary chunk contains bytes that count as brackets, so the whole file fails the
        // check. The loader must therefore test only the JSON chunk.
        ASSERT_FALSE(json::nesting_within(whole)) << "the whole file must look deeper than the bound";
    }
    auto mesh = ZoneMesh::load(path.string(), gltf::AssetFolders{dir.path()});
    ASSERT_TRUE(mesh) << mesh.error();
    EXPECT_EQ(mesh->indices.size(), indices.size());
    // The largest x is 2 × 400 = 800.
    EXPECT_EQ(mesh->bounds_max[0], 2.0f * kSide);

    // Deep nesting in the JSON chunk is still refused.
    GltfBuilder deep;
    deep.scene({deep.triangle_node("n", "m", 0, {0, 0, 0})});
    Json nested = Json::array();
    // 200 levels of nested arrays exceed the 128-level bound, now inside the GLB's JSON chunk.
    for (int i = 0; i < 200; ++i) nested = Json::array({nested});
    deep.doc["extras"] = nested;
    auto refused = ZoneMesh::load(deep.write_glb(dir.path(), "deep").string(), gltf::AssetFolders{dir.path()});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "open gltf: nesting deeper than 128 levels");
}

TEST(ZoneLoad, ClassifiesMaterials) {
    ov::test::TempDir dir;
    GltfBuilder b;
    // Declared OPAQUE, but the "T50_" name makes it translucent. Its texture URI is
    // percent-decoded to "my glass.png".
    const int glass =
        b.material({{"name", "T50_Glass"},
                    {"alphaMode", "OPAQUE"},
                    {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", b.texture("my%20glass.png")}}}}}});
    // BLEND is translucent, and with no alphaCutoff given it expects 0.5.
    const int blend = b.material({{"name", "blend"}, {"alphaMode", "BLEND"}});
    // Water comes from the texture name "Water02.png". MASK keeps it opaque with its own cutoff of
    // 0.25, and the KHR_materials_unlit extension sets unlit.
    const int water = b.material({{"name", "pool"},
                                  {"alphaMode", "MASK"},
                                  {"alphaCutoff", 0.25},
                                  {"doubleSided", true},
                                  {"extensions", {{"KHR_materials_unlit", Json::object()}}},
                                  {"pbrMetallicRoughness",
                                   {{"baseColorFactor", {0.5, 0.25, 0.125, 1.0}},
                                    {"baseColorTexture", {{"index", b.texture("Water02.png")}}}}}});
    // An explicit false collision flag in extras marks ranges using this material as passable.
    const int passable = b.material({{"name", "leaves"}, {"extras", {{"quorvane_collision_solid", false}}}});
    // Extras that are an array, or an empty object, are accepted and leave collision solid.
    const int array_extras = b.material({{"name", "a"}, {"extras", Json::array({1})}});
    const int empty_extras = b.material({{"name", "e"}, {"extras", Json::object()}});
    std::vector<int> roots;
    // -1 gives a triangle with no material, which uses entry 0, the built-in default.
    for (int m : {-1, glass, blend, water, passable, array_extras, empty_extras})
        roots.push_back(b.triangle_node("", "m" + std::to_string(m), 0, {0, 0, 0}, m));
    b.scene(roots);
    auto mesh = load_built(b, dir);
    ASSERT_TRUE(mesh) << mesh.error();
    const auto& mats = mesh->materials;
    // Six glTF materials plus the default entry in front of them.
    ASSERT_EQ(mats.size(), 7u);
    EXPECT_EQ(mats[0], MaterialDef::gltf_default());
    EXPECT_EQ(mats[0].base_color, (std::array<float, 4>{0.8f, 0.8f, 0.8f, 1.0f}));
    EXPECT_TRUE(mats[0].double_sided);

    const auto base = std::filesystem::canonical(dir.path());
    EXPECT_EQ(mats[1].texture, base / "my glass.png");
    EXPECT_TRUE(mats[1].translucent);
    EXPECT_EQ(mats[1].alpha_cutoff, 0.0f);
    EXPECT_FALSE(mats[1].water);
    EXPECT_FALSE(mats[1].double_sided);

    EXPECT_TRUE(mats[2].translucent);
    EXPECT_EQ(mats[2].alpha_cutoff, 0.5f);

    EXPECT_TRUE(mats[3].water);
    EXPECT_TRUE(mats[3].unlit);
    EXPECT_TRUE(mats[3].double_sided);
    EXPECT_FALSE(mats[3].translucent);
    EXPECT_EQ(mats[3].alpha_cutoff, 0.25f);
    EXPECT_EQ(mats[3].base_color, (std::array<float, 4>{0.5f, 0.25f, 0.125f, 1.0f}));

    std::vector<std::pair<std::size_t, bool>> ranges;
    for (const auto& s : mesh->sub_meshes) ranges.emplace_back(s.material, s.collision_solid);
    // Only the "leaves" range is non-solid; each range's material entry follows the node order.
    EXPECT_EQ(ranges, (std::vector<std::pair<std::size_t, bool>>{
                          {0, true}, {1, true}, {2, true}, {3, true}, {4, false}, {5, true}, {6, true}}));
}

TEST(ZoneLoad, CollisionFlagMustBeABoolean) {
    ov::test::TempDir dir;
    GltfBuilder b;
    // A string, even one reading "no", is an error rather than a false flag.
    int m = b.material({{"name", "x"}, {"extras", {{"quorvane_collision_solid", "no"}}}});
    b.scene({b.triangle_node("", "m", 0, {0, 0, 0}, m)});
    auto mesh = load_built(b, dir);
    ASSERT_FALSE(mesh);
    EXPECT_EQ(mesh.error(), "quorvane_collision_solid must be a boolean");
}

TEST(ZoneLoad, WaterAndTranslucencyNames) {
    // Names count as water or not purely by the texture file name, in the cases listed.
    for (const char* name : {"Water02.png", "lagua.dds", "W1ROCK.PNG"}) EXPECT_TRUE(is_water_texture(name)) << name;
    for (const char* name : {"wall.png", "w.png", "Ww2.png"}) EXPECT_FALSE(is_water_texture(name)) << name;
    // A translucent name needs its prefix followed by an underscore: "t50" alone fails, and "t30_"
    // is not one of the accepted prefixes.
    EXPECT_TRUE(is_legacy_translucent_material("T50_Glass"));
    EXPECT_TRUE(is_legacy_translucent_material("t75_"));
    EXPECT_FALSE(is_legacy_translucent_material("t50"));
    EXPECT_FALSE(is_legacy_translucent_material("t30_x"));
    EXPECT_FALSE(is_legacy_translucent_material(std::nullopt));
}

TEST(ZoneLoad, RegionIdsFromMeshNames) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> ids;
    } cases[] = {{"region_12_0_7_floor_3", {12, 7}}, {"region_5__6", {5}}, {"region_", {}},
                 {"region_4294967296_9", {9}},       {"Region_3", {}},     {"region_3_3", {3, 3}}};
    for (const auto& c : cases) EXPECT_EQ(parse_region_ids(c.name), c.ids) << c.name;
}

TEST(ZoneLoad, SourceVertexLightingMustMatchThePositions) {
    ov::test::TempDir dir;
    // Builds ten positions with `colours` COLOR_0 entries whose red channel is `value`. The
    // optional mesh name appears in the error.
    auto load_with = [&](std::size_t colours, float value, std::optional<std::string> mesh_name) {
        GltfBuilder b;
        std::vector<GltfBuilder::Vec3> pos(10, {0, 0, 0});
        pos[1] = {1, 0, 0};
        std::vector<std::array<float, 4>> col(colours, {value, 0.5f, 0, 1});
        Json attrs = {{"POSITION", b.vec3(pos)}};
        if (colours) attrs["COLOR_0"] = b.vec4(col);
        Json mesh = {{"primitives", Json::array({{{"attributes", attrs}}})}};
        if (mesh_name) mesh["name"] = *mesh_name;
        b.mesh_json(mesh);
        b.scene({b.node({{"mesh", 0}})});
        return load_built(b, dir);
    };
    // Nine colours for ten positions is a count mismatch and is refused.
    auto short_list = load_with(9, 0.5f, "lit");
    ASSERT_FALSE(short_list);
    EXPECT_EQ(short_list.error(), "invalid source vertex lighting in Some(\"lit\")");
    // 1.0001 is above 1, and -0.5 further down is below 0, so both are out of range. 1.0 itself is
    // accepted.
    auto too_bright = load_with(10, 1.0001f, std::nullopt);
    ASSERT_FALSE(too_bright);
    EXPECT_EQ(too_bright.error(), "invalid source vertex lighting in None");
    // An empty name is still a name; only an absent one prints as None.
    auto empty_name = load_with(10, -0.5f, "");
    ASSERT_FALSE(empty_name);
    EXPECT_EQ(empty_name.error(), "invalid source vertex lighting in Some(\"\")");
    auto full = load_with(10, 1.0f, "lit");
    ASSERT_TRUE(full) << full.error();
    EXPECT_EQ(full->vertices[3].color, (std::array<float, 4>{1.0f, 0.5f, 0, 1}));
    // Without COLOR_0, vertices get black with alpha 1.
    auto none = load_with(0, 0, "lit");
    ASSERT_TRUE(none) << none.error();
    EXPECT_EQ(none->vertices[3].color, (std::array<float, 4>{0, 0, 0, 1}));
}

// Vertices are filled a block at a time from every attribute type the loader takes: normalized
// u8 and u16 data, three-channel colours (alpha 1), normal and uv lists shorter than the
// positions, sparse positions, and primitives longer than one block.
TEST(ZoneLoad, EveryAttributeFormFillsTheVertices) {
    ov::test::TempDir dir;
    GltfBuilder b;
    const std::size_t n = 600;
    std::vector<GltfBuilder::Vec3> pos(n);
    for (std::size_t i = 0; i < n; ++i) pos[i] = {float(i), float(i % 7), -float(i)};
    const int positions = b.vec3(pos);
    // Sparse storage replaces vertex 300's position.
    auto raw_view = [&](const void* data, std::size_t bytes) {
        while (b.bin.size() % 4) b.bin.push_back(0);
        const std::size_t offset = b.bin.size();
        const auto* p = static_cast<const std::uint8_t*>(data);
        b.bin.insert(b.bin.end(), p, p + bytes);
        b.doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}});
        return static_cast<int>(b.doc["bufferViews"].size() - 1);
    };
    // Sparse indices use u16 (component type 5123): one index, 300, with one replacement VEC3.
    const std::uint16_t sparse_index = 300;
    const float sparse_value[3] = {-5, -6, -7};
    b.doc["accessors"][positions]["sparse"] = {
        {"count", 1},
        {"indices", {{"bufferView", raw_view(&sparse_index, 2)}, {"componentType", 5123}}},
        {"values", {{"bufferView", raw_view(sparse_value, 12)}}}};
    // Only three normals exist. Vertices past the list, and a zero-length normal, get (0,1,0);
    // others are normalised, e.g. (3,0,4)/5 = (0.6,0,0.8).
    const std::vector<GltfBuilder::Vec3> nrm{{0, 2, 0}, {0, 0, 0}, {3, 0, 4}};  // three of 600
    std::vector<std::uint16_t> uv(2 * 400);                                     // 400 of 600, u16 normalized
    // Normalised u16 values are divided by 65535. Vertex 399 reads entries 798 and 799, and
    // vertices from 400 on get (0,0).
    for (std::size_t i = 0; i < uv.size(); ++i) uv[i] = static_cast<std::uint16_t>(i * 80);
    std::vector<std::uint8_t> rgb(3 * n);  // u8 normalized, three channels
    // Byte i holds i, so vertex 5's three channels are bytes 15, 16 and 17 divided by 255, with
    // alpha set to 1.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i);
    b.mesh("m", {{"POSITION", positions},
                 {"NORMAL", b.vec3(nrm)},
                 {"TEXCOORD_0", b.accessor(uv.data(), uv.size() * 2, 5123, "VEC2", 400, true)},
                 {"COLOR_0", b.accessor(rgb.data(), rgb.size(), 5121, "VEC3", n, true)}});
    b.scene({b.node({{"mesh", 0}})});
    auto mesh = load_built(b, dir);
    ASSERT_TRUE(mesh) << mesh.error();
    ASSERT_EQ(mesh->vertices.size(), n);
    const auto& v = mesh->vertices;
    EXPECT_EQ(v[0].normal, (std::array<float, 3>{0, 1, 0}));  // (0, 2, 0) normalized
    EXPECT_EQ(v[1].normal, (std::array<float, 3>{0, 1, 0}));  // zero length
    EXPECT_EQ(v[2].normal, (std::array<float, 3>{0.6f, 0, 0.8f}));
    EXPECT_EQ(v[3].normal, (std::array<float, 3>{0, 1, 0}));  // past the list
    EXPECT_EQ(v[599].normal, (std::array<float, 3>{0, 1, 0}));
    // Vertices 255 and 256 sit on either side of the 256 mark, so positions must carry across any
    // split there unchanged.
    EXPECT_EQ(v[255].position, (std::array<float, 3>{255, 255 % 7, -255}));
    EXPECT_EQ(v[256].position, (std::array<float, 3>{256, 256 % 7, -256}));
    EXPECT_EQ(v[300].position, (std::array<float, 3>{-5, -6, -7}));
    EXPECT_EQ(v[399].uv, (std::array<float, 2>{float(798 * 80 / 65535.0), float(799 * 80 / 65535.0)}));
    EXPECT_EQ(v[400].uv, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(v[5].color, (std::array<float, 4>{float(15 / 255.0), float(16 / 255.0), float(17 / 255.0), 1.0f}));
    // The sparse vertex (-5,-6,-7) sets min x and min y; vertex 599 sets min z and max x. The
    // largest y is 6, from i % 7.
    EXPECT_EQ(mesh->bounds_min, (std::array<float, 3>{-5, -6, -599}));
    EXPECT_EQ(mesh->bounds_max, (std::array<float, 3>{599, 6, 0}));
}

TEST(ZoneLoad, NormalsFollowTheNodeTransformAndIndicesDefaultToVertexOrder) {
    ov::test::TempDir dir;
    GltfBuilder b;
    std::vector<GltfBuilder::Vec3> hundred(100, {0, 0, 0});
    // One hundred vertices come first, so the turned mesh's vertices and indices start at 100.
    int ref = b.node({{"mesh", b.mesh("ref", {{"POSITION", b.vec3(hundred)}})}});
    const float s = std::sqrt(0.5f);
    int turned =
        b.node({{"mesh", b.mesh("turned", {{"POSITION", b.vec3({{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}})}})},
                {"rotation", {0, 0, -s, s}}});  // +y onto +x
    b.scene({ref, turned});
    auto mesh = load_built(b, dir);
    ASSERT_TRUE(mesh) << mesh.error();
    ASSERT_EQ(mesh->vertices.size(), 104u);
    EXPECT_NEAR(mesh->vertices[100].normal[0], 1.0f, 1e-6);
    EXPECT_NEAR(mesh->vertices[100].normal[1], 0.0f, 1e-6);
    // With no index accessor, indices run in vertex order, offset by the vertices before them.
    EXPECT_EQ(std::vector<std::uint32_t>(mesh->indices.begin() + 100, mesh->indices.end()),
              (std::vector<std::uint32_t>{100, 101, 102, 103}));
    EXPECT_EQ(mesh->sub_meshes.back().index_count, 4u);
    EXPECT_EQ(mesh->sub_meshes.back().index_start, 100u);
}

TEST(ZoneLoad, RefusesIndicesBeyondThePrimitive) {
    ov::test::TempDir dir;
    GltfBuilder b;
    b.mesh("bad", {{"POSITION", b.vec3({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})}}, b.indices({0, 1, 3}));
    b.scene({b.node({{"mesh", 0}})});
    auto mesh = load_built(b, dir);
    ASSERT_FALSE(mesh);
    // find is used because the message carries more context around this phrase.
    EXPECT_NE(mesh.error().find("index 3 beyond its 3 vertices"), std::string::npos) << mesh.error();
}

// A morphing primitive after a 3-vertex reference node; its target moves every vertex by +1 y.
GltfBuilder morph_fixture(Json target, Json mesh_weights, bool animated) {
    // The reference triangle comes first, so the morphing primitive's vertices start at 3 and its
    // mesh is mesh 1.
    GltfBuilder b;
    int ref = b.triangle_node("ref", "ref", 0, {0, 0, 0});
    Json prim = {{"attributes", {{"POSITION", b.vec3({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}})}}},
                 {"targets", Json::array({target})}};
    Json mesh = {{"name", "flag"}, {"primitives", Json::array({prim})}};
    // Mesh weights are written only when given, so a null argument tests the default weights.
    if (!mesh_weights.is_null()) mesh["weights"] = mesh_weights;
    int flag = b.node({{"name", "flag"}, {"mesh", b.mesh_json(mesh)}});
    if (animated) {
        // One sampler over times 0 and 1, with weights 1 then 0, drives the flag node's weights.
        // At t = 0 the weight is 1.
        b.doc["animations"] = Json::array(
            {{{"name", "Default"},
              {"samplers", Json::array({{{"input", b.scalars({0, 1})}, {"output", b.scalars({1, 0})}}})},
              {"channels", Json::array({{{"sampler", 0}, {"target", {{"node", flag}, {"path", "weights"}}}}})}}});
    }
    b.scene({ref, flag});
    return b;
}

TEST(ZoneLoad, MorphTargetsAreSampledAtTimeZero) {
    ov::test::TempDir dir;
    {
        GltfBuilder b = morph_fixture(Json::object(), Json(nullptr), true);
        // Each vertex is moved by +1 y in the target, which the fixture left empty.
        b.doc["meshes"][1]["primitives"][0]["targets"][0]["POSITION"] = b.vec3({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
        auto mesh = load_built(b, dir, "anim");
        ASSERT_TRUE(mesh) << mesh.error();
        ASSERT_EQ(mesh->morph_primitives.size(), 1u);
        const auto& mp = mesh->morph_primitives[0];
        EXPECT_EQ(mp.first_vertex, 3u);
        ASSERT_TRUE(mp.track);
        // The stored weights are the mesh defaults, 0 here. The vertices, however, are sampled
        // from the animation, so vertex 4 becomes (1,0,0) + (0,1,0).
        EXPECT_EQ(mp.weights, (std::vector<float>{0.0f}));
        EXPECT_EQ(mesh->vertices[4].position, (std::array<float, 3>{1, 1, 0}));  // weight 1 at t = 0
        // The base vertices keep the unmorphed positions, while the bounds include the morphed y
        // of 1.
        EXPECT_EQ(mp.base_vertices[1].position, (std::array<float, 3>{1, 0, 0}));
        EXPECT_EQ(mesh->bounds_max[1], 1.0f);
    }
    {
        GltfBuilder b = morph_fixture(Json::object(), Json::array({0.5}), false);
        b.doc["meshes"][1]["primitives"][0]["targets"][0]["POSITION"] = b.vec3({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
        auto mesh = load_built(b, dir, "still");
        ASSERT_TRUE(mesh) << mesh.error();
        EXPECT_FALSE(mesh->morph_primitives[0].track);
        // No animation, so no track: the mesh weight of 0.5 gives y = 0.5.
        EXPECT_EQ(mesh->vertices[4].position, (std::array<float, 3>{1, 0.5f, 0}));
    }
    {
        GltfBuilder b = morph_fixture(Json::object(), Json(nullptr), false);
        // Two target positions for three vertices is a length mismatch. The error names node 1.
        b.doc["meshes"][1]["primitives"][0]["targets"][0]["POSITION"] = b.vec3({{0, 1, 0}, {0, 1, 0}});
        auto mesh = load_built(b, dir, "short");
        ASSERT_FALSE(mesh);
        EXPECT_EQ(mesh.error(), "invalid morph target on node 1");
    }
    {
        // Two default weights for one target do not match the target count.
        GltfBuilder b = morph_fixture(Json::object(), Json::array({0.5, 0.5}), false);
        auto mesh = load_built(b, dir, "weights");
        ASSERT_FALSE(mesh);
        EXPECT_EQ(mesh.error(), "invalid default morph weights on node 1");
    }
}

}  // namespace
}  // namespace ov::zone
