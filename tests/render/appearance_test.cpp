/*
 * Tests the helpers that place and dress actors: origin offset and scale factor by race and size,
 * the model matrix, the hand points for held items, when a player race switches to a swimming
 * action, how variant texture names are derived and mapped to armor slots, and how a glTF
 * material's extras yield a skin table of files beside the model.
 */
#include "render/appearance.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "render/appearance_textures.hpp"
#include "render/skinned.hpp"
#include "support/gltf_builder.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"
#include "world/gltf.hpp"

namespace ov::appearance {
namespace {

TEST(ActorPlacement, OriginOffsetByRaceAndSize) {
    // Both cases fit offset = size × factor / 5: 6 × 3.125 / 5 = 3.75 and 4 × 0.7 / 5 = 0.56.
    const OriginOffset human = server_origin_offset(1, 6.0f);
    EXPECT_FLOAT_EQ(human.offset, 3.75f);
    EXPECT_FLOAT_EQ(human.factor, 3.125f);
    const OriginOffset dwarf = server_origin_offset(8, 4.0f);
    EXPECT_FLOAT_EQ(dwarf.offset, 0.56f);
    EXPECT_FLOAT_EQ(dwarf.factor, 0.7f);
    // Races 2 and 0, with no factor of their own, fall back to 3.125, the factor of race 1.
    const std::pair<std::uint32_t, float> factors[] = {{90, 0.5f},  {549, 0.5f}, {437, 0.527f}, {451, 0.816f},
                                                       {468, 1.0f}, {604, 1.2f}, {653, 5.9f},   {703, 9.0f},
                                                       {2, 3.125f}, {0, 3.125f}};
    for (const auto& [race, factor] : factors) EXPECT_FLOAT_EQ(server_origin_offset(race, 1).factor, factor) << race;
}

TEST(ActorPlacement, ModelMatrixTurnsMirrorsScalesAndPlaces) {
    // No turn at size 5 gives scale 1, Z mirrored and the position in the last column.
    const auto m = source_actor_transform({1, 2, 3}, 0.0f, 5.0f);
    EXPECT_EQ(m, (std::array<float, 16>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 1, 2, 3, 1}));
    const float half_pi = std::acos(0.0f);
    // A quarter turn at size 10 sends X to Z and Z to X with scale 2, so scale is size / 5 here
    // too.
    const auto turned = source_actor_transform({0, 0, 0}, half_pi, 10.0f);
    const float expected[16] = {0, 0, 2, 0, 0, 2, 0, 0, 2, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(turned[i], expected[i], 1e-6f) << i;
}

TEST(ActorPlacement, HeldItemsHangFromTheHandPoints) {
    // The eighth and ninth entries are held: 80 at the right hand point, 90 at the left.
    const auto held = held_items({1, 2, 3, 4, 5, 6, 7, 80, 90});
    EXPECT_EQ(held, (std::array<HeldItem, 2>{HeldItem{"r_point", 80}, HeldItem{"l_point", 90}}));
}

TEST(ActorPlacement, PlayerRacesSwimWhenTheHeadIsUnderWater) {
    // With the fifth argument 6, the height must be strictly above 3.6; race 1 then gives action
    // 25, and race 330 with the second flag set gives 37.
    EXPECT_FALSE(water_action(1, false, false, 0, 6, 3.6f));  // not strictly above
    EXPECT_EQ(water_action(1, false, false, 0, 6, 3.61f), 25);
    EXPECT_EQ(water_action(330, false, true, 0, 6, 3.61f), 37);
    // No action with the first flag set, for race 13, when the fifth argument is zero, negative or
    // NaN, or when the height is missing or infinite.
    EXPECT_FALSE(water_action(1, true, false, 0, 6, 10));
    EXPECT_FALSE(water_action(13, false, false, 0, 6, 10));
    EXPECT_FALSE(water_action(1, false, false, 0, 0, 10));
    EXPECT_FALSE(water_action(1, false, false, 0, -1, 10));
    EXPECT_FALSE(water_action(1, false, false, 0, NAN, 10));
    EXPECT_FALSE(water_action(1, false, false, 0, 6, std::nullopt));
    EXPECT_FALSE(water_action(1, false, false, 0, 6, INFINITY));
}

TEST(TextureNames, VariantFilesOfClassicAndZvfTextures) {
    using P = std::filesystem::path;
    auto text = [](const std::optional<P>& p) { return p ? p->string() : std::string("none"); };
    // The variant replaces the two digits after the five-letter prefix, 0001 becoming 0301 for
    // variant 3; 100 does not fit and a name without extension is refused, while an _sNN part
    // takes the variant instead.
    EXPECT_EQ(text(body_texture("d/humch0001.dds", 3)), "d/humch0301.dds");
    EXPECT_EQ(text(body_texture("d/humch0001.dds", 0)), "d/humch0001.dds");
    EXPECT_EQ(text(body_texture("d/humch0001.dds", 100)), "none");
    EXPECT_EQ(text(body_texture("d/humch0001", 3)), "none");
    EXPECT_EQ(text(body_texture("d/body_s01_c.dds", 4)), "d/body_s04_c.dds");
    EXPECT_EQ(text(zvf_body_texture("a_s01_b_s02_c.dds", 3)), "none");
    EXPECT_EQ(text(zvf_body_texture("d/body_S07_x.dds", 12)), "d/body_S12_x.dds");
    EXPECT_EQ(text(zvf_body_texture("body_S07_x.dds", 100)), "none");
    // Face variants change the third digit, keeping the case, as HUMHE0002 with 7 gives HUMHE0072;
    // humhe0101 and variant 8 give none.
    EXPECT_EQ(text(face_texture("d/humhe0001.png", 3)), "d/humhe0031.png");
    EXPECT_EQ(text(face_texture("HUMHE0002.png", 7)), "HUMHE0072.png");
    EXPECT_EQ(text(face_texture("humhe0101.png", 3)), "none");
    EXPECT_EQ(text(face_texture("humhe0001.png", 8)), "none");
    // The prefix is lower-cased but the extension kept; variants 9 and 17 give none, and a feet
    // texture humft0201 with 10 becomes clk0406 where humft0202 does not.
    EXPECT_EQ(text(robe_texture("d/CLK0401.DDS", 12)), "d/clk0601.DDS");
    EXPECT_EQ(text(robe_texture("clk0401.dds", 9)), "none");
    EXPECT_EQ(text(robe_texture("clk0401.dds", 17)), "none");
    EXPECT_EQ(text(robe_texture("humft0201.dds", 10)), "clk0406.dds");
    EXPECT_EQ(text(robe_texture("humft0202.dds", 10)), "none");

    // The slot comes from the two letters after the three-letter prefix, he 0 through ft 6, clk
    // names count as slot 1, and wrong lengths or unknown letters give none.
    const std::pair<const char*, int> slots[] = {
        {"humhe0001.dds", 0},  {"HUMCH0101.DDS", 1}, {"dr2ua0001.png", 2}, {"humfa0001", 3},
        {"humhn0001.dds", 4},  {"humlg0001.dds", 5}, {"humft0001.dds", 6}, {"clk0401.dds", 1},
        {"humxx0001.dds", -1}, {"humch001.dds", -1}, {"clk04011.dds", -1}, {"body_s01_c.dds", -1},
    };
    for (const auto& [name, slot] : slots) {
        const auto got = armor_slot(name);
        EXPECT_EQ(got ? int(*got) : -1, slot) << name;
    }
}

gltf::Material extras(const std::string& json) {
    gltf::Material m;
    m.extras = json;
    return m;
}

TEST(ZvfSkinTable, ReadsSkinTexturesBesideTheModel) {
    test::TempDir dir;
    test::write_bytes(dir / "skin 0.png", "x");
    test::write_bytes(dir / "skin1.png", "x");
    // No extras, or extras without the skins member, succeed with no table.
    EXPECT_FALSE(zvf_material_skins(gltf::Material{}, dir.path(), gltf::AssetFolders{dir.path()}).value());
    EXPECT_FALSE(zvf_material_skins(extras(R"({"other": 1})"), dir.path(), gltf::AssetFolders{dir.path()}).value());
    // Members in key order "+1", "0", "01": the later "01" replaces skin 1.
    auto table = zvf_material_skins(extras(R"({"quorvane_zvf_skins": {"0": {"diffuse_uri": "skin%200.png"},
        "+1": {"diffuse_uri": "skin 0.png"}, "01": {"diffuse_uri": "skin1.png"}}, "quorvane_zvf_shader": "x"})"),
                                    dir.path(), gltf::AssetFolders{dir.path()});
    ASSERT_TRUE(table) << table.error();
    ASSERT_TRUE(table->has_value());
    // "skin%200.png" is percent-decoded to the file "skin 0.png", "+1" and "01" both parse as 1,
    // and the unrelated shader member is ignored.
    EXPECT_EQ(**table, (SkinTable{{0, dir / "skin 0.png"}, {1, dir / "skin1.png"}}));
}

TEST(ZvfSkinTable, RefusesMalformedTables) {
    test::TempDir dir;
    test::write_bytes(dir / "skin1.png", "x");
    const std::string missing = "Missing ZVF skin texture " + (dir / "gone.png").string();
    // An empty error means success without a table; key errors carry the integer parser's own
    // texts, so "-1" is an invalid digit while "+1" above passed, and 100 parses but is out of the
    // supported range.
    const std::pair<std::string, std::string> cases[] = {
        {R"([])", ""},  // not an object: no table
        {R"({"quorvane_zvf_skins": []})", "ZVF skin table must be an object"},
        {R"({"quorvane_zvf_skins": {"100": {"diffuse_uri": "skin1.png"}}})", "ZVF skin number exceeds supported range"},
        {R"({"quorvane_zvf_skins": {"a1": {"diffuse_uri": "skin1.png"}}})", "invalid digit found in string"},
        {R"({"quorvane_zvf_skins": {"-1": {"diffuse_uri": "skin1.png"}}})", "invalid digit found in string"},
        {R"({"quorvane_zvf_skins": {"300": {"diffuse_uri": "skin1.png"}}})", "number too large to fit in target type"},
        {R"({"quorvane_zvf_skins": {"": {"diffuse_uri": "skin1.png"}}})", "cannot parse integer from empty string"},
        {R"({"quorvane_zvf_skins": {"1": {}}})", "Missing ZVF skin diffuse URI"},
        {R"({"quorvane_zvf_skins": {"1": {"diffuse_uri": 5}}})", "Missing ZVF skin diffuse URI"},
        {R"({"quorvane_zvf_skins": {"1": "skin1.png"}})", "Missing ZVF skin diffuse URI"},
        {R"({"quorvane_zvf_skins": {"1": {"diffuse_uri": "gone.png"}}})", missing},
        {R"({"quorvane_zvf_skins": {"1": {"diffuse_uri": "data:skin1.png"}}})",
         "Missing ZVF skin texture " + (dir / "data:skin1.png").string()},
        {R"({"quorvane_zvf_skins": {"1": {"diffuse_uri": "file://skin1.png"}}})",
         "Missing ZVF skin texture " + (dir / "file://skin1.png").string()},
    };
    for (const auto& [json, error] : cases) {
        auto r = zvf_material_skins(extras(json), dir.path(), gltf::AssetFolders{dir.path()});
        if (error.empty()) {
            ASSERT_TRUE(r) << json;
            EXPECT_FALSE(r->has_value()) << json;
            continue;
        }
        ASSERT_FALSE(r) << json;
        EXPECT_EQ(r.error(), error) << json;
    }
    // Extras that are not JSON at all fail outright instead of giving no table.
    EXPECT_FALSE(zvf_material_skins(extras("{not json"), dir.path(), gltf::AssetFolders{dir.path()}));
}

}  // namespace
}  // namespace ov::appearance
