// The sky without the GPU: catalogue loading and its refusals, colour-map blending, track
// sampling, the day fraction per zone, the fog texel, the dome and horizon meshes, vertex
// colours, the weather cross-fade and the sky's per-frame state; and the demo sky set.
#include "world/sky.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>

#include "dds_files.hpp"
#include "support/build_dir.hpp"
#include "support/gltf_builder.hpp"
#include "support/temp_dir.hpp"
#include "world/sky_catalog_internal.hpp"

namespace ov::sky {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Fills side x side pixels with one RGBA value, four bytes each. The default side of 32 gives the
// 4096 bytes that `ColorMap::from_rgba` requires; a 4095-byte buffer is refused in the blend test
// further down.
std::vector<std::uint8_t> uniform_rgba(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255,
                                       std::uint32_t side = 32) {
    std::vector<std::uint8_t> px(side * side * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        px[i + 3] = a;
    }
    return px;
}

// The result of `from_rgba` is dereferenced unchecked, which holds only because the default side
// of 32 gives a full-size buffer. All four channels, alpha included, take `v`, so a blend of two
// such maps changes alpha too.
ColorMap uniform_map(std::uint8_t v) { return *ColorMap::from_rgba(uniform_rgba(v, v, v, v)); }

// A sky directory with one zone and colour maps A (red) and B (blue), written from the pieces a
// test changes before calling `write`.
struct SkyDir {
    test::TempDir dir{"sky"};
    // Edited by each test, then written out by `load`; nothing reaches disk until then.
    Json manifest;

    // Zone fields and section values are all JSON strings, because the catalogue refuses numbers
    // there. Section keys are lower-case "kind-name" pairs, such as "colorset-day", and the
    // refusal table shows that capitalised keys are not found. The two dependency names match the
    // files that `map` writes below.
    SkyDir() {
        manifest = {{"dependencies", {{{"name", "ColorMap-A.dds"}}, {{"name", "ColorMap-B.dds"}}}},
                    {"zones",
                     {{"zone1",
                       {{"fields",
                         {{"defaultweather", "clear"},
                          {"minangle", "0"},
                          {"maxangle", "0.1"},
                          {"minwidth", "0.1"},
                          {"maxwidth", "0.2"},
                          {"mincameraz", "0"},
                          {"maxcameraz", "100"}}}}}}},
                    {"sections",
                     {{"weatherpattern-clear", {{"colorset", "day"}, {"stormweather", ""}, {"transitiontime", "10"}}},
                      {"colorset-day",
                       {{"colormap0", "a"},
                        {"time0", "0.25"},
                        {"transition0", "0.1"},
                        {"colormap1", "b"},
                        {"time1", "0.75"},
                        {"transition1", "0.1"}}},
                      {"colormap-a", {{"file", "A"}}},
                      {"colormap-b", {{"file", "B"}}}}}};
        // Red and blue at 200 make the two keys easy to tell apart: the first test reads texel 5
        // of key 1 back as {0, 0, 200, 255}.
        map("ColorMap-A.dds", 200, 0, 0);
        map("ColorMap-B.dds", 0, 0, 200);
    }
    // `side` lets a test write a map of the wrong size. A 16x16 map gives the "expected 32x32"
    // refusal.
    void map(const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint32_t side = 32) {
        test::write_bytes(dir / name, demo::dds_rgba(side, side, uniform_rgba(r, g, b, 255, side)));
    }
    // Writes raw text with no checks. Tests use it for fragments under catalog.d, for broken
    // manifests and for garbage image files.
    void text(const fs::path& relative, const std::string& content) {
        test::write_bytes(dir.path() / relative, content);
    }
    Json& zone_fields() { return manifest["zones"]["zone1"]["fields"]; }
    Json& sections() { return manifest["sections"]; }
    // Rewrites the chosen manifest file on every call, so each load reflects all edits made since
    // the last one. Files written earlier under another name stay in the folder.
    Result<Catalog> load(const std::string& file = "manifest.json") {
        text(file, manifest.dump());
        return Catalog::load(dir.path());
    }
};

TEST(SkyCatalog, LoadsTheZoneWithItsTracksHorizonAndTransition) {
    SkyDir d;
    auto c = d.load();
    ASSERT_TRUE(c) << c.error();
    const ZoneSky* z = c->find("ZONE1");
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(z->clear_track.keys.size(), 2u);
    // Track times are fractions of a day in units of 1/65536: 0.25 x 65536 = 16384. The transition
    // of 0.1 gives 6553.6, which is truncated to 6553.
    EXPECT_EQ(z->clear_track.keys[0].time, 16384u);
    EXPECT_EQ(z->clear_track.keys[0].transition, 6553u);
    EXPECT_EQ(z->clear_track.keys[1].color_map.texels[5], (Texel{0, 0, 200, 255}));
    // The clear pattern's "stormweather" is empty, so the storm track is a copy of the clear
    // track.
    EXPECT_EQ(z->storm_track, z->clear_track) << "no storm pattern: a copy of the clear track";
    EXPECT_EQ(z->horizon, (Horizon{0.0f, 0.1f, 0.1f, 0.2f, 0.0f, 100.0f}));
    EXPECT_FLOAT_EQ(z->transition_time, 10.0f);
}

TEST(SkyCatalog, ManifestFallbackAndFragments) {
    SkyDir d;
    // Only the world manifest is read when both exist.
    d.text("manifest.json", "not json");
    // The "not json" manifest.json sits beside a valid world-manifest.json, and the load still
    // succeeds. So when both files exist, only the world manifest is parsed.
    ASSERT_TRUE(d.load("world-manifest.json"));

    SkyDir f;
    f.text("catalog.d/b.json", R"({"zones": {"Zone3": {"fields": {}}}})");
    f.text("catalog.d/a.JSON", R"({"zones": {"zone1": {"fields": {}}}})");  // not "json": ignored
    f.text("catalog.d/noext", "garbage");
    f.text("catalog.d/.json", "garbage");  // a leading dot is no extension
    // The fragment's zone has no weather of its own: its fields fail as the manifest's would.
    auto c = f.load();
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error(), "missing sky field defaultweather");
    // Gives the fragment's zone a full copy of zone1's entry. The zone is stored under the
    // lower-case key "zone3", which is why `find` matches it whatever case is asked for.
    f.text("catalog.d/b.json", R"({"zones": {"Zone3": )" + f.manifest["zones"]["zone1"].dump() + "}}");
    c = f.load();
    ASSERT_TRUE(c) << c.error();
    EXPECT_TRUE(c->zones.contains("zone3"));
}

// Each case changes a fresh directory and must fail with exactly this message. Rewording any
// catalogue error therefore means editing this table.
TEST(SkyCatalog, RefusalsNameTheirCause) {
    struct Case {
        const char* what;
        std::function<void(SkyDir&)> change;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"fragment folder", [](SkyDir& d) { fs::create_directories(d.dir / "catalog.d" / "x.json"); },
         "sky catalog fragment must be a regular file"},
        {"fragment duplicate of manifest",
         [](SkyDir& d) { d.text("catalog.d/a.json", R"({"zones": {"Zone1": {"fields": {}}}})"); },
         "duplicate additional sky zone Zone1"},
        {"fragment duplicate within",
         [](SkyDir& d) { d.text("catalog.d/a.json", R"({"zones": {"abc": {"fields": {}}, "ABC": {"fields": {}}}})"); },
         "duplicate additional sky zone abc"},
        {"fragment without fields", [](SkyDir& d) { d.text("catalog.d/a.json", R"({"zones": {"z9": {"other": 1}}})"); },
         "invalid additional sky zone z9"},
        {"fragment zones", [](SkyDir& d) { d.text("catalog.d/a.json", R"({"zones": []})"); }, "additional sky zones"},
        {"manifest not an object with a fragment",
         [](SkyDir& d) {
             // With a fragment present, the error names the zones; without one, the next case
             // shows that the dependencies are checked first.
             d.manifest = Json::array();
             d.text("catalog.d/a.json", R"({"zones": {}})");
         },
         "sky zones"},
        {"manifest not an object", [](SkyDir& d) { d.manifest = Json::array(); }, "sky dependencies"},
        {"bad zone key", [](SkyDir& d) { d.manifest["zones"]["bad key"] = d.manifest["zones"]["zone1"]; },
         "invalid sky identifier"},
        {"section in capitals",
         [](SkyDir& d) {
             d.sections()["ColorSet-Day"] = d.sections()["colorset-day"];
             d.sections().erase("colorset-day");
         },
         "missing sky section colorset-day"},
        {"time as a JSON number", [](SkyDir& d) { d.sections()["colorset-day"]["time0"] = 0.5; },
         "missing sky field time0"},
        {"storm weather missing", [](SkyDir& d) { d.sections()["weatherpattern-clear"].erase("stormweather"); },
         "missing sky field stormweather"},
        {"not a float", [](SkyDir& d) { d.zone_fields()["minangle"] = " 1"; }, "invalid float literal"},
        {"infinite", [](SkyDir& d) { d.zone_fields()["maxangle"] = "inf"; }, "nonfinite sky maxangle"},
        {"transition 300.5", [](SkyDir& d) { d.sections()["weatherpattern-clear"]["transitiontime"] = "300.5"; },
         "invalid weather transition"},
        {"camera range", [](SkyDir& d) { d.zone_fields()["mincameraz"] = "100"; },
         "invalid horizon camera-height range"},
        {"time of 1", [](SkyDir& d) { d.sections()["colorset-day"]["time1"] = "1"; }, "invalid sky track time"},
        {"equal truncated times", [](SkyDir& d) { d.sections()["colorset-day"]["time1"] = "0.2500001"; },
         "duplicate sky track time"},
        {"no index 0", [](SkyDir& d) { d.sections()["colorset-day"].erase("colormap0"); }, "empty sky track"},
        {"unbundled", [](SkyDir& d) { d.manifest["dependencies"] = Json::array(); }, "unbundled sky colour map"},
        {"unsafe name",
         [](SkyDir& d) {
             // Neither name equals "colormap-a.dds" once case is ignored, because the trailing '/'
             // and ':' are kept. Map A is therefore unbundled.
             d.manifest["dependencies"] = {{{"name", "colormap-a.dds/"}}, {{"name", "ColorMap-A.dds:"}}};
         },
         "unbundled sky colour map"},
        {"wrong size", [](SkyDir& d) { d.map("ColorMap-B.dds", 1, 2, 3, 16); }, "ColorMap-B.dds: expected 32x32"},
        {"not an image", [](SkyDir& d) { d.text("ColorMap-A.dds", "DDS garbage"); }, "ColorMap-A.dds: Truncated PFS"},
    };
    // A new SkyDir per case keeps one case's files and edits from leaking into the next.
    for (const Case& c : cases) {
        SkyDir d;
        c.change(d);
        auto loaded = d.load();
        ASSERT_FALSE(loaded) << c.what;
        EXPECT_EQ(loaded.error(), c.error) << c.what;
    }
}

TEST(SkyCatalog, FragmentsGatherTheirZonesAndEachCountsForTheNext) {
    SkyDir d;
    std::string zones;
    // 500 copies of zone1 under the keys Z0 to Z499. With zone1 itself, that makes 501 zones.
    for (int i = 0; i < 500; ++i)
        zones += (i ? "," : "") + ("\"Z" + std::to_string(i) + "\": " + d.manifest["zones"]["zone1"].dump());
    d.text("catalog.d/a.json", "{\"zones\": {" + zones + "}}");
    auto c = d.load();
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(c->zones.size(), 501u);
    EXPECT_TRUE(c->zones.contains("z499"));
    // z7 is already taken by Z7 from a.json. A zone added by one fragment counts as a duplicate
    // for later fragments, and the error uses the name as b.json spells it.
    d.text("catalog.d/b.json", R"({"zones": {"z7": {"fields": {}}}})");
    EXPECT_EQ(d.load().error(), "duplicate additional sky zone z7");
}

TEST(SkyCatalog, FilesAreTakenOnlyFromInsideTheSkyFolder) {
    test::TempDir outside{"elsewhere"};
    test::write_bytes(outside / "ColorMap-A.dds", "DDS garbage");
    test::write_bytes(outside / "manifest.json", "{}");
    {
        SkyDir d;
        fs::remove(d.dir / "ColorMap-A.dds");
        // A linked map whose target lies outside the folder is refused by name, before its garbage
        // content is read.
        fs::create_symlink(outside / "ColorMap-A.dds", d.dir / "ColorMap-A.dds");
        EXPECT_EQ(d.load().error(), "ColorMap-A.dds: outside the sky folder");
        // A link that stays inside is followed.
        fs::remove(d.dir / "ColorMap-A.dds");
        d.map("real-a.dds", 200, 0, 0);
        // The link's target is inside the folder, so the load succeeds with the real red map.
        fs::create_symlink(d.dir / "real-a.dds", d.dir / "ColorMap-A.dds");
        EXPECT_TRUE(d.load());
    }
    {
        SkyDir d;
        // The manifest is held to the same rule as the maps.
        fs::create_symlink(outside / "manifest.json", d.dir / "world-manifest.json");
        EXPECT_EQ(d.load().error(), "world-manifest.json: outside the sky folder");
    }
}

TEST(SkyCatalog, DependencyNamesAreMatchedWithoutCaseAndOpenedAsWritten) {
    SkyDir d;
    // The entries 7 and {"name": 3} are skipped rather than refused, since the load still
    // succeeds. The dependency name differs from "ColorMap-A.dds" only in case, and the file is
    // renamed to that exact spelling to show it is opened under the name as written.
    d.manifest["dependencies"] = {{{"name", "colormap-a.DDS"}}, {{"name", "ColorMap-B.dds"}}, 7, {{"name", 3}}};
    fs::rename(d.dir / "ColorMap-A.dds", d.dir / "colormap-a.DDS");
    EXPECT_TRUE(d.load());
    // The trailing backslash is kept in the comparison, so "colormap-a.dds\" never equals
    // "colormap-a.dds".
    d.manifest["dependencies"][0]["name"] = "ColorMap-A.dds\\";
    d.sections()["colormap-a"]["file"] = "A";
    // Only an exact name (ignoring case) matches, so a name with a separator is never a match...
    EXPECT_EQ(d.load().error(), "unbundled sky colour map");
    // ...and a file identifier holding one is refused before that.
    d.sections()["colormap-a"]["file"] = "A/..";
    EXPECT_EQ(d.load().error(), "invalid sky identifier");
}

TEST(SkyCatalog, ColourSetsStopAtTheFirstGapAndKeepThirtyTwoKeys) {
    SkyDir d;
    Json set = Json::object();
    // Writes 41 keys, indices 0 to 40, at times i/64. These are 1024 units apart, so no two times
    // collide after truncation, and only the 32-key cap limits the track.
    for (int i = 0; i <= 40; ++i) {
        set["colormap" + std::to_string(i)] = i % 2 ? "a" : "b";
        set["time" + std::to_string(i)] = std::to_string(i / 64.0);
        set["transition" + std::to_string(i)] = "0";
    }
    d.sections()["colorset-day"] = set;
    auto c = d.load();
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(c->find("zone1")->clear_track.keys.size(), 32u);
    // Keys 0, 1 and 2 remain. The track ends at the first index whose colormap is not a string.
    d.sections()["colorset-day"]["colormap3"] = 5;  // not a string: the track ends before it
    c = d.load();
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(c->find("zone1")->clear_track.keys.size(), 3u);
}

TEST(SkyCatalog, NegativeZeroTimeIsZero) {
    SkyDir d;
    // "-0" parses as negative zero and passes the range check as time 0, unlike the refused "1".
    d.sections()["colorset-day"]["time0"] = "-0";
    auto c = d.load();
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(c->find("zone1")->clear_track.keys[0].time, 0u);
}

TEST(SkyCatalog, DemoSkySetLoadsWithoutARefusal) {
    // The demo content tool must already be built. The test runs it through the shell with a
    // POSIX-style redirect and requires exit code 0.
    const auto tool = test::build_dir() / "tools" / "demo_content" / "ov_demo_content";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    test::TempDir dir;
    ASSERT_EQ(std::system((tool.string() + " " + dir.path().string() + " > /dev/null").c_str()), 0);
    auto c = Catalog::load(dir / "sky");
    ASSERT_TRUE(c) << c.error();
    ASSERT_NE(c->find("dunmere2"), nullptr);
    // dunmere1 comes from a catalog.d fragment, so this also checks that the demo's fragment is
    // read.
    ASSERT_NE(c->find("dunmere1"), nullptr) << "the fragment's zone";
    EXPECT_EQ(c->find("dunmere2")->clear_track.keys.size(), 4u);
    EXPECT_NE(c->find("dunmere2")->storm_track, c->find("dunmere2")->clear_track);
    // The day map is what the demo shows at noon, and its fog and ambient texels are set.
    const ColorMap noon = c->find("dunmere2")->clear_track.sample(0.5f);
    EXPECT_TRUE(noon.rgb(kAmbientTexel));
    // `rgb` returns an optional, so both fog texels must hold colours before they are compared.
    EXPECT_NE(*noon.rgb(kDayFogTexel), *noon.rgb(kNightFogTexel));
}

TEST(SkyReaders, FieldNumberAndSection) {
    // Only string values count as fields. The number 2 under "n" reads as missing, and so does any
    // key looked up in a non-object.
    const Json v = {{"s", "1.5e1"}, {"n", 2}, {"e", ""}, {"nan", "NaN"}};
    EXPECT_EQ(*field(v, "s"), "1.5e1");
    EXPECT_EQ(field(v, "n").error(), "missing sky field n");
    EXPECT_EQ(field(Json::array(), "s").error(), "missing sky field s");
    EXPECT_FLOAT_EQ(*number(v, "s"), 15.0f);
    EXPECT_EQ(number(v, "e").error(), "cannot parse float from empty string");
    // "NaN" parses but is refused as nonfinite, with the field name in the message.
    EXPECT_EQ(number(v, "nan").error(), "nonfinite sky nan");
    const Json root = {{"sections", {{"colormap-abc", 1}}}};
    // The kind and name are lower-cased and joined with '-' to give "colormap-abc". The stored key
    // must itself already be lower case.
    EXPECT_TRUE(section(root, "ColorMap", "ABC"));
    EXPECT_EQ(section(root, "colormap", "a b").error(), "invalid sky identifier");
    EXPECT_EQ(identifier("").error(), "invalid sky identifier");
    EXPECT_EQ(*identifier("Day-1_x"), "Day-1_x");
}

TEST(SkyColorMap, BlendDividesBy256AndFromRgbaNeedsFullSize) {
    const ColorMap white = uniform_map(255), black = uniform_map(0);
    // The weights are divided by 256, not 255, so a full weight falls one short: 255 x 255 / 256 =
    // 254.004, truncated to 254. The same 254 comes from the white end at weight 0.
    EXPECT_EQ(ColorMap::blend(black, white, 255).texels[0], (Texel{254, 254, 254, 254}));
    EXPECT_EQ(ColorMap::blend(white, black, 0).texels[0], (Texel{254, 254, 254, 254}));
    // 255 x 128 / 256 = 127.5, truncated to 127.
    EXPECT_EQ(ColorMap::blend(black, white, 128).texels[0], (Texel{127, 127, 127, 127}));
    ColorMap short_map;
    short_map.texels.resize(10);
    // The blend keeps 10 texels, the size of the short map, and does not read past them.
    EXPECT_EQ(ColorMap::blend(short_map, white, 1).texels.size(), 10u);
    EXPECT_EQ(ColorMap::from_rgba(std::vector<std::uint8_t>(4095)).error(), "sky colour map must be 32x32 RGBA");
    EXPECT_FALSE(short_map.rgb(10));
    // Out-of-range reads give an empty `rgb` and an alpha of 0 rather than failing.
    EXPECT_EQ(short_map.alpha(1000), 0);
}

TEST(SkyTrack, SampleFollowsTheKeysAndTheirTransitions) {
    const ColorMap a = uniform_map(10), b = uniform_map(250);
    // Each key is {map, start time, fade length}, all in 1/65536 of a day.
    const Track track{{{a, 16384, 6553}, {b, 49152, 6553}}};  // 0.25 and 0.75, transitions 0.1
    // 0.3 lies in the 0.25 key's fade from the 0.75 key: weight 3276 x 255 / 6553 = 127.
    EXPECT_EQ(track.sample(0.3f), ColorMap::blend(b, a, 127));
    EXPECT_EQ(track.sample(0.5f), a);
    EXPECT_EQ(track.sample(0.25f), b) << "at a key's own time the previous key is still active";
    EXPECT_EQ(track.sample(0.1f), b) << "before the first key the last one shows";
    EXPECT_EQ(track.sample(NAN), a) << "not finite: 0.5";
    // Fractions wrap into [0, 1): -0.5 becomes 0.5, inside key a. -0.8 becomes 0.2, before the
    // first key, where the last key b still shows.
    EXPECT_EQ(track.sample(-0.5f), a) << "-0.5 is half a day";
    EXPECT_EQ(track.sample(-0.8f), b) << "-0.8 is 0.2 of a day";
    EXPECT_EQ(track.sample(0.3f + 7.0f), track.sample(0.3f));

    const Track single{{{a, 32768, 0}}};
    for (float f : {0.0f, 0.25f, 0.5f, 0.9f}) EXPECT_EQ(single.sample(f), a) << f;
    // An empty track yields an empty map, not an error.
    EXPECT_TRUE(Track{}.sample(0.5f).texels.empty());
}

TEST(SkyDay, ZoneDayFractionPerZoneAndSkyType) {
    struct Case {
        const char* zone;
        std::uint8_t type;
        float minutes;
        float want;
    };
    // The four named zones give a fixed fraction whatever the minutes; for gloamhall, 600 minutes
    // would otherwise give 660/1440, not 0.25. For zone1 with types 1, 2 and 5, the fraction is
    // minutes plus 60, wrapped into a day: 660 + 60 = 720 is half a day, 1400 + 60 = 1460 wraps to
    // 20, and -120 + 60 = -60 wraps to 1380. NaN minutes give 0.5. Types 3 and 4 give 0 at 660.
    const Case cases[] = {
        {"gloamhall", 1, 600.0f, 0.25f},
        {"grudgerealm", 0, NAN, 0.25f},
        {"cloudreach", 3, 30.0f, 0.75f},
        {"bonewarren", 2, 0.0f, 10.0f / 24.0f},
        {"zone1", 1, NAN, 0.5f},
        {"zone1", 2, 660.0f, 0.5f},
        {"zone1", 5, 1400.0f, 20.0f / 1440.0f},
        {"zone1", 1, -120.0f, 1380.0f / 1440.0f},
        {"zone1", 3, 660.0f, 0.0f},
        {"zone1", 4, 660.0f, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(zone_day_fraction(c.zone, c.type, c.minutes), c.want) << c.zone;
}

TEST(SkyDay, FogTexelByDayAndNight) {
    // The day fog starts between 0.2465277 and 0.2465278. 0.7638889 is night again, and so are
    // both ends of the day.
    EXPECT_EQ(fog_texel(0.2465277f), kNightFogTexel);
    EXPECT_EQ(fog_texel(0.2465278f), kDayFogTexel);
    EXPECT_EQ(fog_texel(0.7638889f), kNightFogTexel);
    EXPECT_EQ(fog_texel(0.5f), kDayFogTexel);
    EXPECT_EQ(fog_texel(1.0f), kNightFogTexel);
    EXPECT_EQ(fog_texel(0.0f), kNightFogTexel);
    // A fraction outside [0, 1], or NaN, selects no fog texel at all.
    EXPECT_FALSE(fog_texel(NAN));
    EXPECT_FALSE(fog_texel(1.0001f));
    EXPECT_FALSE(fog_texel(-0.1f));
}

TEST(SkyMesh, DomeCountsTexelsAndShape) {
    const DomeMesh m = dome_mesh();
    // 962 vertices are 30 rings of 32 plus two single vertices, which is why index 33 + 28 x 32
    // lies in the last ring.
    EXPECT_EQ(m.positions.size(), 962u);
    EXPECT_EQ(m.texels.size(), 962u);
    EXPECT_EQ(m.indices.size(), 5580u);
    // Every texel index stays below 1024, the 32x32 map size.
    EXPECT_EQ(*std::max_element(m.texels.begin(), m.texels.end()), 956u);
    EXPECT_EQ(m.texels[961], 928u);
    EXPECT_EQ(m.texels[1], 30u);  // the cap ring starts at m = 31
    EXPECT_EQ(m.texels[32], 0u);
    // The last three vertices of a ring repeat columns 0, 1 and 2.
    EXPECT_EQ(m.texels[33 + 29], 32u);
    EXPECT_EQ(m.texels[33 + 31], 34u);
    // Indices are 16-bit, so the vertex count has to stay below 65536. These checks also keep
    // every index inside the positions.
    for (std::uint16_t i : m.indices) ASSERT_LT(i, 962);
    // Every vertex lies on the unit sphere; only the ring angles vary.
    for (const auto& p : m.positions) EXPECT_NEAR(std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.0f, 1e-4f);
    EXPECT_NEAR(m.positions[33 + 28 * 32][2], std::cos(0.1f + 28 * 0.10143423f), 1e-6f) << "last ring near 2.94";
    EXPECT_EQ(m.positions[1][2], 0.99995f);
}

TEST(SkyMesh, HorizonCountsAndBandShape) {
    const Horizon h{0.0f, 0.0f, 0.1f, 0.1f, 0.0f, 100.0f};
    const DomeMesh m = horizon_mesh(h, 0.0f);
    // 65 vertices are vertex 0 plus two rings of 32. Vertex 1 lies in the lower ring at height 0,
    // and index 33 starts the upper ring.
    EXPECT_EQ(m.positions.size(), 65u);
    EXPECT_EQ(m.indices.size(), 279u);
    std::set<std::uint32_t> texels(m.texels.begin(), m.texels.end());
    EXPECT_EQ(*texels.begin(), 95u);
    EXPECT_EQ(*texels.rbegin(), 990u);
    EXPECT_EQ(m.texels[33], 960u);  // both seam vertices of the upper ring
    EXPECT_EQ(m.texels[64], 960u);
    for (std::uint16_t i : m.indices) ASSERT_LT(i, 65);
    // The upper ring at 0.1 radian: radius 5 cos 0.1, height 5 sin 0.1.
    const auto& top = m.positions[33];
    EXPECT_NEAR(std::hypot(top[0], top[1]), 5.0f * std::cos(0.1f), 1e-4f);
    EXPECT_NEAR(top[2], 5.0f * std::sin(0.1f), 1e-4f);
    EXPECT_NEAR(m.positions[1][2], 0.0f, 1e-6f);

    // All zero: a flat disc of texel 95 at height 0 and radius 5.
    const DomeMesh flat = horizon_mesh(Horizon{0, 0, 0, 0, 0, 1}, 0.5f);
    for (std::size_t i = 1; i < 65; ++i) {
        EXPECT_NEAR(flat.positions[i][2], 0.0f, 1e-6f);
        EXPECT_NEAR(std::hypot(flat.positions[i][0], flat.positions[i][1]), 5.0f, 1e-4f);
    }
    // Beyond the camera range the ends of the range hold.
    const Horizon wide{0.1f, 0.3f, 0.1f, 0.5f, 10.0f, 20.0f};
    // The camera height is clamped to [10, 20] before the band is placed: -50 gives the same band
    // as 10, and 500 the same as 20.
    EXPECT_EQ(horizon_mesh(wide, -50.0f).positions, horizon_mesh(wide, 10.0f).positions);
    EXPECT_EQ(horizon_mesh(wide, 500.0f).positions, horizon_mesh(wide, 20.0f).positions);
    // At the top of the range, maxangle + maxwidth = 0.3 + 0.5 = 0.8.
    EXPECT_NEAR(horizon_mesh(wide, 20.0f).positions[33][2], 5.0f * std::sin(0.8f), 1e-4f);
}

TEST(SkyMesh, VertexColoursScaleByBrightnessAndTakeTheBandsAlpha) {
    std::vector<std::uint8_t> px = uniform_rgba(255, 102, 51, 128);
    const ColorMap map = *ColorMap::from_rgba(px);
    std::vector<Vertex> v;
    const DomeMesh band = horizon_mesh(Horizon{}, 0.0f);
    // Colour is the texel's rgb / 255 times the brightness: 255 / 255 x 0.5 = 0.5 and 102 / 255 x
    // 0.5 = 0.2.
    color_vertices(band, map, true, 0.5f, v);
    ASSERT_EQ(v.size(), 65u);
    EXPECT_FLOAT_EQ(v[0].color[0], 0.5f);
    EXPECT_FLOAT_EQ(v[0].color[1], 0.2f);
    EXPECT_FLOAT_EQ(v[0].color[3], 1.0f) << "texel 95 stays opaque";
    EXPECT_FLOAT_EQ(v[40].color[3], 128.0f / 255.0f) << "the upper ring takes row 30's alpha";
    // With the flag off, every vertex is opaque black whatever the map holds.
    color_vertices(band, map, false, 0.0f, v);
    EXPECT_EQ(v[40].color, (std::array<float, 4>{0, 0, 0, 1}));

    DomeMesh odd = band;
    odd.texels[3] = 5000;  // never produced by the meshes; still never read past the map
    odd.positions.pop_back();
    // The output vector is replaced, not appended to: it shrinks from 65 to 64.
    color_vertices(odd, map, true, 1.0f, v);
    EXPECT_EQ(v.size(), 64u) << "the shorter of positions and texels";
    // A texel index beyond the map gives all-zero colour and alpha.
    EXPECT_EQ(v[3].color, (std::array<float, 4>{0, 0, 0, 0}));
}

// One key per weather at time 0, black for clear and white for storm, so the mix shows plainly how
// far the fade has gone.
ZoneSky two_weathers(float transition) {
    ZoneSky z;
    z.clear_track.keys = {{uniform_map(0), 0, 0}};
    z.storm_track.keys = {{uniform_map(255), 0, 0}};
    z.transition_time = transition;
    return z;
}

TEST(SkyWeather, CrossFadesOverTheTransitionTime) {
    const ZoneSky z = two_weathers(10.0f);
    Weather w;
    // The first call only records the weather; the sky shows black straight away.
    EXPECT_EQ(w.mix(z, false, 0.5f, 0.1f), uniform_map(0)) << "the first frame starts no fade";
    int frames = 0;
    ColorMap m;
    do {
        m = w.mix(z, true, 0.5f, 0.1f);
        ++frames;
    } while (m != uniform_map(255) && frames < 1000);
    EXPECT_EQ(frames, 100);
    w.mix(z, false, 0.5f, 0.1f);  // back to clear: a new fade from storm
    // `from` holds the map being faded out, and the new fade's first frame has already counted 0.1
    // s.
    EXPECT_TRUE(w.from);
    EXPECT_FLOAT_EQ(w.elapsed, 0.1f);
    w.mix(z, false, 0.5f, -5.0f);
    EXPECT_FLOAT_EQ(w.elapsed, 0.1f) << "a negative frame time never moves the fade back";

    const ZoneSky instant = two_weathers(0.0f);
    Weather v;
    v.mix(instant, false, 0.5f, 0.1f);
    // A transition time of 0 switches at once, without a fade frame.
    EXPECT_EQ(v.mix(instant, true, 0.5f, 0.1f), uniform_map(255));
}

TEST(SkyState, ColoursAndDrawingFollowTheZoneAndItsFlag) {
    SkyState s;
    ColorMap map = uniform_map(9);
    map.texels[kAmbientTexel] = {1, 2, 3, 4};
    map.texels[kDayFogTexel] = {5, 6, 7, 8};
    map.texels[kNightFogTexel] = {9, 10, 11, 12};
    s.catalog.zones["zone1"].clear_track.keys = {{map, 0, 0}};
    s.catalog.zones["zone1"].storm_track = s.catalog.zones["zone1"].clear_track;
    s.last_map = uniform_map(77);

    // Zone names are lower-cased, so "ZONE1" below finds "zone1". An unknown zone draws nothing
    // and leaves the ambient colour unset.
    s.set_zone("Elsewhere");
    EXPECT_EQ(s.advance(false, 0.5f, 0.1f), nullptr);
    EXPECT_FALSE(s.ambient);

    s.set_zone("ZONE1");
    EXPECT_EQ(s.zone, "zone1");
    // Disabled, `advance` returns null but still sets the colours from `last_map`, here 77
    // everywhere.
    EXPECT_EQ(s.advance(false, 0.5f, 0.1f), nullptr) << "not enabled: nothing drawn";
    EXPECT_EQ(s.ambient, (Rgb{77, 77, 77})) << "but the last map's colours";

    s.enabled = true;
    // Enabled, the sampled map's ambient and day fog texels set the colours, and the map becomes
    // the new `last_map`.
    EXPECT_NE(s.advance(false, 0.5f, 0.1f), nullptr);
    EXPECT_EQ(s.ambient, (Rgb{1, 2, 3}));
    EXPECT_EQ(s.fog, (Rgb{5, 6, 7}));
    EXPECT_EQ(s.last_map, map);
    s.advance(false, 1.0f, 0.1f);
    EXPECT_EQ(s.fog, (Rgb{9, 10, 11})) << "a fraction of 1 samples at 0 but still gives the night fog";
    // A NaN fraction leaves the fog unset, because `fog_texel` chooses no texel for it.
    s.advance(false, NAN, 0.1f);
    EXPECT_FALSE(s.fog);
}

TEST(SkyMatrices, TheDomeIsUprightAtHalfADayAndTheHorizonTurnsZUp) {
    const glm::vec3 eye(3.0f, 4.0f, 5.0f);
    // At half a day the dome's zenith (0, 0, 1) turns onto +y and is moved to the eye: (3, 4 + 1,
    // 5).
    const Matrices m = matrices(glm::mat4(1.0f), eye, 0.5f);
    const glm::vec4 zenith = m.dome * glm::vec4(0, 0, 1, 1);
    EXPECT_NEAR(zenith.x, 3.0f, 1e-5f);
    EXPECT_NEAR(zenith.y, 5.0f, 1e-5f) << "the zenith on +y at half a day, moved to the eye";
    EXPECT_NEAR(zenith.z, 5.0f, 1e-5f);
    // The horizon matrix turns z up into y up and moves it to the eye, giving 4 + 1 = 5.
    const glm::vec4 up = m.horizon * glm::vec4(0, 0, 1, 1);
    EXPECT_NEAR(up.y, 5.0f, 1e-6f);
    // At midnight the dome is upside down.
    const glm::vec4 night = matrices(glm::mat4(1.0f), glm::vec3(0), 0.0f).dome * glm::vec4(0, 0, 1, 1);
    EXPECT_NEAR(night.y, -1.0f, 1e-5f);
}

}  // namespace
}  // namespace ov::sky
