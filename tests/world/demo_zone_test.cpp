// The demo content's zones load cleanly: the start-up zone with its water region and zone line,
// its door and ground objects, and the second zone with its regions and its way back.
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "common/log.hpp"
#include "support/build_dir.hpp"
#include "support/temp_dir.hpp"
#include "world/doors.hpp"
#include "world/environment.hpp"
#include "world/gltf.hpp"
#include "world/light_sources.hpp"
#include "world/world_objects.hpp"
#include "world/zone_mesh.hpp"
#include "world/zone_points.hpp"

namespace ov::zone {
namespace {

void generate(const ov::test::TempDir& dir) {
    const auto tool = ov::test::build_dir() / "tools" / "demo_content" / "ov_demo_content";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;
    const std::string command = tool.string() + " " + dir.path().string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST(DemoZone, LoadsWithoutAWarning) {
    ov::test::TempDir dir;
    generate(dir);

    std::ostringstream warnings;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(warnings);
    sink->set_level(spdlog::level::warn);
    auto& logger = log::get("ov_client::zone");
    logger.sinks().push_back(sink);
    auto mesh = ZoneMesh::load((dir / "zones" / "dunmere2" / "dunmere2.gltf").string(), gltf::AssetFolders{dir.path()});
    logger.sinks().pop_back();

    ASSERT_TRUE(mesh) << mesh.error();
    EXPECT_EQ(warnings.str(), "");
    ASSERT_TRUE(mesh->bsp);
    EXPECT_EQ(mesh->water_region_at({0, 5, 150}), true);
    EXPECT_EQ(mesh->water_region_at({0, 5, 0}), false);
    EXPECT_EQ(mesh->zone_line_at({190, 5, 0}), (ZoneLine{ZoneLine::Absolute{1}}));
    bool water_material = false, wall = false;
    for (const auto& m : mesh->materials) water_material |= m.water && m.translucent;
    for (const auto& s : mesh->sub_meshes) wall |= s.region_ids == std::vector<std::uint32_t>{1} && s.collision_solid;
    EXPECT_TRUE(water_material);
    EXPECT_TRUE(wall);
}

TEST(DemoZone, DoorObjectsAndTheSecondZoneLoad) {
    ov::test::TempDir dir;
    generate(dir);
    net::DoorInfo door;
    door.name = "DOOR_WOOD";
    door.door_id = 1;
    door.size = 100;
    const auto doors =
        doors::DoorScene::load_with_global(dir / "zones" / "dunmere2" / "objects", dir / "objects" / "global",
                                           std::vector{door}, gltf::AssetFolders{dir.path()});
    ASSERT_TRUE(doors.scene);
    EXPECT_TRUE(doors.issues.empty());

    std::unordered_map<std::uint32_t, net::ObjectInfo> objects;
    objects[1] = {"IT63_ACTORDEF", 1, 0, 0, 0, 0, 0};
    objects[2] = {"CRATE_ACTORDEF", 2, 10, 0, 0, 0, 0};
    const auto placed = world_objects::Scene::load(dir.path(), "dunmere2", objects);
    ASSERT_TRUE(placed.scene);
    EXPECT_TRUE(placed.issues.empty());
    EXPECT_EQ(placed.scene->entries.size(), 2u);

    // The second zone knows where water is (nowhere: the breath meter can tell the head is dry)
    // and has its way back at its east edge, also as a circle of the zone points file.
    auto second = ZoneMesh::load((dir / "zones" / "dunmere" / "dunmere.gltf").string(), gltf::AssetFolders{dir.path()});
    ASSERT_TRUE(second) << second.error();
    ASSERT_TRUE(second->bsp);
    EXPECT_EQ(second->water_region_at({0, 5, 30}), false);
    EXPECT_EQ(second->zone_line_at({0, 5, 30}), std::nullopt);
    EXPECT_EQ(second->zone_line_at({70, 5, 0}), (ZoneLine{ZoneLine::Absolute{2}}));
    const auto table = zone_points::load_zone_points(dir.path());
    EXPECT_EQ(zone_points::target_at(table, "dunmere", 0, 60), 2);
}

// The player arrives in each demo zone well outside its zone points' circles: standing in one
// sends the player back to the zone it came from.
TEST(DemoZone, ThePlayerArrivesOutsideEveryZonePointCircle) {
    ov::test::TempDir dir;
    generate(dir);
    const auto table = zone_points::load_zone_points(dir.path());
    std::ifstream in(dir / "demo_scenario.json");
    const auto scenario = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(scenario.is_object());
    std::vector<std::string> zones;
    for (const auto& spawn : scenario.at("spawns")) {
        if (spawn.at("name") != "Bob") continue;
        const std::string zone = spawn.at("zone");
        const float x = spawn.at("x"), y = spawn.at("y");
        zones.push_back(zone);
        EXPECT_FALSE(zone_points::target_at(table, zone, x, y)) << zone;
        const auto points = table.find(zone);
        if (points == table.end()) continue;
        for (const zone_points::ZonePoint& p : points->second) {
            EXPECT_GT(std::hypot(x - p.x, y - p.y), p.radius + 10.0f) << zone << ": too near the edge";
        }
    }
    EXPECT_EQ(zones, (std::vector<std::string>{"dunmere2", "dunmere"}));
    EXPECT_TRUE(table.contains("dunmere"));
}

// The start-up zone's point lights (a comment and a blank line among them) and the actor bounds
// catalogue with the radius of the human model, where the source lighting looks it up.
TEST(DemoZone, PointLightsAndActorBounds) {
    ov::test::TempDir dir;
    generate(dir);
    const auto lights = lighting::load_instances((dir / "zones" / "dunmere2" / "dunmere2.gltf").string());
    ASSERT_TRUE(lights) << lights.error();
    ASSERT_EQ(lights->size(), 4u);
    EXPECT_EQ((*lights)[2].position, (std::array<float, 3>{100.0f, 4.0f, -50.0f}));
    EXPECT_EQ((*lights)[2].radius, 40.0f);
    const auto bounds = environment::BoundsCatalog::load_assets(dir.path());
    ASSERT_TRUE(bounds) << bounds.error();
    EXPECT_EQ(bounds->radius(dir.path(), dir / "chars" / "hum.gltf"), 3.2f);
}

}  // namespace
}  // namespace ov::zone
