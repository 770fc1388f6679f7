#include "game/text_rules.hpp"

#include <gtest/gtest.h>

namespace ov::text_rules {
namespace {

TEST(Trim, UnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim(" \t 1002 \r\n"), "1002");
    EXPECT_EQ(trim("\xC2\xA0"
                   "7"
                   "\xE3\x80\x80"),
              "7");  // no-break space, ideographic space
    EXPECT_EQ(trim("a b"), "a b");
    EXPECT_EQ(trim("   "), "");
    EXPECT_EQ(trim("\xE2\x80\x8B"
                   "7"),
              "\xE2\x80\x8B"
              "7");  // zero-width space is not white space
}

}  // namespace
}  // namespace ov::text_rules
