/*
 * Tests Db loading from an items JSON file, a spells JSON file, a strings file and a spell data
 * file, which a fixture writes into a temporary directory. Items and spells each go into a by-name
 * table and a by-id table. Item keys may carry blanks and a plus sign; spell keys must be bare
 * digits. A bad value, a key repeated inside a record or malformed JSON fails the whole load with
 * a logged message giving line and column, while a missing strings or spell data file only warns.
 * The last tests cover path choice from environment values and the coin text.
 */
#include "game/db.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace ov::db {
namespace {

// A minimal spell data line: 168 fields, id in field 0.
std::string spell_line(int id) {
    // 167 carets give 168 fields, with only the id filled in.
    std::string s = std::to_string(id);
    for (int i = 1; i < 168; ++i) s += "^";
    return s;
}

class DbFiles : public ::testing::Test {
protected:
    // Each test gets its own temporary directory.
    test::TempDir dir{"ov-db"};

    void write(const std::string& name, std::string_view text) {
        auto p = dir / name;
        // Parent directories are created so that nested names such as clientdata/ can be written.
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }

    /// Loads with a spells file of `{}` unless one was written, and a spell data file in the dir.
    std::optional<Db> load(std::string_view items, std::string_view spells = "{}") {
        // Both JSON files are rewritten on every call, so looped cases never see an earlier file.
        write("items.json", items);
        write("spells.json", spells);
        // load never writes the strings or spell data files; tests that need them write them
        // first.
        return Db::load(path("items.json"), path("spells.json"), path("clientdata/ovstr_us.txt"),
                        path("spells_us.txt"));
    }
};

TEST_F(DbFiles, ItemKeysWithBlanksAndSigns) {
    auto db = load(R"({"1001": {"n": "a"}, " 1002 ": {"n": "b"}, "+7": {"n": "c"}, "-3": {"n": "d"},
                       "abc": {"n": "e"}, "": {"n": "f"}, "4294967296": {"n": "g"}})");
    ASSERT_TRUE(db);
    // Only "1001", " 1002 " and "+7" give ids. "-3", non-digits, the empty key and 4294967296, one
    // past the u32 maximum, do not.
    EXPECT_EQ(db->items_by_id.size(), 3u);
    ASSERT_NE(db->item_by_id(1001), nullptr);
    EXPECT_EQ(db->item_by_id(1002)->n, "b");
    EXPECT_EQ(db->item_by_id(7)->n, "c");
    EXPECT_EQ(db->item_by_id(3), nullptr);
    // All seven records have different names, so the by-name table keeps all of them.
    EXPECT_EQ(db->items.size(), 7u);  // every record, numeric key or not
}

TEST_F(DbFiles, KeysNamingTheSameIdKeepTheLaterRecordAndNamesKeepTheFirst) {
    auto db = load(R"({"7": {"n": "first", "ic": 1}, " 7": {"n": "second"}, "+7": {"n": "third", "ic": 3},
                       "8": {"n": "first", "ic": 8}})");
    ASSERT_TRUE(db);
    // Three keys name id 7, and the last one read, "+7", wins the by-id table.
    EXPECT_EQ(db->item_by_id(7)->n, "third");
    EXPECT_EQ(db->item_by_id(8)->ic, 8);  // the by-id table keeps its own copy
    EXPECT_EQ(db->items.size(), 3u);
    // By name, the first record called "first" (ic 1) stays; id 8's record of the same name lives
    // only in the by-id table.
    EXPECT_EQ(db->items.at("first").ic, 1);
}

// A member given again replaces the earlier one whole, in either table, as any key of a JSON
// object read as a map; so does a key given again deeper inside an ignored value.
TEST_F(DbFiles, AMemberGivenAgainReplacesTheEarlierOne) {
    struct Case {
        const char* name;
        std::string_view items, spells;
        std::string item_7;   ///< the name of item 7
        std::size_t names;    ///< items by name
        std::string spell_5;  ///< the name of spell 5
        std::size_t spells_n;
    };
    const Case cases[] = {
        {"an item", R"({"7": {"n": "first", "ic": 1}, "8": {"n": "other"}, "7": {"n": "second"}})", "{}", "second", 2,
         "", 0},
        {"a spell", R"({"7": {"n": "only"}})", R"({"5": ["Spark", 3], "5": {"n": "Flare"}, "6": {"n": "Mend"}})",
         "only", 1, "Flare", 2},
        {"a key deep in an ignored value", R"({"7": {"n": "x", "extra": {"k": 1, "k": 2}}})", "{}", "x", 1, "", 0},
    };
    // A fresh log capture per case shows the load's own messages when it fails.
    for (const Case& c : cases) {
        test::LogCapture log("ov_client::db");
        const auto db = load(c.items, c.spells);
        ASSERT_TRUE(db) << c.name << "\n" << log.text();
        ASSERT_NE(db->item_by_id(7), nullptr) << c.name;
        EXPECT_EQ(db->item_by_id(7)->n, c.item_7) << c.name;
        // The replacing record gives no ic, so it reads its default of 0.
        EXPECT_EQ(db->item_by_id(7)->ic, 0) << c.name << ": nothing of the earlier record stays";
        EXPECT_EQ(db->items.size(), c.names) << c.name;
        EXPECT_EQ(db->spells.size(), c.spells_n) << c.name;
        // Cases without a spell skip the by-id lookup, which would throw on a missing key.
        if (!c.spell_5.empty()) {
            EXPECT_EQ(db->spells_by_id.at(5).n, c.spell_5) << c.name;
        }
    }
}

TEST_F(DbFiles, RecordFormsAndDefaults) {
    // Array records fill fields by position and object records by short key, ignoring unknown keys
    // however deep. An empty array gives a default record.
    auto db = load(R"({"1": ["Short Sword", 5],
                       "2": ["Full", 1, 2, 3, 4, 5, 6, 9000000000, 8, 9],
                       "3": {"n": "Obj", "pr": -5, "unknown": {"deep": [1, {"x": null}]}, "wt": 2},
                       "4": []})",
                   R"({"10": {"n": "Spark", "ic": 0, "cl": [1, -2]}, "11": ["Flare", 3, 7, [60]], "12": {}})");
    ASSERT_TRUE(db);
    EXPECT_EQ(*db->item_by_id(1), (Item{.n = "Short Sword", .ic = 5}));
    // The eighth position accepts 9000000000, so that field is wider than 32 bits.
    EXPECT_EQ(*db->item_by_id(2), (Item{"Full", 1, 2, 3, 4, 5, 6, 9000000000, 8, 9}));
    EXPECT_EQ(*db->item_by_id(3), (Item{.n = "Obj", .pr = -5, .wt = 2}));
    EXPECT_EQ(*db->item_by_id(4), Item{});
    // cl holds signed values, so -2 is kept.
    EXPECT_EQ(db->spells_by_id.at(10), (Spell{"Spark", 0, 0, {1, -2}}));
    EXPECT_EQ(db->spells_by_id.at(11), (Spell{"Flare", 3, 7, {60}}));
    EXPECT_EQ(db->spells_by_id.at(12), Spell{});
    EXPECT_EQ(db->spells.size(), 3u);
    EXPECT_EQ(db->spell_icon(10), 0u);
    EXPECT_EQ(db->spell_icon(11), 3u);
    EXPECT_EQ(db->spell_icon(12), std::nullopt);  // no icon given: -1
    // An unknown id also gives no icon.
    EXPECT_EQ(db->spell_icon(99), std::nullopt);
}

TEST_F(DbFiles, SpellKeysAreNotTrimmed) {
    auto db = load("{}", R"({" 12": {"n": "Blink"}, "+13": {"n": "Mend"}})");
    ASSERT_TRUE(db);
    EXPECT_EQ(db->spells.size(), 2u);
    // " 12" keeps its blank and gives no id, yet the record still counts in the by-name table.
    EXPECT_FALSE(db->spells_by_id.contains(12));
    EXPECT_TRUE(db->spells_by_id.contains(13));
}

// One bad value, a key given twice in a record or a malformed file rejects the whole table set.
TEST_F(DbFiles, BadItemFilesRejectEverything) {
    const std::string_view bad_items[] = {
        R"({"1": {"n": "a", "n": "b"}})",                   // key twice inside a record
        R"({"1": {"n": "a"}, "1": {"n": "b", "n": "c"}})",  // ... also in a record given again
        R"({"1": {"ic": 2147483648}})",                     // i32 overflow
        R"({"1": {"ic": -2147483649}})",
        R"({"1": {"ic": 1.0}})",  // not an integer
        R"({"1": {"ic": "5"}})",
        R"({"1": {"ic": null}})",
        R"({"1": {"pr": 9223372036854775808}})",  // i64 overflow
        R"({"1": {"n": 5}})",
        R"({"1": ["a", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10]})",  // more values than keys
        R"({"1": "a"})",                                   // not a record
        R"({"1": {"n": "a"}, "2": 7})",
        R"([{"n": "a"}])",      // top level not an object
        R"({"1": {"n": "a"})",  // truncated
        R"({"1": {}} {})",      // trailing data
        "",
    };
    // Every refusal logs the "db parse" prefix with the items path.
    for (auto text : bad_items) {
        test::LogCapture log("ov_client::db");
        EXPECT_FALSE(load(text)) << text;
        EXPECT_NE(log.text().find("db parse " + path("items.json") + ": "), std::string::npos) << log.text();
    }
}

// The reader's error names the line and column where it stopped, never a byte offset.
TEST_F(DbFiles, ParseErrorsNameLineAndColumn) {
    // Each message names the member, the key, the expected type and the value seen, then the line
    // and column.
    const struct {
        std::string_view items;
        std::string error;
    } cases[] = {
        {"{\n  \"1\": {\"n\": \"a\"},\n  \"2\": {\"ic\": 1.5}\n}",
         "member \"2\": \"ic\": expected an i32, got 1.5 at line 3 column 18"},
        {"{\n  \"1\": {\"n\": \"a\", \"n\": \"b\"}}", "duplicate key \"n\" in member \"1\" at line 2 column 21"},
        {"{\"1\": {}} {}",
         "invalid JSON: syntax error while parsing value - unexpected '{'; expected end of input at line 1 "
         "column 11"},
    };
    for (const auto& c : cases) {
        test::LogCapture log("ov_client::db");
        EXPECT_FALSE(load(c.items)) << c.items;
        EXPECT_NE(log.text().find("db parse " + path("items.json") + ": " + c.error + "\n"), std::string::npos)
            << log.text();
    }
}

// About 200 KB of nesting once overflowed the stack while the bad value was written out for the
// message; now the reader refuses it at the bound, and a huge bad value is shown cut short.
TEST_F(DbFiles, DeepOrHugeValuesAreRefusedCheaply) {
    test::LogCapture log("ov_client::db");
    // The brackets start at column 13 after two open braces, so the 127th bracket, at column 139,
    // is the 129th level and the first past 128.
    EXPECT_FALSE(load("{\"1\": {\"x\": " + std::string(100'000, '[') + std::string(100'000, ']') + "}}"));
    EXPECT_NE(log.text().find("nesting deeper than 128 levels at line 1 column 139"), std::string::npos) << log.text();

    // A 200,000-entry array for ic is refused, and the message shows only its start followed by
    // "...".
    std::string huge = "{\"1\": {\"ic\": [";
    for (int i = 0; i < 200'000; ++i) huge += "[1, 2, 3],";
    huge += "0]}}";
    test::LogCapture log2("ov_client::db");
    EXPECT_FALSE(load(huge));
    EXPECT_NE(log2.text().find("\"ic\": expected an i32, got [[1,2,3],[1,2,3],[1,2,3],[1,2,3],[1,2... at line 1"),
              std::string::npos)
        << log2.text().substr(0, 300);
}

TEST_F(DbFiles, BadSpellFilesRejectEverything) {
    const std::string_view bad_spells[] = {
        R"({"1": {"cl": [1, 2.5]}})",
        R"({"1": {"cl": 3}})",
        R"({"1": {"ic": 1, "ic": 1}})",
        R"({"1": ["a", 1, 2, [], 5]})",
    };
    // Each bad spell text fails the load even though the items file is empty and valid.
    for (auto text : bad_spells) EXPECT_FALSE(load("{}", text)) << text;
}

TEST_F(DbFiles, MissingFiles) {
    {
        test::LogCapture log("ov_client::db");
        // A missing items file fails with the system's error text in the log.
        EXPECT_FALSE(Db::load(path("none.json"), path("spells.json"), path("s.txt"), path("d.txt")));
        EXPECT_NE(log.text().find("db open " + path("none.json") + ": No such file or directory"), std::string::npos)
            << log.text();
    }
    write("items.json", "{}");
    // A missing spells file fails the load as well.
    EXPECT_FALSE(Db::load(path("items.json"), path("none.json"), path("s.txt"), path("d.txt")));

    // Without the strings and spell data files the tables still load, with one warning each.
    test::LogCapture log("ov_client::db");
    auto db = load(R"({"5": {"n": "x"}})");
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->strings.empty());
    EXPECT_FALSE(db->timings);
    EXPECT_FALSE(db->spell_effects);
    // With no strings, format_ov_string falls back to "[OV string N]".
    EXPECT_EQ(db->format_ov_string(100, {}), "[OV string 100]");
    const std::string all = log.text();
    EXPECT_NE(all.find("warning: db open " + path("clientdata/ovstr_us.txt") + ": No such file"), std::string::npos);
    EXPECT_NE(all.find("warning: breath spell effects " + path("spells_us.txt") + ": No such file"), std::string::npos);
    EXPECT_NE(all.find("warning: spell readiness timings " + path("spells_us.txt") + ": No such file"),
              std::string::npos);
    EXPECT_NE(all.find("info: db: 1 items (1 by id), 0 spells, 0 Vantrel strings"), std::string::npos) << all;
}

TEST_F(DbFiles, OversizedFilesAreRefusedUnread) {
    {
        std::ofstream out(dir / "items.json", std::ios::binary);
        out << "{}";
        // Seeking past 256 MiB and writing one byte makes the file exceed the size bound without
        // filling it.
        out.seekp(256ll * 1024 * 1024);  // sparse: 256 MiB + 1 byte
        out << " ";
    }
    write("spells.json", "{}");
    test::LogCapture log("ov_client::db");
    EXPECT_FALSE(Db::load(path("items.json"), path("spells.json"), path("s.txt"), path("d.txt")));
    EXPECT_NE(log.text().find("db open " + path("items.json") + ": file exceeds size bound"), std::string::npos)
        << log.text();
}

TEST_F(DbFiles, StringsThatAreNotUtf8AreDropped) {
    // One line that is not UTF-8 drops the whole strings table, logged under db open.
    write("clientdata/ovstr_us.txt", "1 ok\n2 bad \xFF\n");
    test::LogCapture log("ov_client::db");
    auto db = load("{}");
    ASSERT_TRUE(db);
    EXPECT_TRUE(db->strings.empty());
    EXPECT_NE(log.text().find("db open " + path("clientdata/ovstr_us.txt")), std::string::npos);
}

TEST_F(DbFiles, LoadsEveryTableOfADirectory) {
    write("items.json", R"({"1": {"n": "Rock"}})");
    write("spells.json", R"({"2": {"n": "Zap", "ic": 4}})");
    write("clientdata/ovstr_us.txt", "3 hello %1\n");
    write("spells_us.txt", spell_line(2) + "\n");
    test::LogCapture log("ov_client::db");
    // load_dir finds every table under one directory, at the same names the fixture writes.
    auto db = Db::load_dir(dir.path().string());
    ASSERT_TRUE(db);
    EXPECT_EQ(log.text().find("warning"), std::string::npos) << log.text();
    // %1 is replaced by the first argument.
    EXPECT_EQ(db->format_ov_string(3, std::vector<std::string>{"you"}), "hello you");
    ASSERT_TRUE(db->timings);
    ASSERT_TRUE(db->spell_effects);
    EXPECT_TRUE(db->timings->by_spell.contains(2));
    EXPECT_TRUE(db->spell_effects->by_spell.contains(2));
}

TEST(DbPaths, EnvironmentChoices) {
    // The environment value wins when given and valid as text; otherwise the default is used.
    EXPECT_EQ(data_dir("assets", nullptr), "assets");
    EXPECT_EQ(data_dir("assets", "/data"), "/data");
    EXPECT_EQ(data_dir("assets", "/d\xFF"), "assets");  // not valid text
    // With no override, the spell data file sits beside the spells file as spells_us.txt.
    EXPECT_EQ(spell_data_path("/a/b/spells.json", nullptr), "/a/b/spells_us.txt");
    EXPECT_EQ(spell_data_path("spells.json", nullptr), "spells_us.txt");
    EXPECT_EQ(spell_data_path("/a/spells.json", ""), "");  // any value is used unchanged
    EXPECT_EQ(spell_data_path("/a/spells.json", "/x/y.txt"), "/x/y.txt");
}

TEST(Coin, SignedPartsTruncateTowardZero) {
    // 123456 splits by 1000, 100 and 10 into 123p 4g 5s 6c.
    EXPECT_EQ(coin(123456), "123p  4g  5s  6c");
    EXPECT_EQ(coin(0), "0p  0g  0s  0c");
    // Each part keeps the sign: -1234 gives -1p -2g -3s -4c.
    EXPECT_EQ(coin(-1234), "-1p  -2g  -3s  -4c");
    EXPECT_EQ(coin(-5), "0p  0g  0s  -5c");
    // -9223372036854775808 gives -9223372036854775p, and the remainder -808 gives -8g 0s -8c.
    EXPECT_EQ(coin(INT64_MIN), "-9223372036854775p  -8g  0s  -8c");
}

}  // namespace
}  // namespace ov::db
