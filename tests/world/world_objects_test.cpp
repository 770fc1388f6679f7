// Ground objects: model codes from object names, the model search order, the merged scene in
// object id order with walk-through objects, and picking with the nearer hit winning.
#include "world/world_objects.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "support/gltf_builder.hpp"
#include "support/panel_model.hpp"
#include "support/temp_dir.hpp"

namespace ov::world_objects {
namespace {

// Tolerance for the float checks on transformed vertex positions, normals and pick points.
constexpr float kEps = 1e-4f;

// Sets only id, name, x and y, leaving every other field at its default, so each test sets
// heading, kind or z itself on the returned copy.
net::ObjectInfo object(std::uint32_t id, std::string name, float x = 0, float y = 0) {
    net::ObjectInfo o;
    o.id = id;
    o.name = std::move(name);
    o.x = x;
    o.y = y;
    return o;
}

// Keys the list by id; emplace keeps the first object on a duplicate id. The map has no order, so
// any id order in the results must come from Scene::load.
std::unordered_map<std::uint32_t, net::ObjectInfo> by_id(std::vector<net::ObjectInfo> list) {
    std::unordered_map<std::uint32_t, net::ObjectInfo> out;
    for (auto& o : list) out.emplace(o.id, std::move(o));
    return out;
}

// Cases show a lowercased name with one trailing "_actordef" removed in any case;
// "x_actordef_actordef" keeps the inner suffix. An empty remainder, a space, a dot or a path gives
// no code.
TEST(WorldObjects, ModelCodeRules) {
    struct Case {
        const char* name;
        std::optional<std::string> code;
    } cases[] = {
        {"IT63_ACTORDEF", "it63"},
        {"it63_actordef", "it63"},
        {"it63", "it63"},
        {"_ACTORDEF", std::nullopt},
        {"_actordef", std::nullopt},
        {"", std::nullopt},
        {"it 63", std::nullopt},
        {"it63.gltf", std::nullopt},
        {"../it63", std::nullopt},
        {"Chest_01", "chest_01"},
        {"x_actordef_actordef", "x_actordef"},
    };
    for (const Case& c : cases) EXPECT_EQ(model_code(c.name), c.code) << c.name;
}

// The "both" model exists under the zone and the global folder: the zone copy wins for "town", the
// global one for any other zone. The supplemental subfolder is searched, and an item code like
// it12 resolves under weapons/models/<code>.
TEST(WorldObjects, ModelPathSearchOrder) {
    test::TempDir root;
    const auto& a = root.path();
    test::write_panel_model(a / "zones" / "town" / "objects", "both");
    test::write_panel_model(a / "objects" / "global", "both");
    test::write_panel_model(a / "zones" / "town" / "objects" / "supplemental", "extra");
    test::write_panel_model(a / "objects" / "global", "shared");
    test::write_panel_model(a / "weapons" / "models" / "it12", "it12");
    EXPECT_EQ(model_path(a, "town", "BOTH_ACTORDEF"), a / "zones" / "town" / "objects" / "both.gltf");
    EXPECT_EQ(model_path(a, "town", "extra"), a / "zones" / "town" / "objects" / "supplemental" / "extra.gltf");
    EXPECT_EQ(model_path(a, "town", "shared"), a / "objects" / "global" / "shared.gltf");
    EXPECT_EQ(model_path(a, "elsewhere", "both"), a / "objects" / "global" / "both.gltf");
    EXPECT_EQ(model_path(a, "town", "IT12_ACTORDEF"), a / "weapons" / "models" / "it12" / "it12.gltf");
    EXPECT_EQ(model_path(a, "town", "missing"), std::nullopt);
    // An empty zone or one with "../" gives no path even though a global copy exists.
    EXPECT_EQ(model_path(a, "", "both"), std::nullopt);
    EXPECT_EQ(model_path(a, "../town", "both"), std::nullopt);
    EXPECT_EQ(model_path(a, "town", "_actordef"), std::nullopt);
    // A folder of the model's name is not a model file.
    std::filesystem::create_directories(a / "objects" / "global" / "dir.gltf");
    EXPECT_EQ(model_path(a, "town", "dir"), std::nullopt);
}

TEST(WorldObjects, SceneMergesInIdOrderAndReportsBadObjects) {
    test::TempDir root;
    const auto& a = root.path();
    test::write_panel_model(a / "objects" / "global", "crate");
    test::write_panel_model(a / "objects" / "global", "wide", 6.0f, 1.0f);
    test::write_bytes(a / "objects" / "global" / "broken.gltf", "not a model");

    auto turned = object(2, "WIDE_ACTORDEF", 0, 20);
    turned.heading = 128;
    auto walk_through = object(3, "crate", 0, 40);
    walk_through.kind = 1;
    auto lost = object(9, "crate");
    lost.z = std::nanf("");
    // NaN z is reported as an invalid placement rather than loaded.
    auto r = Scene::load(a, "town",
                         by_id({object(5, "crate", 10, 0), lost, object(8, "broken"), turned, object(7, "missing"),
                                walk_through, object(0, "crate")}));
    ASSERT_TRUE(r.scene);
    // Issues come sorted by object id (0, 7, 8, 9) even though the input map has no order.
    ASSERT_EQ(r.issues.size(), 4u);
    EXPECT_EQ(r.issues[0], "object 0 invalid placement");
    EXPECT_EQ(r.issues[1], "object 7 missing original model missing");
    EXPECT_EQ(r.issues[2].rfind("object 8 broken: ", 0), 0u) << r.issues[2];
    EXPECT_EQ(r.issues[3], "object 9 invalid placement");

    const Scene& s = *r.scene;
    ASSERT_EQ(s.entries.size(), 3u);
    // Entries follow object id order (2, 3, 5), skipping the rejected ones. The first two fields
    // advance by 6 per panel, and the position puts object y in world x and object x in world z.
    EXPECT_EQ(s.entries[0], (Entry{0, 6, 2, {20, 0, 0}}));
    EXPECT_EQ(s.entries[1], (Entry{6, 12, 3, {40, 0, 0}}));
    EXPECT_EQ(s.entries[2], (Entry{12, 18, 5, {0, 0, 10}}));
    // Heading 128 turns the model's +x to the world's +z; no scale, no incline.
    const auto& far_corner = s.mesh.vertices[1].position;
    EXPECT_NEAR(far_corner[0], 20.0f, kEps);
    EXPECT_NEAR(far_corner[1], 0.0f, kEps);
    EXPECT_NEAR(far_corner[2], 6.0f, kEps);
    EXPECT_NEAR(s.mesh.vertices[1].normal[0], -1.0f, kEps);
    // Type 1 objects are drawn but never collide.
    ASSERT_EQ(s.mesh.sub_meshes.size(), 3u);
    EXPECT_TRUE(s.mesh.sub_meshes[0].collision_solid);
    EXPECT_FALSE(s.mesh.sub_meshes[1].collision_solid);
    EXPECT_TRUE(s.mesh.sub_meshes[2].collision_solid);
    EXPECT_TRUE(s.contains(3));
    EXPECT_FALSE(s.contains(7));
}

// Of ids 1 to 300, each third is missing, broken or crate, giving 100 entries and 200 issues. The
// first broken is object 1 and the first missing is object 3. The cache holds three looked-up
// names, one loaded model and one failure.
TEST(WorldObjects, RebuildsOfAZoneLookUpLoadAndReportEachThingOnce) {
    test::TempDir root;
    const auto& a = root.path();
    test::write_panel_model(a / "objects" / "global", "crate");
    test::write_bytes(a / "objects" / "global" / "broken.gltf", "not a model");
    ModelCache cache;
    std::vector<net::ObjectInfo> list;
    for (std::uint32_t id = 1; id <= 300; ++id)
        list.push_back(object(id, id % 3 == 0 ? "missing" : id % 3 == 1 ? "broken" : "crate", float(id), 0));
    auto first = Scene::load(a, "town", by_id(list), &cache);
    ASSERT_TRUE(first.scene);
    EXPECT_EQ(first.scene->entries.size(), 100u);
    EXPECT_EQ(first.issues.size(), 200u);
    // The missing name and the broken file are new once each.
    ASSERT_EQ(first.new_issues.size(), 2u);
    EXPECT_EQ(first.new_issues[0].rfind("object 1 broken: ", 0), 0u) << first.new_issues[0];
    EXPECT_EQ(first.new_issues[1], "object 3 missing original model missing");
    EXPECT_EQ(cache.paths.size(), 3u);
    EXPECT_EQ(cache.models.size(), 1u);
    EXPECT_EQ(cache.failures.size(), 1u);

    // One more object: the same scene plus it, and nothing new to report.
    list.push_back(object(301, "crate", 301, 0));
    list.push_back(object(302, "missing"));
    // Objects 301 (crate) and 302 (missing) add one entry and one issue. Both names are already in
    // the cache, so nothing is new.
    auto second = Scene::load(a, "town", by_id(list), &cache);
    ASSERT_TRUE(second.scene);
    EXPECT_EQ(second.scene->entries.size(), 101u);
    EXPECT_EQ(second.issues.size(), 201u);
    EXPECT_TRUE(second.new_issues.empty());
    // Without a shared cache every issue counts as new.
    EXPECT_EQ(Scene::load(a, "town", by_id(list)).new_issues.size(), 201u);
}

// Only unplaceable objects, or none at all, yield no scene, though the issues are still returned.
TEST(WorldObjects, NothingPlacedGivesNoScene) {
    test::TempDir root;
    auto r = Scene::load(root.path(), "town", by_id({object(4, "missing")}));
    EXPECT_FALSE(r.scene);
    EXPECT_EQ(r.issues, std::vector<std::string>{"object 4 missing original model missing"});
    EXPECT_FALSE(Scene::load(root.path(), "town", {}).scene);
}

TEST(WorldObjects, PickFindsTheNearestHitWithinRange) {
    test::TempDir root;
    test::write_panel_model(root / "objects" / "global", "crate");
    // Panels facing +z at z = 5 and z = 10, 2 wide and 4 tall.
    auto r = Scene::load(root.path(), "town", by_id({object(1, "crate", 5), object(2, "crate", 10)}));
    ASSERT_TRUE(r.scene);
    const Scene& s = *r.scene;
    // A ray from z 20 toward z 0 meets the panel at z 10 (object 2) before the one at z 5. The
    // reversed ray below hits object 1 first.
    const auto hit = s.pick({1, 1, 20}, {1, 1, 0}, {0, 0, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object_id, 2u);
    EXPECT_NEAR(hit->point[2], 10.0f, kEps);
    const auto back = s.pick({1, 1, 0}, {1, 1, 20}, {0, 0, 0});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->object_id, 1u);
    EXPECT_NEAR(back->point[2], 5.0f, kEps);
    // With the third point moved to z 111 the same ray yields no hit. Any NaN or infinite input
    // also yields none.
    EXPECT_FALSE(s.pick({1, 1, 20}, {1, 1, 0}, {0, 0, 111}));
    EXPECT_FALSE(s.pick({1, std::nanf(""), 20}, {1, 1, 0}, {0, 0, 0}));
    EXPECT_FALSE(s.pick({1, 1, 20}, {1, 1, 0}, {0, INFINITY, 0}));
}

}  // namespace
}  // namespace ov::world_objects
