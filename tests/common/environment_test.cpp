// The start-up environment snapshot: set-but-empty is set, text must be valid UTF-8, and
// numbers are plain decimal digits with at most a leading "+".
#include "common/environment.hpp"

#include <gtest/gtest.h>

namespace {

using ov::env::Environment;

TEST(Environment, RawTextAndPresence) {
    Environment e(Environment::Vars{{"EMPTY", ""}, {"BAD", "a\xFF"}, {"NAME", "Iselle"}});
    EXPECT_TRUE(e.has("EMPTY"));
    EXPECT_EQ(e.text("EMPTY"), "");
    EXPECT_FALSE(e.has("UNSET"));
    EXPECT_EQ(e.raw("BAD"), "a\xFF");
    EXPECT_FALSE(e.text("BAD")) << "not valid text counts as unset for text";
    EXPECT_EQ(e.text("NAME"), "Iselle");
}

TEST(Environment, UnsignedNumbers) {
    struct Case {
        const char* value;
        std::optional<std::uint32_t> want;
    };
    for (const auto& c :
         {Case{"8192", 8192u}, Case{"+1024", 1024u}, Case{"4294967295", 4294967295u}, Case{"4294967296", std::nullopt},
          Case{"", std::nullopt}, Case{"+", std::nullopt}, Case{"++5", std::nullopt}, Case{" 5", std::nullopt},
          Case{"5 ", std::nullopt}, Case{"-5", std::nullopt}, Case{"0x10", std::nullopt}}) {
        const Environment e(Environment::Vars{{"N", c.value}});
        EXPECT_EQ(e.u32("N"), c.want) << '"' << c.value << '"';
    }
    EXPECT_FALSE(Environment{}.u32("N"));
}

}  // namespace
