/*
 * Checks the appearance cache key grammar: a model name followed by optional "~face", "@skin",
 * "^head", "!robe" and "$" plus 72 hex digits for nine tints. Keys are built by skin_cache_key and
 * tint_cache_key and read back by split_key, split_skin_key, split_full_key, key_robe and
 * key_tints. A marker whose number does not parse or is out of range is left in the model name
 * rather than rejected.
 */
#include "game/appearance_key.hpp"

#include <gtest/gtest.h>

namespace ov::appearance {
namespace {

// Eight tints written as zeros; each tint takes eight hex digits.
const std::string kZeros(64, '0');

TEST(AppearanceKey, BuildsFaceSkinAndTintParts) {
    EXPECT_EQ(skin_cache_key("hum", 0, 0), "hum");
    EXPECT_EQ(skin_cache_key("hum", 3, 0), "hum~3");
    EXPECT_EQ(skin_cache_key("hum", 0, 2), "hum@2");
    EXPECT_EQ(skin_cache_key("hum", 3, 2), "hum~3@2");
    EXPECT_EQ(skin_cache_key("orc", 255, 99), "orc~255@99");

    // No active tint at all means no "$" part. As these cases show, a zero top byte or zero low 24
    // bits makes a tint inactive.
    Tints none;
    none.fill(0xFF000000);
    EXPECT_EQ(tint_cache_key("hum", none), "hum");
    none.fill(0x00123456);
    EXPECT_EQ(tint_cache_key("hum", none), "hum");
    Tints one{};
    one[0] = 0xFFA0B0C0;
    EXPECT_EQ(tint_cache_key("elf!10", one), "elf!10$ffa0b0c0" + kZeros);
    Tints mixed{};
    mixed[1] = 0x0000000F;  // inactive: written as zeros
    mixed[8] = 0x01000001;
    // Slots 0 to 7 give 64 zeros, including the inactive slot 1, and slot 8 gives "01000001".
    EXPECT_EQ(tint_cache_key("x", mixed), "x$" + std::string(64, '0') + "01000001");
}

TEST(AppearanceKey, ReadsMarkersFromTheLeft) {
    EXPECT_EQ(split_key("hum"), (SplitKey{"hum", 0}));
    EXPECT_EQ(split_key("hum~3"), (SplitKey{"hum", 3}));
    // An empty number, one above 255, or one with a minus sign leaves the marker in the model
    // name; a leading "+" is accepted.
    EXPECT_EQ(split_key("hum~"), (SplitKey{"hum~", 0}));
    EXPECT_EQ(split_key("hum~300"), (SplitKey{"hum~300", 0}));
    EXPECT_EQ(split_key("hum~+7"), (SplitKey{"hum", 7}));
    EXPECT_EQ(split_key("hum~-7"), (SplitKey{"hum~-7", 0}));
    EXPECT_EQ(split_key("hum~+"), (SplitKey{"hum~+", 0}));
    EXPECT_EQ(split_skin_key("hum~3@2"), (SkinKey{"hum", 3, 2}));
    EXPECT_EQ(split_skin_key("hum@x"), (SkinKey{"hum@x", 0, 0}));
    const std::string full = "hum~3@2^4!12$" + std::string(72, 'f');
    // The robe and the tints follow the head but do not take part in the full split.
    EXPECT_EQ(split_full_key(full), (FullKey{"hum", 3, 2, 4}));
    EXPECT_EQ(split_full_key("orc@2"), (FullKey{"orc", 0, 2, 0}));
    EXPECT_EQ(split_full_key("hum^999"), (FullKey{"hum^999", 0, 0, 0}));

    // Only robes 10 to 16 are read; 9 and 17 give 0, as does a missing or empty number.
    EXPECT_EQ(key_robe("hum!9"), 0u);
    EXPECT_EQ(key_robe("hum!17"), 0u);
    EXPECT_EQ(key_robe("hum!10"), 10u);
    EXPECT_EQ(key_robe("hum!16$" + std::string(72, '0')), 16u);
    EXPECT_EQ(key_robe("hum!$" + std::string(72, '0')), 0u);
    EXPECT_EQ(key_robe("hum"), 0u);
}

TEST(AppearanceKey, ReadsTintsOnlyFromSeventyTwoHexDigits) {
    const std::string digits = "FFA0B0C0" + kZeros;
    const Tints tints = key_tints("hum$" + digits);
    EXPECT_EQ(tints[0], 0xFFA0B0C0u);
    EXPECT_EQ(tints[8], 0u);
    const Tints zero{};
    // 71 digits, 73 digits or a non-hex digit all give all-zero tints.
    EXPECT_EQ(key_tints("hum$" + digits.substr(1)), zero);
    EXPECT_EQ(key_tints("hum$" + digits + "0"), zero);
    EXPECT_EQ(key_tints("hum$g" + digits.substr(1)), zero);
    EXPECT_EQ(key_tints("hum"), zero);
}

TEST(AppearanceKey, RoundTripsEveryPart) {
    struct Case {
        const char* model;
        std::uint8_t face, skin, head;
        std::uint32_t robe;
        Tints tints;
    } cases[] = {
        {"hum", 0, 0, 0, 0, {}},
        {"huf", 3, 0, 0, 0, {}},
        {"hum", 1, 0, 4, 12, {}},
        {"orc", 0, 2, 0, 0, {0, 0xFF112233, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF}},
        {"minipom200", 255, 99, 99, 16, {0xFF000001, 0xFF000000, 0x00FFFFFF}},
    };
    // Each key is built in the order face, skin, head, robe, tints, then split back. Inactive
    // tints come back as zero, so the expected tints are masked with tint_active.
    for (const Case& c : cases) {
        std::string key = skin_cache_key(c.model, c.face, c.skin);
        if (c.head) key += "^" + std::to_string(c.head);
        if (c.robe) key += "!" + std::to_string(c.robe);
        key = tint_cache_key(key, c.tints);
        EXPECT_EQ(split_full_key(key), (FullKey{c.model, c.face, c.skin, c.head})) << key;
        EXPECT_EQ(key_robe(key), c.robe) << key;
        Tints active = c.tints;
        for (auto& t : active) t = tint_active(t) ? t : 0;
        EXPECT_EQ(key_tints(key), active) << key;
    }
}

}  // namespace
}  // namespace ov::appearance
