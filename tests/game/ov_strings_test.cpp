/*
 * Checks how the OV strings file becomes an id-to-text map, and how Db::format_ov_string expands a
 * stored string with arguments. The expansion covers %N substitution, %TN, which looks up and
 * inserts the string whose id is argument N, a nesting limit, and placeholder text for ids with no
 * string.
 */
#include <gtest/gtest.h>

#include "game/db.hpp"

namespace ov::db {
namespace {

using Args = std::vector<std::string>;

TEST(OvStringsFile, LineRules) {
    // A line whose id is not a plain unsigned 32-bit decimal gives no entry: letters, a minus
    // sign, a leading space, or 2^32. A line with no space after the id gives none either.
    Strings s = parse_ov_strings(
        "header line\n"
        "1 \n"              // an empty text
        "2 two  spaces \n"  // kept exactly
        "+3 plus\n"
        "-4 minus\n"
        "abc letters\n"
        " 5 leading space\n"
        "6\n"  // no space: no string
        "7 crlf\r\r\n"
        "8 first\n"
        "8 second\n"
        "4294967296 overflow\n"
        "9 last line without terminator");
    // Everything after the first space is kept verbatim, trailing spaces included. Every "\r"
    // before the newline is dropped ("\r\r\n" too), a repeated id keeps its last text, and the
    // final line counts without a terminator.
    const Strings want{{1, ""},     {2, "two  spaces "}, {3, "plus"},
                       {7, "crlf"}, {8, "second"},       {9, "last line without terminator"}};
    EXPECT_EQ(s, want);
}

TEST(OvStringsFormat, Expansion) {
    Db db;
    db.strings = {
        {1, "You gain %1 experience."},
        {1000, "%T1 world"},
        {1001, "hello"},
        {2000, "self %T1"},
        {3000, "a %T2"},
        {3001, "b %T3"},
        {3002, "c %T4"},
        {3003, "d %T5"},
        {3004, "e"},
        {4000, "%0 %x % %%1 100%"},
        {4001, "ends %T"},
        {4002, "%T%1"},
        {4003, "%9 and %T9"},
        {4004, "\xC3\xA9%1\xC3\xA9"},
    };
    struct Case {
        std::uint32_t id;
        Args args;
        std::string want;
    };
    // An argument index with no argument leaves the placeholder as written. A %T argument that is
    // not a number, or names an unknown id, becomes "[OV string X]".
    const Case cases[] = {
        {1, {"42"}, "You gain 42 experience."},
        {1, {}, "You gain %1 experience."},
        {1000, {"1001"}, "hello world"},
        {1000, {"abc"}, "[OV string abc] world"},
        {1000, {"5"}, "[OV string 5] world"},  // a reference to a missing id
        {2000, {"2000"}, "self [OV string 2000: recursive reference]"},
        // Five strings each referencing the next: the fifth is one level too deep.
        {3000, {"x", "3001", "3002", "3003", "3004"}, "a b c d [OV string 3004: recursive reference]"},
        {3001, {"x", "3001", "3002", "3003", "3004"}, "b c d e"},
        {4000, {"A"}, "%0 %x % %A 100%"},
        {4001, {"A"}, "ends %T"},
        {4002, {"A"}, "%TA"},
        {4003, {"A"}, "%9 and %T9"},
        {4004,
         {"A"},
         "\xC3\xA9"
         "A"
         "\xC3\xA9"},
        {77, {"a", "b"}, "[OV string 77]: a b"},
        {77, {}, "[OV string 77]"},
    };
    for (const auto& c : cases) EXPECT_EQ(db.format_ov_string(c.id, c.args), c.want) << c.id;
    EXPECT_EQ(missing_ov_string(77, Args{"a"}), "[OV string 77]: a");
}

}  // namespace
}  // namespace ov::db
