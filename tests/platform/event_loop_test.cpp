#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/window.hpp"
#include "support/process.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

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

// With neither an X server nor a Wayland session, no driver starts, whatever SDL_VIDEODRIVER
// asks for: the failure says that no X server answers, with the library's own reason.
TEST(EventLoop, WithoutAnyDisplayNoDriverStarts) {
    test::TempDir runtime("no_display_runtime");  // no Wayland socket at the default name either
    test::ScopedEnv no_x("DISPLAY", nullptr);
    test::ScopedEnv no_wayland("WAYLAND_DISPLAY", nullptr);
    test::ScopedEnv no_socket("WAYLAND_SOCKET", nullptr);
    test::ScopedEnv empty_runtime("XDG_RUNTIME_DIR", runtime.path().c_str());
    for (const char* request : {static_cast<const char*>(nullptr), "x11", "wayland"}) {
        SCOPED_TRACE(request ? request : "(no SDL_VIDEODRIVER)");
        test::ScopedEnv asked("SDL_VIDEODRIVER", request);
        auto loop = platform::EventLoop::create();
        ASSERT_TRUE(loop.ok()) << loop.error();
        const auto system = (*loop)->window_system();
        ASSERT_FALSE(system.ok());
        EXPECT_EQ(system.error().rfind("no X server answers (", 0), 0u) << system.error();
        EXPECT_GT(system.error().size(), std::string("no X server answers ()").size()) << "the library's reason";
        EXPECT_FALSE((*loop)->wayland_session());
    }
}

}  // namespace
