#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/window.hpp"
#include "support/process.hpp"
#include "support/scoped_env.hpp"

namespace {

using namespace ov;

// Needs no display: the loop itself only needs the library's event handling.
TEST(EventLoop, OnlyOneLoopPerProcess) {
    auto first = platform::EventLoop::create();
    ASSERT_TRUE(first.ok()) << first.error();
    auto second = platform::EventLoop::create();
    EXPECT_FALSE(second.ok());
}

// With an X server answering, X11 is used whatever SDL_VIDEODRIVER asks for; the request is
// reported as passed over only when its first driver is another (names match without regard to
// case, in the library's comma-separated list).
TEST(EventLoop, AnXServerIsUsedAndOnlyARequestForAnotherDriverFirstIsPassedOver) {
    test::Xvfb x(320, 240);
    ASSERT_TRUE(x.ok());
    const std::string display = x.display();
    test::ScopedEnv on_x("DISPLAY", display.c_str());
    test::ScopedEnv no_wayland("WAYLAND_DISPLAY", nullptr);
    struct Case {
        const char* request;
        std::optional<std::string> passed_over;
    };
    const Case cases[] = {
        {nullptr, std::nullopt}, {"x11", std::nullopt},          {"X11", std::nullopt},
        {",X11", std::nullopt},  {"x11,wayland", std::nullopt},  {"wayland", "wayland"},
        {"Wayland", "Wayland"},  {"wayland,x11", "wayland,x11"}, {"x11wayland", "x11wayland"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request ? c.request : "(no SDL_VIDEODRIVER)");
        test::ScopedEnv asked("SDL_VIDEODRIVER", c.request);
        auto loop = platform::EventLoop::create();
        ASSERT_TRUE(loop.ok()) << loop.error();
        const auto system = (*loop)->window_system();
        ASSERT_TRUE(system.ok()) << system.error();
        EXPECT_EQ(*system, platform::WindowSystem::X11);
        EXPECT_EQ((*loop)->driver(), "x11");
        EXPECT_EQ((*loop)->driver_request_passed_over(), c.passed_over);
        EXPECT_FALSE((*loop)->wayland_session());
    }
}

}  // namespace
