#include "game/text_rules.hpp"

#include <gtest/gtest.h>

namespace ov::text_rules {
namespace {

TEST(NumberRule, UnsignedCases) {
    struct Case { std::string_view text; std::optional<std::uint32_t> want; };
    const Case cases[] = {
        {"0", 0u},           {"+7", 7u},           {"007", 7u},          {"4294967295", 4294967295u},
        {"4294967296", {}},  {"99999999999999999999999", {}},           {"", {}},
        {"+", {}},           {"-3", {}},           {"-0", {}},           {" 1", {}},
        {"1 ", {}},          {"++1", {}},          {"+-1", {}},          {"1a", {}},
        {"0x10", {}},        {"\xEF\xBC\x91", {}},  // a full-width digit is not ASCII
    };
    for (const auto& c : cases) EXPECT_EQ(parse_u32(c.text), c.want) << "'" << c.text << "'";
}

TEST(NumberRule, SignedCases) {
    struct Case { std::string_view text; std::optional<std::int32_t> want; };
    const Case cases[] = {
        {"-1", -1},          {"+5", 5},            {"-0", 0},            {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},                {"2147483648", {}},   {"-2147483649", {}},
        {"", {}},            {"-", {}},            {"--1", {}},          {"+-1", {}},
        {" 1", {}},          {"1.5", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_i32(c.text), c.want) << "'" << c.text << "'";
}

TEST(Utf8, ValidityAndRepair) {
    struct Case { std::string_view in; bool valid; std::string_view repaired; };
    const Case cases[] = {
        {"plain", true, "plain"},
        {"\xC3\xA9t\xC3\xA9", true, "\xC3\xA9t\xC3\xA9"},
        {"a\xFF" "b", false, "a\xEF\xBF\xBD" "b"},
        {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},           // overlong: two stray bytes
        {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xE2\x82", false, "\xEF\xBF\xBD"},                       // one truncated sequence, one mark
        {"\xF4\x90\x80\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valid_utf8(c.in), c.valid) << c.in;
        EXPECT_EQ(lossy_utf8(c.in), c.repaired) << c.in;
    }
}

TEST(Trim, UnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim(" \t 1002 \r\n"), "1002");
    EXPECT_EQ(trim("\xC2\xA0" "7" "\xE3\x80\x80"), "7");  // no-break space, ideographic space
    EXPECT_EQ(trim("a b"), "a b");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim("\xE2\x80\x8B" "7"), "\xE2\x80\x8B" "7");  // zero-width space is not white space
}

}  // namespace
}  // namespace ov::text_rules
