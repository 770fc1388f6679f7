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

TEST(Trim, UnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim(" \t 1002 \r\n"), "1002");
    EXPECT_EQ(trim("\xC2\xA0" "7" "\xE3\x80\x80"), "7");  // no-break space, ideographic space
    EXPECT_EQ(trim("a b"), "a b");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim("\xE2\x80\x8B" "7"), "\xE2\x80\x8B" "7");  // zero-width space is not white space
}

}  // namespace
}  // namespace ov::text_rules
