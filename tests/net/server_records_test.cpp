// Tracking, pet, world container, guild and raid messages.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "common/bytes.hpp"
#include "net/crafting_records.hpp"
#include "net/guild_records.hpp"
#include "net/pet_records.hpp"
#include "net/raid_records.hpp"
#include "net/tracking_records.hpp"

namespace ov {
namespace {

// Builds a zero-filled message of fixed size and writes fields at byte offsets, returning itself
// so writes chain. u32 and f32 copy the value's bytes in host order, unlike the big-endian u32be
// used for guild lists. Each write needs its offset plus length to lie inside the size given at
// construction.
struct Msg {
    Bytes b;
    explicit Msg(std::size_t size) : b(size, 0) {}
    Msg& u32(std::size_t at, std::uint32_t v) {
        std::memcpy(&b[at], &v, 4);
        return *this;
    }
    Msg& f32(std::size_t at, float v) {
        std::memcpy(&b[at], &v, 4);
        return *this;
    }
    // Copies the characters without a NUL. The string ends only because the constructor
    // zero-filled the buffer, so a text as long as its field leaves the field unterminated.
    Msg& text(std::size_t at, std::string_view s) {
        std::memcpy(&b[at], s.data(), s.size());
        return *this;
    }
    // Used to zero a name field, which parses as an empty name, or to fill it so that it has no
    // NUL.
    Msg& fill(std::size_t at, std::size_t n, char c) {
        std::memset(&b[at], c, n);
        return *this;
    }
};

// Each entry is 8 bytes, an id and then a distance. The parsed Entry holds them the other way
// round, distance first. A message is refused over id 0, an id above 65535, a negative, infinite
// or NaN distance, a repeated id anywhere in the list, or a length that is not a multiple of 8,
// such as 9. A distance of -0 is kept.
TEST(TrackingList, EntriesAndRejections) {
    auto list = [](std::vector<std::pair<std::uint32_t, float>> entries) {
        ByteWriter w;
        for (auto [id, d] : entries) w.u32(id).f32(d);
        return tracking::parse(w.data());
    };
    using Entries = std::vector<tracking::Entry>;
    EXPECT_EQ(list({{7, 12.5f}, {65535, -0.f}}).value(), (Entries{{12.5f, 7}, {-0.f, 65535}}));
    EXPECT_EQ(list({}).value(), Entries{});
    EXPECT_FALSE(list({{0, 1.f}}));
    EXPECT_FALSE(list({{65536, 1.f}}));
    EXPECT_FALSE(list({{7, -1.f}}));
    EXPECT_FALSE(list({{7, std::numeric_limits<float>::infinity()}}));
    EXPECT_FALSE(list({{7, std::numeric_limits<float>::quiet_NaN()}}));
    EXPECT_FALSE(list({{7, 1.f}, {8, 1.f}, {7, 2.f}}));
    EXPECT_FALSE(tracking::parse(Msg(9).b));

    // full holds ids 1 to 65535 once each. over adds id 1 again, which is both a repeat and a
    // 65536th entry.
    ByteWriter full, over;
    for (std::uint32_t id = 1; id <= 65535; ++id) full.u32(id).f32(1.f);
    over.bytes(full.data()).u32(1).f32(1.f);
    EXPECT_EQ(tracking::parse(full.data())->size(), 65535u);
    EXPECT_FALSE(tracking::parse(over.data()));
}

// Layout of the 248 bytes: pet id at 0, spell ids at 4 + 4j, a second word at 124 + 4j, and the
// count at 244. For 30 slots the last spell sits at 120 and its second word at 240, which is why a
// count of 31 is refused. Spells are written here as 100 + j, so the expected pairs are {spell,
// 100 + j}.
TEST(PetBuffs, ListedSpellsAndEmptyRest) {
    auto msg = [](std::uint32_t pet, std::uint32_t count, std::vector<std::uint32_t> spells) {
        Msg m(248);
        m.u32(0, pet).u32(244, count);
        for (std::size_t j = 0; j < spells.size(); ++j)
            m.u32(4 + 4 * j, spells[j]).u32(124 + 4 * j, 100 + static_cast<std::uint32_t>(j));
        return m.b;
    };
    EXPECT_EQ(pet::parse_buffs(msg(77, 2, {5, 6})).value(), (pet::BuffList{{{5, 100}, {6, 101}}, 77}));
    EXPECT_EQ(pet::parse_buffs(msg(77, 0, {}))->buffs.size(), 0u);
    EXPECT_EQ(pet::parse_buffs(msg(77, 30, std::vector<std::uint32_t>(30, 9)))->buffs.size(), 30u);
    // A nonzero spell in a slot past the count is refused, not ignored.
    EXPECT_FALSE(pet::parse_buffs(msg(77, 2, {5, 6, 7})));  // a third spell beyond the count
    EXPECT_FALSE(pet::parse_buffs(msg(77, 2, {5, 0})));     // a listed spell of 0
    EXPECT_FALSE(pet::parse_buffs(msg(77, 1, {0xFFFFFFFFu})));
    EXPECT_FALSE(pet::parse_buffs(msg(77, 31, {})));
    EXPECT_FALSE(pet::parse_buffs(msg(0, 0, {})));
    EXPECT_FALSE(pet::parse_buffs(msg(65536, 0, {})));
    EXPECT_FALSE(pet::parse_buffs(Msg(247).b));
    EXPECT_FALSE(pet::parse_buffs(Msg(249).b));
}

// Three words: owner, pet and a flag that must be 0 or 1. The owner must be nonzero and differ
// from the pet, and the pet must not exceed 65535.
TEST(PetCharm, Rules) {
    auto charm = [](std::uint32_t owner, std::uint32_t pet, std::uint32_t flag) {
        ByteWriter w;
        w.u32(owner).u32(pet).u32(flag);
        return pet::parse_charm(w.data());
    };
    EXPECT_EQ(charm(10, 20, 1), (pet::Charm{10, 20, true}));
    EXPECT_EQ(charm(10, 20, 0), (pet::Charm{10, 20, false}));
    EXPECT_FALSE(charm(10, 10, 1));
    EXPECT_FALSE(charm(10, 20, 2));
    EXPECT_FALSE(charm(0, 20, 1));
    EXPECT_FALSE(charm(10, 65536, 1));
    EXPECT_FALSE(pet::parse_charm(Msg(13).b));
}

// The 92-byte record: player at 0, drop id at 4, open flag at 8, object type at 12, a word at 16
// that must equal 10, a value at 20, and a 64-byte name from 28 to 91. Bytes 24 to 27 stay zero.
// The Station fields come out in a different order: name, player, drop, the word at 20, open,
// type.
TEST(WorldContainer, RecordRules) {
    auto record = [] {
        Msg m(92);
        m.u32(0, 1234).u32(4, 55).u32(8, 1).u32(12, 24).u32(16, 10).u32(20, 700).text(28, "Forge");
        return m;
    };
    EXPECT_EQ(crafting::Station::parse(record().b), (crafting::Station{"Forge", 1234, 55, 700, true, 24}));
    EXPECT_EQ(crafting::Station::parse(record().fill(28, 64, 0).b)->name, "");
    struct Case {
        const char* what;
        Bytes b;
    };
    // Both are copies of one record, so each differs from a valid record by exactly one byte of
    // length.
    Bytes shorter = record().b, longer = record().b;
    shorter.pop_back();
    longer.push_back(0);
    const Case rejected[] = {
        {"91 bytes", shorter},
        {"93 bytes", longer},
        {"player 0", record().u32(0, 0).b},
        {"player 65536", record().u32(0, 65536).b},
        {"drop id 0", record().u32(4, 0).b},
        {"open flag 2", record().u32(8, 2).b},
        {"object type 256", record().u32(12, 256).b},
        {"word 16 not 10", record().u32(16, 9).b},
        {"name without NUL", record().fill(28, 64, 'a').b},
        {"name not UTF-8", record().text(28, "\xC3(").b},
    };
    for (const auto& c : rejected) EXPECT_FALSE(crafting::Station::parse(c.b)) << c.what;
}

// A guild member-list message: guild name, big-endian count, then the records.
struct GuildList {
    // Holds the bytes of the message. The count written by the constructor is not tied to how many
    // members are appended, so cases can disagree with it.
    ByteWriter w;
    explicit GuildList(std::string_view guild, std::uint32_t count) { w.c_string(guild).u32be(count); }
    // A record is NUL-terminated name, level, an ignored 0xDEAD word, the words 4, 2 and 77, 16
    // zero bytes, NUL-terminated note, two ignored 0xEE bytes and a big-endian zone. The parsed
    // member keeps name, note, level, 4, 2, 77 and zone.
    GuildList& member(std::string_view name, std::string_view note, std::uint32_t level, std::uint16_t zone) {
        w.c_string(name).u32be(level).u32be(0xDEAD).u32be(4).u32be(2).u32be(77).zeros(16).c_string(note);
        w.u8(0xEE).u8(0xEE).u8(static_cast<std::uint8_t>(zone >> 8)).u8(static_cast<std::uint8_t>(zone));
        return *this;
    }
};

// A 63-byte name plus its NUL fills the limit, and an empty note is allowed.
TEST(GuildList, RecordsAndTheirFields) {
    auto list = guild::parse_list(
        GuildList("Order", 2).member("Ann", "officer", 50, 0x0102).member(std::string(63, 'b'), "", 1, 0).w.data());
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ(list->at(0), (net::GuildMember{"Ann", "officer", 50, 4, 2, 77, 0x0102}));
    EXPECT_EQ(list->at(1).name, std::string(63, 'b'));
    EXPECT_EQ(list->at(1).note, "");
    EXPECT_EQ(guild::parse_list(GuildList("Order", 0).w.data()).value(), std::vector<net::GuildMember>{});
}

// With an empty name and an empty note, a record takes at least 1 + 20 + 16 + 1 + 4 = 42 bytes. A
// count of 3 therefore needs 126 bytes, and the case with 120 falls short.
TEST(GuildList, MalformedMessagesGiveNothing) {
    struct Case {
        const char* what;
        Bytes b;
    };
    Bytes extra = GuildList("Order", 0).w.data();
    extra.push_back(0);
    Bytes truncated = GuildList("Order", 1).member("Ann", "", 1, 1).w.data();
    truncated.pop_back();
    Bytes no_guild_nul{'a', 'b'};
    ByteWriter three;
    three.c_string("G").u32be(3).zeros(120);
    const Case cases[] = {
        {"a byte after a zero count", extra},
        {"a count of 3 with 120 bytes", three.data()},
        {"guild name of 64 bytes", GuildList(std::string(64, 'g'), 0).w.data()},
        {"guild name without NUL", no_guild_nul},
        {"no count", Bytes{'G', 0, 0, 0, 0}},
        {"names equal ignoring case", GuildList("G", 2).member("Ann", "", 1, 1).member("aNN", "", 1, 1).w.data()},
        {"empty name", GuildList("G", 1).member("", std::string(10, 'n'), 1, 1).w.data()},
        {"64-byte name", GuildList("G", 1).member(std::string(64, 'a'), "", 1, 1).w.data()},
        {"256-byte note", GuildList("G", 1).member("Ann", std::string(256, 'n'), 1, 1).w.data()},
        {"zone cut short", truncated},
    };
    for (const auto& c : cases) EXPECT_FALSE(guild::parse_list(c.b)) << c.what;
    // These are the upper bounds: a 255-byte note and a 63-byte guild name pass, while 256 and 64
    // fail in the cases above.
    EXPECT_TRUE(guild::parse_list(GuildList("G", 1).member("Ann", std::string(255, 'n'), 1, 1).w.data()));
    EXPECT_TRUE(guild::parse_list(GuildList(std::string(63, 'g'), 0).w.data()));
}

// The exact 76 bytes: an id at 0, a 64-byte name at 4, and words at 68 and 72. Presence lists them
// as name, id, the word at 72, then the word at 68.
TEST(GuildPresence, ExactRecord) {
    Msg m(76);
    m.u32(0, 7).text(4, "Ann").u32(68, 0x10022).u32(72, 9);
    EXPECT_EQ(guild::parse_presence(m.b), (guild::Presence{"Ann", 7, 9, 0x10022}));
    EXPECT_FALSE(guild::parse_presence(Msg(76).u32(0, 7).b));         // empty name
    EXPECT_FALSE(guild::parse_presence(Msg(76).fill(4, 64, 'a').b));  // no NUL
    EXPECT_FALSE(guild::parse_presence(Msg(75).text(4, "Ann").b));
    EXPECT_FALSE(guild::parse_presence(Msg(77).text(4, "Ann").b));
}

// Writes the member name at 4 only when the 64-byte field 4 to 67 fits, and the leader at 68 only
// when 68 to 131 fits. An empty name writes nothing and leaves zeros.
Msg raid_msg(std::uint32_t action, std::size_t size, std::string_view member, std::string_view leader) {
    Msg m(size);
    m.u32(0, action);
    if (size >= 68) m.text(4, member);
    if (size >= 132) m.text(68, leader);
    return m;
}

// For action 0 at 140 bytes, the group word is at 132 and bytes 136, 137 and 138 carry 3, 55 and a
// flag of 1. Groups 0 to 11 and 0xFFFFFFFF pass, while 12 fails.
TEST(Raid, FormsBySizeAndAction) {
    auto add = raid_msg(0, 140, "Ann", "Lead").u32(132, 11);
    add.b[136] = 3;
    add.b[137] = 55;
    add.b[138] = 1;
    EXPECT_EQ(raid::parse(add.b), (net::RaidEvent{"Ann", "Lead", "", 0, 11, true, 3, 55}));
    EXPECT_EQ(raid::parse(raid_msg(0, 140, "Ann", "").u32(132, 0xFFFFFFFFu).b)->group, 0xFFFFFFFFu);
    EXPECT_FALSE(raid::parse(raid_msg(0, 140, "Ann", "").u32(132, 12).b));
    EXPECT_FALSE(raid::parse(raid_msg(0, 140, "", "Lead").b));

    // The note field is 64 bytes from 136. The message of the day runs 1024 bytes from 136 to
    // 1159, so 1023 characters plus a NUL is the most it holds.
    auto note = raid_msg(36, 200, "Ann", "").text(136, "tank");
    EXPECT_EQ(raid::parse(note.b)->text, "tank");
    EXPECT_FALSE(raid::parse(raid_msg(36, 200, "Ann", "").fill(136, 64, 'n').b));

    auto motd = raid_msg(35, 1160, "", "").fill(136, 1023, 'm');
    EXPECT_EQ(raid::parse(motd.b)->text, std::string(1023, 'm'));
    EXPECT_FALSE(raid::parse(raid_msg(35, 1160, "", "").fill(136, 1024, 'm').b));

    // For action 8 the name at offset 4 is returned in the leader field.
    auto leader = raid_msg(8, 72, "Boss", "");
    EXPECT_EQ(raid::parse(leader.b), (net::RaidEvent{"", "Boss", "", 8, 0, false, 0, 0}));
    EXPECT_FALSE(raid::parse(raid_msg(8, 72, "", "").b));

    // For action 10 the names are not read, so "x" and "y" give empty fields. Both 136 and 140
    // bytes pass, but 138 fails in the loop below.
    EXPECT_EQ(raid::parse(raid_msg(10, 136, "x", "y").b), (net::RaidEvent{"", "", "", 10, 0, false, 0, 0}));
    EXPECT_TRUE(raid::parse(raid_msg(10, 140, "", "").b));
    EXPECT_EQ(raid::parse(raid_msg(14, 388, "", "Lead").b)->leader, "Lead");
    EXPECT_FALSE(raid::parse(raid_msg(20, 136, "", "").b));
    EXPECT_FALSE(raid::parse(raid_msg(1, 136, "", "L").b));
    EXPECT_TRUE(raid::parse(raid_msg(5, 136, "", "").b));
    EXPECT_FALSE(raid::parse(raid_msg(1, 136, "Ann", "").fill(68, 64, 'l').b));  // leader without NUL

    struct Size {
        std::uint32_t action;
        std::size_t size;
    };
    // Tries sizes one off from accepted ones, plus actions 2 and 37 at 136 bytes, each with both
    // names filled in.
    for (auto [action, size] : {Size{0, 139}, Size{0, 141}, Size{1, 137}, Size{14, 387}, Size{36, 199}, Size{35, 1159},
                                Size{8, 71}, Size{10, 138}, Size{2, 136}, Size{37, 136}}) {
        EXPECT_FALSE(raid::parse(raid_msg(action, size, "Ann", "Lead").b)) << action << "/" << size;
    }
    // Three bytes cannot hold the action word.
    EXPECT_FALSE(raid::parse(Bytes{0, 0, 0}));
}

// parse_name reads the window of the given length at the given offset. The window must lie within
// the buffer and contain a NUL, and the text before the first NUL is returned. For example, 1 + 4
// = 5 runs past the 4 bytes. An offset of 5 fails even with a length of 0.
TEST(Raid, ParseNameWindow) {
    Bytes p{'a', 'b', 0, 'c'};
    EXPECT_EQ(raid::parse_name(p, 0, 4), "ab");
    EXPECT_EQ(raid::parse_name(p, 0, 3), "ab");
    EXPECT_FALSE(raid::parse_name(p, 0, 2));  // no NUL in the window
    EXPECT_FALSE(raid::parse_name(p, 1, 4));  // window past the end
    EXPECT_FALSE(raid::parse_name(p, 5, 0));
}

}  // namespace
}  // namespace ov
