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
#include "x_client.hpp"
// clang-format on

#include <regex>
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

}  // namespace
}  // namespace ov
