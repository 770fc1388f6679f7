// The demo content's start-up zone loads cleanly, with its water region and zone line.
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "common/log.hpp"
#include "support/build_dir.hpp"
#include "support/temp_dir.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone {
namespace {

TEST(DemoZone, LoadsWithoutAWarning) {
    const auto tool = test::build_dir() / "tools" / "demo_content" / "ov_demo_content";
    ASSERT_TRUE(std::filesystem::exists(tool)) << tool;
    test::TempDir dir;
    const std::string command = tool.string() + " " + dir.path().string() + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);

    std::ostringstream warnings;
    auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(warnings);
    sink->set_level(spdlog::level::warn);
    auto& logger = log::get("ov_client::zone");
    logger.sinks().push_back(sink);
    auto mesh = ZoneMesh::load((dir / "zones" / "dunmere2" / "dunmere2.gltf").string());
    logger.sinks().pop_back();

    ASSERT_TRUE(mesh) << mesh.error();
    EXPECT_EQ(warnings.str(), "");
    ASSERT_TRUE(mesh->bsp);
    EXPECT_EQ(mesh->water_region_at({0, 5, 150}), true);
    EXPECT_EQ(mesh->water_region_at({0, 5, 0}), false);
    EXPECT_EQ(mesh->zone_line_at({190, 5, 0}), (ZoneLine{ZoneLine::Absolute{2}}));
    bool water_material = false, wall = false;
    for (const auto& m : mesh->materials) water_material |= m.water && m.translucent;
    for (const auto& s : mesh->sub_meshes) wall |= s.region_ids == std::vector<std::uint32_t>{1} && s.collision_solid;
    EXPECT_TRUE(water_material);
    EXPECT_TRUE(wall);
}

}  // namespace
}  // namespace ov::zone
