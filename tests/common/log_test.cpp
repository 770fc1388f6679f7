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

}  // namespace
}  // namespace ov::log
