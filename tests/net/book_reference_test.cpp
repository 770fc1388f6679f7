/*
 * Table-driven checks of Reference::parse on synthetic item bodies, plus the read request a
 * Reference builds. parse_with fills a body with "0" fields and puts each case's strings at fields
 * 0, 100, 101 and 102. It then passes views of those fields to parse. Each case pairs that result
 * with the expected Reference or nullopt. Together the cases fix which items count as readable,
 * the accepted type range, the name limits and what happens when a body is too short.
 */
#include "net/book_reference.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::book {
namespace {

// Body fields with field 0, 100, 101 and 102 set; `size` fields in all.
std::optional<Reference> parse_with(std::string f0, std::string f100, std::string f101, std::string f102,
                                    std::size_t size = 103) {
    // A size of 101 or 102 leaves the later indexes unwritten, so the short-body cases really lack
    // fields 101 and 102 rather than holding empty strings.
    std::vector<std::string> text(size, "0");
    text[0] = std::move(f0);
    if (size > 100) text[100] = std::move(f100);
    if (size > 101) text[101] = std::move(f101);
    if (size > 102) text[102] = std::move(f102);
    // The views point into `text`, which lives until parse returns, so they stay valid for the
    // whole call.
    std::vector<std::string_view> fields(text.begin(), text.end());
    return Reference::parse(fields);
}

TEST(BookReference, ReadableItemsAndTheirReference) {
    struct Case {
        const char* what;
        std::optional<Reference> got, want;
    };
    // Types: empty reads as 0, both -1 and 4294967295 map to 255, and a leading plus is allowed.
    // 256, a bare sign and -2 are refused. Names must be 1 to 19 bytes, with no space and no byte
    // such as 0x7f.
    const Case cases[] = {
        {"field 100 nonzero", parse_with("0", "1", "1", "ab"), Reference{"ab", 1}},
        {"class 2 is a book even with field 100 zero", parse_with("2", "0", "0", "Note01"), Reference{"Note01", 0}},
        {"not readable", parse_with("0", "0", "1", "ab"), std::nullopt},
        {"field 100 not a number", parse_with("0", "x", "1", "ab"), std::nullopt},
        {"type empty", parse_with("0", "1", "", "ab"), Reference{"ab", 0}},
        {"type -1", parse_with("0", "1", "-1", "ab"), Reference{"ab", 255}},
        {"type 4294967295", parse_with("0", "1", "4294967295", "ab"), Reference{"ab", 255}},
        {"type 255", parse_with("0", "1", "+255", "ab"), Reference{"ab", 255}},
        {"type 256", parse_with("0", "1", "256", "ab"), std::nullopt},
        {"type a sign alone", parse_with("0", "1", "-", "ab"), std::nullopt},
        {"type -2", parse_with("0", "1", "-2", "ab"), std::nullopt},
        {"19-byte name", parse_with("0", "1", "1", std::string(19, 'n')), Reference{std::string(19, 'n'), 1}},
        {"20-byte name", parse_with("0", "1", "1", std::string(20, 'n')), std::nullopt},
        {"name with a space", parse_with("0", "1", "1", "a b"), std::nullopt},
        {"empty name", parse_with("0", "1", "1", ""), std::nullopt},
        {"name with a control byte", parse_with("0", "1", "1", "a\x7f"), std::nullopt},
        {"fields 101 and 102 missing", parse_with("2", "", "", "", 101), std::nullopt},
        {"field 102 missing", parse_with("2", "0", "1", "", 102), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // An empty field list gives no reference rather than indexing past its end.
    EXPECT_FALSE(Reference::parse({}));
}

TEST(BookReference, ReadRequestBytes) {
    // The request is 0xFF, the type byte, the name and a NUL, so a 19-byte name gives 1 + 1 + 19 +
    // 1 = 22 bytes.
    EXPECT_EQ((Reference{"ab", 1}.request()), (Bytes{0xFF, 0x01, 'a', 'b', 0x00}));
    EXPECT_EQ((Reference{std::string(19, 'n'), 255}.request().size()), 22u);
}

}  // namespace
}  // namespace ov::book
