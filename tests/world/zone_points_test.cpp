// The zone points file: the object and array entry forms, the target range with its count of
// skipped entries, the whole file refused for one bad entry, and the built-in routes in its place.
#include "world/zone_points.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/gltf_builder.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace ov::zone_points {
namespace {

const std::string kWarn = "warning: zone_points.json missing \u2014 using hardcoded core routes";

TEST(ZonePoints, ReadsObjectAndArrayEntriesAndSkipsTargetsOutOfRange) {
    const auto parsed = parse(R"({"dunmere2": [{"x": 356.0, "y": -26.0, "z": 3.5, "t": 1, "note": "ok"},
                                               [73, 1272.5, 0, 4],
                                               {"x": 1, "y": 2, "z": 3, "t": 0},
                                               {"x": 1, "y": 2, "z": 3, "t": 65536},
                                               [5, 6, 7, 65535]],
                                  "Empty": [{"x": 1, "y": 2, "z": 3, "t": 0}]})");
    ASSERT_TRUE(parsed.table);
    EXPECT_EQ(parsed.skipped, 3u);
    const Table want{{"dunmere2", {{356.0f, -26.0f, 40.0f, 1}, {73.0f, 1272.5f, 40.0f, 4}, {5.0f, 6.0f, 40.0f, 65535}}},
                     {"Empty", {}}};
    EXPECT_EQ(*parsed.table, want);
}

TEST(ZonePoints, OneBadEntryAnywhereRefusesTheWholeFile) {
    const char* bad[] = {
        R"({"a": [{"x": 1, "y": 2, "z": 3, "t": -1}]})",
        R"({"a": [{"x": 1, "y": 2, "z": 3, "t": 1.5}]})",
        R"({"a": [{"x": 1, "y": 2, "z": 3, "t": 18446744073709551616}]})",
        R"({"a": [{"x": "1", "y": 2, "z": 3, "t": 1}]})",
        R"({"a": [{"x": 1, "y": 2, "t": 1}]})",
        R"({"a": [{"x": 1, "y": 2, "z": 3, "t": 1, "x": 4}]})",
        R"({"a": [[1, 2, 3]]})",
        R"({"a": [[1, 2, 3, 4, 5]]})",
        R"({"a": [[1, 2, 3, 4]], "b": [{"x": 1, "y": 2, "z": null, "t": 2}]})",
        R"({"a": {"x": 1}})",
        R"({"a": [1]})",
        R"([])",
        R"({"a": [)",
        "",
    };
    for (const char* text : bad) EXPECT_FALSE(parse(text).table) << text;
    // An entry with a large number that is still an unsigned 64-bit value is only skipped.
    const auto big = parse(R"({"a": [{"x": 1, "y": 2, "z": 3, "t": 18446744073709551615}]})");
    ASSERT_TRUE(big.table);
    EXPECT_EQ(big.skipped, 1u);
}

// Whatever keeps the file from giving routes, the built-in ones take its place with the one
// fixed warning; no reader text is shown. A file that parses is logged with its counts first.
TEST(ZonePoints, LoadFallsBackToTheBuiltInRoutesWithOneFixedWarning) {
    test::TempDir dir;
    const auto file = dir / "zone_points.json";
    const std::string loaded0 =
        "info: zone_points: loaded 0 zones from \"" + file.string() + "\" (skipped 0 invalid entries)";
    const struct {
        const char* name;
        void (*make)(const std::filesystem::path& file);
        std::vector<std::string> lines;
    } cases[] = {
        {"missing", [](const std::filesystem::path&) {}, {kWarn}},
        {"a bad entry", [](const std::filesystem::path& f) { test::write_bytes(f, R"({"a": [[1, 2, 3]]})"); }, {kWarn}},
        {"a zone that is no list",
         [](const std::filesystem::path& f) { test::write_bytes(f, R"({"a": 5})"); },
         {kWarn}},
        {"no object", [](const std::filesystem::path& f) { test::write_bytes(f, "[]"); }, {kWarn}},
        {"nested too deep",
         [](const std::filesystem::path& f) { test::write_bytes(f, std::string(200, '[') + std::string(200, ']')); },
         {kWarn}},
        {"cut short", [](const std::filesystem::path& f) { test::write_bytes(f, "{\"a\": ["); }, {kWarn}},
        {"not a regular file",
         [](const std::filesystem::path& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         {kWarn}},
        {"a folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }, {kWarn}},
        {"no zones", [](const std::filesystem::path& f) { test::write_bytes(f, "{}"); }, {loaded0, kWarn}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(file);
        c.make(file);
        test::LogCapture log("ov_client");
        EXPECT_EQ(load_zone_points(dir.path()), built_in()) << c.name;
        EXPECT_EQ(log.lines(), c.lines) << c.name;
    }
    // A zone whose entries were all skipped is kept, empty, and no built-in route is added.
    std::filesystem::remove_all(file);
    test::write_bytes(file, R"({"dunmere": [[1, 2, 3, 0]]})");
    {
        test::LogCapture log("ov_client");
        EXPECT_EQ(load_zone_points(dir.path()), (Table{{"dunmere", {}}}));
        EXPECT_EQ(log.lines(), std::vector<std::string>{"info: zone_points: loaded 1 zones from \"" + file.string() +
                                                        "\" (skipped 1 invalid entries)"});
    }
    const Table routes = built_in();
    ASSERT_EQ(routes.size(), 3u);
    EXPECT_EQ(routes.at("dunmere2"), (std::vector<ZonePoint>{{356.0f, -26.0f, 25.0f, 1}, {73.0f, 1272.0f, 25.0f, 4}}));
    EXPECT_EQ(routes.at("dunmere"), (std::vector<ZonePoint>{{-80.0f, 586.0f, 25.0f, 2}}));
    EXPECT_EQ(routes.at("dunmerehills"), (std::vector<ZonePoint>{{-1135.0f, 3430.0f, 30.0f, 17}}));
}

TEST(ZonePoints, TargetIsTheFirstCircleHoldingThePoint) {
    const Table t{{"town", {{0, 0, 40, 5}, {10, 0, 40, 6}}}, {"Town", {{0, 0, 40, 9}}}};
    EXPECT_EQ(target_at(t, "town", 40, 0), 5);  // on the edge
    EXPECT_EQ(target_at(t, "town", 45, 0), 6);
    EXPECT_EQ(target_at(t, "town", 51, 0), std::nullopt);
    EXPECT_EQ(target_at(t, "town", 0, 40.01f), std::nullopt);
    EXPECT_EQ(target_at(t, "elsewhere", 0, 0), std::nullopt);
    // Keys are matched exactly; the current zone name is always lower case.
    EXPECT_EQ(target_at(t, "Town", 0, 0), 9);
    EXPECT_EQ(target_at(Table{{"Upper", {{0, 0, 40, 9}}}}, "upper", 0, 0), std::nullopt);
}

}  // namespace
}  // namespace ov::zone_points
