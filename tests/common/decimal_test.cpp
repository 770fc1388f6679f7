/*
 * Checks parse_decimal's strict rule: at most one leading sign, leading zeros allowed, exact type
 * bounds, and no value for anything else.
 */
#include "common/decimal.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace ov {
namespace {

TEST(ParseDecimal, StrictRule) {
    EXPECT_EQ(parse_decimal<std::uint32_t>("+12"), 12u);
    EXPECT_EQ(parse_decimal<std::uint32_t>("007"), 7u);
    EXPECT_EQ(parse_decimal<std::uint32_t>("4294967295"), 4294967295u);
    EXPECT_EQ(parse_decimal<std::int32_t>("-2147483648"), INT32_MIN);
    EXPECT_EQ(parse_decimal<std::int64_t>("-7"), -7);
    EXPECT_EQ(parse_decimal<std::int64_t>("+7"), 7);
    // Each of these fails for both an unsigned and a signed type: empty or sign-only text, spaces,
    // a fraction, doubled or mixed signs, a hex prefix, or a trailing letter.
    for (const char* bad : {"", "+", "-", " 5", "5 ", "5.0", "++5", "+-5", "-+5", "--5", "0x5", "5a"}) {
        EXPECT_FALSE(parse_decimal<std::uint32_t>(bad)) << bad;
        EXPECT_FALSE(parse_decimal<std::int64_t>(bad)) << bad;
    }
    // A minus sign on an unsigned type fails, and so does one past each type's maximum, rather
    // than wrapping.
    EXPECT_FALSE(parse_decimal<std::uint32_t>("-1"));
    EXPECT_FALSE(parse_decimal<std::uint32_t>("4294967296"));
    EXPECT_FALSE(parse_decimal<std::int32_t>("2147483648"));
    EXPECT_FALSE(parse_decimal<std::int64_t>("99999999999999999999"));
}

}  // namespace
}  // namespace ov
