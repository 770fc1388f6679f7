#include "common/utf8.hpp"

#include <gtest/gtest.h>

namespace ov::utf8 {
namespace {

TEST(Utf8, LossyReplacesEachMaximalInvalidSubpart) {
    struct Case {
        std::string in, out;
        bool valid;
    };
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", "plain", true},
        {"caf\xC3\xA9", "caf\xC3\xA9", true},
        {"\xF0\x9F\x99\x82", "\xF0\x9F\x99\x82", true},
        {"a\xFF"
         "b",
         "a" + r + "b", false},
        {"\xC0\xAF", r + r, false},                  // overlong lead byte
        {"\xED\xA0\x80", r + r + r, false},          // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r, false},  // above U+10FFFF
        {"\xE2\x82", r, false},                      // truncated sequence at the end
        {"\xE2\x82"
         "A",
         r + "A", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lossy(c.in), c.out) << c.in;
        EXPECT_EQ(valid(std::span(reinterpret_cast<const std::uint8_t*>(c.in.data()), c.in.size())), c.valid) << c.in;
        // Stepping through the raw bytes reads the characters of the repaired text, one U+FFFD
        // for each invalid subpart.
        std::u32string stepped, repaired;
        for (std::size_t i = 0; i < c.in.size();) stepped += step(c.in, i);
        for (std::size_t i = 0; i < c.out.size(); i = next(c.out, i)) repaired += code_point(c.out, i);
        EXPECT_EQ(stepped, repaired) << c.in;
    }
    std::size_t end = 3;
    EXPECT_EQ(step("abc", end), U'\uFFFD');
    EXPECT_EQ(end, 3u);
}

TEST(Utf8, TrimRemovesUnicodeWhiteSpaceAtBothEnds) {
    EXPECT_EQ(trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(trim("\xC2\xA0x\xE3\x80\x80"), "x");  // no-break space, ideographic space
    EXPECT_EQ(trim("\xC3\xA9"), "\xC3\xA9");        // a letter ending in a continuation byte stays
    EXPECT_EQ(trim("  "), "");
    EXPECT_EQ(trim(""), "");
    EXPECT_EQ(trim("\x80\x80\x80\x80\x80\x80 "), "\x80\x80\x80\x80\x80\x80");  // malformed input stays safe
}

TEST(Utf8, SteppingMovesOverWholeCharactersAndStaysInsideMalformedText) {
    const std::string s = "a\xC3\xA9\xF0\x9F\x99\x82\x80z";  // a, e acute, a 4-byte emoji, a stray continuation, z
    EXPECT_EQ(next(s, 0), 1u);
    EXPECT_EQ(next(s, 1), 3u);
    EXPECT_EQ(next(s, 3), 8u);  // the stray continuation byte joins the character before it
    EXPECT_EQ(next(s, 8), 9u);
    EXPECT_EQ(next(s, 9), 9u);
    EXPECT_EQ(next(s, 99), 9u);
    EXPECT_EQ(prev(s, 9), 8u);
    EXPECT_EQ(prev(s, 8), 3u);
    EXPECT_EQ(prev(s, 3), 1u);
    EXPECT_EQ(prev(s, 1), 0u);
    EXPECT_EQ(prev(s, 0), 0u);
    EXPECT_EQ(prev(s, 99), 8u);
    EXPECT_EQ(prev("\x80\x80", 2), 0u);
    EXPECT_EQ(code_point(s, 1), U'\u00e9');
    EXPECT_EQ(code_point(s, 3), U'\U0001F642');
    EXPECT_EQ(code_point(s, 7), U'\uFFFD');
    EXPECT_EQ(code_point(s, 9), U'\uFFFD');
    EXPECT_EQ(code_point("\xE2\x80", 0), U'\uFFFD');  // truncated
    EXPECT_TRUE(is_space(U'\u3000') && is_space(U'\t') && !is_space(U'x') && !is_space(U'\u200B'));
}

}  // namespace
}  // namespace ov::utf8
