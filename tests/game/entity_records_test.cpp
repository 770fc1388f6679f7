/*
 * Checks the byte-level record codecs: parse_spawn and parse_bulk read fixed-size spawn records,
 * parse_server_pos reads position updates whose length decides which fields are present, and
 * build_spawn and build_server_pos produce bytes those decoders read back. RecordBytes writes
 * little-endian values at fixed offsets without the builders, so decoder tests do not depend on
 * the encoder; the round-trip tests then tie the two together. Packed fields hold coordinates in
 * eighths, velocities in 64ths, heading in quarters and delta heading in twentieths, as the test
 * comments show.
 */
#include "game/entity_records.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace ov::entity {
namespace {

// A record written byte by byte at the documented offsets, independent of the builders.
struct RecordBytes {
    std::vector<std::uint8_t> b;
    // The buffer starts zero-filled, so any byte not set reads as zero, including the NUL after a
    // short name.
    explicit RecordBytes(std::size_t n) : b(n, 0) {}
    // Each setter writes through at(), so an offset past the buffer throws instead of writing out
    // of bounds, and returns *this so writes can be chained.
    RecordBytes& u8(std::size_t at, std::uint8_t v) {
        b.at(at) = v;
        return *this;
    }
    RecordBytes& u16(std::size_t at, std::uint16_t v) {
        // Little-endian: the low byte comes first, so 0xBEEF is stored as EF then BE.
        b.at(at) = v & 0xFF;
        b.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
        return *this;
    }
    RecordBytes& u32(std::size_t at, std::uint32_t v) {
        // Byte i takes bits 8i to 8i+7 of the value.
        for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<std::uint8_t>(v >> (8 * i));
        return *this;
    }
    RecordBytes& f32(std::size_t at, float f) {
        std::uint32_t v;
        // memcpy copies the float's bit pattern into the integer without breaking aliasing rules.
        std::memcpy(&v, &f, 4);
        return u32(at, v);
    }
    RecordBytes& text(std::size_t at, std::string_view s) {
        // No terminator is copied; a name shorter than the field is ended by the zeroed bytes
        // after it.
        std::memcpy(&b.at(at), s.data(), s.size());
        return *this;
    }
};

// A record with only a name at offset 7, the least parse_spawn accepts, since an empty name
// rejects the record.
RecordBytes named_spawn(std::string_view name = "a_rat023") {
    RecordBytes r(kSpawnRecordSize);
    r.text(7, name);
    return r;
}

TEST(SpawnRecord, FieldsAtTheirOffsets) {
    RecordBytes r = named_spawn();
    // Face at 6, size float at 75, spawn type at 83 (1 marks an NPC) and hit point percent at 86.
    r.u8(6, 3).f32(75, 5.5f).u8(83, 1).u8(86, 77);
    // x = 100 (800 in eighths) at bits 10-28 of 94, delta heading 40 (= 2.0) at bits 0-9.
    r.u32(94, (800u << 10) | 40u);
    // y = -2.5 (-20) at bits 0-18 of 98, animation -3 at bits 19-28.
    r.u32(98, (static_cast<std::uint32_t>(-20) & 0x7FFFF) | ((static_cast<std::uint32_t>(-3) & 0x3FF) << 19));
    // z = 12.25 (98) and y velocity -1.0 (-64).
    r.u32(102, 98u | ((static_cast<std::uint32_t>(-64) & 0x1FFF) << 19));
    // x velocity 0.5 (32) and heading 128 (512 quarters).
    r.u32(106, 32u | (512u << 13));
    r.u32(110, static_cast<std::uint32_t>(-16) & 0x1FFF);  // z velocity -0.25
    r.u8(151, 42).u32(152, 0xA5A5A5A5).u32(189, 77);
    // Nine equipment words start at 197 and nine tints at 348, four bytes apart.
    for (std::uint32_t s = 0; s < 9; ++s) r.u32(197 + 4 * s, 10 + s).u32(348 + 4 * s, 0xFF000000u + s);
    r.f32(233, 0.7f).u8(275, 4).u32(284, 130).f32(324, 0.3f).u8(330, 9).u8(331, 12).u8(333, 3).u8(334, 1);
    // The spawn id is a 16-bit value at offset 340.
    r.u8(339, 5).u16(340, 0xBEEF);

    auto e = parse_spawn(r.b, 0);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, "a_rat023");
    EXPECT_EQ(e->face, 3);
    EXPECT_FLOAT_EQ(e->size, 5.5f);
    EXPECT_TRUE(e->npc);
    EXPECT_FALSE(e->corpse);
    EXPECT_FALSE(e->dead);
    EXPECT_EQ(e->hp_pct, 77);
    EXPECT_EQ(e->pose, kPoseStanding);
    EXPECT_FLOAT_EQ(e->x, 100.0f);
    EXPECT_FLOAT_EQ(e->delta_heading, 2.0f);
    EXPECT_FLOAT_EQ(e->y, -2.5f);
    EXPECT_EQ(e->animation, -3);
    EXPECT_FLOAT_EQ(e->z, 12.25f);
    EXPECT_FLOAT_EQ(e->dy, -1.0f);
    EXPECT_FLOAT_EQ(e->dx, 0.5f);
    EXPECT_FLOAT_EQ(e->heading, 128.0f);
    EXPECT_FLOAT_EQ(e->dz, -0.25f);
    EXPECT_EQ(e->level, 42);
    EXPECT_EQ(e->state_flags, 0xA5A5A5A5u);
    EXPECT_EQ(e->owner_id, 77u);
    for (std::uint32_t s = 0; s < 9; ++s) {
        EXPECT_EQ(e->equipment[s], 10 + s);
        EXPECT_EQ(e->tints[s], 0xFF000000u + s);
    }
    EXPECT_FLOAT_EQ(e->run_speed, 0.7f);
    EXPECT_EQ(e->helm, 4);
    EXPECT_EQ(e->race, 130u);
    EXPECT_FLOAT_EQ(e->walk_speed, 0.3f);
    EXPECT_EQ(e->light, 9);
    EXPECT_EQ(e->class_id, 12);
    EXPECT_EQ(e->fly_mode, 3);
    EXPECT_EQ(e->gender, 1);
    EXPECT_EQ(e->texture, 5);
    EXPECT_EQ(e->spawn_id, 0xBEEF);
}

TEST(SpawnRecord, PackedFieldExtremes) {
    RecordBytes r = named_spawn();
    // 0x40000 is bit 18, the sign bit of the 19-bit x field: -262144 eighths is -32768; 0x200 is
    // the sign bit of the 10-bit delta heading, -512 twentieths.
    r.u32(94, (0x40000u << 10) | 0x200u);               // x and delta heading at their sign bits
    // 0x3FFFF is 262143 eighths, 32767.875, and 0x1FF is the largest positive 10-bit animation.
    r.u32(98, 0x3FFFFu | (0x1FFu << 19));               // largest y and animation
    r.u32(102, 0x40000u | (0x1000u << 19));             // z and y velocity at their sign bits
    // 0x0FFF is 4095 64ths of x velocity; 4095 quarters of heading is 1023.75.
    r.u32(106, 0x0FFFu | (4095u << 13) | 0xFE000000u);  // heading all ones; bits 25-31 not read
    auto e = parse_spawn(r.b, 0);
    ASSERT_TRUE(e);
    EXPECT_FLOAT_EQ(e->x, -32768.0f);
    EXPECT_FLOAT_EQ(e->delta_heading, -512.0f / 20.0f);
    EXPECT_FLOAT_EQ(e->y, 32767.875f);
    EXPECT_EQ(e->animation, 511);
    EXPECT_FLOAT_EQ(e->z, -32768.0f);
    EXPECT_FLOAT_EQ(e->dy, -64.0f);
    EXPECT_FLOAT_EQ(e->dx, 4095.0f / 64.0f);
    EXPECT_FLOAT_EQ(e->heading, 1023.75f);
}

TEST(SpawnRecord, NameRules) {
    struct Case {
        std::string field;  // bytes of the name field
        std::optional<std::string> name;
    };
    // The name field covers offsets 7 to 70. Surrounding whitespace, tab included, is trimmed; all
    // spaces or a leading NUL leave nothing and reject the record; the invalid byte 0xFF becomes
    // the replacement character U+FFFD (EF BF BD).
    const Case cases[] = {
        {std::string(64, 'x'), std::string(64, 'x')},  // no NUL: all 64 bytes
        {"  Bob \t", "Bob"},
        {"        ", std::nullopt},
        {std::string("\0Bob", 4), std::nullopt},
        {"Bo\xFF"
         "b",
         "Bo\xEF\xBF\xBD"
         "b"},  // invalid UTF-8 repaired, not rejected
    };
    for (const Case& c : cases) {
        RecordBytes r(kSpawnRecordSize);
        r.text(7, c.field);
        r.u8(71, 'Z');  // the byte after the field is never part of the name
        auto e = parse_spawn(r.b, 0);
        ASSERT_EQ(e.has_value(), c.name.has_value()) << c.field;
        if (e) {
            EXPECT_EQ(e->name, *c.name);
        }
    }
}

TEST(SpawnRecord, SpawnTypesAndHitPoints) {
    struct Case {
        std::uint8_t type;
        bool npc, corpse;
        std::uint8_t hp;
    };
    // Type 0 gives neither flag, 1 an NPC, 2 a corpse and 3 both; 4 and 255 act like 0. Corpses
    // report 0 hit points and lie down; the others have the wire's 250 limited to 100.
    const Case cases[] = {{0, false, false, 100}, {1, true, false, 100},  {2, false, true, 0},
                          {3, true, true, 0},     {4, false, false, 100}, {255, false, false, 100}};
    for (const Case& c : cases) {
        RecordBytes r = named_spawn();
        r.u8(83, c.type).u8(86, 250);
        auto e = parse_spawn(r.b, 0);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->npc, c.npc) << int{c.type};
        EXPECT_EQ(e->corpse, c.corpse) << int{c.type};
        EXPECT_EQ(e->dead, c.corpse) << int{c.type};
        EXPECT_EQ(e->hp_pct, c.hp) << int{c.type};
        EXPECT_EQ(e->pose, c.corpse ? kPoseLying : kPoseStanding) << int{c.type};
    }
}

TEST(SpawnRecord, SizeKeptOnlyBetweenZeroAndAThousand) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float wire, kept;
    };
    // Only sizes strictly between 0 and 1000 are kept; NaN, both infinities, 0, negatives and 1000
    // itself become 0.
    const Case cases[] = {{std::nanf(""), 0}, {inf, 0},         {-inf, 0},     {0, 0}, {-1, 0},
                          {1000, 0},          {999.5f, 999.5f}, {0.01f, 0.01f}};
    for (const Case& c : cases) {
        RecordBytes r = named_spawn();
        r.f32(75, c.wire);
        auto e = parse_spawn(r.b, 0);
        ASSERT_TRUE(e);
        // Exact equality holds because kept sizes are copied unchanged.
        EXPECT_EQ(e->size, c.kept) << c.wire;
    }
}

TEST(SpawnRecord, OffsetAndLength) {
    // A record at offset 10 with five spare bytes after it.
    RecordBytes r(10 + kSpawnRecordSize + 5);
    r.text(10 + 7, "Bob").u16(10 + 340, 7);
    auto e = parse_spawn(r.b, 10);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->spawn_id, 7);
    // Offset 16 would need 16 + kSpawnRecordSize bytes, but the buffer holds 15 +
    // kSpawnRecordSize.
    EXPECT_FALSE(parse_spawn(r.b, 16));  // runs one byte past the end
    EXPECT_FALSE(parse_spawn(r.b, r.b.size() + 1));
    // A 384-byte prefix covers every offset these tests write, yet is still shorter than a record.
    EXPECT_FALSE(parse_spawn(std::span<const std::uint8_t>(named_spawn().b).first(384), 0));
}

TEST(BulkSpawns, WholeRecordsOnly) {
    RecordBytes two(2 * kSpawnRecordSize);
    // The first record is all zeros, so its empty name rejects it; only the second is returned.
    two.text(kSpawnRecordSize + 7, "Carla").u16(kSpawnRecordSize + 340, 2);  // the first has no name
    auto list = parse_bulk(two.b, kSpawnRecordSize);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Carla");

    RecordBytes a = named_spawn("Ann"), b = named_spawn("Ben");
    std::vector<std::uint8_t> both = a.b;
    both.insert(both.end(), b.b.begin(), b.b.end());
    list = parse_bulk(both, kSpawnRecordSize);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Ann");  // payload order
    EXPECT_EQ(list[1].name, "Ben");

    // A payload one byte longer than a record yields no entries.
    EXPECT_TRUE(parse_bulk(RecordBytes(kSpawnRecordSize + 1).b, kSpawnRecordSize).empty());
    EXPECT_TRUE(parse_bulk({}, kSpawnRecordSize).empty());
    // A record size of 384 yields nothing from a full-length record.
    EXPECT_TRUE(parse_bulk(named_spawn().b, 384).empty());
}

TEST(PositionUpdate, LengthDecidesTheTail) {
    RecordBytes full(30);
    full.u16(0, 0x1234);
    // 16 eighths is x 2.0 and 20 twentieths is delta heading 1.0.
    full.u32(2, (16u << 10) | 20u);      // x 2.0, delta heading 1.0
    full.u32(6, 24u | (1u << 19));       // y 3.0, animation 1
    full.u32(10, 32u | (64u << 19));     // z 4.0, y velocity 1.0
    // 128 64ths is x velocity 2.0; 4095 quarters is heading 1023.75.
    full.u32(14, 128u | (4095u << 13));  // x velocity 2.0, heading 1023.75
    full.u32(18, 192u);                  // z velocity 3.0
    struct Case {
        std::size_t length;
        bool decodes;
        std::optional<float> heading;
        float dx, dz;
    };
    // Fewer than 14 bytes fail. Heading and x velocity appear from 18 bytes, the word at offset
    // 14; z velocity from 22, the word at 18. Shorter updates report no heading and zero
    // velocities.
    const Case cases[] = {{13, false, {}, 0, 0},      {14, true, {}, 0, 0},       {17, true, {}, 0, 0},
                          {18, true, 1023.75f, 2, 0}, {21, true, 1023.75f, 2, 0}, {22, true, 1023.75f, 2, 3},
                          {30, true, 1023.75f, 2, 3}};
    for (const Case& c : cases) {
        auto p = parse_server_pos(std::span<const std::uint8_t>(full.b).first(c.length));
        ASSERT_EQ(p.has_value(), c.decodes) << c.length;
        if (!p) continue;
        EXPECT_EQ(p->spawn_id, 0x1234) << c.length;
        EXPECT_FLOAT_EQ(p->x, 2.0f);
        EXPECT_FLOAT_EQ(p->y, 3.0f);
        EXPECT_FLOAT_EQ(p->z, 4.0f);
        EXPECT_FLOAT_EQ(p->delta_heading, 1.0f);
        EXPECT_EQ(p->animation, 1);
        EXPECT_FLOAT_EQ(p->dy, 1.0f);
        EXPECT_EQ(p->heading, c.heading) << c.length;
        EXPECT_EQ(p->dx, c.dx) << c.length;
        EXPECT_EQ(p->dz, c.dz) << c.length;
    }
}

TEST(RecordBuilders, RoundTripThroughTheDecoders) {
    Entity a;
    a.name = "Guard_Bertram01";
    a.x = -1200.125f;
    a.y = 33.5f;
    a.z = -4.25f;
    a.dx = 1.5f;
    a.dy = -0.75f;
    a.dz = 0.015625f;
    a.heading = 511.75f;
    a.delta_heading = -3.5f;
    a.animation = -7;
    a.npc = true;
    a.corpse = true;
    a.dead = true;
    a.pose = kPoseLying;
    a.size = 6.5f;
    a.race = 71;
    a.gender = 1;
    a.face = 2;
    a.level = 60;
    a.class_id = 16;
    a.light = 4;
    a.fly_mode = 1;
    a.texture = 3;
    a.helm = 2;
    a.state_flags = 0x40;
    a.owner_id = 999;
    a.run_speed = 0.7f;
    a.walk_speed = 0.35f;
    a.spawn_id = 65535;
    for (std::uint32_t s = 0; s < 9; ++s) {
        a.equipment[s] = s * 3;
        a.tints[s] = 0xFF102030u + s;
    }
    auto back = parse_spawn(build_spawn(a), 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, a);

    // Several values sit at field limits: -25.6 is -512 twentieths, 63.984375 is 4095 64ths and
    // 511 is the largest animation.
    ServerPos p{511.75f, 3000.5f, -3000.25f, 12.0f, -63.0f, 63.984375f, 1.0f, -25.6f, 42, 511};
    auto decoded = parse_server_pos(build_server_pos(p));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, p);
}

TEST(RecordBuilders, OutOfRangeValuesAreLimitedToTheirField) {
    ServerPos p;
    p.x = 1e9f;
    p.y = -1e9f;
    p.z = std::nanf("");
    p.heading = -5.0f;
    auto back = parse_server_pos(build_server_pos(p));
    ASSERT_TRUE(back);
    // 1e9 is limited to the largest 19-bit value in eighths and -1e9 to the smallest; NaN gives 0
    // and a negative heading gives 0.
    EXPECT_FLOAT_EQ(back->x, 32767.875f);
    EXPECT_FLOAT_EQ(back->y, -32768.0f);
    EXPECT_FLOAT_EQ(back->z, 0.0f);
    EXPECT_EQ(back->heading, 0.0f);
}

}  // namespace
}  // namespace ov::entity
