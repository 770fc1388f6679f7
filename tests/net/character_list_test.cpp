/*
 * Tests the character-select list parser, the delete request, the JSON export and DeletePrompt.
 * List builds a kListSize buffer whose per-slot arrays sit at fixed bases. Names are 64-byte
 * records from 1024, 32-bit fields use a 4-byte stride, byte fields a 1-byte stride, and the
 * nine-word tint and equipment runs a 36-byte stride. parse turns that buffer into Characters for
 * the named slots. Values go into slot 5 so that a wrong base or stride reads some other value.
 * The later tests probe which names void the whole list, which mark a slot empty, and what the
 * delete request and prompt accept.
 */
#include "net/character_list.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "common/bytes.hpp"

namespace ov::character_select {
namespace {

// A 1704-byte list with names placed in slots; every per-slot field holds a value derived from
// the slot so that a wrong offset or stride shows.
struct List {
    Bytes b = Bytes(kListSize, 0);
    List& name(std::size_t slot, std::string_view n) {
        // The whole record is cleared first so a shorter name written over a longer one leaves no
        // tail. A 64-byte name fills the record with no NUL.
        std::memset(&b[1024 + 64 * slot], 0, 64);
        std::memcpy(&b[1024 + 64 * slot], n.data(), std::min<std::size_t>(n.size(), 64));
        return *this;
    }
    List& u32(std::size_t at, std::uint32_t v) {
        // The offset is absolute, so callers compute base + stride * slot themselves.
        std::memcpy(&b[at], &v, 4);
        return *this;
    }
};

TEST(CharacterList, EachFieldAtItsOffsetForItsSlot) {
    List l;
    const std::size_t s = 5;  // a later slot, so slot strides are exercised
    l.name(s, "Bobby");
    // Race for slot 5 at 0 + 4 * 5 = 20.
    l.u32(0 + 4 * s, 128);
    for (std::size_t k = 0; k < 9; ++k) {
        // Tint k sits at 40 + 36 * s + 4 * k, so for slot 5 and k = 8 that is 40 + 180 + 32 = 252;
        // equipment at the same spot from 420 is 632.
        l.u32(40 + 36 * s + 4 * k, 0xA0 + static_cast<std::uint32_t>(k));
        l.u32(420 + 36 * s + 4 * k, 0xB0 + static_cast<std::uint32_t>(k));
    }
    l.b[400 + s] = 1;  // beard colour
    l.b[410 + s] = 2;  // hair style
    l.u32(780 + 4 * s, 333);
    l.u32(832 + 4 * s, 396);
    l.b[872 + s] = 9;  // go home
    // A zero byte is what reads as false; the go-home byte of 9 above reads as true.
    l.b[882 + s] = 0;  // tutorial
    l.b[892 + s] = 3;  // beard
    l.u32(912 + 4 * s, 444);
    l.b[952 + s] = 4;  // hair colour
    l.u32(964 + 4 * s, 202);
    l.b[1004 + s] = 12;  // class
    l.b[1014 + s] = 6;   // face
    l.b[1664 + s] = 1;   // gender
    l.b[1674 + s] = 7;
    l.b[1684 + s] = 8;
    l.b[1694 + s] = 60;

    // Only slot 5 carries a name, so exactly one Character comes back and it records its slot as
    // 5.
    auto list = parse(l.b);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    const Character& c = list->at(0);
    EXPECT_EQ(c.slot, 5);
    EXPECT_EQ(c.name, "Bobby");
    EXPECT_EQ(c.race, 128u);
    EXPECT_EQ(c.tints[0], 0xA0u);
    EXPECT_EQ(c.tints[8], 0xA8u);
    EXPECT_EQ(c.equipment[0], 0xB0u);
    EXPECT_EQ(c.equipment[8], 0xB8u);
    EXPECT_EQ(c.beard_color, 1);
    EXPECT_EQ(c.hair_style, 2);
    EXPECT_EQ(c.secondary_model, 333u);
    EXPECT_EQ(c.deity, 396u);
    EXPECT_TRUE(c.go_home);
    EXPECT_FALSE(c.tutorial);
    EXPECT_EQ(c.beard, 3);
    EXPECT_EQ(c.primary_model, 444u);
    EXPECT_EQ(c.hair_color, 4);
    EXPECT_EQ(c.zone, 202u);
    EXPECT_EQ(c.class_id, 12);
    EXPECT_EQ(c.face, 6);
    EXPECT_EQ(c.gender, 1);
    EXPECT_EQ(c.eye_color, (std::array<std::uint8_t, 2>{7, 8}));
    EXPECT_EQ(c.level, 60);
}

std::optional<std::vector<std::string>> names(const List& l) {
    auto list = parse(l.b);
    if (!list) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& c : *list) out.push_back(c.name);
    return out;
}

TEST(CharacterList, ValidityRules) {
    using Names = std::optional<std::vector<std::string>>;
    EXPECT_EQ(names(List{}), Names(std::vector<std::string>{}));
    EXPECT_EQ(names(List{}.name(0, "<none>").name(1, "")), Names(std::vector<std::string>{}));
    EXPECT_EQ(names(List{}.name(0, "Bob").name(3, "Bobby")), Names({{"Bob", "Bobby"}}));
    // Names that differ only in case void the whole list, not just the later slot.
    EXPECT_EQ(names(List{}.name(0, "Bob").name(3, "bOB")), std::nullopt);
    // A 64-byte name with no NUL voids the list; 63 bytes is the longest accepted.
    EXPECT_EQ(names(List{}.name(0, "Bob").name(2, std::string(64, 'a'))), std::nullopt);  // no NUL
    EXPECT_EQ(names(List{}.name(0, std::string(63, 'a'))), Names({{std::string(63, 'a')}}));
    // A digit, a space, an apostrophe, the placeholder in other case and non-ASCII bytes each void
    // the list.
    for (const char* bad : {"Bob1", "Bo b", "O'neil", "<NONE>", "Caf\xC3\xA9"}) {
        EXPECT_EQ(names(List{}.name(1, bad)), std::nullopt) << bad;
    }
    // Names in slots 8 and 9 are neither returned nor checked, so even invalid ones there leave an
    // empty, valid list.
    EXPECT_EQ(names(List{}.name(8, "1 bad").name(9, std::string(64, 'x'))), Names(std::vector<std::string>{}));

    List l;
    l.name(0, "Ann");
    // The buffer must be exactly kListSize: one byte short or one byte long fails.
    Bytes shorter(l.b.begin(), l.b.end() - 1), longer = l.b;
    longer.push_back(0);
    EXPECT_FALSE(parse(shorter));
    EXPECT_FALSE(parse(longer));
}

TEST(CharacterDelete, BodyIsTheNameAndANul) {
    // The body is the name and a NUL, so 63 letters give 64 bytes. Empty, 64-byte, spaced and
    // digit-bearing names give no packet.
    EXPECT_EQ(delete_packet("Ab"), (std::vector<std::uint8_t>{'A', 'b', 0}));
    EXPECT_EQ(delete_packet(std::string(63, 'z'))->size(), 64u);
    for (std::string bad : {std::string(), std::string(64, 'a'), std::string("Bo b"), std::string("Bob2")}) {
        EXPECT_FALSE(delete_packet(bad)) << bad;
    }
}

TEST(CharacterList, CompactJson) {
    Character c;
    c.slot = 2;
    c.name = "Ann";
    c.level = 5;
    c.class_id = 1;
    c.race = 128;
    c.eye_color = {1, 2};
    c.equipment[8] = 9;
    c.go_home = true;
    // Keys come in a fixed order, class_id is exported as "class", and eye_color, equipment and
    // tints are arrays. So a reordered or renamed field breaks this string.
    EXPECT_EQ(to_json(std::vector<Character>{c}),
              R"([{"slot":2,"name":"Ann","level":5,"class":1,"race":128,"gender":0,"zone":0,"deity":0,"face":0,)"
              R"("hair_color":0,"hair_style":0,"beard":0,"beard_color":0,"eye_color":[1,2],)"
              R"("equipment":[0,0,0,0,0,0,0,0,9],"tints":[0,0,0,0,0,0,0,0,0],"primary_model":0,)"
              R"("secondary_model":0,"go_home":true,"tutorial":false}])");
    EXPECT_EQ(to_json({}), "[]");
}

TEST(CharacterDelete, ThePromptHoldsOnlyWhileTheCharacterIsUnchanged) {
    Character bob;
    bob.name = "Bob";
    bob.level = 5;
    Character bad = bob;
    bad.name = "B0b";
    const std::vector<Character> roster{bob, bad};
    // Index 2 is past the end of the two-entry roster.
    EXPECT_FALSE(DeletePrompt::make(roster, 2)) << "beyond the roster";
    // The digit in "B0b" is refused by the name rules, so no prompt is made for it.
    EXPECT_FALSE(DeletePrompt::make(roster, 1)) << "a name no request could carry";
    const auto prompt = DeletePrompt::make(roster, 0);
    ASSERT_TRUE(prompt);
    EXPECT_TRUE(prompt->still_matches(roster));
    EXPECT_FALSE(prompt->still_matches({}));
    // The unary plus turns each captureless lambda into a function pointer, so the braced list has
    // one element type for `auto`.
    for (auto change : {+[](Character& c) { c.level = 6; }, +[](Character& c) { c.zone = 9; },
                        +[](Character& c) { c.tints[3] = 1; }}) {
        auto refreshed = roster;
        change(refreshed[0]);
        // Changing any field, not only the name, voids the prompt; level, zone and one tint are
        // the samples here.
        EXPECT_FALSE(prompt->still_matches(refreshed));
    }
}

}  // namespace
}  // namespace ov::character_select
