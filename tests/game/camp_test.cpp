// Where a confirmed camp leads, from the camp command's argument.
#include "game/camp.hpp"

#include <gtest/gtest.h>

namespace {

using namespace ov;
using camp::Destination;

// The argument is trimmed of ASCII and Unicode white space and matched case-blind on ASCII only;
// its first four bytes decide: "desk" gives Desktop, "serv" gives Servers, and anything else,
// including shorter input, gives Characters.
TEST(CampDestination, OnlyTheFirstFourBytesOfTheTrimmedArgumentCount) {
    struct Case {
        const char* argument;
        Destination expected;
    };
    const Case cases[] = {
        {"", Destination::Characters},
        {" \t\n", Destination::Characters},
        {"\xc2\xa0\xe2\x80\x83", Destination::Characters},  // no-break and em spaces only
        {"desktop", Destination::Desktop},
        {"Desktop", Destination::Desktop},
        {"DESK", Destination::Desktop},
        {"  desk  ", Destination::Desktop},
        {"\xc2\xa0"
         "desk",
         Destination::Desktop},  // Unicode white space is trimmed too
        {"desktopnow", Destination::Desktop},
        {"servers", Destination::Servers},
        {"SERV", Destination::Servers},
        {"server list", Destination::Servers},
        {"des", Destination::Characters},
        {"ser", Destination::Characters},
        {"characters", Destination::Characters},
        {"char", Destination::Characters},
        {"login", Destination::Characters},
        {"quit", Destination::Characters},
        {"go desktop", Destination::Characters},
        {"d\xc3\xa9sk", Destination::Characters},  // a non-ASCII letter is not folded or matched
        {"\xff"
         "desk",
         Destination::Characters},
    };
    // The argument is streamed on failure so the failing row can be identified.
    for (const auto& c : cases) EXPECT_EQ(camp::from_argument(c.argument), c.expected) << c.argument;
}

TEST(CampDestination, DebugNames) {
    EXPECT_EQ(camp::debug_name(Destination::Characters), "Characters");
    EXPECT_EQ(camp::debug_name(Destination::Desktop), "Desktop");
    EXPECT_EQ(camp::debug_name(Destination::Servers), "Servers");
    // Desktop's enum value is 1.
    EXPECT_EQ(static_cast<int>(Destination::Desktop), 1);
}

}  // namespace
