/*
 * Checks Profile::parse, which reads a player profile from a byte record at fixed little-endian
 * offsets. It refuses records that are too short, reads a trailing air value only when the record
 * is long enough, maps some empty markers to zero, repairs the name's text, and keeps buff slot
 * bytes by position. Record is a zero-filled buffer of the requested length with writers for 8-,
 * 16- and 32-bit values, raw text and 20-byte buff slots, so each test writes only the bytes it
 * checks.
 */
#include "game/profile.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace ov::profile {
namespace {

struct Record {
    Bytes b;
    explicit Record(std::size_t n) : b(n, 0) {}
    void u32(std::size_t at, std::uint32_t v) {
        // Byte i takes bits 8i to 8i+7, so 0x12345678 is stored as 78 56 34 12. Using at() makes a
        // write past the record's end throw std::out_of_range.
        for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
    }
    void u16(std::size_t at, std::uint16_t v) {
        b.at(at) = v & 0xFF;
        b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
    }
    void u8(std::size_t at, std::uint8_t v) { b.at(at) = v; }
    // Copies exactly s.size() bytes and adds no terminator. The zero filling ends the text unless
    // it runs to the field's end.
    void text(std::size_t at, std::string_view s) { std::memcpy(&b.at(at), s.data(), s.size()); }
    void buff(std::size_t k, std::uint8_t type, std::uint8_t level, std::uint8_t mod, std::uint32_t spell,
              std::uint32_t duration) {
        // Slot k starts at 5008 + 20k, so slot 24 starts at 5488 and the 25 slots end at 5508, the
        // next field's offset. Byte 3 is filler, and bytes 12 to 19 stay zero.
        std::size_t at = 5008 + 20 * k;
        u8(at, type);
        u8(at + 1, level);
        u8(at + 2, mod);
        u8(at + 3, 0xEE);
        u32(at + 4, spell);
        u32(at + 8, duration);
    }
};

TEST(Profile, LengthBoundsAndAir) {
    struct Case {
        std::size_t len;
        bool parsed;
        std::optional<std::uint32_t> air;
    };
    const Case cases[] = {{0, false, {}},    {13299, false, {}},        {13300, true, {}},
                          {14903, true, {}}, {14904, true, 0xA1A2A3A4}, {20000, true, 0xA1A2A3A4}};
    for (const auto& c : cases) {
        Record r(c.len);
        // Writing at 14900 into a shorter record would throw, so the value is written only when it
        // fits.
        if (c.len >= 14904) r.u32(14900, 0xA1A2A3A4);
        auto p = Profile::parse(r.b);
        ASSERT_EQ(p.has_value(), c.parsed) << c.len;
        if (p) {
            EXPECT_EQ(p->air, c.air) << c.len;
        }
    }
}

TEST(Profile, FieldsAtTheirOffsets) {
    Record r(13300);
    // The layout read here: gender at 4, race at 8, class at 12, level byte at 20, endurance block
    // at 128, eight gem refresh times from 132, mana at 2228 and hp at 2232, then seven stats from
    // 2236.
    r.u32(4, 1);
    r.u32(8, 128);
    r.u32(12, 8);
    r.u8(20, 60);
    r.u32(128, 3);
    for (std::uint32_t i = 0; i < 8; ++i) r.u32(132 + 4 * i, 1000 + i);
    // 0x80000000 reads back as 2147483648, so mana is read unsigned.
    r.u32(2228, 0x80000000);  // mana of 2^31 stays a positive count
    r.u32(2232, 0xFFFFFFFF);
    for (std::uint32_t i = 0; i < 7; ++i) r.u32(2236 + 4 * i, 70 + i);
    r.u8(2264, 4);
    // The book's first slot holds 0xFFFFFFFF, which reads back as 0, but 0x0000FFFF in slot 1 is
    // kept. The book is 400 words from 2312, and eight memorized spells follow at 4360 with the
    // same empty marker.
    r.u32(2312, 0xFFFFFFFF);
    r.u32(2312 + 4, 0x0000FFFF);
    r.u32(2312 + 4 * 399, 55);
    r.u32(4360, 0xFFFFFFFF);
    r.u32(4360 + 4 * 7, 321);
    // Four purse coins from 4428 keep 0xFFFFFFFF as written, and so do the skills from 4460.
    // Innate values start at 4860.
    r.u32(4428, 1);
    r.u32(4432, 2);
    r.u32(4436, 3);
    r.u32(4440, 0xFFFFFFFF);
    r.u32(4460, 0xFFFFFFFF);
    r.u32(4460 + 4 * 74, 200);
    r.u32(4860 + 4 * 13, 255);
    // In the discipline slots from 5508, both 0xFFFFFFFF and 0x0000FFFF read as 0, while 0xFFFE
    // and 0x1FFFF are kept.
    r.u32(5508, 0xFFFFFFFF);
    r.u32(5512, 0x0000FFFF);
    r.u32(5516, 0x0000FFFE);
    r.u32(5520, 0x0001FFFF);
    // Endurance is at 6148, the name at 12940, guild at 13036, bank coins as four words from 13136
    // (the fourth at 13148), then 16-bit zone id and instance at 13276 and 13278.
    r.u32(6148, 900);
    r.text(12940, "Xyz\0trailing");
    r.u32(13036, 77);
    r.u32(13136, 9);
    r.u32(13148, 10);
    r.u16(13276, 0x1234);
    r.u16(13278, 2);

    auto p = Profile::parse(r.b);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->name, "Xyz");
    EXPECT_EQ(p->gender, 1u);
    EXPECT_EQ(p->race, 128u);
    EXPECT_EQ(p->class_, 8u);
    EXPECT_EQ(p->level, 60);
    EXPECT_EQ(p->endurance_block, 3u);
    EXPECT_EQ(p->gem_refresh_ms[0], 1000u);
    EXPECT_EQ(p->gem_refresh_ms[7], 1007u);
    EXPECT_EQ(p->mana, 2147483648u);
    EXPECT_EQ(p->hp, 0xFFFFFFFFu);
    EXPECT_EQ(p->stats, (std::array<std::uint32_t, 7>{70, 71, 72, 73, 74, 75, 76}));
    EXPECT_EQ(p->face, 4);
    EXPECT_EQ(p->spell_book[0], 0u);           // empty marker
    EXPECT_EQ(p->spell_book[1], 0x0000FFFFu);  // not an empty marker in the book
    EXPECT_EQ(p->spell_book[399], 55u);
    EXPECT_EQ(p->memorized_spells[0], 0u);
    EXPECT_EQ(p->memorized_spells[7], 321u);
    EXPECT_EQ(p->coins, (std::array<std::uint32_t, 4>{1, 2, 3, 0xFFFFFFFF}));
    EXPECT_EQ(p->skills[0], 0xFFFFFFFFu);
    EXPECT_EQ(p->skills[74], 200u);
    EXPECT_EQ(p->innate[13], 255u);
    EXPECT_EQ(p->disciplines[0], 0u);
    EXPECT_EQ(p->disciplines[1], 0u);
    EXPECT_EQ(p->disciplines[2], 0x0000FFFEu);
    EXPECT_EQ(p->disciplines[3], 0x0001FFFFu);
    EXPECT_EQ(p->endurance, 900u);
    EXPECT_EQ(p->guild_id, 77u);
    EXPECT_EQ(p->bank_coins, (std::array<std::uint32_t, 4>{9, 0, 0, 10}));
    EXPECT_EQ(p->zone_id, 0x1234);
    EXPECT_EQ(p->zone_instance, 2);
    // At 13300 bytes the record is shorter than 14904, so air is absent.
    EXPECT_FALSE(p->air);
}

TEST(Profile, Names) {
    struct Case {
        std::string bytes;
        std::string want;
    };
    // The name field is 64 bytes: reading stops at the first zero or after 64 bytes, later bytes
    // are ignored, and an invalid byte becomes U+FFFD (EF BF BD) instead of failing the parse.
    const Case cases[] = {
        {std::string(64, 'A'), std::string(64, 'A')},  // no terminator: all 64 bytes
        {std::string(64, 'B') + "overflow", std::string(64, 'B')},
        {"Ab\xFF"
         "c",
         "Ab\xEF\xBF\xBD"
         "c"},  // repaired, not refused
        {"", ""},
    };
    for (const auto& c : cases) {
        Record r(13300);
        // At most 72 bytes are written, so the 64 'B's plus "overflow" fill exactly 72.
        r.text(12940, c.bytes.substr(0, std::min<std::size_t>(c.bytes.size(), 72)));
        auto p = Profile::parse(r.b);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->name, c.want);
    }
}

TEST(Profile, BuffSlotsKeepPositionAndBytes) {
    Record r(13300);
    r.buff(0, 1, 50, 10, 100, 30);
    // A zero type gives an empty BuffEntry, yet the slot's type, level and modifier bytes stay
    // visible in the parallel arrays.
    r.buff(1, 0, 40, 12, 100, 30);      // no type: no buff, bytes kept
    // Spell 0xFFFFFFFF and spell 0 both count as no buff, but 0xFFFFFFFE in slot 24 is kept as a
    // real spell.
    r.buff(2, 1, 1, 1, 0xFFFFFFFF, 5);  // empty spell
    r.buff(3, 1, 1, 1, 0, 5);
    r.buff(24, 2, 60, 11, 0xFFFFFFFE, 7);
    auto p = Profile::parse(r.b);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->buffs[0], (BuffEntry{100, 30}));
    EXPECT_EQ(p->buffs[1], BuffEntry{});
    EXPECT_EQ(p->buffs[2], BuffEntry{});
    EXPECT_EQ(p->buffs[3], BuffEntry{});
    EXPECT_EQ(p->buffs[24], (BuffEntry{0xFFFFFFFE, 7}));
    EXPECT_EQ(p->buff_effect_types[1], 0);
    EXPECT_EQ(p->buff_levels[1], 40);
    EXPECT_EQ(p->buff_modifiers[1], 12);
    EXPECT_EQ(p->buff_levels[24], 60);
    EXPECT_EQ(p->buff_effect_types[24], 2);
}

}  // namespace
}  // namespace ov::profile
