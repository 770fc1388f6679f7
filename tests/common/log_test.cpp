/*
 * Checks the log filter, which sets per-target levels from comma-separated text, and that loggers
 * follow the active filter. Also checks how outside text is escaped, both in quoted form and in
 * each line the sink writes.
 */
#include "common/log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace ov::log {
namespace {

// A target rule covers the target itself and names below it at a "::" boundary, so
// ov_client::network does not fall under ov_client::net.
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
    // An empty filter defaults to info, and a bare level sets the default. Spaces and case are
    // ignored, and unknown items are dropped. The most specific target wins whatever the order,
    // and of two bare levels the later one holds.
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
    // Refused items come back in input order: an unknown level name, a rule with no target, and a
    // rule with an unknown level.
    Filter::parse("warn,bogus,=debug,ov_client=loud", &rejected);
    EXPECT_EQ(rejected, (std::vector<std::string>{"bogus", "=debug", "ov_client=loud"}));
}

TEST(LogFilter, LoggersFollowTheFilter) {
    // set_filter changes shared state, so the test ends with Filter{} to leave info as the default
    // for later tests.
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
    // U+0080 is a C1 control, so it counts.
    EXPECT_TRUE(has_control("\xc2\x80"));
    EXPECT_FALSE(has_control("host.example:5998 é\xc2\xa0"));
}

TEST(LogText, TheSinkEscapesControlsInEveryLine) {
    const struct {
        std::string in;
        const char* out;
    } cases[] = {
        {"plain \"q\" \\ tab\t é", "plain \"q\" \\ tab\t é"},
        {"name \x1b]0;owned\x07 \x1b[2J", R"(name \u{1b}]0;owned\u{7} \u{1b}[2J)"},
        {"two\nlines\r", R"(two\u{a}lines\u{d})"},
        {std::string("nul\0", 4), R"(nul\u{0})"},
        {"del\x7f c1\xc2\x9b nbsp\xc2\xa0 bad\xff", "del\\u{7f} c1\\u{9b} nbsp\xc2\xa0 bad\\x{ff}"},
    };
    // line_text escapes controls as quoted does, but adds no quotes, leaves quotes and backslashes
    // alone, and keeps tab as it is.
    for (const auto& c : cases) EXPECT_EQ(line_text(c.in), c.out) << c.in;

    // Through the real sink: a server text with a terminal title sequence reaches stderr escaped.
    std::fflush(stderr);
    // Descriptor 2 is saved, pointed at a temp file for the warn, and then put back.
    const int saved = ::dup(2);
    char path[] = "/tmp/ov-log-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 2);
    get("ov_client::test").warn("profile name {}", "Bob\x1b]0;owned\x07");
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(fd);
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path);
    EXPECT_NE(written.find(R"(profile name Bob\u{1b}]0;owned\u{7})"), std::string::npos) << written;
    // No raw escape byte may reach the file anywhere.
    EXPECT_EQ(written.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace ov::log
