/*
 * Checks the outgoing packet builders byte for byte. hex renders a buffer as lowercase hex so that
 * a whole fixed layout compares as one string. u32_at and f32_at read little-endian words at an
 * offset for layouts checked field by field. The tests cover the fixed-size bodies, the position
 * update's heading and velocity encoding, and movement_velocity's handling of bad intervals. They
 * also cover names cut to 63 bytes plus a NUL, the variable-length channel message, resurrection
 * acceptance, and the inspection answer with its UTF-8-aware message cut.
 */
#include "net/builders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "net/inventory_item.hpp"

namespace ov::net {
namespace {

std::string hex(const Bytes& b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (auto c : b) {
        // High nibble first, so the byte 0x4d prints as "4d" and strings read in memory order.
        s += d[c >> 4];
        s += d[c & 15];
    }
    return s;
}
std::uint32_t u32_at(const Bytes& b, std::size_t at) {
    // The byte at `at` is the lowest. The top byte is cast before its 24-bit shift because an
    // int-promoted byte of 0x80 or more shifted that far would not fit a signed int.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
float f32_at(const Bytes& b, std::size_t at) {
    std::uint32_t v = u32_at(b, at);
    float f;
    // memcpy reinterprets the bit pattern without reading a float through a uint32_t pointer.
    std::memcpy(&f, &v, 4);
    return f;
}

TEST(Builders, ExactBytesOfFixedLayouts) {
    struct Case {
        const char* what;
        Bytes got;
        const char* want;
    };
    // Expected strings split over several literals are joined by the compiler; the splits only
    // mark field groups.
    const Case cases[] = {
        {"cast gem", build_cast_spell(3, 0x1234, 0xffff, 0x0102), "0300000034120000ffff00000201000000000000"},
        {"cast click effect", build_cast_spell(10, 7, 22, 5),
         "0a000000070000001600000005000000"
         "00000000"},
        {"memorize", build_memorize_spell(5, 200, 2),
         "05000000c8000000"
         "0200000000000000"},
        {"disarm", build_disarm(9, 0xbeef, 77), "09000000efbe00004d00000000000000"},
        {"loot request", build_loot_request(0xabcd), "cdab0000"},
        {"taunt", build_taunt(1), "01000000"},
        {"click object", build_click_object(0x01020304, 0x0506), "0403020106050000"},
        {"trade request", build_trade_request(12, 34), "0c00000022000000"},
        {"random", build_random_req(1, 100), "0100000064000000"},
        {"auto attack on", build_auto_attack(true), "01000000"},
        {"run off", build_set_run_mode(false), "00000000"},
        {"trade accept", build_trade_accept(0x1122), "2211000000000000"},
        {"sell", build_shop_player_sell(3, 23, 5), "03000000170000000500000000000000"},
        {"split", build_split(1, 2, 3, 4), "01000000020000000300000004000000"},
        {"consider", build_consider(1, 2),
         "0100000002000000"
         "0000000000000000000000000000000000000000"},
        {"shop request", build_shop_request(4, 5), "0400000005000000010000000000803f"},
        {"shop end", build_shop_end(4, 5), "0400000005000000000000000000803f"},
        {"shop buy", build_shop_player_buy(4, 5, 6, 3, 300), "04000000050000000600000000000000030000002c010000"},
        {"loot item", build_loot_item(8, 9, 0x0203, 0), "08000000090000000302000000000000"},
        {"move item", build_move_item(22, 251, 1), "16000000fb00000001000000"},
        {"door", build_click_door(0xfe, 0x0304),
         "fe0000000000000000000000"
         "04030000"},
        {"combat ability", build_combat_ability(6, 26), "06000000640000001a000000"},
        {"buff remove", build_buff_remove(7, 1000, 60, 3),
         "0700000002000000e80300003c000000"
         "0000000000000000"
         "0300000000000000"},
        {"appearance sit", build_spawn_appearance(7, 14, 110), "07000e006e000000"},
        {"floatlist", build_floatlist(1.0f, 2.0f, 3.0f, 0x11223344),
         "000000400000803f00004040"
         "02"
         "44332211"},
        {"consent", build_consent("ab"), "616200"},
        {"consent empty", build_consent(""), "00"},
        {"discipline", *build_discipline(0x10000, 4),
         "0a00000000000100ffffffff04000000"
         "00000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(hex(c.got), c.want) << c.what;
    // build_discipline returns an optional: ids 0, 0xffff and 0xffffffff each give no packet,
    // which is why the table dereferences its one valid case.
    for (std::uint32_t none : {0u, 0xffffu, 0xffffffffu}) EXPECT_FALSE(build_discipline(none, 1)) << none;
}

TEST(Builders, PositionUpdateLayoutHeadingAndVelocity) {
    // Velocity arguments 20, 40 and -60 are stored scaled by 0.05 in the order vz, vx, vy, right
    // after y. Heading 128 is stored as 512, four times its value.
    Bytes b = build_position(0x0102, 7, 10.0f, 20.0f, 30.0f, 128.0f, 20.0f, 40.0f, -60.0f, true);
    ASSERT_EQ(b.size(), 36u);
    EXPECT_EQ(hex(Bytes(b.begin(), b.begin() + 4)), "02010700");
    EXPECT_EQ(f32_at(b, 4), 20.0f);           // y first
    EXPECT_EQ(f32_at(b, 8), -60.0f * 0.05f);  // vz
    EXPECT_EQ(f32_at(b, 12), 20.0f * 0.05f);  // vx
    EXPECT_EQ(f32_at(b, 16), 40.0f * 0.05f);  // vy
    // The word at 20 holds 25 for these arguments and 0 when every argument is zero and the final
    // flag is false.
    EXPECT_EQ(u32_at(b, 20), 25u);
    EXPECT_EQ(f32_at(b, 24), 10.0f);
    EXPECT_EQ(f32_at(b, 28), 30.0f);
    EXPECT_EQ(u32_at(b, 32), 512u);
    EXPECT_EQ(u32_at(build_position(1, 0, 0, 0, 0, 0, 0, 0, 0, false), 20), 0u);

    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float heading;
        std::uint32_t wire;
    };
    // The heading is scaled by 4, truncated and kept in 11 bits. So -1 wraps to 2044 (-4 modulo
    // 2048), 511.9 gives 2047 (2047.6 truncated) and 512 wraps to 0. NaN and -inf give 0, while
    // +inf and 1e20 clamp to 0x7ff.
    const Case headings[] = {
        {0.0f, 0},          {-1.0f, 2044}, {511.9f, 2047}, {256.0f, 1024}, {512.0f, 0},
        {std::nanf(""), 0}, {inf, 0x7ff},  {-inf, 0},      {1e20f, 0x7ff},
    };
    for (const auto& c : headings)
        EXPECT_EQ(u32_at(build_position(1, 0, 0, 0, 0, c.heading, 0, 0, 0, false), 32), c.wire) << c.heading;
}

TEST(Builders, MovementVelocity) {
    using V = std::array<float, 3>;
    const float inf = std::numeric_limits<float>::infinity();
    // Velocity is displacement over elapsed time: (1,2,3) over 0.5 gives (2,4,6).
    EXPECT_EQ(movement_velocity({0, 0, 0}, {1, 2, 3}, 0.5f), (V{2, 4, 6}));
    // Zero, negative zero, negative, tiny negative, infinite and NaN intervals all give a zero
    // vector instead of a division.
    for (float bad : {0.0f, -0.0f, -0.016f, -1e-45f, inf, std::nanf("")})
        EXPECT_EQ(movement_velocity({0, 0, 0}, {1, 2, 3}, bad), (V{0, 0, 0})) << bad;
    // The x displacement of 6e38 overflows float, so the whole vector falls back to zero, not only
    // x.
    EXPECT_EQ(movement_velocity({-3e38f, 0, 0}, {3e38f, 1, 1}, 0.5f), (V{0, 0, 0}));
    EXPECT_EQ(movement_velocity({0, 0, 0}, {std::nanf(""), 1, 1}, 1.0f), (V{0, 0, 0}));
}

TEST(Builders, NameFieldsCutAt63Bytes) {
    const std::string n63(63, 'a'), n64(64, 'b');
    // Each name takes a 64-byte field. 63 bytes fit with their NUL, while a 64-byte name loses its
    // last byte to the NUL.
    Bytes g = build_group_generic(n63, n64);
    ASSERT_EQ(g.size(), 128u);
    EXPECT_EQ(g[62], 'a');
    EXPECT_EQ(g[63], 0);
    EXPECT_EQ(std::string(g.begin() + 64, g.begin() + 127), std::string(63, 'b'));
    EXPECT_EQ(g[127], 0);

    Bytes inv = build_group_invite("Bob", "Al");
    EXPECT_EQ(inv[0], 'B');
    EXPECT_EQ(inv[64], 'A');

    // 88 bytes: the 64-byte name field, then the zone id and instance as 16-bit values, three
    // floats and eight zero bytes.
    Bytes z = build_zone_change_instance(n64, 0x0102, 3, 1.0f, 2.0f, 3.0f);
    ASSERT_EQ(z.size(), 88u);
    EXPECT_EQ(z[62], 'b');
    EXPECT_EQ(z[63], 0);
    EXPECT_EQ(hex(Bytes(z.begin() + 64, z.end())),
              "02010300"
              "00000040"
              "0000803f"
              "00004040"
              "0000000000000000");
}

TEST(Builders, ChannelMessageSizeFollowsText) {
    // 148 fixed bytes precede the text and its NUL, so "hello" gives 154. An empty target leaves
    // the first 64-byte field zero and the sender starts at 64.
    Bytes m = build_channel_message("Me", "", 5, "hello");
    ASSERT_EQ(m.size(), 148u + 5 + 1);
    for (std::size_t i = 0; i < 64; ++i) ASSERT_EQ(m[i], 0) << i;  // no target
    EXPECT_EQ(m[64], 'M');
    EXPECT_EQ(u32_at(m, 128), 0u);
    EXPECT_EQ(u32_at(m, 132), 5u);
    EXPECT_EQ(u32_at(m, 144), 100u);
    EXPECT_EQ(std::string(m.begin() + 148, m.end()), std::string("hello\0", 6));
    // Even empty text adds its NUL, giving 149 bytes, and a non-empty target fills the first
    // field.
    EXPECT_EQ(build_channel_message("Me", "You", 7, "").size(), 149u);
    EXPECT_EQ(build_channel_message("Me", "You", 7, "")[0], 'Y');
}

TEST(Builders, ResurrectionAcceptance) {
    // Only an offer of at least 224 bytes is changed: its word at 220 becomes 1 and the earlier
    // bytes are copied. Offers of 200 or 223 bytes and an empty one come back as given.
    Bytes offer(224, 0xaa);
    Bytes out = build_rezz_accept(offer);
    ASSERT_EQ(out.size(), 224u);
    EXPECT_EQ(u32_at(out, 220), 1u);
    EXPECT_EQ(out[219], 0xaa);
    Bytes shorter(200, 0x55);
    EXPECT_EQ(build_rezz_accept(shorter), shorter);
    Bytes edge(223, 0x55);
    EXPECT_EQ(build_rezz_accept(edge), edge);
    EXPECT_TRUE(build_rezz_accept({}).empty());
}

TEST(Builders, InspectionAnswer) {
    // Keys are slot numbers; slot 25 is beyond the 22 slots the answer holds, so it leaves no
    // trace.
    std::map<std::uint32_t, InvItem> inv;
    inv[2].name = std::string(70, 'x');
    inv[2].icon = 0x1234;
    inv[25].name = "not a worn slot";
    Bytes a = build_inspect_answer(0x11, 0x22, inv, std::string(300, 'm'));
    ASSERT_EQ(a.size(), 1792u);
    EXPECT_EQ(u32_at(a, 0), 0x11u);
    EXPECT_EQ(u32_at(a, 4), 0x22u);
    // Each of the 22 words from offset 1416 holds its slot's icon, or 0xffffffff where the map has
    // no item.
    for (std::uint32_t s = 0; s < 22; ++s) EXPECT_EQ(u32_at(a, 1416 + 4 * s), s == 2 ? 0x1234u : 0xffffffffu) << s;
    // Slot 2's name lands at 8 + 64 * 2 = 136 and is cut to 63 bytes plus a NUL, while slot 0's
    // field stays empty.
    EXPECT_EQ(std::string(a.begin() + 8 + 128, a.begin() + 8 + 128 + 64), std::string(63, 'x') + '\0');
    EXPECT_EQ(a[8], 0);
    // The message field starts at 1504 and holds at most 287 bytes before the NUL that sits at
    // 1504 + 287.
    EXPECT_EQ(a[1504 + 286], 'm');
    EXPECT_EQ(a[1504 + 287], 0);

    // A two-byte character that would end past byte 287 is left out whole.
    std::string straddle = std::string(286, 'a') + "\xc3\xa9";
    Bytes b = build_inspect_answer(1, 2, {}, straddle);
    EXPECT_EQ(b[1504 + 285], 'a');
    EXPECT_EQ(b[1504 + 286], 0);
    EXPECT_EQ(b[1504 + 287], 0);
    for (std::uint32_t s = 0; s < 22; ++s) EXPECT_EQ(u32_at(b, 1416 + 4 * s), 0xffffffffu);
    // A character ending exactly at byte 287 is kept.
    Bytes c = build_inspect_answer(1, 2, {}, std::string(285, 'a') + "\xc3\xa9");
    EXPECT_EQ(c[1504 + 286], 0xa9);
}

}  // namespace
}  // namespace ov::net
