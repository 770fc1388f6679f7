// The demo content's data tables load completely and without a warning, and name every item and
// spell the demo world hands the player and every string it shows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "game/crafting.hpp"
#include "game/db.hpp"
#include "game/tracking.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace ov::db {
namespace {

// Writes the demo content into `dir` with the demo content tool; whether it succeeded.
bool write_demo_content(const std::filesystem::path& dir) {
    const std::filesystem::path tool = OV_DEMO_CONTENT_TOOL;
    const std::string cmd = "'" + tool.string() + "' '" + dir.string() + "' > /dev/null";
    return std::system(cmd.c_str()) == 0;
}

TEST(DemoData, LoadsWithoutWarnings) {
    test::TempDir dir("ov-demo-db");
    ASSERT_TRUE(write_demo_content(dir.path()));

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

// Every item of the scenario (an object with an "id" and a "name" under the player's goods, the
// corpses, merchants, traders, stations and books) is in the item table under its name, and every
// spell id it uses (click effects, learned disciplines, the spell book, the pet's buffs) is in the
// spell table.
TEST(DemoData, TheScenarioNamesOnlyWhatTheTablesKnow) {
    test::TempDir dir("ov-demo-ids");
    ASSERT_TRUE(write_demo_content(dir.path()));
    auto db = Db::load_dir(dir.path().string());
    ASSERT_TRUE(db);
    std::ifstream in(dir.path() / "demo_scenario.json");
    std::stringstream text;
    text << in.rdbuf();
    const auto scenario = nlohmann::json::parse(text.str(), nullptr, false);
    ASSERT_TRUE(scenario.is_object());

    std::size_t items = 0;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& j) {
        if (j.is_object() && j.contains("id") && j["id"].is_number_unsigned() && j.contains("name") &&
            j["name"].is_string()) {
            ++items;
            const auto it = db->items_by_id.find(j["id"].get<std::uint32_t>());
            EXPECT_TRUE(it != db->items_by_id.end() && it->second.n == j["name"].get<std::string>()) << j.dump();
        }
        if (j.is_structured())
            for (const auto& child : j) visit(child);
    };
    for (const char* key : {"inventory", "corpses", "merchants", "traders", "world_containers", "books"}) {
        ASSERT_TRUE(scenario.contains(key)) << key;
        visit(scenario[key]);
    }
    EXPECT_GT(items, 20u);

    std::set<std::uint32_t> spells;
    std::function<void(const nlohmann::json&)> clicks = [&](const nlohmann::json& j) {
        if (j.is_object() && j.contains("click") && j["click"].is_number_unsigned())
            spells.insert(j["click"].get<std::uint32_t>());
        if (j.is_structured())
            for (const auto& child : j) clicks(child);
    };
    clicks(scenario["inventory"]);
    for (const auto& d : scenario["disciplines"]["learned"]) spells.insert(d["id"].get<std::uint32_t>());
    for (const auto& s : scenario["spellbook"]["book"]) spells.insert(s["id"].get<std::uint32_t>());
    for (const auto& b : scenario["pet"]["buffs"]) spells.insert(b.get<std::uint32_t>());
    EXPECT_GT(spells.size(), 10u);
    for (const std::uint32_t id : spells) EXPECT_TRUE(db->spells_by_id.contains(id)) << "spell " << id;
}

// The demo world shows numbered client strings only through the client's own notices (a refused
// combine at the forge, tracking); the demo servers send none. Each of them has its words in the
// demo's string table, every placeholder filled: no "[OV string ...]" reaches the chat.
TEST(DemoData, TheStringTableHasEveryStringTheClientShowsInTheDemo) {
    test::TempDir dir("ov-demo-strings");
    ASSERT_TRUE(write_demo_content(dir.path()));
    auto db = Db::load_dir(dir.path().string());
    ASSERT_TRUE(db);
    struct Source {
        const char* name;
        std::vector<std::uint32_t> ids;
    };
    const Source sources[] = {{"combine refusals", crafting::refusal_strings()},
                              {"tracking notices", tracking::notice_strings()}};
    const std::vector<std::string> args{"Anwen", "12674"};  // a name and a side, as the reports have them
    for (const Source& source : sources) {
        SCOPED_TRACE(source.name);
        EXPECT_GT(source.ids.size(), 2u);
        for (const std::uint32_t id : source.ids) {
            ASSERT_TRUE(db->strings.contains(id)) << "string " << id;
            const std::string text = db->format_ov_string(id, args);
            EXPECT_EQ(text.find("[OV string"), std::string::npos) << id << ": " << text;
            EXPECT_EQ(text.find('%'), std::string::npos) << id << ": " << text;
        }
    }
    EXPECT_EQ(db->format_ov_string(12025, {}), "There is nothing in the container to combine.");
}

}  // namespace
}  // namespace ov::db
