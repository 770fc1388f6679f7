/*
 * Checks that a chat log capped at kMaxLines drops its oldest lines first.
 */
#include "game/chat_log.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ov {
namespace {

TEST(ChatLog, KeepsTheNewestTwoHundredLinesInOrder) {
    chat_log::Log log;
    for (int i = 1; i <= 250; ++i) log.push("line " + std::to_string(i));
    ASSERT_EQ(log.lines.size(), chat_log::kMaxLines);
    EXPECT_EQ(log.lines.front(), "line 51");
    EXPECT_EQ(log.lines.back(), "line 250");
}

}  // namespace
}  // namespace ov
