/*
 * Checks the two parsers of one caret-separated spell table with one row per line.
 * spell_ready::Timings reads the id, the recovery and refresh fields and an optional group field
 * into timer and reuse maps. breath::SpellEffects reads twelve effect slots, reading base, max and
 * formula only for the kinds it keeps. Both report the line, spell or field at fault, and refuse
 * short rows, duplicates and empty tables. Their file loaders add a size bound, repair invalid
 * UTF-8 and pass through the system's error text.
 */
#include "game/spell_tables.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.hpp"

namespace ov {
namespace {

/// A row of `n` empty fields with the given ones set.
std::string row(std::size_t n, std::initializer_list<std::pair<std::size_t, std::string>> set) {
    // at() throws if a set index is not below n, which stops a mistyped case.
    std::vector<std::string> f(n);
    for (const auto& [i, v] : set) f.at(i) = v;
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += (i ? "^" : "") + f[i];
    return out;
}

// "(ok)" marks success, so results and error texts compare alike.
std::string err(const auto& r) { return r ? std::string("(ok)") : r.error(); }

TEST(SpellTimings, FieldsAndGroups) {
    // Rows end in either "\n" or "\r\n", and numbers may carry a '+'. Group rules traced: 167
    // fields give no group, 20 gives none, 0 gives a reuse group only, and 5 lands in both maps.
    std::string text = row(16, {{0, "10"}, {14, "2500"}, {15, "+6000"}}) + "\n" + row(167, {{0, "11"}}) +
                       "\r\n" +                                     // too short for a group
                       row(168, {{0, "12"}, {167, "20"}}) + "\n" +  // group above 19: none
                       row(168, {{0, "13"}, {167, "0"}}) + "\n" +   // reuse group only
                       row(170, {{0, "14"}, {167, "5"}}) + "\n" +   // both group maps
                       row(168, {{0, "+15"}});                      // empty group reads as 0
    auto t = spell_ready::Timings::parse(text);
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->by_spell.size(), 6u);
    EXPECT_EQ(t->by_spell.at(10), (spell_ready::Timing{2500, 6000}));
    EXPECT_EQ(t->by_spell.at(11), spell_ready::Timing{});
    const std::unordered_map<std::uint32_t, std::uint8_t> timer{{14, 5}}, reuse{{13, 0}, {14, 5}, {15, 0}};
    EXPECT_EQ(t->timer_groups, timer);
    EXPECT_EQ(t->reuse_groups, reuse);
}

TEST(SpellEffects, KeptKindsReadTheirValues) {
    // Slot 0: kind 7 (kept) with base, max, formula; slot 3: kind 300 (only the id, and its
    // other fields are not even read); slot 11: kind -5, not kept.
    std::string text = row(98, {{0, "20"},
                                {86, "7"},
                                {20, "-15"},
                                {44, "+30"},
                                {70, "2"},
                                {89, "300"},
                                {23, "abc"},
                                {47, "x"},
                                {73, "-1"},
                                {97, "-5"}});
    // Slot i keeps its kind at field 86 + i, base at 20 + i, max at 44 + i and formula at 70 + i,
    // so a row needs 98 fields.
    auto t = breath::SpellEffects::parse(text);
    ASSERT_TRUE(t) << t.error();
    const auto& slots = t->by_spell.at(20);
    EXPECT_EQ(slots[0], (breath::Effect{7, -15, 30, 2}));
    EXPECT_EQ(slots[3], (breath::Effect{300, 0, 0, 0}));
    EXPECT_EQ(slots[11], (breath::Effect{-5, 0, 0, 0}));
    EXPECT_EQ(slots[1], breath::Effect{});
}

TEST(SpellTables, ErrorsNameTheLineSpellOrField) {
    const std::string ok168 = row(168, {{0, "1"}});
    struct Case {
        std::string text;
        std::string timing_error;
        std::string effects_error;
    };
    // Timing needs 16 fields and effects 98. Timing errors count rows and effect errors name the
    // spell id. Leading or trailing spaces and signed negatives are invalid. An effect value above
    // the 32-bit signed range is refused. A negative formula is refused for kind 246 and ignored
    // for kind 300, whose values are never read.
    const Case cases[] = {
        {row(97, {{0, "1"}}), "(ok)", "short spell row 1"},
        {row(15, {{0, "1"}}), "short spell timing row 1", "short spell row 1"},
        // A blank line still counts: the bad row after it is line 3.
        {ok168 + "\n \t\n" + row(168, {{0, ""}}), "invalid spell timing row 3 field 0", "invalid spell id at 3"},
        {row(168, {{0, " 1"}}), "invalid spell timing row 1 field 0", "invalid spell id at 1"},
        {row(168, {{0, "-1"}}), "invalid spell timing row 1 field 0", "invalid spell id at 1"},
        {row(168, {{0, "4"}, {14, "-1"}}), "invalid spell timing row 1 field 14", "(ok)"},
        {row(168, {{0, "4"}, {15, "1 "}}), "invalid spell timing row 1 field 15", "(ok)"},
        {row(168, {{0, "4"}, {167, "x"}}), "invalid spell timing row 1 field 167", "(ok)"},
        {row(168, {{0, "4"}, {86, "7"}, {20, "abc"}}), "(ok)", "invalid spell 4 field 20"},
        {row(168, {{0, "4"}, {90, "65"}, {48, "2147483648"}}), "(ok)", "invalid spell 4 field 48"},
        {row(168, {{0, "4"}, {97, "x"}}), "(ok)", "invalid spell 4 field 97"},
        {row(168, {{0, "4"}, {86, "246"}, {70, "-1"}}), "(ok)", "negative spell formula 4"},
        {row(168, {{0, "4"}, {86, "300"}, {70, "-1"}}), "(ok)", "(ok)"},
        {ok168 + "\n" + ok168, "duplicate spell timing 1", "duplicate spell id 1"},
        {"", "empty spell timing table", "empty spell effects table"},
        {"\n  \r\n\n", "empty spell timing table", "empty spell effects table"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(err(spell_ready::Timings::parse(c.text)), c.timing_error) << c.text.substr(0, 40);
        EXPECT_EQ(err(breath::SpellEffects::parse(c.text)), c.effects_error) << c.text.substr(0, 40);
    }
}

TEST(SpellTables, FilesAreBoundedAndRepaired) {
    test::TempDir dir("ov-spells");
    const std::string big = (dir / "big.txt").string();
    {
        std::ofstream out(big, std::ios::binary);
        out << row(168, {{0, "1"}}) << "\n";
        // Writing the newline past this offset makes the file one byte over the bound without
        // filling it.
        out.seekp(static_cast<std::streamoff>(spell_tables::kMaxFileBytes));  // 32 MiB + 1 byte, sparse
        out << "\n";
    }
    EXPECT_EQ(err(spell_ready::Timings::load(big)), "spell timing table exceeds size bound");
    EXPECT_EQ(err(breath::SpellEffects::load(big)), "spell effects table exceeds size bound");

    // Invalid UTF-8 inside a field is replaced, not a reason to refuse the file.
    const std::string ok = (dir / "ok.txt").string();
    // A 0xFF byte in field 1 is replaced and does not fail either load.
    std::ofstream(ok, std::ios::binary) << row(168, {{0, "9"}, {1, "Na\xFFme"}});
    EXPECT_TRUE(spell_ready::Timings::load(ok));
    EXPECT_TRUE(breath::SpellEffects::load(ok));

    // The error text is the system's message for the failed open.
    EXPECT_EQ(err(spell_ready::Timings::load((dir / "none.txt").string())), "No such file or directory");
    EXPECT_EQ(err(breath::SpellEffects::load(dir.path().string())), "Is a directory");
}

}  // namespace
}  // namespace ov
