/*
 * Tests the fixed-layout message decoders. Each case builds a zero-filled payload, writes fields
 * at byte offsets through Msg, then compares the decoded record or checks that nothing comes back.
 * Size rules differ: some decoders count whole records and drop a tail, some need an exact length,
 * some a minimum. Several also refuse non-finite floats, zero ids or empty texts.
 */
#include "net/records.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "common/bytes.hpp"

namespace ov::net {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A zero payload of `size` bytes with helpers to place fields at their offsets.
struct Msg {
    Bytes b;
    explicit Msg(std::size_t size) : b(size, 0) {}
    // Each setter copies the value's in-memory bytes at a byte offset and returns *this, so writes
    // chain.
    Msg& u16(std::size_t at, std::uint16_t v) {
        std::memcpy(&b[at], &v, 2);
        return *this;
    }
    Msg& u32(std::size_t at, std::uint32_t v) {
        std::memcpy(&b[at], &v, 4);
        return *this;
    }
    Msg& f32(std::size_t at, float v) {
        std::memcpy(&b[at], &v, 4);
        return *this;
    }
    Msg& text(std::size_t at, std::string_view s) {
        std::memcpy(&b[at], s.data(), s.size());
        return *this;
    }
    Msg& fill(std::size_t at, std::size_t n, char c) {
        std::memset(&b[at], c, n);
        return *this;
    }
    operator Payload() const { return b; }
};

TEST(ReadCstr, WindowMustFitThePayload) {
    Msg m(10);
    m.text(2, "abc");
    // The window runs from at to at + max: 2 + 8 = 10 fits the 10-byte payload, while 2 + 9 = 11
    // does not.
    EXPECT_EQ(read_cstr(m, 2, 8), "abc");  // reaches exactly the end
    EXPECT_EQ(read_cstr(m, 2, 9), "");     // one byte past: empty even though the text is short
    EXPECT_EQ(read_cstr(m, 2, 2), "ab");   // cut at the maximum
    EXPECT_EQ(read_cstr(m, 11, 0), "");
    m.text(6, "\xFF");
    EXPECT_EQ(read_cstr(m, 6, 1), "\xEF\xBF\xBD");  // bad UTF-8 is replaced, never rejected
}

TEST(ParseDoors, RecordsAreCountedByWholeEightyByteRecords) {
    EXPECT_TRUE(parse_doors(Msg(79)).empty());
    // 159 bytes hold one 80-byte record and a 79-byte tail that is dropped.
    EXPECT_EQ(parse_doors(Msg(159)).size(), 1u);
    EXPECT_EQ(parse_doors(Msg(160)).size(), 2u);
}

TEST(ParseDoors, EachFieldAtItsOffset) {
    Msg m(160);
    m.fill(0, 32, 'D');  // no NUL: all 32 bytes are the name
    // The name is in bytes 0 to 31, floats are at 32, 36, 40 and 44, the incline word is at 48 and
    // the size at 52. The float at 32 comes back as y and the one at 36 as x.
    m.f32(32, 1.f).f32(36, 2.f).f32(40, 3.f).f32(44, 128.f).u32(48, 0xFFFFFF80u).u16(52, 100);
    m.b[60] = 7;
    m.b[61] = 53;
    m.b[62] = 1;
    m.b[63] = 2;
    m.u32(64, 0x1234FFF6u);
    m.text(80, "GATE");
    auto doors = parse_doors(m);
    ASSERT_EQ(doors.size(), 2u);
    const DoorInfo& d = doors[0];
    EXPECT_EQ(d.name, std::string(32, 'D'));
    EXPECT_EQ(d.y, 1.f);
    EXPECT_EQ(d.x, 2.f);
    EXPECT_EQ(d.z, 3.f);
    EXPECT_EQ(d.heading, 128.f);
    EXPECT_EQ(d.incline, 0xFFFFFF80u);
    EXPECT_EQ(d.size, 100);
    EXPECT_EQ(d.door_id, 7);
    EXPECT_EQ(d.open_type, 53);
    EXPECT_EQ(d.starts_open, 1);
    EXPECT_EQ(d.rest_open, 2);
    EXPECT_EQ(d.param, 0x1234FFF6u);
    EXPECT_EQ(doors[1].name, "GATE");
}

TEST(ParseZonePoints, CountIsBoundedByTheBytesAndBadEntriesAreSkipped) {
    auto entry = [](Msg& m, std::size_t i, std::uint32_t number, std::uint16_t zone, float x) {
        // Each entry is 24 bytes after the 4-byte count: the number, four floats, the zone id and
        // a last 16-bit word.
        const std::size_t at = 4 + 24 * i;
        m.u32(at, number).f32(at + 4, 10.f).f32(at + 8, x).f32(at + 12, 30.f).f32(at + 16, 256.f);
        m.u16(at + 20, zone).u16(at + 22, 5);
    };
    Msg m(4 + 24 * 3);
    m.u32(0, 10);  // claims ten, carries three
    entry(m, 0, 1, 22, 20.f);
    entry(m, 1, 2, 0, 20.f);   // zone 0: skipped
    entry(m, 2, 3, 23, kNaN);  // NaN: skipped
    // Three entries fit though ten are claimed, and two of those are skipped.
    auto pts = parse_zone_points(m);
    ASSERT_EQ(pts.size(), 1u);
    EXPECT_EQ(pts[0], (ZonePointInfo{1, 10.f, 20.f, 30.f, 256.f, 22, 5}));

    entry(m, 2, 3, 23, 1.f);
    EXPECT_EQ(parse_zone_points(m).size(), 2u);
    m.u32(0, 1);  // the count limits too
    EXPECT_EQ(parse_zone_points(m).size(), 1u);
    EXPECT_TRUE(parse_zone_points(Msg(3)).empty());
    Msg short_entry(4 + 23);
    short_entry.u32(0, 1);
    EXPECT_TRUE(parse_zone_points(short_entry).empty());
}

TEST(ParseWeather, TwoExactForms) {
    struct Case {
        std::vector<std::uint32_t> words;
        std::optional<Weather> want;
    };
    // Eight bytes: the first word picks the kind, 0 giving 49 and 1 giving 2, and the second word
    // is the amount. A first word of 1 with amount 0 gives {0, 0}, and other first words fail.
    // Twelve bytes: the first word is passed over and the second must already be 0, 2 or 49.
    const Case cases[] = {
        {{0, 5}, Weather{49, 5}},     {{1, 5}, Weather{2, 5}},    {{1, 0}, Weather{0, 0}},    {{2, 5}, std::nullopt},
        {{9, 49, 3}, Weather{49, 3}}, {{9, 2, 0}, Weather{2, 0}}, {{9, 0, 1}, Weather{0, 1}}, {{9, 3, 1}, std::nullopt},
    };
    for (const auto& c : cases) {
        ByteWriter w;
        for (auto v : c.words) w.u32(v);
        EXPECT_EQ(parse_weather(w.data()), c.want) << c.words.size() << " words, first " << c.words[0];
    }
    EXPECT_FALSE(parse_weather(Msg(10)));
    EXPECT_FALSE(parse_weather(Msg(16)));
}

TEST(ParseGroupUpdate, MembersAndLeaderDependOnKindAndLength) {
    // The kind is at 0, the group name in 64 bytes at 4, five 64-byte member names from 68, and
    // the leader at 388, ending at 452. Each is written only when it fits the size.
    auto group = [](std::uint32_t kind, std::size_t size) {
        Msg m(size);
        m.u32(0, kind);
        if (size >= 68) m.text(4, "Party");
        const char* names[] = {"Ann", "Bob", "Cy", "Di", "Ed"};
        for (std::size_t i = 0; i < 5; ++i) {
            if (68 + 64 * i + 64 <= size) m.text(68 + 64 * i, names[i]);
        }
        if (size >= 452) m.text(388, "Ann");
        return *parse_group_update(m);
    };
    // Only whole member fields are read: 260 = 68 + 3 × 64 gives three names.
    EXPECT_EQ(group(6, 260).members, (std::vector<std::string>{"Ann", "Bob", "Cy"}));
    EXPECT_EQ(group(6, 260).leader, "");
    EXPECT_EQ(group(7, 452).members.size(), 5u);
    EXPECT_EQ(group(7, 452).leader, "Ann");
    EXPECT_EQ(group(3, 132).members, (std::vector<std::string>{"Ann"}));
    EXPECT_EQ(group(3, 131).members.size(), 0u);
    // Kind 3 gives no leader even at 452 bytes, while kind 7 reads the one at 388.
    EXPECT_EQ(group(3, 452).leader, "");
    EXPECT_EQ(group(6, 67).name, "");
    EXPECT_EQ(group(6, 68).name, "Party");
    EXPECT_FALSE(parse_group_update(Msg(3)));

    Msg gap(452);  // an empty member field leaves no hole
    gap.u32(0, 6).text(132, "Bob");
    EXPECT_EQ(parse_group_update(gap)->members, (std::vector<std::string>{"Bob"}));
}

TEST(ParseFormattedMessage, ArgumentsEndAtAnEmptyTextOrAfterNine) {
    auto msg = [](std::string_view tail) {
        ByteWriter w;
        // Three header words come first: a zero, the string id and the type. Arguments follow as
        // NUL-terminated texts.
        w.u32(0).u32(1234).u32(7).bytes({reinterpret_cast<const std::uint8_t*>(tail.data()), tail.size()});
        return w.take();
    };
    auto m = parse_formatted_message(msg(std::string_view("one\0\0two", 8)));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->string_id, 1234u);
    EXPECT_EQ(m->type, 7u);
    EXPECT_EQ(m->args, (std::vector<std::string>{"one"}));
    EXPECT_EQ(parse_formatted_message(msg("a"))->args, (std::vector<std::string>{"a"}));  // last text unterminated
    EXPECT_TRUE(parse_formatted_message(msg(""))->args.empty());
    EXPECT_EQ(parse_formatted_message(msg(std::string_view("1\0002\0003\0004\0005\0006\0007\0008\0009\00010\0", 21)))
                  ->args.size(),
              9u);
    EXPECT_FALSE(parse_formatted_message(Msg(11)));
}

TEST(ParseShopTransaction, SaleAndPurchaseHaveExactLengths) {
    Msg sale(16);
    sale.u32(0, 1).u32(4, 2).u32(8, 3).u32(12, 4);
    EXPECT_EQ(parse_shop_transaction(sale, true), (ShopTransaction{1, 2, 3, 4}));
    // A purchase reads words at 0, 8, 16 and 20 and passes over 4 and 12.
    Msg buy(24);
    buy.u32(0, 1).u32(8, 2).u32(16, 3).u32(20, 4);
    EXPECT_EQ(parse_shop_transaction(buy, false), (ShopTransaction{1, 2, 3, 4}));
    // The flag fixes the length, 16 for a sale and 24 for a purchase, so each payload fails under
    // the other flag.
    EXPECT_FALSE(parse_shop_transaction(buy, true));
    EXPECT_FALSE(parse_shop_transaction(sale, false));
    EXPECT_FALSE(parse_shop_transaction(Msg(17), true));
}

TEST(ParseInspectAnswer, ExactLengthAndEveryEntry) {
    // Spawn id at 4, then 22 names of 64 bytes from 8 to 1416, 22 values from 1416 to 1504, and a
    // 288-byte message: 1792 bytes in all.
    Msg m(1792);
    m.u32(4, 77);
    m.text(8, "Helm").text(8 + 64 * 21, "Arrow");
    m.u32(1416, 500).u32(1416 + 4 * 21, 900);
    m.fill(1504, 288, 'x');  // fills its field: all 288 bytes
    auto a = parse_inspect_answer(m);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->spawn_id, 77u);
    EXPECT_EQ(a->items[0], (InspectItem{"Helm", 500}));
    EXPECT_EQ(a->items[21], (InspectItem{"Arrow", 900}));
    EXPECT_EQ(a->items[5], (InspectItem{"", 0}));
    EXPECT_EQ(a->message, std::string(288, 'x'));
    EXPECT_FALSE(parse_inspect_answer(Msg(1791)));
    EXPECT_FALSE(parse_inspect_answer(Msg(1793)));
}

TEST(ParseGroundSpawn, NameMustEndInItsFieldAndFloatsBeFinite) {
    auto object = [] {
        Msg m(92);
        // Floats go to 28, 32, 36 and 40 and come back in the order 36, 40, 32, 28. The 32-byte
        // name field starts at 44, and a word sits at 80.
        m.u32(12, 99).f32(28, 64.f).f32(32, 3.f).f32(36, 1.f).f32(40, 2.f).text(44, "Forge").u32(80, 4);
        return m;
    };
    EXPECT_EQ(parse_ground_spawn(object()), (ObjectInfo{"Forge", 99, 1.f, 2.f, 3.f, 64.f, 4}));
    auto full = object();
    full.fill(44, 32, 'N');
    // Unlike door names, a ground spawn name that fills all 32 bytes without a NUL is refused.
    EXPECT_FALSE(parse_ground_spawn(full));
    full.b[75] = 0;  // 31 bytes of name and its NUL
    EXPECT_EQ(parse_ground_spawn(full)->name, std::string(31, 'N'));
    EXPECT_FALSE(parse_ground_spawn(object().u32(12, 0)));
    for (std::size_t at : {28u, 32u, 36u, 40u}) EXPECT_FALSE(parse_ground_spawn(object().f32(at, kNaN))) << at;
    Msg short_one(91);
    std::memcpy(short_one.b.data(), object().b.data(), 91);
    EXPECT_FALSE(parse_ground_spawn(short_one));
}

// The decoders with a minimum size: one byte short rejects, the exact size decodes each field.
TEST(RecordDecoders, MinimumSizesAndFieldOffsets) {
    {
        Msg m(16);
        m.u16(0, 42).f32(4, 1.f).f32(8, 2.f).f32(12, 3.f);
        // The floats written at 8 and 4 fill the second and third places, so the first two come
        // back reversed.
        EXPECT_EQ(parse_become_corpse(m), (BecomeCorpse{42, 2.f, 1.f, 3.f}));
        EXPECT_FALSE(parse_become_corpse(Msg(15)));
        EXPECT_FALSE(parse_become_corpse(m.f32(12, std::numeric_limits<float>::infinity())));
    }
    {
        Msg m(5);
        m.text(4, "w");
        EXPECT_EQ(parse_emote(m), "w");
        EXPECT_FALSE(parse_emote(Msg(4)));
    }
    {
        Msg m(100);
        // The 64-byte first field is full with no NUL, bytes 64 to 67 are passed over, and the
        // surname starts at 68.
        m.fill(0, 64, 'a').text(64, "zzzz").text(68, "Smith");
        EXPECT_EQ(parse_surname(m), (Surname{std::string(64, 'a'), "Smith"}));
        EXPECT_FALSE(parse_surname(Msg(99)));
    }
    {
        Msg m(3);
        m.b = {9, 1, 'x'};
        // Byte 0 is passed over, byte 1 is the number, and the text runs from byte 2.
        EXPECT_EQ(parse_book_text(m), (BookText{1, "x"}));
        EXPECT_FALSE(parse_book_text(Msg(2)));
    }
    {
        Msg m(136 + 600);
        m.text(4, "Guild").text(68, "Officer").fill(136, 600, 'm');
        auto g = parse_guild_motd(m);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->guild, "Guild");
        EXPECT_EQ(g->second, "Officer");
        // The message is cut to 512 bytes though 600 follow; at exactly 136 bytes it is empty.
        EXPECT_EQ(g->message, std::string(512, 'm'));
        EXPECT_EQ(parse_guild_motd(Msg(136))->message, "");
        EXPECT_FALSE(parse_guild_motd(Msg(135)));
    }
    {
        Msg m(192);
        m.text(0, "a_rat01").text(128, "a_rat02");
        EXPECT_EQ(parse_mob_rename(m), (MobRename{"a_rat01", "a_rat02"}));
        EXPECT_FALSE(parse_mob_rename(Msg(191)));
        Msg no_new(192);
        no_new.text(0, "a_rat01");
        EXPECT_FALSE(parse_mob_rename(no_new));
    }
    {
        Msg m(156);
        m.text(88, "Priest").u32(152, 392);
        EXPECT_EQ(parse_rezz_offer(m), (RezzOffer{"Priest", 392}));
        EXPECT_FALSE(parse_rezz_offer(Msg(155)));
    }
    {
        Msg m(9);
        m.u32(0, 15).text(4, "hi");
        EXPECT_EQ(parse_colored_text(m), (ColoredText{15, "hi"}));
        EXPECT_FALSE(parse_colored_text(Msg(4)));
        EXPECT_FALSE(parse_colored_text(Msg(9)));  // empty text
    }
    {
        Msg m(76);
        m.u32(0, 1).u32(4, 100).u32(8, 37).text(12, "Roller");
        EXPECT_EQ(parse_random_reply(m), (RandomReply{1, 100, 37, "Roller"}));
        EXPECT_FALSE(parse_random_reply(Msg(75)));
    }
    {
        Msg m(20);
        m.text(15, " hi ");
        // The text from byte 15 keeps its spaces. Whitespace alone, a non-breaking space included,
        // is refused, as is a payload with one zero byte of text or none.
        EXPECT_EQ(parse_special_mesg(m), " hi ");
        Msg spaces(20);
        spaces.text(15, "  \t ");
        EXPECT_FALSE(parse_special_mesg(spaces));
        Msg nbsp(20);
        nbsp.text(15, "\xC2\xA0 ");
        EXPECT_FALSE(parse_special_mesg(nbsp));
        EXPECT_FALSE(parse_special_mesg(Msg(16)));
        EXPECT_FALSE(parse_special_mesg(Msg(15)));
    }
    {
        Msg m(150);
        m.text(0, "ignored").text(64, "Talker").u32(132, 5).text(148, "yo");
        // Bytes 0 to 63 are not read. The sender is at 64, a word at 132, and the text from 148,
        // which is also the least size accepted.
        EXPECT_EQ(parse_channel_message(m), (ChannelMessage{"Talker", 5, "yo"}));
        EXPECT_EQ(parse_channel_message(Msg(148))->text, "");
        EXPECT_FALSE(parse_channel_message(Msg(147)));
    }
    {
        Msg m(26);
        m.u16(0, 24).u16(2, 1).f32(4, 1.f).f32(8, 2.f).f32(12, 3.f).f32(16, 90.f).text(20, "vale");
        // Two 16-bit words, four floats from 4, and a name from 20. Twenty bytes give an empty
        // name, and a NaN float at 16 is refused.
        EXPECT_EQ(parse_zone_player_to_bind(m), (ZonePlayerToBind{1.f, 2.f, 3.f, 90.f, 24, 1, "vale"}));
        EXPECT_EQ(parse_zone_player_to_bind(Msg(20))->zone_name, "");
        EXPECT_FALSE(parse_zone_player_to_bind(Msg(19)));
        EXPECT_FALSE(parse_zone_player_to_bind(m.f32(16, kNaN)));
    }
}

}  // namespace
}  // namespace ov::net
