/*
 * Tests the texture helpers: mip level counts and the box filter that makes each level, shrinking
 * of oversized images, where a material's texture file and its shared pool copy are looked up, and
 * the renaming of armor textures by slot. grey builds an image from one grey value per texel, and
 * textured wraps a path as a material, so expected results can be written out by hand. The armor
 * tests create real files in a temporary folder, since a renamed texture is used only when its
 * file exists.
 */
#include "render/material_textures.hpp"

#include <gtest/gtest.h>

#include "support/gltf_builder.hpp"
#include "support/temp_dir.hpp"
#include "world/zone_mesh.hpp"

namespace ov::render {
namespace {

namespace fs = std::filesystem;

// Values are row-major, one opaque grey texel each; their count should equal w * h.
RgbaImage grey(std::uint32_t w, std::uint32_t h, const std::vector<std::uint8_t>& values) {
    RgbaImage img{w, h, {}};
    for (auto v : values) img.pixels.insert(img.pixels.end(), {v, v, v, 255});
    return img;
}

TEST(MipChain, LevelCountsAndSizes) {
    // Each dimension halves with truncation down to 1: 4 x 1 gives 4, 2, 1 (3 levels), 5 x 3 gives
    // 5, 2, 1 (3), and 2048 x 16 gives 12; a 0 x 0 image still has one level.
    EXPECT_EQ(mip_level_count(1, 1), 1u);
    EXPECT_EQ(mip_level_count(0, 0), 1u);
    EXPECT_EQ(mip_level_count(4, 1), 3u);
    EXPECT_EQ(mip_level_count(5, 3), 3u);
    EXPECT_EQ(mip_level_count(2048, 16), 12u);

    auto l1 = next_mip_level(grey(4, 1, {0, 4, 8, 12}));
    EXPECT_EQ(l1, grey(2, 1, {2, 10}));
    EXPECT_EQ(next_mip_level(l1), grey(1, 1, {6}));
}

TEST(MipChain, BoxFilterTruncatesAndRepeatsEdges) {
    // 5 x 3: level 1 is 2 x 1 averaging texels (0..1, 0..1) and (2..3, 0..1).
    const auto level0 = grey(5, 3,
                             {10, 20, 30, 40, 50,   //
                              60, 70, 80, 90, 100,  //
                              1, 2, 3, 4, 5});
    // Odd sizes halve downward (5 to 2, 3 to 1), so the last column and row are dropped:
    // (10+20+60+70)/4 = 40 and (30+40+80+90)/4 = 60.
    const auto level1 = next_mip_level(level0);
    EXPECT_EQ(level1, grey(2, 1, {(10 + 20 + 60 + 70) / 4, (30 + 40 + 80 + 90) / 4}));
    // The single row is repeated, so 40, 60, 40, 60 average to 50.
    EXPECT_EQ(next_mip_level(level1), grey(1, 1, {(40 + 60) / 2}));

    // 255, 255, 255 and 0 average to 191; a 1-pixel-wide image repeats its column.
    RgbaImage column{1, 2, {255, 255, 255, 255, 255, 255, 255, 0}};
    // The single column is repeated, so alpha 255, 255, 0, 0 gives 510 / 4 = 127 with integer
    // division.
    EXPECT_EQ(next_mip_level(column).pixels, (std::vector<std::uint8_t>{255, 255, 255, 127}));
    RgbaImage square{2, 2, {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0}};
    EXPECT_EQ(next_mip_level(square).pixels[0], 191);
}

TEST(MipChain, OversizedImagesShrinkByHalvingUntilTheyFit) {
    RgbaImage big{9, 3, std::vector<std::uint8_t>(9 * 3 * 4, 200)};
    // 9 x 3 over a limit of 4 halves once to 4 x 1; a limit of 0, or an image already within the
    // limit, comes back unchanged.
    const auto fitted = fit_within(big, 4);
    EXPECT_EQ(fitted.width, 4u);
    EXPECT_EQ(fitted.height, 1u);
    EXPECT_EQ(fitted.pixels[0], 200);
    EXPECT_EQ(fit_within(big, 0), big);
    EXPECT_EQ(fit_within(big, 9), big);
}

TEST(MaterialTexturePaths, OwnPathThenSharedPool) {
    EXPECT_EQ(texture_file("/assets/zones/z1", "walls/a.png"), fs::path("/assets/zones/z1/walls/a.png"));
    EXPECT_EQ(texture_file("/assets/zones/z1", "/elsewhere/a.png"), fs::path("/elsewhere/a.png"));
    // Only the file name of an absolute path is looked up in the pool.
    EXPECT_EQ(pool_file("/assets/zones/z1", "/elsewhere/a.png"), fs::path("/assets/zone_textures/a.png"));
    EXPECT_EQ(pool_file("/assets/zones/z1/", "sub/b.dds"), fs::path("/assets/zone_textures/b.dds"));
    EXPECT_EQ(pool_file("zones/z1", "b.png"), fs::path("zone_textures/b.png"));
    EXPECT_FALSE(pool_file("/assets", "a.png"));  // no grandparent
    EXPECT_FALSE(pool_file("z1", "a.png"));
    EXPECT_FALSE(pool_file("/assets/zones/z1", "dir/"));  // no file name
}

TEST(ArmorRemap, SlotCodeIsTheTwoCharactersBeforeTheDigits) {
    EXPECT_EQ(armor_slot("hech0101"), 1u);
    // Slot codes seen here: he is 0, ch is 1, ft is 6; a trailing letter, a single letter or an
    // unknown pair before the digits gives no slot.
    EXPECT_EQ(armor_slot("humft0203"), 6u);
    EXPECT_EQ(armor_slot("he0101"), 0u);
    EXPECT_FALSE(armor_slot("ch0101x"));
    EXPECT_FALSE(armor_slot("h0101"));
    EXPECT_FALSE(armor_slot("xxzz0101"));
}

zone::MaterialDef textured(const fs::path& p) {
    zone::MaterialDef m;
    m.texture = p;
    return m;
}

TEST(ArmorRemap, RenamesSlotTexturesWhoseFileExists) {
    test::TempDir dir;
    for (const char* name : {"humch0301.png", "humlg9902.dds", "humft0101.png"}) test::write_bytes(dir / name, "x");
    // Indexed by slot: chest 3, slot 5 (lg) 99, feet 100, head 0. The armor number replaces the
    // first two digits and the last two stay, so humch0101 becomes humch0301 and humlg0102 becomes
    // humlg9902.
    ArmorNumbers armor{0, 3, 0, 0, 0, 99, 100};
    const std::vector<zone::MaterialDef> in{textured(dir / "humch0101.png"), textured(dir / "humlg0102.dds"),
                                            textured(dir / "humft0101.png"), textured(dir / "humhe0101.png"),
                                            zone::MaterialDef{}};
    const auto out = remap_armor(in, armor);
    ASSERT_EQ(out.size(), in.size());
    EXPECT_EQ(*out[0].texture, dir / "humch0301.png");
    EXPECT_EQ(*out[1].texture, dir / "humlg9902.dds");
    EXPECT_EQ(*out[2].texture, dir / "humft0101.png");  // feet number 100: unchanged
    EXPECT_EQ(*out[3].texture, dir / "humhe0101.png");  // head number 0: unchanged
    EXPECT_FALSE(out[4].texture);

    armor[1] = 4;  // no humch0401.png on disk
    EXPECT_EQ(*remap_armor(in, armor)[0].texture, dir / "humch0101.png");
}

TEST(ArmorRemap, RobeModelsTakeTheRobeVariantFirst) {
    test::TempDir dir;
    for (const char* name : {"clk0601.png", "humch1201.png"}) test::write_bytes(dir / name, "x");
    const ArmorNumbers armor{0, 12, 0, 0, 0, 0, 0};
    const std::vector<zone::MaterialDef> in{textured(dir / "clk0401.png"), textured(dir / "humft0201.png"),
                                            textured(dir / "humch0101.png")};
    const auto out = remap_armor(in, armor);
    EXPECT_EQ(*out[0].texture, dir / "clk0601.png");
    // The feet's robe variant (clk0606.png) is missing: kept, and not tried as a slot texture.
    EXPECT_EQ(*out[1].texture, dir / "humft0201.png");
    // No robe variant for a chest texture: the slot rule renames it by the chest number.
    EXPECT_EQ(*out[2].texture, dir / "humch1201.png");

    // Without a "clk" texture the model is not a robe model.
    test::write_bytes(dir / "humft1201.png", "x");
    ArmorNumbers feet = armor;
    feet[6] = 12;
    const std::vector<zone::MaterialDef> plain{textured(dir / "humft0201.png")};
    EXPECT_EQ(*remap_armor(plain, feet)[0].texture, dir / "humft1201.png");
}

}  // namespace
}  // namespace ov::render
