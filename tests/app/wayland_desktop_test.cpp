// The client on a Wayland desktop: a Wayland compositor shown in a window of a private X server,
// as a desktop session's would be on a screen. With XWayland, the client reaches its X server and
// must work there as under X itself: draw the login screen in a decorated window that the
// compositor shows (the compositor's picture is kept in the build tree), take the login typed
// in, enter the demo world, answer a click and a key, follow a resize and close with status 0.
// Asked for the Wayland driver (as some desktops ask every SDL program) while XWayland runs, it
// must still draw through X11. Without XWayland, start-up must end before any window opens, saying
// why and what to do.
// Xlib defines macros (Bool, None, Status) that break GoogleTest: it must come first.
// clang-format off
#include <gtest/gtest.h>
#include "demo_client.hpp"
// clang-format on

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <thread>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace ov;
using namespace std::chrono_literals;
using namespace test::x;

// A program on the search path, as a shell would find it.
std::optional<fs::path> on_path(std::string_view name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        const fs::path candidate = fs::path(dirs.substr(0, colon)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    return std::nullopt;
}

// Why the compositor cannot run here, if it cannot: the packages are missing. The tests fail then
// rather than pass without having run; scripts/setup.sh installs both.
std::optional<std::string> missing_compositor() {
    if (!on_path("weston")) return "weston is not installed (Debian package weston; scripts/setup.sh installs it)";
    if (!on_path("Xwayland"))
        return "Xwayland is not installed (Debian package xwayland; scripts/setup.sh installs it)";
    return std::nullopt;
}

// A Wayland compositor shown in a window of a private X server (its X11 back end, drawing with
// the processor) at the server's whole size, listening in a runtime folder of its own and never
// blanking its screen when idle. With `xwayland` it also runs an X server for X11 programs,
// started when the first of them connects, as desktops do. It is ended as a session ends it, so
// that it takes that X server and its display's lock with it.
class Compositor {
public:
    static constexpr int kWidth = 1600, kHeight = 900;  // the private X server's default size

    Compositor(const test::Xvfb& host, bool xwayland) {
        std::error_code ec;
        fs::permissions(runtime_.path(), fs::perms::owner_all, fs::perm_options::replace, ec);
        const auto weston = on_path("weston");
        if (!weston || !host.ok()) return;
        std::vector<std::string> args{"--backend=x11-backend.so",
                                      "--no-config",
                                      "--use-pixman",
                                      "--idle-time=0",
                                      std::string("--socket=") + kSocket,
                                      "--width=" + std::to_string(kWidth),
                                      "--height=" + std::to_string(kHeight)};
        if (xwayland) args.emplace_back("--xwayland");
        process_.emplace(
            *weston, args,
            std::vector<std::string>{"DISPLAY=" + host.display(), "XDG_RUNTIME_DIR=" + runtime_.path().string()},
            std::vector<std::string>{"WAYLAND_DISPLAY", "WAYLAND_SOCKET"});
    }
    ~Compositor() {
        if (process_) process_->terminate(kExitTimeout);
    }
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    // A Wayland client's environment in its session.
    std::vector<std::string> session_env() const {
        return {std::string("WAYLAND_DISPLAY=") + kSocket, "XDG_RUNTIME_DIR=" + runtime_.path().string()};
    }

    // Waits until it takes Wayland clients; false when it ended or the time-out passed.
    bool wait_listening() {
        return wait_until([&] { return fs::exists(runtime_ / kSocket); });
    }

    // Waits until its log names the display its X server listens on (":N").
    std::optional<std::string> wait_x_display() {
        std::optional<std::string> display;
        wait_until([&] { return (display = x_display()).has_value(); });
        return display;
    }

    std::string log() const { return process_ ? process_->stderr_text() : std::string("(not started)"); }

private:
    static constexpr const char* kSocket = "ov-wayland";

    // The display of the log's "xserver listening on display :N".
    std::optional<std::string> x_display() const {
        const std::string text = log();
        constexpr std::string_view kLine = "listening on display :";
        const auto at = text.find(kLine);
        if (at == std::string::npos) return std::nullopt;
        auto end = at + kLine.size();
        while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
        if (end == at + kLine.size()) return std::nullopt;
        return text.substr(at + kLine.size() - 1, end - (at + kLine.size() - 1));
    }

    template <class Done>
    bool wait_until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < deadline && process_ && process_->running() && !done())
            std::this_thread::sleep_for(50ms);
        return done();
    }

    test::TempDir runtime_{"wayland_runtime"};
    std::optional<test::Process> process_;
};

// A test's own connection to an X server, closed when dropped.
struct XConnection {
    Display* d = nullptr;
    explicit XConnection(const std::string& name) : d(XOpenDisplay(name.c_str())) {}
    ~XConnection() {
        if (d) XCloseDisplay(d);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;
};

// The part of a picture at (x, y) of size w x h; none when it does not lie inside.
std::optional<Screenshot> crop(const Screenshot& s, int x, int y, int w, int h) {
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > s.width || y + h > s.height) return std::nullopt;
    Screenshot out{w, h, {}};
    out.rgb.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    for (int row = y; row < y + h; ++row) {
        const auto begin = s.rgb.begin() + (static_cast<std::ptrdiff_t>(row) * s.width + x) * 3;
        out.rgb.insert(out.rgb.end(), begin, begin + static_cast<std::ptrdiff_t>(w) * 3);
    }
    return out;
}

// The front door's clear colour in the sRGB picture: (4, 4, 6).
bool login_clear(const Rgb& p) { return p.r >= 3 && p.r <= 5 && p.g == p.r && p.b >= 5 && p.b <= 7; }

// The login screen drawn: its clear colour beside the box, its title and both field labels.
bool login_screen(const Screenshot& s) {
    return login_clear(s.at(100, 360)) && s.text_pixels(440, 120, 400, 60) > 300 &&
           s.text_pixels(459, 348, 80, 18) > 40 && s.text_pixels(459, 412, 80, 18) > 40;
}

// The compass centred on the picture's width, as the HUD lays it out for that width: the gold tick
// under its middle, its dark fill on either side (no heading's letter reaches that low).
bool compass_centred(const Screenshot& s) {
    const int c = s.width / 2;
    auto gold = [&](int x, int y) {
        const Rgb p = s.at(x, y);
        return p.r > 210 && p.g > 185 && p.g < 235 && p.b > 120 && p.b < 175 && p.r > p.g;
    };
    auto fill = [&](int x, int y) {
        const Rgb p = s.at(x, y);
        return p.r + p.g + p.b < 250 && p.b > p.r;
    };
    return gold(c - 1, 26) && gold(c, 26) && gold(c, 27) && fill(c - 9, 26) && fill(c + 9, 26);
}

TEST(WaylandDesktop, ThroughXWaylandTheClientLogsInAndClosesWithStatusZero) {
    if (const auto missing = missing_compositor()) FAIL() << *missing;
    const TolerateXErrors tolerate;  // the compositor reframes windows while pictures are taken
    DemoSession demo;                // its private X server shows the compositor
    ASSERT_TRUE(demo.x.ok());
    Compositor wayland(demo.x, true);
    const auto x_display = wayland.wait_x_display();
    ASSERT_TRUE(x_display) << wayland.log();
    // The test's connection is the X server's first: the compositor starts it now.
    XConnection xw(*x_display);
    ASSERT_NE(xw.d, nullptr) << wayland.log();

    // The client in the session: both displays named, as desktops name them; the login typed in.
    std::vector<std::string> env = wayland.session_env();
    env.push_back("DISPLAY=" + *x_display);
    ASSERT_TRUE(demo.start(env, {"AUTO_LOGIN", "OV_USER", "OV_PASS"}));
    test::Process& client = *demo.client;
    std::optional<Window> w;
    std::optional<Screenshot> shot;
    Pictures pictures(xw.d, client, w, shot);
    auto logged = [&](std::string_view text) {
        const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
        while (std::chrono::steady_clock::now() < deadline && client.running() && !LogHas{client}(text))
            std::this_thread::sleep_for(50ms);
        return LogHas{client}(text);
    };

    ASSERT_TRUE(pictures(login_screen)) << client.stderr_text();
    // The window in a frame of the compositor's window manager: its decorations.
    Window root = 0, frame = 0;
    Window* inside = nullptr;
    unsigned n = 0;
    ASSERT_TRUE(XQueryTree(xw.d, *w, &root, &frame, &inside, &n));
    if (inside) XFree(inside);
    EXPECT_NE(frame, root) << "not framed";

    // What the compositor shows, on the private X server's screen: the login screen where the
    // window stands, under its title bar. XWayland's root spans the compositor's one output, so a
    // window's place on that root is its place in the output's picture.
    const auto shown_window = find_window(demo.display, "Weston Compositor");
    ASSERT_TRUE(shown_window) << wayland.log();
    int at_x = 0, at_y = 0;
    Window child = 0;
    ASSERT_TRUE(XTranslateCoordinates(xw.d, *w, root, 0, 0, &at_x, &at_y, &child));
    std::optional<Screenshot> shown;
    std::optional<Screenshot> window_shown;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline &&
           !(window_shown && login_screen(*window_shown) && green_pixels(*window_shown, 1160, 58, 80, 16) > 10)) {
        shown = screenshot(demo.display, *shown_window);
        if (shown) window_shown = crop(*shown, at_x, at_y, 1280, 720);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->width, Compositor::kWidth);
    EXPECT_EQ(shown->height, Compositor::kHeight);
    EXPECT_TRUE(shown->write_png(binary_dir() / "artefacts" / "wayland_desktop_login.png"));
    ASSERT_TRUE(window_shown) << "the window at (" << at_x << ", " << at_y << ") lies outside the compositor's output";
    EXPECT_TRUE(login_screen(*window_shown));
    EXPECT_GT(window_shown->text_pixels(600, 490, 80, 30), 60) << "ENTER";
    EXPECT_GT(green_pixels(*window_shown, 1160, 58, 80, 16), 10) << "the frame rate, drawn frame after frame";
    // The title bar: light, with the title in dark letters.
    if (const auto bar = crop(*shown, at_x, at_y - 24, 1280, 20)) {
        int light = 0, dark = 0;
        for (int y = 0; y < bar->height; ++y)
            for (int x = 0; x < bar->width; ++x) {
                const Rgb p = bar->at(x, y);
                light += p.r + p.g + p.b > 600;
                dark += p.r + p.g + p.b < 150;
            }
        EXPECT_GT(light * 10, bar->width * bar->height * 8) << "the bar";
        EXPECT_GT(dark, 100) << "the title";
    } else {
        ADD_FAILURE() << "no room for a title bar above (" << at_x << ", " << at_y << ")";
    }

    // Keys: the account and password typed, Enter on the login screen, the server list and the
    // character list.
    ASSERT_TRUE(focus_and_wait(xw.d, *w, client)) << client.stderr_text();
    type(xw.d, *w, "demo");
    tap(xw.d, *w, XK_Tab);
    type(xw.d, *w, "demo");
    // The account shows as typed, the password as stars.
    ASSERT_TRUE(pictures([](const Screenshot& s) {
        return s.text_pixels(466, 376, 60, 18) > 40 && s.text_pixels(466, 440, 30, 18) > 10;
    })) << client.stderr_text();
    tap(xw.d, *w, XK_Return);
    ASSERT_TRUE(logged("server list: 1 server(s)")) << client.stderr_text();
    tap(xw.d, *w, XK_Return);
    ASSERT_TRUE(logged("account has 1 character(s)")) << client.stderr_text();
    tap(xw.d, *w, XK_Return);
    ASSERT_TRUE(logged("entered zone: Dunmere Reach (dunmere2)")) << client.stderr_text();
    auto in_world = [](const Screenshot& s) {
        const WorldArea a = world_area(s);
        return a.drawn * 10 > a.sampled * 9 && s.text_pixels(1050, 22, 100, 18) > 60;
    };
    ASSERT_TRUE(pictures(in_world)) << client.stderr_text();

    // A click on the Inv button opens the inventory; Escape closes it.
    auto inventory = [](const Screenshot& s) { return window_at(s, 340, 60, 600); };
    click(xw.d, *w, button_x(0), kButtonY);
    EXPECT_TRUE(pictures(inventory)) << "the click";
    Keep{shot}("wayland_desktop_inventory.png");
    tap(xw.d, *w, XK_Escape);
    EXPECT_TRUE(pictures([&](const Screenshot& s) { return !inventory(s); })) << "the key";

    // A resize: the world and the HUD drawn for the new size, not the old picture cut down to it.
    constexpr int kResizedW = 1024, kResizedH = 640;
    XResizeWindow(xw.d, *w, kResizedW, kResizedH);
    XFlush(xw.d);
    std::optional<Screenshot> resized;
    auto drawn_resized = [&] {
        if (!resized || resized->width != kResizedW || resized->height != kResizedH) return false;
        const WorldArea a = world_area(*resized);
        return a.drawn * 10 > a.sampled * 9 && compass_centred(*resized);
    };
    const auto resize_deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < resize_deadline && client.running() && !drawn_resized()) {
        resized = screenshot(xw.d, *w);
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(resized) << client.stderr_text();
    EXPECT_TRUE(resized->write_png(binary_dir() / "artefacts" / "wayland_desktop_resized.png"));
    ASSERT_TRUE(drawn_resized()) << resized->width << " x " << resized->height << "\n" << client.stderr_text();

    close_window(xw.d, *w);
    const auto status = client.wait(kExitTimeout);
    EXPECT_EQ(status, 0) << "signal " << client.signalled() << "\n" << client.stderr_text();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
    for (const char* report : {"runtime error:", "Sanitizer"})
        EXPECT_EQ(client.stderr_text().find(report), std::string::npos) << client.stderr_text();
}

// Some Wayland desktops ask every SDL program for the Wayland driver. With an X server there, the
// client draws through it all the same, says so once, and works as without the request.
TEST(WaylandDesktop, AskedForTheWaylandDriverBesideXWaylandTheClientUsesX11) {
    if (const auto missing = missing_compositor()) FAIL() << *missing;
    const TolerateXErrors tolerate;
    DemoSession demo;
    ASSERT_TRUE(demo.x.ok());
    Compositor wayland(demo.x, true);
    const auto x_display = wayland.wait_x_display();
    ASSERT_TRUE(x_display) << wayland.log();
    XConnection xw(*x_display);
    ASSERT_NE(xw.d, nullptr) << wayland.log();

    std::vector<std::string> env = wayland.session_env();
    env.insert(env.end(), {"DISPLAY=" + *x_display, "SDL_VIDEODRIVER=wayland"});
    ASSERT_TRUE(demo.start(env, {"AUTO_LOGIN", "OV_USER", "OV_PASS"}));
    test::Process& client = *demo.client;
    std::optional<Window> w;
    std::optional<Screenshot> shot;
    ASSERT_TRUE(Pictures(xw.d, client, w, shot)(login_screen)) << client.stderr_text();
    Keep{shot}("wayland_desktop_driver_asked.png");
    const std::string log = client.stderr_text();
    constexpr std::string_view kSaid = "window: X11, not the 'wayland' that SDL_VIDEODRIVER asks for";
    const auto said = log.find(kSaid);
    ASSERT_NE(said, std::string::npos) << log;
    EXPECT_EQ(log.find(kSaid, said + 1), std::string::npos) << "said once\n" << log;

    ASSERT_TRUE(focus_and_wait(xw.d, *w, client)) << client.stderr_text();
    tap(xw.d, *w, XK_Escape);
    const auto status = client.wait(kExitTimeout);
    EXPECT_EQ(status, 0) << "signal " << client.signalled() << "\n" << client.stderr_text();
    for (const char* report : {"runtime error:", "Sanitizer"})
        EXPECT_EQ(client.stderr_text().find(report), std::string::npos) << client.stderr_text();
}

TEST(WaylandDesktop, WithoutXWaylandStartUpEndsBeforeAnyWindowOpens) {
    if (const auto missing = missing_compositor()) FAIL() << *missing;
    test::Xvfb host;
    ASSERT_TRUE(host.ok());
    Compositor wayland(host, false);
    ASSERT_TRUE(wayland.wait_listening()) << wayland.log();

    // A Wayland session with no X server (no DISPLAY), whatever SDL_VIDEODRIVER asks for (its
    // names match without regard to case): the line names the session's XWayland as the way to
    // run, and says what is true of the driver asked for.
    struct Case {
        const char* driver;  // SDL_VIDEODRIVER, or none
        bool reaches_wayland;
        std::vector<const char*> says;
    };
    const std::vector<const char*> no_x_server{"only into X11 windows", "Wayland session runs no X server",
                                               "enable the session's XWayland", "on demand", "start the client again"};
    const Case cases[] = {
        {nullptr, true, no_x_server},
        {"wayland", true, no_x_server},
        {"Wayland", true, no_x_server},
        {"x11", true, no_x_server},
        {"X11,x11", true, no_x_server},
        {"nosuchdriver", false, no_x_server},
        // Whether or not its driver starts here, the way to run is the same.
        {"kmsdrm", false, {"only into X11 windows", "XWayland", "start the client again"}},
        {"dummy",
         false,
         {"only into X11 windows", "no X server answers", "'dummy' video driver",
          "enable this Wayland session's XWayland", "start the client again"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver ? c.driver : "(no SDL_VIDEODRIVER)");
        // The window library's protocol trace shows whether a window was asked for (a top-level
        // surface's role). Its Wayland driver keeps two small allocations of its connection's set-up
        // past its own shutdown, which would turn any exit status of a sanitized client into the
        // leak checker's.
        std::vector<std::string> env = wayland.session_env();
        env.insert(env.end(), {"NO_UPDATE=1", "WAYLAND_DEBUG=client", without_leak_check()});
        std::vector<std::string> unset{"DISPLAY"};
        if (c.driver)
            env.push_back(std::string("SDL_VIDEODRIVER=") + c.driver);
        else
            unset.emplace_back("SDL_VIDEODRIVER");
        test::TempDir empty("wayland_no_zone");
        test::Process client(binary_dir() / "ov_client", {(empty / "none.gltf").string()}, env, unset);
        const auto status = client.wait(kExitTimeout);
        const std::string err = client.stderr_text();
        ASSERT_TRUE(status.has_value()) << "signal " << client.signalled() << "\n" << err;
        EXPECT_NE(*status, 0);
        if (c.reaches_wayland) {
            EXPECT_NE(err.find("wl_registry"), std::string::npos) << "the Wayland session was not reached\n" << err;
        }
        EXPECT_EQ(err.find("get_toplevel"), std::string::npos) << "a window was opened\n" << err;

        // The start-up failure's own line: its word, why, what to do.
        const auto word = err.find("ov_client: surface: ");
        ASSERT_NE(word, std::string::npos) << err;
        EXPECT_EQ(occurrences(err, "ov_client: surface: "), 1u) << "one line, said once\n" << err;
        const auto end = err.find('\n', word);
        ASSERT_NE(end, std::string::npos) << err;
        const std::string line = err.substr(word, end - word);
        for (const char* part : c.says) EXPECT_NE(line.find(part), std::string::npos) << part << "\n" << line;
        EXPECT_LT(err.find("ov-client build "), word) << "the build line comes first\n" << err;
    }
}

}  // namespace
