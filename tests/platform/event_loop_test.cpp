#include <gtest/gtest.h>

#include "platform/window.hpp"

namespace {

using namespace ov;

// Needs no display: the loop itself only needs the library's event handling.
TEST(EventLoop, OnlyOneLoopPerProcess) {
    auto first = platform::EventLoop::create();
    ASSERT_TRUE(first.ok()) << first.error();
    auto second = platform::EventLoop::create();
    EXPECT_FALSE(second.ok());
}

}  // namespace
