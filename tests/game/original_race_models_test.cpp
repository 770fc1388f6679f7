/*
 * Checks the table that maps a (race, gender) key to a model code: the stored text, the single map
 * built from it, exact lookups, race_model's choice on top of the table, and the line parser. The
 * map lookups show only rows that really exist, while race_model can answer for keys the table
 * lacks. The parse cases pin down which lines are skipped, which row wins for a repeated key, and
 * the exact error text for each defective row.
 */
#include "game/original_race_models.hpp"

#include <gtest/gtest.h>

#include <set>

namespace ov::original_race_models {
namespace {

TEST(RaceTable, HoldsEveryStoredRow) {
    EXPECT_EQ(stored_text().size(), 5956u);
    const Map& map = registered();
    // Equal addresses show registered() returns the same map object on every call instead of
    // building a new one.
    EXPECT_EQ(&map, &registered());
    EXPECT_EQ(map.size(), 588u);
    std::set<std::uint32_t> races;
    std::set<std::string_view> codes;
    // 588 rows over 473 races means many races carry rows for more than one gender, and only 561
    // distinct codes means some rows share a code.
    for (const auto& [key, code] : map) {
        races.insert(key.first);
        codes.insert(code);
    }
    EXPECT_EQ(races.size(), 473u);
    EXPECT_EQ(codes.size(), 561u);
    // These ids fall inside the table's range but have no row for any gender.
    for (std::uint32_t missing : {35u, 142u, 143u, 179u, 180u, 443u, 444u, 475u, 2252u, 2259u})
        EXPECT_FALSE(races.count(missing)) << missing;
}

TEST(RaceTable, LooksUpExactKeys) {
    const Map& map = registered();
    // A key with no row reads as "-", so absent and present keys can be listed side by side below.
    auto at = [&](std::uint32_t race, std::uint8_t gender) -> std::string_view {
        auto it = map.find({race, gender});
        return it == map.end() ? "-" : it->second;
    };
    // Race 1 has rows for genders 0 and 1 only, race 13 for gender 2 only, and race 72 uses
    // different codes for gender 0 and the other two.
    const std::tuple<std::uint32_t, std::uint8_t, std::string_view> rows[] = {
        {1, 0, "hum"},     {1, 1, "huf"},          {1, 2, "-"},         {13, 0, "-"},        {13, 1, "-"},
        {13, 2, "avi"},    {72, 0, "ship"},        {72, 1, "pre"},      {72, 2, "pre"},      {141, 1, "boat"},
        {71, 1, "qcn"},    {71, 2, "qcf"},         {29, 1, "-"},        {29, 2, "gar"},      {73, 0, "launchm"},
        {73, 2, "launch"}, {252, 1, "minipom200"}, {2253, 0, "ppoint"}, {2258, 2, "ppoint"}, {35, 2, "-"},
        {5000, 0, "-"},    {474, 2, "krb"},        {240, 0, "tpm"},     {386, 1, "tef"},     {68, 2, "ten"},
    };
    for (const auto& [race, gender, code] : rows) EXPECT_EQ(at(race, gender), code) << race << "/" << int(gender);
}

TEST(RaceTable, ModelChoiceOverridesRaces71And240) {
    // The table row for {71, 1} is "qcn", yet race_model answers "huf", so race 71 is decided
    // before the table is consulted.
    EXPECT_EQ(race_model(71, 1), "huf");
    EXPECT_EQ(race_model(71, 2), "qcf");
    // Race 71 answers "qcm" for gender 0 and for gender 3, neither of which has a row.
    EXPECT_EQ(race_model(71, 0), "qcm");
    // Race 240 gives "tpn" for every gender, although the table row for gender 0 is "tpm".
    EXPECT_EQ(race_model(240, 0), "tpn");
    EXPECT_EQ(race_model(240, 1), "tpn");
    EXPECT_EQ(race_model(240, 2), "tpn");
    EXPECT_EQ(race_model(1, 0), "hum");
    EXPECT_EQ(race_model(13, 2), "avi");
    // Outside the two overridden races, a key without a row yields an empty result.
    EXPECT_FALSE(race_model(13, 0));
    EXPECT_FALSE(race_model(0, 0));
    EXPECT_EQ(race_model(71, 3), "qcm");  // race 71 without a row
}

TEST(RaceTable, ParsesCommentsCarriageReturnsAndRefusesDefectiveRows) {
    // The comment lines and the blank line are skipped, the "\r" before "\n" is dropped, "+2" is
    // accepted as race 2, and the second row for {2, 0} replaces the first, leaving 2 entries.
    auto ok = parse("# provenance\n# race\tgender\tmodel\n\n9\t1\ttrf\r\n+2\t0\tbam\n2\t0\tlater\n");
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(ok->size(), 2u);
    // The first entry is {2, 0} even though {9, 1} came first, so iteration follows key order.
    EXPECT_EQ(ok->begin()->first, (Key{2, 0}));
    EXPECT_EQ(ok->at({2, 0}), "later");
    EXPECT_EQ(ok->at({9, 1}), "trf");
    // The race must be an unsigned 32-bit decimal (so "x", "-1" and 2^32 fail), the gender must be
    // present and fit in 8 bits, the model field is required, and a fourth field is refused.
    const std::pair<const char*, const char*> bad[] = {
        {"x\t0\thum\n", "embedded race id"},
        {"-1\t0\thum\n", "embedded race id"},
        {"4294967296\t0\thum\n", "embedded race id"},
        {"1\t256\thum\n", "embedded gender"},
        {"1\n", "embedded gender"},
        {"1\t0\n", "embedded model code"},
        {"1\t0\thum\textra\n", "assertion failed: fields.next().is_none()"},
    };
    for (const auto& [text, error] : bad) {
        auto r = parse(text);
        ASSERT_FALSE(r) << text;
        EXPECT_EQ(r.error(), error) << text;
    }
}

}  // namespace
}  // namespace ov::original_race_models
