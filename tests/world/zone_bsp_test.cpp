/*
 * Tests the reading of a zone's BSP tree text and region JSON into BspVisibility, the point
 * queries a ZoneMesh answers by walking that tree, zone line targets, and loading both files from
 * beside a zone glTF. ZoneLog attaches a capturing sink to the zone logger, so tests can check
 * which warning, info or debug line was logged when data is loaded or disabled. parse wraps
 * parse_bsp_visibility with fixed file names that appear in those messages. mesh_with_tree puts
 * its result, possibly absent, on an otherwise empty ZoneMesh.
 */
#include <gtest/gtest.h>
#include <spdlog/sinks/ostream_sink.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>

#include "common/log.hpp"
#include "support/gltf_builder.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"
#include "world/zone_mesh.hpp"

namespace ov::zone {
namespace {

/// Collects the lines logged on ov_client::zone while alive.
class ZoneLog {
public:
    // The logger is held by reference, and its level is saved before debug is forced, so the
    // destructor can restore it. The "%l %v" pattern makes each captured line start with the level
    // name, as in "warning BSP/PVS disabled: ...".
    ZoneLog() : logger_(log::get("ov_client::zone")), old_level_(logger_.level()) {
        sink_ = std::make_shared<spdlog::sinks::ostream_sink_mt>(out_);
        sink_->set_pattern("%l %v");
        logger_.sinks().push_back(sink_);
        logger_.set_level(spdlog::level::debug);
    }
    ~ZoneLog() {
        // Removes the last sink, which is this object's only while no other sink was pushed during
        // its life. Nested ZoneLogs must end in reverse order of creation.
        logger_.sinks().pop_back();
        logger_.set_level(old_level_);
    }
    std::string text() const { return out_.str(); }

private:
    spdlog::logger& logger_;
    spdlog::level::level_enum old_level_;
    std::ostringstream out_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

// Declares four regions with no per-region entries, enough for parsing to succeed.
constexpr const char* kFourRegions = R"({"region_count": 4, "regions": []})";

std::optional<BspVisibility> parse(std::string_view tree, std::string_view regions = kFourRegions) {
    return parse_bsp_visibility(tree, regions, "t/bsp_tree.txt", "t/bsp_regions.json");
}

// Ten node lines remain once blank, CRLF and comment lines, indented ones included, are dropped.
// Water tags mark regions 3, 9 and 12. Zone lines appear only for 8, 9 and 12, not for 4, 5, 6 or
// the lowercase tag on 14.
TEST(BspTree, LeafLinesAndTags) {
    auto bsp = parse(
        "# comment\r\n\n   # indented comment\n"
        "+7\n"
        "3,Water\n"
        "4,Zoneline\n"
        "5,Zoneline,Absolute,0\n"
        "6,Zoneline,Absolute,70000\n"
        "8,Zoneline,Reference,0\n"
        "9,Zoneline;Water,Absolute,12\n"
        "12,Water;Zoneline,Reference,3\n"
        "13,a,b,c,d,e,f\n"
        "14,zoneline,Absolute,5\n");
    ASSERT_TRUE(bsp);
    ASSERT_EQ(bsp->nodes.size(), 10u);
    EXPECT_EQ(std::get<BspNode::Leaf>(bsp->nodes[0].node).region, 7u);
    EXPECT_EQ(std::get<BspNode::Leaf>(bsp->nodes[8].node).region, 13u);  // 7 fields: still a leaf
    EXPECT_EQ(bsp->water_regions, (std::unordered_set<std::uint32_t>{3, 9, 12}));
    std::unordered_map<std::uint32_t, ZoneLine> expected{{8, ZoneLine{ZoneLine::Reference{0}}},
                                                         {9, ZoneLine{ZoneLine::Absolute{12}}},
                                                         {12, ZoneLine{ZoneLine::Reference{3}}}};
    EXPECT_EQ(bsp->zone_lines, expected);
}

// Each bad line rejects the whole tree and logs a warning naming the file and the line. A field
// with a leading space counts as malformed. A file of only comments yields no data and logs
// nothing.
TEST(BspTree, MalformedLinesDisableTheData) {
    struct Case {
        const char* tree;
        const char* log;
    } cases[] = {
        {"-7\n", "malformed leaf node in \"t/bsp_tree.txt\": -7"},
        {"1,0,0, 0,1,2\n", "malformed split node in \"t/bsp_tree.txt\": 1,0,0, 0,1,2"},
        {"1,0,0,0,1,x\n", "malformed split node"},
        {"abc,Water\n", "malformed leaf node"},
    };
    for (const auto& c : cases) {
        ZoneLog log;
        EXPECT_FALSE(parse(c.tree)) << c.tree;
        EXPECT_NE(log.text().find(std::string("warning BSP/PVS disabled: ") + c.log), std::string::npos) << log.text();
    }
    ZoneLog log;
    EXPECT_FALSE(parse("# only comments\n\n"));
    EXPECT_EQ(log.text(), "");
}

TEST(BspTree, SplitFieldsAcceptSignsExponentsAndSpecialValues) {
    // Split fields read as nx, ny, nz, d, front, back. A plus or minus sign, an exponent, inf and
    // NaN are accepted, and a negative child index is kept as written.
    auto bsp = parse("+1.5e0,-0,inf,NaN,+1,-2\n1\n");
    ASSERT_TRUE(bsp);
    const auto& s = std::get<BspNode::Split>(bsp->nodes[0].node);
    EXPECT_EQ(s.nx, 1.5f);
    EXPECT_TRUE(std::isinf(s.nz));
    EXPECT_TRUE(std::isnan(s.d));
    EXPECT_EQ(s.front, 1);
    EXPECT_EQ(s.back, -2);
    // Beyond the f32 range a decimal reads as infinite, below it as zero.
    auto far = parse("1e39,-1e39,1e-50,0,1,2\n1\n");
    ASSERT_TRUE(far);
    const auto& f = std::get<BspNode::Split>(far->nodes[0].node);
    EXPECT_EQ(f.nx, std::numeric_limits<float>::infinity());
    EXPECT_EQ(f.ny, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(f.nz, 0.0f);
}

TEST(BspRegions, VisibleSetsAndCentres) {
    ZoneLog log;
    // Regions may be objects or positional arrays. Region 3 lacks byte_entries, so it gets every
    // region 1 to 4. Its centre comes from the first three bounds, but a non-finite fourth bound
    // (1e39) drops it, leaving only region 2's centre.
    auto bsp = parse("1\n", R"({"region_count": 4, "regions": [
        {"id": 2, "byte_entries": true, "visibility_lists": [{"visible": [4, 0, 9]}, [[4, 1]]],
         "bounds": [1, 2, 3, 4]},
        {"id": 3, "visibility_lists": [{"visible": [1]}], "bounds": [1, 2, 3, 1e39]},
        [5, null, true, [{"visible": [1]}]],
        {"id": 1, "byte_entries": true, "visibility_lists": [], "unknown": "ignored", "bounds": null}
    ]})");
    ASSERT_TRUE(bsp);
    auto list = [&](std::uint32_t r) {
        auto s = bsp->visible_set(r);
        return std::vector<std::uint32_t>(s.begin(), s.end());
    };
    // Five slots for a region_count of 4, and region 0 always gives an empty set here.
    EXPECT_EQ(bsp->region_slots(), 5u);
    EXPECT_EQ(list(2), (std::vector<std::uint32_t>{1, 2, 4}));
    EXPECT_EQ(list(3), (std::vector<std::uint32_t>{1, 2, 3, 4}));  // WORD-encoded: every region
    EXPECT_EQ(list(1), (std::vector<std::uint32_t>{1}));
    EXPECT_TRUE(list(0).empty());
    EXPECT_TRUE(list(4).empty());
    EXPECT_EQ(bsp->region_centres.size(), 1u);  // 1e39 is not a finite f32
    EXPECT_EQ(bsp->region_centres.at(2), (std::array<float, 3>{1, 2, 3}));
    EXPECT_NE(log.text().find("info BSP/PVS: loaded 1 tree nodes and 4 regions"), std::string::npos);
    EXPECT_NE(log.text().find("info BSP/PVS: 1 WORD-encoded visibility regions use conservative all-region fallback"),
              std::string::npos);
}

// With 2000 WORD-encoded regions among a million, only two sets are stored, and regions 1 and 2000
// point at the same full list.
TEST(BspRegions, ManyFallbackRegionsShareOneFullList) {
    std::string regions = R"({"region_count": 1000000, "regions": [)";
    for (int i = 0; i < 2000; ++i)
        regions += std::string(i ? "," : "") + "[" + std::to_string(i + 1) + ", null, false, []]";
    regions += "]}";
    auto bsp = parse("1\n", regions);
    ASSERT_TRUE(bsp);
    EXPECT_EQ(bsp->visible_set(1).data(), bsp->visible_set(2000).data());
    EXPECT_EQ(bsp->visible_set(2000).size(), 1000000u);
    EXPECT_EQ(bsp->sets.size(), 2u);
}

// Each rejected table logs "cannot parse" for the regions file plus a reason: a count over
// 1000000, a missing or duplicate field, three bounds, a negative id, or broken JSON.
TEST(BspRegions, RejectedTablesDisableTheData) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"region_count": 1000001, "regions": []})", "region_count 1000001 exceeds the limit of 1000000"},
        {R"({"regions": []})", "missing field `region_count`"},
        {R"({"region_count": 1, "region_count": 1, "regions": []})", "duplicate field `region_count`"},
        {R"({"region_count": 1, "regions": [{"id": 1, "bounds": [1, 2, 3], "visibility_lists": []}]})", "bounds"},
        {R"({"region_count": 1, "regions": [{"id": -1, "visibility_lists": []}]})", "id"},
        {R"({"region_count": 1, "regions": [{"id": 1}]})", "missing field `visibility_lists`"},
        {"{", "invalid JSON"},
    };
    for (const auto& c : cases) {
        ZoneLog log;
        EXPECT_FALSE(parse("1\n", c.json)) << c.json;
        EXPECT_NE(log.text().find(std::string("BSP/PVS disabled: cannot parse \"t/bsp_regions.json\": ")),
                  std::string::npos)
            << log.text();
        EXPECT_NE(log.text().find(c.error), std::string::npos) << log.text();
    }
}

TEST(BspFiles, MissingFilesDisableTheData) {
    ov::test::TempDir dir;
    {
        ZoneLog log;
        // A missing tree file is logged only at debug level.
        EXPECT_FALSE(load_bsp_visibility(dir.path()));
        EXPECT_NE(log.text().find("debug BSP/PVS disabled: cannot read \"" + (dir / "bsp_tree.txt").string() + "\": "),
                  std::string::npos)
            << log.text();
    }
    // With a broken tree and no regions file, the regions error is the one logged, so the tree
    // line is never reached.
    ov::test::write_bytes(dir / "bsp_tree.txt", "-1\n");  // broken too: the table is reported first
    {
        ZoneLog log;
        EXPECT_FALSE(load_bsp_visibility(dir.path()));
        EXPECT_NE(log.text().find("warning BSP/PVS disabled: cannot parse \"" + (dir / "bsp_regions.json").string() +
                                  "\": No such file or directory"),
                  std::string::npos)
            << log.text();
    }
    ov::test::write_bytes(dir / "bsp_tree.txt", "1,Water\n");
    ov::test::write_bytes(dir / "bsp_regions.json", kFourRegions);
    EXPECT_TRUE(load_bsp_visibility(dir.path()));
}

// Root splits on x: x > 0 is region 1 (water), x <= 0 is region 2 (zone line to point 3).
ZoneMesh mesh_with_tree(std::string_view tree, std::string_view regions = kFourRegions) {
    ZoneMesh m;
    // Left empty when parsing fails, which makes every region query on the mesh absent.
    m.bsp = parse(tree, regions);
    return m;
}

TEST(RegionQueries, WalkTheTree) {
    // The root splits on normal (1,0,0) at d 0 with front node 1 and back node 2. Point x 5 is in
    // front and gets water region 1, whose visible set is empty because the table has no entries.
    // x 0 lies on the plane and goes to the back.
    const ZoneMesh m = mesh_with_tree("1,0,0,0,1,2\n1,Water\n2,Zoneline,Reference,3\n");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto inside = m.visible_regions_at({5, 0, 0});
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->first, 1u);
    EXPECT_TRUE(inside->second.empty());
    EXPECT_EQ(m.water_region_at({5, 0, 0}), true);
    EXPECT_EQ(m.water_region_at({0, 0, 0}), false);  // on the plane: back child
    EXPECT_EQ(m.zone_line_at({0, 0, 0}), (ZoneLine{ZoneLine::Reference{3}}));
    EXPECT_EQ(m.zone_line_at({5, 0, 0}), std::nullopt);
    EXPECT_FALSE(m.visible_regions_at({nan, 0, 0}));
    EXPECT_FALSE(m.water_region_at({0, std::numeric_limits<float>::infinity(), 0}));
    EXPECT_FALSE(ZoneMesh{}.water_region_at({0, 0, 0}));
}

// A split whose children point back to itself yields no answer instead of looping. Child indices 5
// and -1 are outside the two nodes. Region 9 exceeds region_count 4, so every query is absent.
TEST(RegionQueries, AbsentAnswersForBrokenTrees) {
    const std::array<float, 3> p{1, 1, 1};
    const ZoneMesh cycle = mesh_with_tree("1,0,0,0,0,0\n");
    EXPECT_FALSE(cycle.visible_regions_at(p));
    EXPECT_FALSE(cycle.water_region_at(p));
    const ZoneMesh outside = mesh_with_tree("1,0,0,0,5,-1\n1\n");
    EXPECT_FALSE(outside.water_region_at(p));
    EXPECT_FALSE(outside.water_region_at({-1, 0, 0}));
    const ZoneMesh beyond = mesh_with_tree("9,Water;Zoneline,Absolute,4\n");
    EXPECT_FALSE(beyond.visible_regions_at(p));
    EXPECT_FALSE(beyond.water_region_at(p));
    EXPECT_FALSE(beyond.zone_line_at(p));
}

TEST(ZoneLineTarget, ResolvesZonePoints) {
    struct Point {
        std::uint32_t number;
        std::uint16_t zone_id;
    };
    const std::vector<Point> points{{1, 10}, {3, 30}, {3, 31}};
    // A Reference takes the first point with that number (30, not 31) and gives nothing when no
    // point matches. An Absolute returns its zone id directly.
    EXPECT_EQ((ZoneLine{ZoneLine::Reference{3}}.target(points)), 30);
    EXPECT_EQ((ZoneLine{ZoneLine::Reference{3}}.target(std::vector<Point>{})), std::nullopt);
    EXPECT_EQ((ZoneLine{ZoneLine::Absolute{12}}.target(std::vector<Point>{})), 12);
}

TEST(BspFiles, ZoneLoadReadsTheFolderOfTheGltf) {
    ov::test::TempDir dir;
    ov::test::GltfBuilder b;
    b.scene({b.triangle_node("n", "region_1", 0, {0, 0, 0})});
    auto path = b.write_gltf(dir / "zone", "z");
    ov::test::write_bytes(dir / "zone" / "bsp_tree.txt", "1,Water\n");
    ov::test::write_bytes(dir / "zone" / "bsp_regions.json", kFourRegions);
    // The BSP files sit in the glTF's own folder, and load picks them up from there.
    auto mesh = ZoneMesh::load(path.string(), gltf::AssetFolders{dir.path()});
    ASSERT_TRUE(mesh) << mesh.error();
    EXPECT_EQ(mesh->water_region_at({0, 0, 0}), true);
}

}  // namespace
}  // namespace ov::zone
