/*
 * Checks creation::normalized_name against a table: accepted names come back with only the first
 * letter upper-case, and every refused input yields nullopt.
 */
#include "net/creation_name.hpp"

#include <gtest/gtest.h>

namespace ov {
namespace {

TEST(CreationName, NormalisedOrRefused) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {"bob", std::nullopt},
        {"aBCD", "Abcd"},
        {"XYZZYXYZZYXYZZY", "Xyzzyxyzzyxyzzy"},
        {"abcdefghijklmnop", std::nullopt},
        {"Ab cd", std::nullopt},
        {"Abc1", std::nullopt},
        {"\xC3\xA9tienne", std::nullopt},
        {"", std::nullopt},
    };
    // Streaming c.in names the failing row, since the optional comparison alone would not show
    // which input broke.
    for (const Case& c : cases) EXPECT_EQ(creation::normalized_name(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace ov
