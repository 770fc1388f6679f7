// Runs the real client under a private X server: it must open its window, present frames of its
// clear colour with the login screen over it (a screenshot of which is kept in the build tree),
// close through the window manager protocol with exit status 0, and end start-up with the right
// word when something is missing.
// Xlib defines macros (Bool, None, Status) that break GoogleTest: it must come first.
// clang-format off
#include <gtest/gtest.h>
#include "x_client.hpp"
// clang-format on

#include <fstream>
#include <thread>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace ov;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using namespace test::x_client;

// Real processes and a real X server: these waits are wall-clock time-outs, not pacing.
constexpr auto kStartTimeout = 60s;
constexpr auto kExitTimeout = 20s;

// The front door's clear colour, linear (0.006, 0.006, 0.008), through the default grading
// (exposure, filmic curve, contrast) into the sRGB picture: (4, 4, 6). Sky blue or black are not.
bool front_door_clear(const Rgb& p) { return p.r >= 3 && p.r <= 5 && p.g == p.r && p.b >= 5 && p.b <= 7; }

struct DemoAssets {
    test::TempDir dir{"client_assets"};
    bool ok = false;
    DemoAssets() {
        test::Process gen(binary_dir() / "tools" / "demo_content" / "ov_demo_content", {dir.path().string()});
        ok = gen.wait(60s) == 0;
    }
    std::string zone() const { return (dir.path() / "zones" / "dunmere2" / "dunmere2.gltf").string(); }
    std::string model() const { return (dir.path() / "chars" / "hum.gltf").string(); }
};

TEST(ClientWindow, ShowsTheClearColourAndClosesWithStatusZero) {
    DemoAssets assets;
    ASSERT_TRUE(assets.ok);
    test::Xvfb x;
    ASSERT_TRUE(x.ok());
    test::Process client(binary_dir() / "ov_client", {assets.zone(), assets.model()},
                         {"DISPLAY=" + x.display(), "NO_UPDATE=1", without_leak_check()}, {"WAYLAND_DISPLAY"});
    ASSERT_TRUE(client.started());

    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    std::optional<Window> w;
    std::optional<Screenshot> shot;
    // A point left clear by the login screen, beside its box.
    auto clear = [](const Screenshot& s) {
        const Rgb p = s.at(100, 360);
        return front_door_clear(p);
    };
    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline && client.running()) {
        if (!w) w = find_window(d, "ov_client");
        if (w) {
            shot = screenshot(d, *w);
            if (shot && shot->width == 1280 && shot->height == 720 && clear(*shot)) break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(w.has_value()) << client.stderr_text();
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->width, 1280);
    EXPECT_EQ(shot->height, 720);
    ASSERT_TRUE(shot->width == 1280 && shot->height == 720);
    EXPECT_TRUE(shot->write_png(binary_dir() / "artefacts" / "login_screen.png"));
    const Rgb seen = shot->at(100, 360);
    EXPECT_TRUE(front_door_clear(seen)) << seen.r << "," << seen.g << "," << seen.b;
    // The login screen's text: the title, the field labels, the ENTER label, the hint and the
    // build line in the bottom-right corner; and none in the empty field boxes.
    EXPECT_GT(shot->text_pixels(440, 120, 400, 60), 300) << "title";
    EXPECT_GT(shot->text_pixels(459, 348, 80, 18), 40) << "Account";
    EXPECT_GT(shot->text_pixels(459, 412, 80, 18), 40) << "Password";
    EXPECT_GT(shot->text_pixels(600, 490, 80, 30), 60) << "ENTER";
    EXPECT_GT(shot->text_pixels(400, 556, 480, 18), 100) << "hint";
    EXPECT_GT(shot->text_pixels(1110, 698, 160, 16), 20) << "build line";
    EXPECT_EQ(shot->text_pixels(500, 376, 280, 20), 0) << "empty account box";

    close_window(d, *w);
    auto status = client.wait(kExitTimeout);
    XCloseDisplay(d);
    EXPECT_EQ(status, 0) << "signal " << client.signalled() << "\n" << client.stderr_text();
    EXPECT_NE(client.stderr_text().find("ov-client build 20261001-260000"), std::string::npos);
}

TEST(ClientWindow, TheOfflineWalkShowsTheZone) {
    DemoAssets assets;
    ASSERT_TRUE(assets.ok);
    test::Xvfb x;
    ASSERT_TRUE(x.ok());
    // The automatic login without an account name walks the start-up zone offline.
    test::Process client(binary_dir() / "ov_client", {assets.zone(), assets.model()},
                         {"DISPLAY=" + x.display(), "NO_UPDATE=1", "AUTO_LOGIN=1", without_leak_check()},
                         {"WAYLAND_DISPLAY", "OV_USER", "OV_PASS"});
    ASSERT_TRUE(client.started());

    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    std::optional<Window> w;
    std::optional<Screenshot> shot;
    auto drawn = [](const Screenshot& s) {
        const WorldArea a = world_area(s);
        return a.drawn * 10 > a.sampled * 9;
    };
    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline && client.running()) {
        if (!w) w = find_window(d, "ov_client");
        if (w) {
            shot = screenshot(d, *w);
            if (shot && shot->width == 1280 && shot->height == 720 && drawn(*shot)) break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(w.has_value()) << client.stderr_text();
    ASSERT_TRUE(shot.has_value());
    ASSERT_TRUE(shot->width == 1280 && shot->height == 720);
    EXPECT_TRUE(shot->write_png(binary_dir() / "artefacts" / "world_screen.png"));
    // The floor covers the world area, lit and shaded: not the clear colour and not one flat
    // colour (its tiles, the wall's shadow and the pool differ).
    const WorldArea a = world_area(*shot);
    EXPECT_GT(a.drawn * 10, a.sampled * 9) << a.drawn << " of " << a.sampled;
    EXPECT_GT(a.brightest - a.darkest, 30) << a.darkest << ".." << a.brightest;

    close_window(d, *w);
    auto status = client.wait(kExitTimeout);
    XCloseDisplay(d);
    EXPECT_EQ(status, 0) << "signal " << client.signalled() << "\n" << client.stderr_text();
}

TEST(ClientWindow, StartupFailuresEndWithTheirWord) {
    test::TempDir empty("client_empty");
    {
        // No display at all: the build line is logged, then the window fails.
        test::Process client(binary_dir() / "ov_client", {(empty / "none.gltf").string()}, {"NO_UPDATE=1"},
                             {"DISPLAY", "WAYLAND_DISPLAY"});
        auto status = client.wait(kExitTimeout);
        ASSERT_TRUE(status.has_value()) << client.stderr_text();
        EXPECT_NE(*status, 0);
        std::string err = client.stderr_text();
        auto build = err.find("ov-client build 20261001-260000");
        auto word = err.find("ov_client: window");
        EXPECT_NE(build, std::string::npos) << err;
        EXPECT_NE(word, std::string::npos) << err;
        EXPECT_LT(build, word);
    }
    test::Xvfb x;
    ASSERT_TRUE(x.ok());
    std::ofstream(empty / "broken.gltf") << "{";
    for (const char* zone : {"none.gltf", "broken.gltf"}) {
        test::Process client(binary_dir() / "ov_client", {(empty / zone).string()},
                             {"DISPLAY=" + x.display(), "NO_UPDATE=1"});
        auto status = client.wait(kExitTimeout);
        ASSERT_TRUE(status.has_value()) << client.stderr_text();
        EXPECT_NE(*status, 0);
        EXPECT_NE(client.stderr_text().find("ov_client: load zone mesh"), std::string::npos) << client.stderr_text();
    }
}

}  // namespace

TEST(ClientWindow, TheOfflineWalkShowsTheHud) {
    DemoAssets assets;
    ASSERT_TRUE(assets.ok);
    test::Xvfb x;
    ASSERT_TRUE(x.ok());
    test::Process client(binary_dir() / "ov_client", {assets.zone(), assets.model()},
                         {"DISPLAY=" + x.display(), "NO_UPDATE=1", "AUTO_LOGIN=1",
                          "ICONS_DIR=" + assets.dir.path().string(), without_leak_check()},
                         {"WAYLAND_DISPLAY", "OV_USER", "OV_PASS"});
    ASSERT_TRUE(client.started());

    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    std::optional<Window> w;
    std::optional<Screenshot> shot;
    // The hot bar's first caption ("Attack") is on screen once the HUD is drawn.
    auto hud = [](const Screenshot& s) { return s.text_pixels(380, 677, 44, 12) > 20; };
    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline && client.running()) {
        if (!w) w = find_window(d, "ov_client");
        if (w) {
            shot = screenshot(d, *w);
            if (shot && shot->width == 1280 && shot->height == 720 && hud(*shot)) break;
        }
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(w.has_value()) << client.stderr_text();
    ASSERT_TRUE(shot.has_value());
    ASSERT_TRUE(shot->width == 1280 && shot->height == 720);
    EXPECT_TRUE(shot->write_png(binary_dir() / "artefacts" / "hud_screen.png"));
    // Text inside the HUD's dark boxes, where the layout puts it.
    EXPECT_GT(shot->text_pixels(28, 23, 200, 20), 100) << "player name";
    EXPECT_GT(shot->text_pixels(28, 48, 160, 12), 40) << "level and class";
    EXPECT_GT(shot->text_pixels(1050, 22, 100, 18), 60) << "zone label";
    EXPECT_GT(shot->text_pixels(1050, 52, 100, 12), 20) << "time and weather";
    EXPECT_GT(shot->text_pixels(490, 10, 300, 18), 20) << "compass letters";
    EXPECT_GT(shot->text_pixels(1130, 96, 60, 18), 30) << "radar title";
    EXPECT_GT(shot->text_pixels(520, 630, 480, 16), 150) << "window buttons";
    EXPECT_GT(shot->text_pixels(380, 677, 500, 24), 200) << "hot-bar captions";
    EXPECT_GT(shot->text_pixels(16, 162, 200, 14), 30) << "status line";

    close_window(d, *w);
    auto status = client.wait(kExitTimeout);
    XCloseDisplay(d);
    EXPECT_EQ(status, 0) << "signal " << client.signalled() << "\n" << client.stderr_text();
}
