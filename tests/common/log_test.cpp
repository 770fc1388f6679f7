#include "common/log.hpp"

#include <gtest/gtest.h>

namespace ov::log {
namespace {

TEST(LogFilter, TargetLevelGovernsTargetsBelowIt) {
    auto f = Filter::parse("warn,ov_client::net=debug");
    EXPECT_EQ(f.level_for("ov_client::net"), Level::debug);
    EXPECT_EQ(f.level_for("ov_client::net::x"), Level::debug);
    EXPECT_EQ(f.level_for("ov_client"), Level::warn);
    EXPECT_EQ(f.level_for("ov_client::network"), Level::warn);  // not below ov_client::net
    EXPECT_EQ(f.level_for("ov_client::zone"), Level::warn);
}

TEST(LogFilter, Cases) {
    struct Case {
        const char* filter;
        const char* target;
        Level want;
    };
    const Case cases[] = {
        {"", "ov_client", Level::info},
        {"debug", "ov_client::db", Level::debug},
        {"ov_client=error", "ov_client::ui", Level::error},
        {"ov_client=error,ov_client::ui=trace", "ov_client::ui", Level::trace},
        {"ov_client::ui=trace,ov_client=error", "ov_client::ui", Level::trace},  // most specific wins
        {"ov_client::ui=trace,ov_client=error", "ov_client::net", Level::error},
        {" WARN , ov_client::net = off ", "ov_client::net", Level::off},
        {"bogus,ov_client=nonsense", "ov_client", Level::info},
        {"info,error", "x", Level::error},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Filter::parse(c.filter).level_for(c.target), c.want) << c.filter << " / " << c.target;
    }
}

TEST(LogFilter, RejectedItemsAreReported) {
    std::vector<std::string> rejected;
    Filter::parse("warn,bogus,=debug,ov_client=loud", &rejected);
    EXPECT_EQ(rejected, (std::vector<std::string>{"bogus", "=debug", "ov_client=loud"}));
}

TEST(LogFilter, LoggersFollowTheFilter) {
    set_filter(Filter::parse("warn,ov_client::net=debug"));
    EXPECT_TRUE(get("ov_client::net::x").should_log(spdlog::level::debug));
    EXPECT_FALSE(get("ov_client").should_log(spdlog::level::info));
    EXPECT_TRUE(get("ov_client").should_log(spdlog::level::warn));
    set_filter(Filter{});
    EXPECT_TRUE(get("ov_client").should_log(spdlog::level::info));
}

TEST(LogText, OutsideTextIsQuotedWithControlsEscaped) {
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {"plain é", R"("plain é")"},
        {"q\"b\\", R"("q\"b\\")"},
        {"t\tn\nr\r", R"("t\tn\nr\r")"},
        {"esc\x1b[31m bell\a", R"("esc\u{1b}[31m bell\u{7}")"},
        {std::string("nul\0end", 7), R"("nul\u{0}end")"},
        {"del\x7f c1\xc2\x9b nbsp\xc2\xa0", "\"del\\u{7f} c1\\u{9b} nbsp\xc2\xa0\""},
        {"bad\xff\xc3", R"("bad\x{ff}\x{c3}")"},
    };
    for (const auto& c : cases) EXPECT_EQ(log::quoted(c.in), c.out) << c.in;
    EXPECT_EQ(escaped("a\x1b"), R"(a\u{1b})");
    EXPECT_TRUE(
        has_control("a\x1b"
                    "b"));
    EXPECT_TRUE(has_control("\xc2\x80"));
    EXPECT_FALSE(has_control("host.example:5998 é\xc2\xa0"));
}

}  // namespace
}  // namespace ov::log
