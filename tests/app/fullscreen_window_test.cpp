// Alt+Enter asks the window system for full screen, a second Alt+Enter for the window again, and
// the setting is saved for the next start. The interface and the picture are laid out for the
// size the window then has, whatever the window system did with the request: an X server without
// a window manager leaves the window at 1280 x 720 (while the window library reports the
// screen's size), one with a window manager gives it the whole 1600 x 900 screen. Either way a
// click on the Inv button opens the inventory where the layout of that size puts it. The
// pictures are kept in the build tree's artefacts.
// Xlib defines macros (Bool, None, Status) that break GoogleTest: it must come first.
// clang-format off
#include <gtest/gtest.h>
#include "demo_client.hpp"
// clang-format on

#include <cstdlib>
#include <sstream>
#include <thread>

#include "settings/settings.hpp"

namespace ov {
namespace {

using namespace std::chrono_literals;
using namespace test::x;

// A program on the PATH, or nothing.
std::optional<fs::path> on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        std::error_code ec;
        if (!dir.empty() && fs::is_regular_file(fs::path(dir) / name, ec)) return fs::path(dir) / name;
    }
    return std::nullopt;
}

// Whether a window manager has announced itself on the display's root window.
bool window_manager_running(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = check != 0 &&
                       XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format,
                                          &items, &after, &data) == Success &&
                       items == 1;
    if (data) XFree(data);
    XCloseDisplay(d);
    return found;
}

// Where the frame at w x h puts the zone box's label (230 pixels from the right edge), the Inv
// button (the first of the bar of twelve, 740 wide, centred, 92 pixels above the bottom) and the
// inventory window (600 x 600, centred).
struct Layout {
    int w = 1280, h = 720;
    bool zone_label(const Screenshot& s) const { return s.text_pixels(w - 230, 22, 100, 18) > 60; }
    int inv_button_x() const { return (w - 740) / 2 + 29; }
    int inv_button_y() const { return h - 92 + 11; }
    bool inventory(const Screenshot& s) const { return window_at(s, (w - 600) / 2, (h - 600) / 2, 600); }
};

struct Case {
    const char* name;
    bool window_manager;
};

class FullscreenWindow : public ::testing::TestWithParam<Case> {
protected:
    // How many times the client's log holds a text.
    std::size_t logged(std::string_view text) const {
        const std::string log = demo.client_log();
        std::size_t n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
        return n;
    }
    bool wait_for_count(std::string_view text, std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < deadline && demo.client->running() && logged(text) < count)
            std::this_thread::sleep_for(50ms);
        return logged(text) >= count;
    }
    // The world with the HUD at the layout of `l`, kept as `picture`.
    bool shows_hud(const Layout& l, const std::string& picture) {
        demo.picture_size = {l.w, l.h};
        const bool shown = demo.wait_for([&](const Screenshot& s) { return l.zone_label(s); });
        demo.keep(picture.c_str());
        return shown;
    }
    // A click on the Inv button where `l` puts it opens the inventory there; Escape closes it.
    bool inventory_opens(const Layout& l, const std::string& picture) {
        demo.click(l.inv_button_x(), l.inv_button_y());
        const bool shown = demo.wait_for([&](const Screenshot& s) { return l.inventory(s); });
        demo.keep(picture.c_str());
        demo.key(XK_Escape);
        return shown && demo.wait_for([&](const Screenshot& s) { return !l.inventory(s) && l.zone_label(s); });
    }
    bool fullscreen_saved(bool on) {
        const std::string file = (demo.install.dir / "settings.json").string();
        const auto deadline = std::chrono::steady_clock::now() + kExitTimeout;
        while (std::chrono::steady_clock::now() < deadline && settings::Settings::load(file).fullscreen != on)
            std::this_thread::sleep_for(50ms);
        return settings::Settings::load(file).fullscreen == on;
    }

    DemoSession demo;
};

TEST_P(FullscreenWindow, AltEnterLaysTheFrameOutForTheWindowsRealSizeAndGoesBack) {
    const Case c = GetParam();
    const std::string name = c.name;
    std::optional<test::Process> wm;
    if (c.window_manager) {
        const auto program = on_path("evilwm");
        ASSERT_TRUE(program) << "no evilwm on the PATH (scripts/setup.sh installs it)";
        ASSERT_TRUE(demo.x.ok());
        wm.emplace(*program, std::vector<std::string>{"-fn", "fixed"},
                   std::vector<std::string>{"DISPLAY=" + demo.x.display()});
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < deadline && wm->running() &&
               !window_manager_running(demo.x.display()))
            std::this_thread::sleep_for(50ms);
        ASSERT_TRUE(window_manager_running(demo.x.display())) << wm->stderr_text();
    }
    const Layout windowed{1280, 720};
    const Layout full = c.window_manager ? Layout{1600, 900} : windowed;

    ASSERT_TRUE(demo.start({}, {"FAKE_WINDOW"}));
    ASSERT_TRUE(shows_hud(windowed, "fullscreen_" + name + "_before.png")) << demo.client_log();
    ASSERT_TRUE(demo.focus_window()) << demo.client_log();

    // Full screen: saved, and the frame as large as the window became.
    demo.chord(XK_Alt_L, XK_Return);
    ASSERT_TRUE(wait_for_count("fullscreen on requested", 1)) << demo.client_log();
    EXPECT_TRUE(fullscreen_saved(true));
    ASSERT_TRUE(shows_hud(full, "fullscreen_" + name + "_on.png")) << demo.client_log();
    EXPECT_TRUE(inventory_opens(full, "fullscreen_" + name + "_inventory.png")) << demo.client_log();
    EXPECT_EQ(demo.close(), 0) << demo.client_log();

    // The next start asks for full screen again, with the same outcome.
    ASSERT_TRUE(demo.relaunch());
    ASSERT_TRUE(wait_for_count("fullscreen on requested", 1)) << demo.client_log();
    ASSERT_TRUE(shows_hud(full, "fullscreen_" + name + "_restarted.png")) << demo.client_log();
    ASSERT_TRUE(demo.focus_window()) << demo.client_log();
    EXPECT_TRUE(inventory_opens(full, "fullscreen_" + name + "_restarted_inventory.png")) << demo.client_log();

    // Alt+Enter again: the window, saved, at its own size.
    demo.chord(XK_Alt_L, XK_Return);
    ASSERT_TRUE(wait_for_count("fullscreen off requested", 1)) << demo.client_log();
    EXPECT_TRUE(fullscreen_saved(false));
    ASSERT_TRUE(shows_hud(windowed, "fullscreen_" + name + "_off.png")) << demo.client_log();
    EXPECT_TRUE(inventory_opens(windowed, "fullscreen_" + name + "_off_inventory.png")) << demo.client_log();

    EXPECT_EQ(demo.close(), 0) << demo.client_log();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

INSTANTIATE_TEST_SUITE_P(ClientWindow, FullscreenWindow,
                         ::testing::Values(Case{"without_window_manager", false}, Case{"with_window_manager", true}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace ov
