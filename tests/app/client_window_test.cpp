// Runs the real client under a private X server: it must open its window, present frames of its
// clear colour with the login screen over it, show character select and creation in their test
// modes (screenshots of the three are kept in the build tree) and answer clicks on them,
// close through the window manager protocol with exit status 0, and end start-up with the right
// word when something is missing.
// Xlib defines macros (Bool, None, Status) that break GoogleTest: it must come first.
// clang-format off
#include <gtest/gtest.h>
#include "demo_client.hpp"
// clang-format on

#include <fstream>
#include <thread>

#include "settings/settings.hpp"
#include "support/process.hpp"
#include "support/scripted_servers.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace ov;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using namespace test::x;

// The front door's clear colour, linear (0.006, 0.006, 0.008), through the default grading
// (exposure, filmic curve, contrast) into the sRGB picture: (4, 4, 6). Sky blue or black are not.
bool front_door_clear(const Rgb& p) { return p.r >= 3 && p.r <= 5 && p.g == p.r && p.b >= 5 && p.b <= 7; }

TEST(ClientWindow, ShowsTheClearColourAndClosesWithStatusZero) {
    DemoAssets assets;
    ASSERT_TRUE(assets.ok);
    test::Xvfb x;
    ASSERT_TRUE(x.ok());
    // No crowd models installed.
    test::TempDir no_models("ov-no-chars");
    test::Process client(
        binary_dir() / "ov_client", {assets.zone(), assets.model()},
        {"DISPLAY=" + x.display(), "NO_UPDATE=1", "CHARS_DIR=" + no_models.path().string(), without_leak_check()},
        {"WAYLAND_DISPLAY"});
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
    Pictures(d, client, w, shot)(clear);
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
    // The start-up crowd's four races were tried, each missing one with its warning.
    for (const char* code : {"hum", "dwm", "ske", "daf"})
        EXPECT_NE(client.stderr_text().find("warning ov_client: crowd race '" + std::string(code) + "' (\"" +
                                            (no_models / code).string() + ".gltf\"): open gltf: No such file"),
                  std::string::npos)
            << code << "\n"
            << client.stderr_text();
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
    Pictures(d, client, w, shot)(drawn);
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

// The client started under a private X server with the demo assets and extra environment, its
// picture taken once `ready` holds (or the start time-out passes), then closed through the window
// manager. The picture is kept as artefacts/<png>.
struct FrontDoorShot {
    std::optional<Screenshot> shot;
    std::optional<int> status;
    std::string stderr_text;
};

template <class Ready>
FrontDoorShot shoot(const std::vector<std::string>& env, const std::string& png, Ready ready) {
    FrontDoorShot out;
    DemoAssets assets;
    if (!assets.ok) return out;
    test::Xvfb x;
    if (!x.ok()) return out;
    // The previews load the sample characters' race models from the demo's character folder.
    std::vector<std::string> vars{"DISPLAY=" + x.display(), "NO_UPDATE=1",
                                  "CHARS_DIR=" + (assets.dir / "chars").string(), without_leak_check()};
    vars.insert(vars.end(), env.begin(), env.end());
    test::Process client(binary_dir() / "ov_client", {assets.zone(), assets.model()}, vars,
                         {"WAYLAND_DISPLAY", "OV_USER", "OV_PASS", "AUTO_LOGIN"});
    if (!client.started()) return out;
    Display* d = XOpenDisplay(x.display().c_str());
    if (!d) return out;
    std::optional<Window> w;
    Pictures(d, client, w, out.shot)(ready);
    if (out.shot) out.shot->write_png(binary_dir() / "artefacts" / png);
    if (w) close_window(d, *w);
    out.status = client.wait(kExitTimeout);
    XCloseDisplay(d);
    out.stderr_text = client.stderr_text();
    return out;
}

TEST(ClientWindow, CharacterSelectShowsTheSampleRoster) {
    // The title, the first row's name and the details panel's name: all drawn once the screen is.
    auto drawn = [](const Screenshot& s) {
        return s.text_pixels(460, 24, 360, 36) > 300 && s.text_pixels(130, 100, 150, 24) > 60 &&
               s.text_pixels(760, 108, 180, 28) > 60 && s.warm_pixels(704, 204, 286, 358) > 200;
    };
    const FrontDoorShot run = shoot({"FAKE_CHARSEL=1"}, "character_select.png", drawn);
    ASSERT_TRUE(run.shot.has_value()) << run.stderr_text;
    const Screenshot& s = *run.shot;
    ASSERT_TRUE(s.width == 1280 && s.height == 720);
    EXPECT_GT(s.text_pixels(460, 24, 360, 36), 300) << "title";
    for (int i = 0; i < 3; ++i) EXPECT_GT(s.text_pixels(130, 100 + 62 * i, 150, 24), 40) << "row " << i;
    EXPECT_EQ(s.text_pixels(130, 100 + 62 * 3, 150, 24), 0) << "no fourth row";
    EXPECT_GT(s.text_pixels(760, 108, 180, 28), 60) << "details name";
    EXPECT_GT(s.text_pixels(680, 140, 340, 60), 100) << "level, location and deity lines";
    EXPECT_GT(s.text_pixels(560, 630, 580, 26), 60) << "ENTER WORLD";
    EXPECT_GT(s.text_pixels(130, 636, 170, 24), 40) << "NEW CHARACTER";
    // The first sample's race model in the preview image, 286.4 x 358 at (703.8, 204), and
    // nowhere else.
    EXPECT_GT(s.warm_pixels(704, 204, 286, 358), 200) << "preview";
    EXPECT_EQ(s.warm_pixels(534, 204, 160, 358), 0) << "left of the preview";
    EXPECT_EQ(run.status, 0) << run.stderr_text;
}

TEST(ClientWindow, CreationShowsTheSampleDraft) {
    auto drawn = [](const Screenshot& s) {
        return s.text_pixels(440, 28, 400, 40) > 300 && s.text_pixels(832, 160, 100, 240) > 200 &&
               s.warm_pixels(527, 132, 226, 282) > 200;
    };
    const FrontDoorShot run = shoot({"FAKE_CREATE=1"}, "character_creation.png", drawn);
    ASSERT_TRUE(run.shot.has_value()) << run.stderr_text;
    const Screenshot& s = *run.shot;
    ASSERT_TRUE(s.width == 1280 && s.height == 720);
    EXPECT_GT(s.text_pixels(440, 28, 400, 40), 300) << "title";
    EXPECT_GT(s.text_pixels(100, 128, 120, 20), 40) << "the typed name";
    EXPECT_GT(s.text_pixels(150, 186, 250, 24), 40) << "race value";
    EXPECT_GT(s.text_pixels(832, 160, 100, 240), 200) << "attribute names";
    EXPECT_GT(s.text_pixels(560, 450, 160, 24), 20) << "face value";
    EXPECT_GT(s.text_pixels(880, 612, 260, 24), 60) << "the create button's label";
    // The draft's model in the preview, 225.6 x 282 at (527.2, 132).
    EXPECT_GT(s.warm_pixels(527, 132, 226, 282), 200) << "preview";
    EXPECT_EQ(run.status, 0) << run.stderr_text;
}

// Whether roster row i (of the 1280 x 720 layout) has the selected row's warm fill.
bool row_selected(const Screenshot& s, int i) {
    const Rgb p = s.at(400, 96 + 62 * i + 40);
    return p.r > p.b + 15;
}

TEST(ClientWindow, CharacterSelectClicksReachTheScreens) {
    DemoAssets assets;
    ASSERT_TRUE(assets.ok);
    test::Xvfb x;
    ASSERT_TRUE(x.ok());
    test::Process client(binary_dir() / "ov_client", {assets.zone(), assets.model()},
                         {"DISPLAY=" + x.display(), "NO_UPDATE=1", "FAKE_CHARSEL=1", without_leak_check()},
                         {"WAYLAND_DISPLAY", "OV_USER", "OV_PASS", "AUTO_LOGIN"});
    ASSERT_TRUE(client.started());
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    std::optional<Window> w;
    std::optional<Screenshot> last;
    // Waits for a picture of the window that passes `ready`; false on time-out or exit.
    const Pictures wait_for(d, client, w, last);
    auto roster_shown = [](const Screenshot& s) { return s.text_pixels(460, 24, 360, 36) > 300; };
    auto prompt_shown = [](const Screenshot& s) {
        return s.text_pixels(520, 266, 240, 30) > 150 && s.text_pixels(460, 24, 360, 36) == 0;
    };

    ASSERT_TRUE(wait_for([&](const Screenshot& s) { return roster_shown(s) && row_selected(s, 0); }));
    click(d, *w, 414, 646);  // DELETE
    EXPECT_TRUE(wait_for(prompt_shown)) << "the delete prompt over the roster";
    if (last) last->write_png(binary_dir() / "artefacts" / "character_delete_prompt_client.png");
    // The third row lies beneath the prompt: its click is taken by the prompt. The pointer then
    // rests on DELETE CHARACTER until its hovered fill shows (a frame has taken the row's click),
    // CANCEL closes the prompt, and the first row is still the selected one.
    click(d, *w, 300, 240);
    const Rgb plain = last ? last->at(660, 424) : Rgb{};
    XWarpPointer(d, 0, *w, 0, 0, 0, 0, 880, 446);
    XFlush(d);
    EXPECT_TRUE(wait_for([&](const Screenshot& s) { return s.at(660, 424).r > plain.r + 10; }))
        << "DELETE CHARACTER hovered";
    click(d, *w, 500, 436);
    EXPECT_TRUE(wait_for(roster_shown)) << "the prompt closed";
    EXPECT_TRUE(last && row_selected(*last, 0) && !row_selected(*last, 2)) << "the covered row took no click";
    click(d, *w, 300, 240);
    EXPECT_TRUE(wait_for([](const Screenshot& s) { return row_selected(s, 2) && !row_selected(s, 0); }))
        << "the third row selected";
    click(d, *w, 200, 646);  // NEW CHARACTER
    EXPECT_TRUE(wait_for([](const Screenshot& s) { return s.text_pixels(832, 160, 100, 240) > 200; }))
        << "the creation screen's attribute names";

    if (w) close_window(d, *w);
    EXPECT_EQ(client.wait(kExitTimeout), 0) << client.stderr_text();
    XCloseDisplay(d);
}

// The options window over the login screen (OPEN_OPTIONS), at 1280 x 720: the window at (300, 60),
// tabs 128 apart from x 320 at y 98, rows from y 146 (44 apart on the Audio and Interface tabs),
// sliders from x 612.8, 231.2 wide; on Controls the second column's slots from (644, 172), 22 apart.
struct OptionsClient {
    test::Xvfb x;
    std::optional<test::Process> client;
    Display* d = nullptr;
    std::optional<Window> w;
    std::optional<Screenshot> last;

    OptionsClient(const DemoAssets& assets, const InstalledClient& installed, const std::string& tab) {
        if (!x.ok()) return;
        client.emplace(
            installed.program(), std::vector<std::string>{assets.zone(), assets.model()},
            window_test_env({"DISPLAY=" + x.display(), "NO_UPDATE=1", "OPEN_OPTIONS=" + tab, without_leak_check()}),
            std::vector<std::string>{"WAYLAND_DISPLAY", "OV_USER", "OV_PASS", "AUTO_LOGIN"});
        d = XOpenDisplay(x.display().c_str());
    }
    ~OptionsClient() {
        if (d) XCloseDisplay(d);
    }
    // Waits for a picture that passes `ready`; false on time-out or exit.
    bool wait_for(const Pictures::Ready& ready) { return Pictures(d, client, w, last)(ready); }
    void keep(const std::string& png) {
        if (last) last->write_png(binary_dir() / "artefacts" / png);
    }
    std::optional<int> quit() {
        if (w) close_window(d, *w);
        return client ? client->wait(kExitTimeout) : std::nullopt;
    }
};

bool options_tab_current(const Screenshot& s, int tab) {
    const Rgb p = s.at(320 + 128 * tab + 4, 124);
    return p.b > p.r + 40;
}
// The filled (blue) part of the first row's slider reaches x.
bool first_slider_reaches(const Screenshot& s, int x) { return s.at(x, 168).b > 150; }
int binding_green_pixels(const Screenshot& s, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += s.at(x, y).g > s.at(x, y).r + 40 && s.at(x, y).g > s.at(x, y).b + 40;
    return n;
}

// Waits for the settings file to pass `ok`.
template <class Ok>
bool settings_become(const fs::path& path, Ok ok) {
    const auto deadline = std::chrono::steady_clock::now() + kExitTimeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (ok(settings::Settings::load(path.string()))) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

TEST(ClientWindow, OptionsWindowChangesAreSavedOnCloseAndBindingsSurviveARestart) {
    DemoAssets assets;
    ASSERT_TRUE(assets.ok);
    InstalledClient installed(assets);
    ASSERT_TRUE(installed.ok);
    const fs::path file = installed.dir / "settings.json";
    {
        OptionsClient c(assets, installed, "2");
        ASSERT_TRUE(c.client && c.client->started() && c.d);
        // The Audio tab over the login screen, Master Volume at its 80%.
        ASSERT_TRUE(c.wait_for([](const Screenshot& s) {
            return options_tab_current(s, 2) && first_slider_reaches(s, 790) && s.text_pixels(313, 64, 80, 20) > 30;
        })) << c.client->stderr_text();
        c.keep("options_window.png");
        click(c.d, *c.w, 671, 168);  // a quarter along its track
        EXPECT_TRUE(c.wait_for([](const Screenshot& s) {
            return first_slider_reaches(s, 665) && !first_slider_reaches(s, 680);
        })) << "Master Volume at 25%";
        c.keep("options_window_changed.png");
        EXPECT_NE(settings::Settings::load(file.string()).master_vol, 25) << "saved only when the window closes";

        // Rebinding: Hail with the pointer, then Consider (the slot below) with the keyboard.
        click(c.d, *c.w, 893, 113);
        ASSERT_TRUE(c.wait_for([](const Screenshot& s) { return options_tab_current(s, 4); })) << "Controls";
        click(c.d, *c.w, 700, 397);
        EXPECT_TRUE(c.wait_for([](const Screenshot& s) { return binding_green_pixels(s, 871, 392, 80, 14) > 20; }))
            << "Hail waits for its key";
        ASSERT_TRUE(focus_and_wait(c.d, *c.w, *c.client)) << c.client->stderr_text();
        tap(c.d, *c.w, XK_j);
        EXPECT_TRUE(settings_become(file, [](const settings::Settings& s) { return s.keybinds.hail == "J"; }));
        tap(c.d, *c.w, XK_Down);
        tap(c.d, *c.w, XK_Return);
        EXPECT_TRUE(c.wait_for([](const Screenshot& s) { return binding_green_pixels(s, 871, 414, 80, 14) > 20; }))
            << "Consider waits for its key";
        tap(c.d, *c.w, XK_k);
        EXPECT_TRUE(c.wait_for([](const Screenshot& s) { return binding_green_pixels(s, 871, 380, 80, 50) == 0; }));
        c.keep("options_controls_rebound.png");

        tap(c.d, *c.w, XK_Escape);  // closes the window, saving and applying the settings
        EXPECT_TRUE(settings_become(file, [](const settings::Settings& s) {
            return s.master_vol == 25 && s.keybinds.hail == "J" && s.keybinds.consider == "K";
        }));
        EXPECT_TRUE(c.wait_for([](const Screenshot& s) { return s.text_pixels(440, 120, 400, 60) > 300; }))
            << "the login screen again";
        EXPECT_EQ(c.quit(), 0);
        EXPECT_NE(c.client->stderr_text().find("options closed: settings saved and applied (render scale 100%, "
                                               "volumes 25/"),
                  std::string::npos)
            << c.client->stderr_text();
    }
    {
        // After a restart the bindings and levels are the saved ones: a toggle changed now is
        // saved beside them.
        OptionsClient c(assets, installed, "4");
        ASSERT_TRUE(c.client && c.client->started() && c.d);
        ASSERT_TRUE(c.wait_for([](const Screenshot& s) { return options_tab_current(s, 4); }))
            << c.client->stderr_text();
        c.keep("options_controls_after_restart.png");
        click(c.d, *c.w, 765, 113);  // Interface
        ASSERT_TRUE(c.wait_for([](const Screenshot& s) { return options_tab_current(s, 3); }));
        auto show_fps_on = [](const Screenshot& s) {
            const Rgb p = s.at(618, 256);
            return p.g > p.r + 40;
        };
        EXPECT_TRUE(show_fps_on(*c.last));
        click(c.d, *c.w, 640, 256);  // Show FPS: off
        EXPECT_TRUE(c.wait_for([&](const Screenshot& s) { return !show_fps_on(s); }));
        ASSERT_TRUE(focus_and_wait(c.d, *c.w, *c.client)) << c.client->stderr_text();
        tap(c.d, *c.w, XK_Escape);
        EXPECT_TRUE(settings_become(file, [](const settings::Settings& s) {
            return !s.show_fps && s.master_vol == 25 && s.keybinds.hail == "J" && s.keybinds.consider == "K";
        }));
        EXPECT_EQ(c.quit(), 0);
    }
}

// The start-up test modes that need no server: the sample server list, a crowd around the player
// in the demo zone, and observer mode with a status file (kept as artefacts).
TEST(ClientWindow, ServerSelectShowsTheTwoSampleServers) {
    // Each row's server name, then no third row.
    auto drawn = [](const Screenshot& s) {
        return s.text_pixels(450, 200, 200, 24) > 60 && s.text_pixels(450, 274, 200, 24) > 60;
    };
    const FrontDoorShot run = shoot({"FAKE_SERVERSEL=1"}, "server_select.png", drawn);
    ASSERT_TRUE(run.shot.has_value()) << run.stderr_text;
    ASSERT_TRUE(run.shot->width == 1280 && run.shot->height == 720);
    EXPECT_TRUE(drawn(*run.shot));
    EXPECT_EQ(run.shot->text_pixels(450, 348, 200, 24), 0);
    EXPECT_EQ(run.status, 0) << run.stderr_text;
}

TEST(ClientWindow, TheFakeCrowdStandsAroundThePlayer) {
    DemoAssets assets;
    ASSERT_TRUE(assets.ok);
    auto hud = [](const Screenshot& s) { return s.text_pixels(380, 677, 44, 12) > 20; };
    const FrontDoorShot run = shoot({"AUTO_LOGIN=1", "FAKE_CROWD=8", "CHARS_DIR=" + (assets.dir / "chars").string()},
                                    "crowd_screen.png", hud);
    ASSERT_TRUE(run.shot.has_value()) << run.stderr_text;
    ASSERT_TRUE(run.shot->width == 1280 && run.shot->height == 720);
    EXPECT_TRUE(hud(*run.shot)) << run.stderr_text;
    EXPECT_GT(run.shot->text_pixels(512, 42, 120, 20), 40) << "the first of the crowd is targeted";
    EXPECT_EQ(run.status, 0) << run.stderr_text;
}

TEST(ClientWindow, ObserverModeShowsTheSpectatorHud) {
    test::TempDir dir("observer_window");
    const fs::path fleet = dir / "fleet.json";
    std::ofstream(fleet) << R"({"mentor_view": {"zone_short": "dunmere2", "status": "looting_corpse"},
        "bots": [{"name": "Ann", "zone_short": "dunmere2", "class": "Cleric", "level": 24, "hp_pct": 80,
                  "in_combat": true},
                 {"name": "Bo", "zone_short": "dunmere2", "class": "Wizard", "level": 22, "hp_pct": 35},
                 {"name": "Cy", "zone_short": "dunmere2", "level": 25, "online": false},
                 {"name": "Ed", "zone_short": "greywood", "level": 25},
                 {"name": "Di", "zone_short": "dunmere2", "class": "Rogue", "level": 23, "hp_pct": 60}]})";
    // The header's name and the party panel are drawn once the file has been read. The panel's
    // title is waited for too: before the read, the sand behind the third row's place counts as
    // light pixels.
    auto drawn = [](const Screenshot& s) {
        return s.text_pixels(28, 43, 120, 26) > 60 && s.text_pixels(16, 128, 224, 34) > 40 &&
               s.text_pixels(43, 164 + 2 * 29, 60, 16) > 10;
    };
    const FrontDoorShot run =
        shoot({"AUTO_LOGIN=1", "SPECTATE_TARGET=Ann", "SPECTATE_FLEET_FILE=" + fleet.string(), "FAKE_POSE=0,0,0,90"},
              "observer_screen.png", drawn);
    ASSERT_TRUE(run.shot.has_value()) << run.stderr_text;
    const Screenshot& s = *run.shot;
    ASSERT_TRUE(s.width == 1280 && s.height == 720);
    EXPECT_GT(s.text_pixels(28, 43, 120, 26), 60) << "the observed name";
    EXPECT_GT(s.text_pixels(1040, 24, 200, 22), 40) << "the zone label";
    EXPECT_GT(s.text_pixels(16, 128, 224, 34), 40) << "Fellowship";
    // Three rows: the offline member and the one in another zone are left out.
    for (int i = 0; i < 3; ++i) EXPECT_GT(s.text_pixels(43, 164 + 29 * i, 60, 16), 10) << "member " << i;
    EXPECT_EQ(s.text_pixels(380, 677, 44, 12), 0) << "no hot bar while observing";
    EXPECT_EQ(run.status, 0) << run.stderr_text;
}

TEST(ClientWindow, StartupFailuresEndWithTheirWord) {
    test::TempDir empty("client_empty");
    // No display at all, whatever SDL_VIDEODRIVER asks for: the build line is logged, then one
    // line says that no X server answers (with the window library's reason) and where to run.
    for (const char* driver : {static_cast<const char*>(nullptr), "x11", "wayland"}) {
        SCOPED_TRACE(driver ? driver : "(no SDL_VIDEODRIVER)");
        std::vector<std::string> env{"NO_UPDATE=1", "XDG_RUNTIME_DIR=" + empty.path().string()};
        std::vector<std::string> unset{"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
        if (driver)
            env.push_back(std::string("SDL_VIDEODRIVER=") + driver);
        else
            unset.emplace_back("SDL_VIDEODRIVER");
        test::Process client(binary_dir() / "ov_client", {(empty / "none.gltf").string()}, env, unset);
        auto status = client.wait(kExitTimeout);
        ASSERT_TRUE(status.has_value()) << client.stderr_text();
        EXPECT_NE(*status, 0);
        std::string err = client.stderr_text();
        auto build = err.find("ov-client build 20261001-260000");
        auto word = err.find("ov_client: window: no display: no X server answers (");
        ASSERT_NE(word, std::string::npos) << err;
        EXPECT_NE(build, std::string::npos) << err;
        EXPECT_LT(build, word);
        const std::string line = err.substr(word, err.find('\n', word) - word);
        EXPECT_NE(line.find("): start the client on an X11 desktop, or on a Wayland desktop with its XWayland"),
                  std::string::npos)
            << line;
        EXPECT_EQ(occurrences(err, "ov_client: window"), 1u) << "one line, said once\n" << err;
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
    Pictures(d, client, w, shot)(hud);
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

// The whole road against the scripted servers, whose new zone reports a sky for the start-up
// zone, at a time of day (none: the server never says, which is midday for the sky). Returns the
// first in-world picture whose sky column is shaded, or the last one taken.
struct SkyRun {
    std::optional<Screenshot> shot;
    std::optional<int> status;
    std::string log;
};

// A column of the sky between the compass and the horizon: how far its brightness spreads.
int sky_spread(const Screenshot& s) {
    int lo = 255 * 3, hi = 0;
    for (int y = 40; y < 240; y += 4) {
        const Rgb p = s.at(640, y);
        lo = std::min(lo, p.r + p.g + p.b);
        hi = std::max(hi, p.r + p.g + p.b);
    }
    return hi - lo;
}

SkyRun run_under_the_sky(std::optional<std::pair<std::uint8_t, std::uint8_t>> time, int wanted_spread) {
    SkyRun run;
    DemoAssets assets;
    if (!assets.ok) return run;
    test::Scenario sc;
    sc.characters = {{.name = "Bob"}};
    sc.zone_short = "dunmere2";
    sc.zone_long = "Dunmere Reach";
    test::ScriptedSpawn own;
    own.actor.spawn_id = 10;
    own.actor.name = "Bob";
    own.actor.race = 1;
    own.actor.size = 6.0f;
    own.actor.hp_pct = 100;
    sc.spawns = {own};
    sc.looks["dunmere2"] = test::ZoneLook{1, 2, {190, 205, 225}, 20.0f, 900.0f, 1.0f, 1000.0f};
    sc.time_of_day = time;
    test::ScriptedServers servers(sc);
    const InstalledClient installed(assets);
    if (!installed.ok) return run;
    test::Xvfb x;
    if (!x.ok()) return run;
    test::Process client(installed.program(), {assets.zone(), assets.model()},
                         {"DISPLAY=" + x.display(), "NO_UPDATE=1", "AUTO_LOGIN=1", "OV_USER=alice", "OV_PASS=secret",
                          "LOGIN_ADDR=" + servers.login_address(), "OV_SKY_DIR=" + (assets.dir.path() / "sky").string(),
                          without_leak_check()},
                         {"WAYLAND_DISPLAY"});
    if (!client.started()) return run;
    Display* d = XOpenDisplay(x.display().c_str());
    if (!d) return run;
    std::optional<Window> w;
    auto in_world = [](const Screenshot& s) { return s.text_pixels(380, 677, 44, 12) > 20; };  // the hot bar
    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline && client.running()) {
        servers.pump(std::chrono::milliseconds(20));
        if (!w) w = find_window(d, "ov_client");
        if (w) {
            run.shot = screenshot(d, *w);
            if (run.shot && run.shot->width == 1280 && run.shot->height == 720 && in_world(*run.shot) &&
                sky_spread(*run.shot) > wanted_spread)
                break;
        }
    }
    if (w) close_window(d, *w);
    run.status = client.wait(kExitTimeout);
    XCloseDisplay(d);
    run.log = client.stderr_text();
    return run;
}

TEST(ClientWindow, TheSkyOfTheZoneIsDrawnInWorld) {
    // Midday: the dome is blue, lighter towards the horizon, not the flat clear colour of the fog.
    const SkyRun day = run_under_the_sky(std::nullopt, 20);
    ASSERT_TRUE(day.shot.has_value()) << day.log;
    ASSERT_TRUE(day.shot->width == 1280 && day.shot->height == 720);
    EXPECT_TRUE(day.shot->write_png(binary_dir() / "artefacts" / "sky_screen.png"));
    EXPECT_GT(sky_spread(*day.shot), 20);
    const Rgb zenith = day.shot->at(640, 44), lower = day.shot->at(640, 236);
    EXPECT_GT(zenith.b, zenith.r + 30) << zenith.r << "," << zenith.g << "," << zenith.b;
    EXPECT_GT(lower.r + lower.g + lower.b, zenith.r + zenith.g + zenith.b);
    EXPECT_EQ(day.status, 0) << day.log;
    EXPECT_NE(day.log.find("sky: original-source dome and colour tracks loaded"), std::string::npos) << day.log;
    EXPECT_NE(day.log.find("sky 1, time type 2"), std::string::npos) << day.log;

    // Half past eleven at night: a dark sky with its stars.
    const SkyRun night = run_under_the_sky(std::pair<std::uint8_t, std::uint8_t>{23, 30}, 0);
    ASSERT_TRUE(night.shot.has_value()) << night.log;
    ASSERT_TRUE(night.shot->width == 1280 && night.shot->height == 720);
    EXPECT_TRUE(night.shot->write_png(binary_dir() / "artefacts" / "sky_night_screen.png"));
    const Rgb dark = night.shot->at(640, 44);
    EXPECT_LT(dark.r + dark.g + dark.b, 150) << dark.r << "," << dark.g << "," << dark.b;
    EXPECT_EQ(night.status, 0) << night.log;
    EXPECT_NE(night.log.find("world time 23:30"), std::string::npos) << night.log;
}

namespace {

// Pixels of a rectangle in the colour of an NPC's name plate (1, 0.55, 0.45): full red, well
// above the blue, which neither the sky nor the lit floor reach.
int npc_plate_pixels(const Screenshot& s, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb p = s.at(x, y);
            n += p.r > 240 && p.r - p.b > 50 && p.g > 100 && p.g < 225;
        }
    return n;
}

// Pixels that differ between two pictures of the same size within a rectangle.
int changed_pixels(const Screenshot& a, const Screenshot& b, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const Rgb p = a.at(x, y), q = b.at(x, y);
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24;
        }
    return n;
}

}  // namespace

// The actors the zone server lists come to the real client's screen: the player from behind,
// an NPC standing and one walking back and forth ahead of it, each with its name plate.
TEST(ClientWindow, TheActorsTheServerSendsAreDrawnAndWalk) {
    DemoAssets assets;
    ASSERT_TRUE(assets.ok);
    test::Scenario sc;
    sc.characters = {{.name = "Bob"}};
    sc.zone_short = "dunmere2";
    sc.zone_long = "Dunmere Reach";
    auto spawn = [](std::uint16_t id, const char* name, bool npc, std::uint32_t race, std::uint8_t gender, float x,
                    float y) {
        test::ScriptedSpawn s;
        s.actor.spawn_id = id;
        s.actor.name = name;
        s.actor.npc = npc;
        s.actor.race = race;
        s.actor.gender = gender;
        s.actor.size = 6.0f;
        s.actor.hp_pct = 100;
        s.actor.x = x;
        s.actor.y = y;
        s.actor.z = 3.75f;  // the model origin above the floor
        return s;
    };
    // Ahead of the player is +y; -x lies to its right.
    test::ScriptedSpawn walker = spawn(21, "Scout_Ilsa", true, 4, 1, -25.0f, 185.0f);
    walker.path = {{-25.0f, 185.0f, 3.75f}, {25.0f, 185.0f, 3.75f}};
    walker.speed = 8.0f;
    sc.spawns = {spawn(10, "Bob", false, 1, 0, 0.0f, 150.0f), spawn(20, "Warden_Hale", true, 1, 0, 12.0f, 172.0f),
                 walker};
    sc.looks["dunmere2"] = test::ZoneLook{1, 2, {190, 205, 225}, 20.0f, 900.0f, 1.0f, 1000.0f};
    test::ScriptedServers servers(sc);
    const InstalledClient installed(assets);
    ASSERT_TRUE(installed.ok);
    test::Xvfb x;
    ASSERT_TRUE(x.ok());
    test::Process client(installed.program(), {assets.zone(), assets.model()},
                         {"DISPLAY=" + x.display(), "NO_UPDATE=1", "AUTO_LOGIN=1", "OV_USER=alice", "OV_PASS=secret",
                          "LOGIN_ADDR=" + servers.login_address(), "OV_SKY_DIR=" + (assets.dir.path() / "sky").string(),
                          "CHARS_DIR=" + (assets.dir.path() / "chars").string(), without_leak_check()},
                         {"WAYLAND_DISPLAY"});
    ASSERT_TRUE(client.started());
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);

    std::optional<Window> w;
    std::optional<Screenshot> shot, later;
    // The world band between the player panel and the chat box, left of the buffs and radar.
    constexpr int kX = 200, kY = 150, kW = 900, kH = 300;
    auto in_world = [](const Screenshot& s) { return s.text_pixels(380, 677, 44, 12) > 20; };  // the hot bar
    auto last = std::chrono::steady_clock::now();
    auto step = [&] {
        servers.pump(std::chrono::milliseconds(20));
        const auto now = std::chrono::steady_clock::now();
        servers.walk(std::chrono::duration<float>(now - last).count());
        last = now;
    };
    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline && client.running()) {
        step();
        if (!w) w = find_window(d, "ov_client");
        if (!w) continue;
        shot = screenshot(d, *w);
        if (shot && shot->width == 1280 && shot->height == 720 && in_world(*shot) &&
            npc_plate_pixels(*shot, kX, kY, kW, kH) > 40)
            break;
    }
    ASSERT_TRUE(w.has_value()) << client.stderr_text();
    ASSERT_TRUE(shot.has_value());
    ASSERT_TRUE(shot->width == 1280 && shot->height == 720);
    EXPECT_TRUE(shot->write_png(binary_dir() / "artefacts" / "actors_screen.png"));
    EXPECT_GT(npc_plate_pixels(*shot, kX, kY, kW, kH), 40) << "the NPCs' name plates";
    // Later the walker stands elsewhere (it walks 8 units a second by the servers' clock).
    auto moved = [&](const Screenshot& s) {
        return s.width == 1280 && s.height == 720 && changed_pixels(*shot, s, kX, kY, kW, kH) > 200;
    };
    deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline && client.running()) {
        step();
        later = screenshot(d, *w);
        if (later && moved(*later)) break;
    }
    ASSERT_TRUE(later.has_value());
    ASSERT_TRUE(later->width == 1280 && later->height == 720);
    EXPECT_GT(changed_pixels(*shot, *later, kX, kY, kW, kH), 200) << "a walking NPC moves";

    close_window(d, *w);
    const auto status = client.wait(kExitTimeout);
    XCloseDisplay(d);
    EXPECT_EQ(status, 0) << "signal " << client.signalled() << "\n" << client.stderr_text();
}
