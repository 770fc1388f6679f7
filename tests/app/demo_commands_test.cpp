// Speech and chat commands in the demo world, as a player uses them: the demo servers serve the
// demo scenario, the client logs in by itself under a private X server, and the player types a
// line, targets the warden, hails him, rolls the dice and presses the hot bar's Sit/Stand button.
// The servers must receive each request with the right bytes (their request log and their
// checks) and answer; the chat box with the echo and the answers is kept as a picture in the
// build tree.
// Xlib defines macros (Bool, None, Status) that break GoogleTest and the client's headers: they
// come first.
// clang-format off
#include <gtest/gtest.h>
#include "ui/hud_actions.hpp"
#include "demo_client.hpp"
// clang-format on

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "support/process.hpp"

namespace ov {
namespace {

using namespace std::chrono_literals;
using namespace test::x;

// Real processes and a real X server: these waits are wall-clock time-outs, not pacing.
constexpr auto kStartTimeout = 90s;
constexpr auto kStepTimeout = 30s;
constexpr auto kExitTimeout = 20s;

// The demo servers, with their request log ("zone  <- 0x1004 (154 B)", on standard output) sent
// to standard error beside their faults, where the test reads it; the login port is any free one.
struct DemoServers {
    test::Process process;
    explicit DemoServers(const std::string& scenario)
        : process("/bin/sh", {"-c", "exec \"$0\" \"$@\" 1>&2",
                              (binary_dir() / "tools" / "scripted_servers" / "scripted_servers").string(), "--scenario",
                              scenario, "--login-port", "0"}) {}
    std::string log() const { return process.stderr_text(); }
    /// The login server's address once the servers have said it.
    std::optional<std::string> login_address() const {
        std::smatch m;
        const std::string text = log();
        if (std::regex_search(text, m, std::regex("login (127\\.0\\.0\\.1:[0-9]+)"))) return m[1].str();
        return std::nullopt;
    }
    /// How many requests of this opcode and size the zone server has received.
    std::size_t received(const std::string& what) const {
        const std::string text = log();
        std::size_t n = 0;
        for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }
};

template <class Done>
bool wait_for(Done done, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline && !done()) std::this_thread::sleep_for(100ms);
    return done();
}

// Opens the chat line, types the text and sends it.
void say(Display* d, Window w, std::string_view text) {
    tap(d, w, XK_Return);
    type(d, w, text);
    tap(d, w, XK_Return);
}

// Chat box rows (of the 1280 x 720 layout) that hold text.
int chat_rows_with_text(const Screenshot& s) {
    int rows = 0;
    for (int j = 0; j < 10; ++j) rows += s.text_pixels(24, 475 + 15 * j, 460, 12) > 30;
    return rows;
}

TEST(DemoCommands, TypedSpeechTheTargetsAnswersAndTheSitButtonReachTheDemoServers) {
    DemoAssets assets;
    ASSERT_TRUE(assets.ok);
    InstalledClient install(assets);
    ASSERT_TRUE(install.ok);
    DemoServers servers((assets.dir.path() / "demo_scenario.json").string());
    ASSERT_TRUE(servers.process.started());
    ASSERT_TRUE(wait_for([&] { return servers.login_address().has_value(); }, kStepTimeout)) << servers.log();
    test::Xvfb x;
    ASSERT_TRUE(x.ok());
    test::Process client(install.program(), {},
                         {"DISPLAY=" + x.display(), "NO_UPDATE=1", "AUTO_LOGIN=1", "OV_USER=demo", "OV_PASS=demo",
                          "LOGIN_ADDR=" + *servers.login_address(), without_leak_check()},
                         {"WAYLAND_DISPLAY", "OV_CHAR", "SERVER_MATCH", "WORLD_ADDR", "ZONE_HOST"});
    ASSERT_TRUE(client.started());
    auto placed = [&] { return client.stderr_text().find("placed at (") != std::string::npos; };
    ASSERT_TRUE(wait_for(placed, kStartTimeout)) << client.stderr_text() << "\nservers:\n" << servers.log();

    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    std::optional<Window> w;
    ASSERT_TRUE(wait_for([&] { return (w = find_window(d, "ov_client")).has_value(); }, kStepTimeout));
    focus(d, *w);

    // A plain line: one channel message of 148 header bytes, "hello" and its NUL.
    say(d, *w, "hello");
    EXPECT_TRUE(wait_for([&] { return servers.received("zone  <- 0x1004 (154 B)") == 1; }, kStepTimeout))
        << servers.log();
    // The warden targeted by name: the server confirms, the client considers him, he answers.
    say(d, *w, "/target warden");
    EXPECT_TRUE(wait_for([&] { return servers.received("zone  <- 0x65ca (28 B)") == 1; }, kStepTimeout))
        << servers.log();
    // "Hail, Warden Hale" on the say channel; and a roll of the dice.
    say(d, *w, "/hail");
    EXPECT_TRUE(wait_for([&] { return servers.received("zone  <- 0x1004 (166 B)") == 1; }, kStepTimeout))
        << servers.log();
    say(d, *w, "/random 1 20");
    EXPECT_TRUE(wait_for([&] { return servers.received("zone  <- 0x5534 (8 B)") == 1; }, kStepTimeout))
        << servers.log();

    // The hot bar's fourth button is Sit/Stand: the player sits.
    const auto bar = screens::HotbarLayout::of(1280, 720);
    click(d, *w, static_cast<int>(bar.button_x(3) + bar.P / 2), static_cast<int>(bar.y + bar.P / 2));
    EXPECT_TRUE(wait_for([&] { return servers.received("zone  <- 0x7c32 (8 B)") == 1; }, kStepTimeout))
        << servers.log();
    const std::string log = client.stderr_text();
    EXPECT_NE(log.find("channel message: channel=8 target=\"\" bytes=5"), std::string::npos) << log;
    EXPECT_NE(log.find("posture request: pose=110"), std::string::npos) << log;

    // The chat box with the echo, the warden's regard and answer and the roll.
    std::optional<Screenshot> shot;
    EXPECT_TRUE(wait_for(
        [&] {
            shot = screenshot(d, *w);
            return shot && shot->width == 1280 && chat_rows_with_text(*shot) == 10;
        },
        kStepTimeout));
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(shot->write_png(binary_dir() / "artefacts" / "demo_commands_chat.png"));

    close_window(d, *w);
    const auto status = client.wait(kExitTimeout);
    XCloseDisplay(d);
    EXPECT_EQ(status, 0) << "signal " << client.signalled() << "\n" << client.stderr_text();
    EXPECT_EQ(servers.log().find("WRONG BYTES"), std::string::npos) << servers.log();
}

// How many seconds after the line before it the demo's crier heard a say, by its text; the
// first line of a session reads as 0.
std::vector<std::pair<std::string, double>> heard(const std::string& log) {
    std::vector<std::pair<std::string, double>> out;
    const std::regex line("socials: heard '([^']*)' (first line|([0-9.]+) s after the last line)");
    for (std::sregex_iterator it(log.begin(), log.end(), line), end; it != end; ++it)
        out.emplace_back((*it)[1].str(), (*it)[3].matched ? std::stod((*it)[3].str()) : 0.0);
    return out;
}

TEST(DemoCommands, ASocialMadeInTheEditorIsSaidLineByLineAndKeptAcrossARestart) {
    DemoAssets assets;
    ASSERT_TRUE(assets.ok);
    InstalledClient install(assets);
    ASSERT_TRUE(install.ok);
    DemoServers servers((assets.dir.path() / "demo_scenario.json").string());
    ASSERT_TRUE(servers.process.started());
    ASSERT_TRUE(wait_for([&] { return servers.login_address().has_value(); }, kStepTimeout)) << servers.log();
    test::Xvfb x;
    ASSERT_TRUE(x.ok());
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    std::optional<test::Process> client;
    std::optional<Window> w;
    auto start = [&] {
        client.emplace(
            install.program(), std::vector<std::string>{},
            std::vector<std::string>{"DISPLAY=" + x.display(), "NO_UPDATE=1", "AUTO_LOGIN=1", "OV_USER=demo",
                                     "OV_PASS=demo", "LOGIN_ADDR=" + *servers.login_address(), without_leak_check()},
            std::vector<std::string>{"WAYLAND_DISPLAY", "OV_CHAR", "SERVER_MATCH", "WORLD_ADDR", "ZONE_HOST"});
        if (!client->started()) return false;
        const auto placed = [&] { return client->stderr_text().find("placed at (") != std::string::npos; };
        if (!wait_for(placed, kStartTimeout)) return false;
        w.reset();
        if (!wait_for([&] { return (w = find_window(d, "ov_client")).has_value(); }, kStepTimeout)) return false;
        focus(d, *w);
        return true;
    };
    std::optional<Screenshot> last;
    const Pictures shows(d, client, w, last, kStepTimeout);
    const Keep keep{last};
    ASSERT_TRUE(start()) << client->stderr_text() << "\nservers:\n" << servers.log();

    // A right press on the hot bar's empty ninth button opens the picker for it (570 x 470).
    const auto bar = screens::HotbarLayout::of(1280, 720);
    const int slot_x = static_cast<int>(bar.button_x(8) + bar.P / 2), slot_y = static_cast<int>(bar.y + bar.P / 2);
    press(d, *w, slot_x, slot_y, Button3);
    auto picker = [](const Screenshot& s) { return window_at(s, 355, 125, 570); };
    ASSERT_TRUE(shows(picker)) << client->stderr_text();
    keep("hotbar_picker.png");

    // "Create / Edit Social": the editor (600 x 492) on the first free social, named and filled.
    click(d, *w, 355 + 100, 125 + 410);
    auto editor = [](const Screenshot& s) { return window_at(s, 340, 114, 600); };
    ASSERT_TRUE(shows(editor)) << client->stderr_text();
    type(d, *w, "herald");
    for (const char* line : {"/say one", "/pause 20", "/say two"}) {
        tap(d, *w, XK_Tab);
        type(d, *w, line);
    }
    EXPECT_TRUE(shows([&](const Screenshot& s) {
        return editor(s) && s.text_pixels(368, 114 + 67 + 3 * 53, 120, 14) > 20;
    })) << "the third line typed";
    keep("social_editor.png");
    chord(d, *w, XK_Control_L, XK_Return);
    ASSERT_TRUE(shows([&](const Screenshot& s) { return !editor(s); })) << "Control+Enter saves and closes it";

    // The button says the two lines two seconds apart; the crier repeats each.
    click(d, *w, slot_x, slot_y);
    ASSERT_TRUE(wait_for([&] { return heard(servers.log()).size() == 2; }, kStepTimeout)) << servers.log();
    auto said = heard(servers.log());
    EXPECT_EQ(said[0].first, "one");
    EXPECT_EQ(said[1].first, "two");
    EXPECT_GE(said[1].second, 1.9) << "the pause of 20 tenths";

    // The actions window (Alt+M) on its Socials tab lists the new social.
    chord(d, *w, XK_Alt_L, XK_m);
    auto actions = [](const Screenshot& s) { return window_at(s, 430, 182, 420); };
    ASSERT_TRUE(shows(actions)) << client->stderr_text();
    click(d, *w, 430 + 20 + 95 + 45, 182 + 34 + 13);
    // Its picture once the Socials tab is the selected one (its button dark gold, Combat's not).
    auto socials_tab = [&](const Screenshot& s) {
        return actions(s) && s.at(550, 221).r > 90 && s.at(455, 221).r < 70;
    };
    if (shows(socials_tab)) keep("actions_window.png");

    close_window(d, *w);
    EXPECT_EQ(client->wait(kExitTimeout), 0) << client->stderr_text();
    std::ifstream file(install.dir / "settings.json");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("/pause 20"), std::string::npos) << text.str();

    // After a restart the button still holds the social.
    ASSERT_TRUE(start()) << client->stderr_text();
    click(d, *w, slot_x, slot_y);
    EXPECT_TRUE(wait_for([&] { return heard(servers.log()).size() == 4; }, kStepTimeout)) << servers.log();
    close_window(d, *w);
    EXPECT_EQ(client->wait(kExitTimeout), 0) << client->stderr_text();
    XCloseDisplay(d);
    EXPECT_EQ(servers.log().find("WRONG BYTES"), std::string::npos) << servers.log();
}

}  // namespace
}  // namespace ov
