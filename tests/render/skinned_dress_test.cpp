/*
 * Tests the calls that redress a model by swapping texture paths (faces, body skins, robes) and by
 * tinting base colours per equipment slot. Each test builds materials whose textures point into a
 * temporary folder, then writes only the files named as existing. A swap therefore happens only
 * where the new file is on disk. The tests compare the count each call returns and the file each
 * material ends up showing.
 */
#include <gtest/gtest.h>

#include "render/skinned.hpp"
#include "support/gltf_builder.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace ov::skinned {
namespace {

/// A model whose materials show the given texture files (empty: no texture) from `dir`, where
/// the files named in `existing` exist.
SkinnedModel textured(const test::TempDir& dir, std::initializer_list<const char*> textures,
                      std::initializer_list<const char*> existing) {
    // An empty name leaves the material untextured. material_skins gets one empty entry per
    // material, so both vectors line up by index.
    SkinnedModel m;
    m.name = "rig";
    for (const char* t : textures) {
        zone::MaterialDef mat;
        if (*t) mat.texture = dir / t;
        m.materials.push_back(mat);
        m.material_skins.push_back(std::nullopt);
    }
    // Each file holds a single byte; only its existence matters to the swaps tested here.
    for (const char* f : existing) test::write_bytes(dir / f, "x");
    return m;
}

// Returns just the file name, or an empty string for an untextured material, so the checks ignore
// the temporary folder.
std::string file(const zone::MaterialDef& m) { return m.texture ? m.texture->filename().string() : ""; }

TEST(Dressing, FaceSwapsHeadTexturesThatExist) {
    test::TempDir dir;
    // Face 3 sets the second-to-last digit: humhe0001 would become humhe0031 and elfhe0002 would
    // become elfhe0032. Only humhe0031 exists, so exactly one material changes.
    SkinnedModel m = textured(dir, {"", "humhe0001.dds", "humch0001.dds", "elfhe0002.dds"}, {"humhe0031.dds"});
    EXPECT_EQ(m.set_classic_face(3), 1u);
    EXPECT_EQ(file(m.materials[1]), "humhe0031.dds");
    EXPECT_EQ(file(m.materials[2]), "humch0001.dds");
    EXPECT_EQ(file(m.materials[3]), "elfhe0002.dds");  // elfhe0032 does not exist
    // Face 5 would want humhe0051 and elfhe0052, and neither was written.
    EXPECT_EQ(m.set_classic_face(5), 0u);
    // Face 0 of humhe0031 names humhe0001, which is not there.
    EXPECT_EQ(m.set_classic_face(0), 0u);
}

TEST(Dressing, BodySkinUsesTheSkinTableOrTheClassicNameAndSpareAnimatedTextures) {
    test::TempDir dir;
    SkinnedModel m = textured(dir, {"", "humch0001.dds", "humlg0001.dds", "body_a.png"},
                              {"humch0201.dds", "humlg0201.dds", "body_a.png", "body_b.png"});
    // An animated texture keeps material 2 out of the swap, even though humlg0201 exists.
    m.materials[2].texture_animation = material_animation::TextureAnimation{{dir / "f1.png", dir / "f2.png"}, 100};
    // A skin table gives material 3 its texture by skin number instead of by the classic name
    // rule.
    m.material_skins[3] = appearance::SkinTable{{0, dir / "body_a.png"}, {2, dir / "body_b.png"}};
    zvf_shading::Material zvf;
    // The ZVF shading data keys its normal maps by skin as well, so skin 2 moves material 0's
    // normal from n0 to n2.
    zvf.normals = {{0, dir / "n0.png"}, {2, dir / "n2.png"}};
    zvf.environments = {{0, std::nullopt}};
    zvf.constants = {{0, {1.0f, 0.0f}}};
    zvf.normal = dir / "n0.png";
    m.materials[0].zvf = zvf;

    // Skin 2 writes 02 into the first two of the four digits: humch0001 becomes humch0201.
    // Materials 1 and 3 change, giving the count of 2.
    EXPECT_EQ(m.set_classic_body_skin(2), 2u);
    EXPECT_EQ(file(m.materials[1]), "humch0201.dds");
    EXPECT_EQ(file(m.materials[2]), "humlg0001.dds");
    EXPECT_EQ(file(m.materials[3]), "body_b.png");
    EXPECT_EQ(m.materials[0].zvf->normal, dir / "n2.png");

    // Skin 0 looks up the table like any other skin; the classic rule is not used for it.
    EXPECT_EQ(m.set_classic_body_skin(0), 1u);
    EXPECT_EQ(file(m.materials[3]), "body_a.png");
    // Only the table material changes, so the count is 1 and material 1 keeps its skin-2 texture.
    EXPECT_EQ(file(m.materials[1]), "humch0201.dds");

    // Skin 7 finds neither a file nor a table row, and logs one warning naming the model. Skin 100
    // also returns 0 but logs nothing.
    test::LogCapture log("ov_client::skinned");
    EXPECT_EQ(m.set_classic_body_skin(7), 0u);
    EXPECT_EQ(m.set_classic_body_skin(100), 0u);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"warning: NPC skin 7 in rig: no supported source texture variant; "
                                                     "retained current textures"}));
}

TEST(Dressing, RobesOnlyDressRobedModels) {
    test::TempDir dir;
    SkinnedModel robed =
        textured(dir, {"clk0401.dds", "humft0201.dds", "humch0001.dds"}, {"clk0601.dds", "clk0606.dds"});
    EXPECT_EQ(robed.set_classic_robe(12), 2u);
    EXPECT_EQ(file(robed.materials[0]), "clk0601.dds");
    EXPECT_EQ(file(robed.materials[1]), "clk0606.dds");
    EXPECT_EQ(file(robed.materials[2]), "humch0001.dds");
    EXPECT_EQ(robed.set_classic_robe(9), 0u);

    // The clk match is case-sensitive: Clk0401 does not make the model robed, so nothing changes.
    SkinnedModel capital = textured(dir, {"Clk0401.dds", "humft0201.dds"}, {});
    EXPECT_EQ(capital.set_classic_robe(12), 0u);
    EXPECT_EQ(file(capital.materials[0]), "Clk0401.dds");
}

TEST(Dressing, TintsMultiplyArmourColoursOfActiveSlots) {
    test::TempDir dir;
    SkinnedModel m =
        textured(dir, {"humhe0001.dds", "humhe0101.dds", "humch0001.dds", "humlg0001.dds", "humxx0001.dds", ""}, {});
    // Nine slots. Slot 1 has no RGB and slot 5 has a zero top byte, so neither tints anything.
    // Slot 4 has no hands texture to act on.
    std::array<std::uint32_t, 9> tints{};
    tints[0] = 0xFF808080;  // head: the helm variant only
    tints[1] = 0xFF000000;  // no colour
    tints[5] = 0x00FF0000;  // no top byte
    tints[4] = 0x01FF0000;  // hands: no hands texture here
    m.apply_equipment_tints(tints);
    const std::array<float, 4> plain{0.8f, 0.8f, 0.8f, 1.0f};
    // 0x80 is 128 of 255, which scales each colour channel of the 0.8 default; alpha stays 1.
    const float scaled = 0.8f * (128.0f / 255.0f);
    // Plain humhe0001 is untouched; only humhe0101, the helm variant, takes the head tint.
    EXPECT_EQ(m.materials[0].base_color, plain);
    EXPECT_EQ(m.materials[1].base_color, (std::array<float, 4>{scaled, scaled, scaled, 1.0f}));
    for (std::size_t i = 2; i < m.materials.size(); ++i) EXPECT_EQ(m.materials[i].base_color, plain) << i;
}

}  // namespace
}  // namespace ov::skinned
