/*
 * Checks the legacy JSON form of the zone mesh reader, then the ZoneMesh operations that combine,
 * bound and copy meshes. load_json_text writes each text to the same mesh.json, so every case
 * overwrites the one before. Reader errors are compared as whole strings, line and column
 * included. sized_mesh gives vertex i the position x = i and sets every index to zero. After merge
 * or append, a rebased index therefore equals the vertex offset it received, and a bound equals a
 * vertex number.
 */
#include "world/zone_mesh.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>

#include "support/gltf_builder.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"

namespace ov::zone {
namespace {

Result<ZoneMesh> load_json_text(const ov::test::TempDir& dir, const std::string& text) {
    ov::test::write_bytes(dir / "mesh.json", text);
    return ZoneMesh::load((dir / "mesh.json").string(), gltf::AssetFolders{dir.path()});
}

using P = std::array<float, 3>;

TEST(LegacyMesh, ConvertsAxesAndComputesNormals) {
    ov::test::TempDir dir;
    // Ten numbers make three whole vertices; the tenth starts a fourth that the reader drops, and
    // the unknown "extra" member is accepted.
    auto mesh = load_json_text(dir, R"({"verts": [0, 0, 0, 1, 0, 0, 0, 1, 0, 5], "inds": [0, 1, 2], "extra": 1})");
    ASSERT_TRUE(mesh) << mesh.error();
    ASSERT_EQ(mesh->vertices.size(), 3u);  // the 10th number is ignored
    EXPECT_EQ(mesh->vertices[1].position, (P{1, 0, 0}));
    // File (0, 1, 0) loads as (0, 0, 1): the second and third axes trade places.
    EXPECT_EQ(mesh->vertices[2].position, (P{0, 0, 1}));  // file z becomes y
    for (const auto& v : mesh->vertices) {
        // The loaded triangle is (0,0,0), (1,0,0), (0,0,1); the cross product of its edges,
        // (1,0,0) × (0,0,1), is (0, -1, 0), and every corner takes it.
        EXPECT_EQ(v.normal, (P{0, -1, 0}));
        EXPECT_EQ(v.color, (std::array<float, 4>{0, 0, 0, 1}));
    }
    ASSERT_EQ(mesh->sub_meshes.size(), 1u);
    // The file has no sub-mesh, so one is made covering all three indices from index 0 with
    // material 0.
    EXPECT_EQ(mesh->sub_meshes[0], (SubMesh{{}, 0, 0, 3, true}));
    EXPECT_EQ(mesh->materials, std::vector<MaterialDef>{MaterialDef::legacy_default()});
    EXPECT_FALSE(mesh->bsp);
    EXPECT_EQ(mesh->bounds_max, (P{1, 0, 1}));
}

TEST(LegacyMesh, EdgeShapes) {
    ov::test::TempDir dir;
    // The array form holds verts then inds; twelve numbers make four vertices, and the triangle
    // uses only the first three.
    auto unused = load_json_text(dir, R"([[0, 0, 0, 1, 0, 0, 0, 1, 0, 4, 4, 4], [0, 1, 2]])");
    ASSERT_TRUE(unused) << unused.error();
    // A vertex that no triangle touches is given an up-pointing normal instead of a zero one.
    EXPECT_EQ(unused->vertices[3].normal, (P{0, 1, 0}));  // used by no triangle

    auto empty = load_json_text(dir, R"({"verts": [], "inds": []})");
    ASSERT_TRUE(empty) << empty.error();
    EXPECT_TRUE(empty->vertices.empty());
    EXPECT_EQ(empty->sub_meshes[0].index_count, 0u);
    // With no vertices, the bounds become the unit box from (0,0,0) to (1,1,1).
    EXPECT_EQ(empty->bounds_min, (P{0, 0, 0}));
    EXPECT_EQ(empty->bounds_max, (P{1, 1, 1}));
}

// Every reader error names the line and column where the reading stopped.
TEST(LegacyMesh, Errors) {
    ov::test::TempDir dir;
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {R"({"verts": [0, 0, 0, 1, 0, 0, 0, 1, 0], "inds": [0, 1, 3]})",
         "index 3 at position 2 is beyond the 3 vertices"},
        {"{\"verts\": [0, 0, 0]\n}", "missing field `inds` at line 2 column 1"},
        {R"({"verts": [0, 0, 0], "inds": [-1]})", "invalid value in `inds`: expected u32 at line 1 column 33"},
        {R"({"verts": [0], "inds": [4294967296]})", "invalid value in `inds`: expected u32 at line 1 column 35"},
        {R"({"verts": [0], "inds": [1.0]})", "invalid value in `inds`: expected u32 at line 1 column 28"},
        {R"({"verts": [], "inds": [], "verts": []})", "duplicate field `verts` at line 1 column 33"},
        {R"({"verts": [], "inds": {}})", "invalid type for `inds`: a map, expected a sequence at line 1 column 23"},
        {R"({"verts": [[1]], "inds": []})",
         "invalid type in `verts`: a sequence, expected a number at line 1 column 12"},
        {R"({"verts": ["1"], "inds": []})", "invalid type in `verts`: a string, expected a number at line 1 column 14"},
        {R"("mesh")", "invalid type: a string, expected struct RawMesh at line 1 column 6"},
        {R"([[], [], []])", "invalid length 3, expected struct RawMesh with 2 elements at line 1 column 10"},
        {R"([[]])", "invalid length 1, expected struct RawMesh with 2 elements at line 1 column 4"},
        {"{\"verts\": [], \"inds\": []}\n x",
         "invalid JSON: syntax error while parsing value - invalid literal; last read: '\"inds\": []}<U+000A> x'; "
         "expected end of input at line 2 column 2"},
        // Positions are f32: beyond its range is an error, not a cast.
        {R"({"verts": [0, 1e39, 0], "inds": []})",
         "invalid value in `verts`: a number outside the f32 range at line 1 column 19"},
        {R"({"verts": [-3.5e38], "inds": []})",
         "invalid value in `verts`: a number outside the f32 range at line 1 column 19"},
        {R"({"verts": [], "inds": [], "extra": )" + std::string(500, '[') + std::string(500, ']') + "}",
         "nesting deeper than 128 levels at line 1 column 163"},
    };
    for (const auto& c : cases) {
        auto mesh = load_json_text(dir, c.text);
        ASSERT_FALSE(mesh) << c.text;
        // The failure note is cut to 80 characters because one case holds a thousand brackets.
        EXPECT_EQ(mesh.error(), c.error) << c.text.substr(0, 80);
    }
    auto missing = ZoneMesh::load((dir / "none.json").string(), gltf::AssetFolders{dir.path()});
    ASSERT_FALSE(missing);
    // A missing file yields the system's text for the open error, without the path.
    EXPECT_EQ(missing.error(), "No such file or directory");

    // A FIFO beside the zone is refused at once instead of blocking the load.
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    auto fifo = ZoneMesh::load((dir / "fifo.json").string(), gltf::AssetFolders{dir.path()});
    ASSERT_FALSE(fifo);
    EXPECT_EQ(fifo.error(), "not a regular file");

    // Values just above the largest f32 that round to it, unknown members of any shape.
    auto edge = load_json_text(dir, R"({"x": {"y": [1, {"z": null}]}, "verts": [3.4028235e38, 0, 0], "inds": []})");
    ASSERT_TRUE(edge) << edge.error();
    // 3.4028235e38 lies slightly above the largest float and rounds down to it, so it is accepted,
    // while 1e39 is refused.
    EXPECT_EQ(edge->vertices.at(0).position[0], std::numeric_limits<float>::max());
}

ZoneMesh sized_mesh(std::size_t vertices, std::size_t materials, std::size_t indices) {
    ZoneMesh m;
    m.vertices.resize(vertices);
    for (std::size_t i = 0; i < vertices; ++i) m.vertices[i].position = {float(i), 0, 0};
    m.materials.resize(materials);
    m.indices.assign(indices, 0);
    return m;
}

TEST(ZoneMeshMerge, RebasesTheMergedMesh) {
    ZoneMesh a = sized_mesh(100, 3, 300);
    a.sub_meshes.push_back({{}, 2, 0, 300, true});
    a.bsp.emplace();
    ZoneMesh b = sized_mesh(10, 2, 30);
    b.sub_meshes.push_back({{7}, 1, 6, 24, false});
    b.morph_primitives.emplace_back().first_vertex = 4;
    // b goes after a: its indices gain a's 100 vertices, its sub-mesh material gains a's 3
    // materials, and its first index gains a's 300 indices.
    a.merge(std::move(b));
    EXPECT_EQ(a.vertices.size(), 110u);
    EXPECT_EQ(a.materials.size(), 5u);
    EXPECT_EQ(a.indices.size(), 330u);
    EXPECT_EQ(a.indices[300], 100u);
    EXPECT_EQ(a.sub_meshes.back(), (SubMesh{{7}, 4, 306, 24, false}));
    // Morph primitives are rebased like the indices: 4 + 100 = 104.
    EXPECT_EQ(a.morph_primitives[0].first_vertex, 104u);
    // a held a bsp before the merge; the merged mesh holds none.
    EXPECT_FALSE(a.bsp);
    // merge recomputes the bounds; b's vertices are not moved, so a's x range of 0..99 still gives
    // the maximum.
    EXPECT_EQ(a.bounds_max[0], 99.0f);  // the merged vertices hold x = 0..9
}

TEST(ZoneMeshMerge, WrapsLooseIndicesAndKeepsEmptyBounds) {
    ZoneMesh a = sized_mesh(3, 1, 3);
    ZoneMesh b = sized_mesh(3, 1, 6);
    // Neither mesh has a sub-mesh, so merge gives each one a sub-mesh covering its own indices.
    a.merge(std::move(b));
    ASSERT_EQ(a.sub_meshes.size(), 2u);
    EXPECT_EQ(a.sub_meshes[0], (SubMesh{{}, 0, 0, 3, true}));
    // b's sub-mesh takes material 1, after a's single material, and starts at index 3.
    EXPECT_EQ(a.sub_meshes[1], (SubMesh{{}, 1, 3, 6, true}));

    ZoneMesh e;
    e.bounds_min = {1, 2, 3};
    // Merging an empty mesh adds no sub-mesh and leaves the bounds as they were, not the unit box.
    e.merge(ZoneMesh{});
    EXPECT_TRUE(e.vertices.empty() && e.sub_meshes.empty());
    EXPECT_EQ(e.bounds_min, (P{1, 2, 3}));
}

TEST(ZoneMeshMerge, AppendLeavesTheBoundsToTheCaller) {
    ZoneMesh a = sized_mesh(3, 1, 3);
    a.compute_bounds();
    ZoneMesh b = sized_mesh(20, 1, 3);
    // append rebases the way merge does but does not touch the bounds.
    a.append(std::move(b));
    EXPECT_EQ(a.vertices.size(), 23u);
    // b's first index, 0, is shifted by a's 3 vertices.
    EXPECT_EQ(a.indices[5], 3u);
    EXPECT_EQ(a.bounds_max[0], 2.0f);
    a.compute_bounds();
    EXPECT_EQ(a.bounds_max[0], 19.0f);
}

TEST(ZoneMesh, BoundsIgnoreNaNAndFollowMovedVertices) {
    ZoneMesh m = sized_mesh(3, 1, 0);
    m.vertices[1].position = {std::nanf(""), -5, 2};
    m.compute_bounds();
    // Vertex 1's NaN x is skipped, so x spans 0..2 from vertices 0 and 2, while its y of -5 and z
    // of 2 still count.
    EXPECT_EQ(m.bounds_min, (P{0, -5, 0}));
    EXPECT_EQ(m.bounds_max, (P{2, 0, 2}));
    m.vertices[2].position = {9, 9, 9};
    // refresh_geometry recomputes the bounds from the moved vertex.
    m.refresh_geometry();
    EXPECT_EQ(m.bounds_max, (P{9, 9, 9}));
}

TEST(ZoneMesh, CloneIsADeepCopy) {
    ZoneMesh m = sized_mesh(3, 1, 3);
    m.sub_meshes.push_back({{5}, 0, 0, 3, true});
    ZoneMesh c = m.clone();
    // Changing the copy's region ids and positions must leave m untouched.
    c.sub_meshes[0].region_ids.push_back(6);
    c.vertices[0].position[0] = 42;
    EXPECT_EQ(m.sub_meshes[0].region_ids, (std::vector<std::uint32_t>{5}));
    EXPECT_EQ(m.vertices[0].position[0], 0.0f);
    EXPECT_FALSE(c.floor_index);
}

}  // namespace
}  // namespace ov::zone
