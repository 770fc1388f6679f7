// The demo content's data tables load completely and without a warning.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/db.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace ov::db {
namespace {

TEST(DemoData, LoadsWithoutWarnings) {
    const std::filesystem::path tool = OV_DEMO_CONTENT_TOOL;
    test::TempDir dir("ov-demo-db");
    std::string cmd = "'" + tool.string() + "' '" + dir.path().string() + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    test::LogCapture log("ov_client::db");
    auto db = Db::load_dir(dir.path().string());
    ASSERT_TRUE(db);
    EXPECT_EQ(log.text().find("warning"), std::string::npos) << log.text();
    EXPECT_EQ(db->items.size(), db->items_by_id.size());
    EXPECT_EQ(db->spells.size(), db->spells_by_id.size());
    ASSERT_TRUE(db->timings);
    ASSERT_TRUE(db->spell_effects);
    EXPECT_EQ(db->timings->by_spell.size(), db->spells.size());
    EXPECT_EQ(db->format_ov_string(103, std::vector<std::string>{"Arlo", "104"}), "Arlo is now ready.");
}

}  // namespace
}  // namespace ov::db
