#include "world/asset_path.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>

#include "support/temp_dir.hpp"

namespace {

using namespace ov;
namespace fs = std::filesystem;

// An asset tree holding exactly the listed files (relative paths), each one byte long.
struct Tree {
    test::TempDir dir{"asset_path"};
    explicit Tree(std::initializer_list<const char*> files) {
        for (const char* f : files) {
            fs::path p = dir.path() / f;
            fs::create_directories(p.parent_path());
            std::ofstream(p) << "x";
        }
    }
    fs::path operator/(const char* rel) const { return dir.path() / rel; }
    // The returned path relative to the tree, for readable expectations.
    std::string rel(const fs::path& p) const { return p.lexically_relative(dir.path()).generic_string(); }
};

TEST(AssetPath, StartupModelsPreferTheNamedZoneAndTheHumanModel) {
    struct Case {
        std::initializer_list<const char*> files;
        const char* zone;
        const char* player;  // nullptr: absent
    };
    const Case cases[] = {
        {{}, "zone.gltf", nullptr},
        {{"zones/dunmere2/dunmere2.gltf", "zone.gltf"}, "zones/dunmere2/dunmere2.gltf", nullptr},
        {{"char.gltf"}, "zone.gltf", "char.gltf"},
        {{"char.gltf", "chars/hum.gltf"}, "zone.gltf", "chars/hum.gltf"},
        {{"chars/hum.gltf", "chars/models/hum/hum.gltf"}, "zone.gltf", "chars/models/hum/hum.gltf"},
    };
    for (const auto& c : cases) {
        Tree t(c.files);
        auto m = asset_path::startup_models(t.dir.path());
        EXPECT_EQ(t.rel(m.zone), c.zone);
        if (c.player) {
            ASSERT_TRUE(m.player.has_value()) << c.player;
            EXPECT_EQ(t.rel(*m.player), c.player);
        } else {
            EXPECT_FALSE(m.player.has_value());
        }
    }
}

TEST(AssetPath, StartupPlayerMustBeARegularFile) {
    Tree t({});
    fs::create_directories(t / "char.gltf");  // a folder with the model's name is not a model
    EXPECT_FALSE(asset_path::startup_models(t.dir.path()).player.has_value());
}

TEST(AssetPath, CharacterModelSearchOrderAndZoneReplacements) {
    struct Case {
        std::initializer_list<const char*> files;
        const char* zone;  // zone short name, nullptr for no zone
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        // Not found anywhere: the shared folder's flat name, untested.
        {{}, nullptr, "elf", "chars/elf.gltf"},
        {{}, "qeynos", "elf", "chars/elf.gltf"},
        // models/<code>/ before the flat file; the zone folder before the shared one.
        {{"chars/elf.gltf", "chars/models/elf/elf.gltf"}, nullptr, "elf", "chars/models/elf/elf.gltf"},
        {{"chars/elf.gltf", "zones/qeynos/chars/elf.gltf"}, "qeynos", "elf", "zones/qeynos/chars/elf.gltf"},
        // Boat replacements per zone; the replacement falls back to the code when missing.
        {{"zones/tidereach/chars/erlaunch.gltf", "chars/launch.gltf"},
         "tidereach",
         "launch",
         "zones/tidereach/chars/erlaunch.gltf"},
        {{"zones/frostwick/chars/models/hferry/hferry.gltf"},
         "frostwick",
         "launch",
         "zones/frostwick/chars/models/hferry/hferry.gltf"},
        {{"chars/launch.gltf"}, "tidereach", "launch", "chars/launch.gltf"},
        {{"zones/emberlee/chars/els.gltf"}, "emberlee", "ship", "zones/emberlee/chars/els.gltf"},
        {{"zones/fenholdw/chars/cbgond101.gltf"}, "fenholdw", "launchm", "zones/fenholdw/chars/cbgond101.gltf"},
        // A rule for another zone does not apply; zone names compare case-sensitively.
        {{"zones/tidereach/chars/hferry.gltf"}, "tidereach", "ship", "chars/ship.gltf"},
        {{"zones/Emberlee/chars/els.gltf"}, "Emberlee", "ship", "chars/ship.gltf"},
        // skt is searched as ske in the two dunmere zones, also in the untested fallback.
        {{"chars/ske.gltf", "chars/skt.gltf"}, "dunmere2", "skt", "chars/ske.gltf"},
        {{}, "dunmere", "skt", "chars/ske.gltf"},
        {{"chars/skt.gltf"}, "qeynos", "skt", "chars/skt.gltf"},
    };
    for (const auto& c : cases) {
        Tree t(c.files);
        std::optional<fs::path> zone_chars;
        if (c.zone) zone_chars = t.dir.path() / "zones" / c.zone / "chars";
        EXPECT_EQ(t.rel(asset_path::character_model_path(t / "chars", zone_chars, c.code)), c.expected)
            << c.code << " in " << (c.zone ? c.zone : "(no zone)");
    }
}

TEST(AssetPath, EquipmentModelSearchOrder) {
    struct Case {
        std::initializer_list<const char*> files;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "weapons/it7.gltf"},
        {{"weapons/it7.gltf", "weapons/gequip/it7.gltf", "weapons/models/it7/it7.gltf"}, "weapons/models/it7/it7.gltf"},
        {{"weapons/it7.gltf", "weapons/gequip/it7.gltf"}, "weapons/gequip/it7.gltf"},
        {{"weapons/lgequip/it7.gltf"}, "weapons/lgequip/it7.gltf"},
        {{"weapons/it7.gltf", "weapons/lgequip/it7.gltf"}, "weapons/it7.gltf"},
    };
    for (const auto& c : cases) {
        Tree t(c.files);
        EXPECT_EQ(t.rel(asset_path::equipment_model_path(t / "weapons", 7)), c.expected);
    }
}

TEST(AssetPath, HeadAndRobeVariants) {
    Tree t({"chars/hum.gltf", "chars/hum_he03.gltf", "chars/hum_ro01.gltf", "chars/hum_ro01_he05.gltf",
            "chars/elf.gltf", "chars/elf_he03.gltf"});
    auto appearance = [&](const char* code, std::uint8_t head) {
        return t.rel(asset_path::character_appearance_path(t / "chars", std::nullopt, code, head));
    };
    auto outfit = [&](const char* code, std::uint8_t head, std::uint32_t chest) {
        return t.rel(asset_path::character_outfit_path(t / "chars", std::nullopt, code, head, chest));
    };
    EXPECT_EQ(appearance("hum", 3), "chars/hum_he03.gltf");
    EXPECT_EQ(appearance("hum", 4), "chars/hum.gltf");    // no such head file
    EXPECT_EQ(appearance("hum", 0), "chars/hum.gltf");    // 0 is the default head
    EXPECT_EQ(appearance("hum", 103), "chars/hum.gltf");  // out of range
    // Robes only for chest materials 10..16, with the head variant first.
    EXPECT_EQ(outfit("hum", 5, 10), "chars/hum_ro01_he05.gltf");
    EXPECT_EQ(outfit("hum", 3, 16), "chars/hum_ro01.gltf");
    EXPECT_EQ(outfit("hum", 3, 9), "chars/hum_he03.gltf");
    EXPECT_EQ(outfit("hum", 3, 17), "chars/hum_he03.gltf");
    EXPECT_EQ(outfit("elf", 3, 12), "chars/elf_he03.gltf");  // no robe for this model
}

}  // namespace

// A zone "chars" folder given without a parent ("chars" in the working folder) has an empty zone
// name, which is no zone of the replacement table.
TEST(AssetPath, AnEmptyZoneNameMatchesNoReplacement) {
    Tree t({"chars/hferry.gltf", "chars/erlaunch.gltf", "shared/launch.gltf"});
    const fs::path before = fs::current_path();
    fs::current_path(t.dir.path());
    const fs::path found = asset_path::character_model_path("shared", fs::path("chars"), "launch");
    fs::current_path(before);
    EXPECT_EQ(found, fs::path("shared") / "launch.gltf");
}
