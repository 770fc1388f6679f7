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

// Real processes and a real X server: these waits are wall-clock time-outs, not pacing; a step
// of a client already in the world, on two busy cores. Starting and ending take the shared
// kStartTimeout and kExitTimeout.
constexpr auto kStepTimeout = 120s;

// Opens the chat line, types the text and sends it.
void say(DemoSession& demo, std::string_view text) {
    demo.key(XK_Return);
    demo.keys(text);
    demo.key(XK_Return);
}

// Chat box rows (of the 1280 x 720 layout) that hold text.
int chat_rows_with_text(const Screenshot& s) {
    int rows = 0;
    for (int j = 0; j < 10; ++j) rows += s.text_pixels(24, 475 + 15 * j, 460, 12) > 30;
    return rows;
}

TEST(DemoCommands, TypedSpeechTheTargetsAnswersAndTheSitButtonReachTheDemoServers) {
    DemoSession demo;
    ASSERT_TRUE(demo.start());
    ASSERT_TRUE(demo.wait_for_log("placed at (", kStartTimeout)) << demo.client_log() << "\nservers:\n"
                                                                 << demo.servers_stderr();
    ASSERT_TRUE(demo.wait_for_window(kStepTimeout));
    ASSERT_TRUE(demo.focus_window()) << demo.client_log();
    // The zone server received a request of this opcode and size once.
    auto received_once = [&](const char* what) {
        return wait_until([&] { return demo.servers_count(what) == 1; }, kStepTimeout);
    };

    // A plain line: one channel message of 148 header bytes, "hello" and its NUL.
    say(demo, "hello");
    EXPECT_TRUE(received_once("zone  <- 0x1004 (154 B)")) << demo.servers_stdout();
    // The warden targeted by name: the server confirms, the client considers him, he answers.
    say(demo, "/target warden");
    EXPECT_TRUE(received_once("zone  <- 0x65ca (28 B)")) << demo.servers_stdout();
    // "Hail, Warden Hale" on the say channel; and a roll of the dice.
    say(demo, "/hail");
    EXPECT_TRUE(received_once("zone  <- 0x1004 (166 B)")) << demo.servers_stdout();
    say(demo, "/random 1 20");
    EXPECT_TRUE(received_once("zone  <- 0x5534 (8 B)")) << demo.servers_stdout();

    // The hot bar's fourth button is Sit/Stand: the player sits.
    const auto bar = screens::HotbarLayout::of(1280, 720);
    demo.click(static_cast<int>(bar.button_x(3) + bar.P / 2), static_cast<int>(bar.y + bar.P / 2));
    EXPECT_TRUE(received_once("zone  <- 0x7c32 (8 B)")) << demo.servers_stdout();
    // The client logs a request just after sending it, so on busy cores the servers may have
    // printed it first: the lines are waited for too.
    EXPECT_TRUE(demo.wait_for_log("channel message: channel=8 target=\"\" bytes=5", kStepTimeout)) << demo.client_log();
    EXPECT_TRUE(demo.wait_for_log("posture request: pose=110", kStepTimeout)) << demo.client_log();

    // The chat box with the echo, the warden's regard and answer and the roll.
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return chat_rows_with_text(s) == 10; }, kStepTimeout));
    ASSERT_TRUE(demo.last.has_value());
    demo.keep("demo_commands_chat.png");

    const auto status = demo.close(kExitTimeout);
    EXPECT_EQ(status, 0) << "signal " << demo.client->signalled() << "\n" << demo.client_log();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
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
    DemoSession demo;
    // In the world once placed there, with the window found and given the keyboard.
    auto in_world = [&] {
        if (!demo.wait_for_log("placed at (", kStartTimeout)) return false;
        return demo.wait_for_window(kStepTimeout) && demo.focus_window();
    };
    const auto shows = [&](const Pictures::Ready& ready) { return demo.wait_for(ready, kStepTimeout); };
    ASSERT_TRUE(demo.start());
    ASSERT_TRUE(in_world()) << demo.client_log() << "\nservers:\n" << demo.servers_stderr();

    // A right press on the hot bar's empty ninth button opens the picker for it (570 x 470).
    const auto bar = screens::HotbarLayout::of(1280, 720);
    const int slot_x = static_cast<int>(bar.button_x(8) + bar.P / 2), slot_y = static_cast<int>(bar.y + bar.P / 2);
    demo.click(slot_x, slot_y, Button3);
    auto picker = [](const Screenshot& s) { return window_at(s, 355, 125, 570); };
    ASSERT_TRUE(shows(picker)) << demo.client_log();
    demo.keep("hotbar_picker.png");

    // "Create / Edit Social": the editor (600 x 492) on the first free social, named and filled.
    demo.click(355 + 100, 125 + 410);
    auto editor = [](const Screenshot& s) { return window_at(s, 340, 114, 600); };
    ASSERT_TRUE(shows(editor)) << demo.client_log();
    demo.keys("herald");
    for (const char* line : {"/say one", "/pause 20", "/say two"}) {
        demo.key(XK_Tab);
        demo.keys(line);
    }
    EXPECT_TRUE(shows([&](const Screenshot& s) {
        return editor(s) && s.text_pixels(368, 114 + 67 + 3 * 53, 120, 14) > 20;
    })) << "the third line typed";
    demo.keep("social_editor.png");
    demo.chord(XK_Control_L, XK_Return);
    ASSERT_TRUE(shows([&](const Screenshot& s) { return !editor(s); })) << "Control+Enter saves and closes it";

    // The button says the two lines two seconds apart; the crier repeats each.
    demo.click(slot_x, slot_y);
    ASSERT_TRUE(wait_until([&] { return heard(demo.servers_stderr()).size() == 2; }, kStepTimeout))
        << demo.servers_stderr();
    auto said = heard(demo.servers_stderr());
    EXPECT_EQ(said[0].first, "one");
    EXPECT_EQ(said[1].first, "two");
    EXPECT_GE(said[1].second, 1.9) << "the pause of 20 tenths";

    // The actions window (Alt+M) on its Socials tab lists the new social.
    demo.chord(XK_Alt_L, XK_m);
    auto actions = [](const Screenshot& s) { return window_at(s, 430, 182, 420); };
    ASSERT_TRUE(shows(actions)) << demo.client_log();
    demo.click(430 + 20 + 95 + 45, 182 + 34 + 13);
    // Its picture once the Socials tab is the selected one (its button dark gold, Combat's not).
    auto socials_tab = [&](const Screenshot& s) {
        return actions(s) && s.at(550, 221).r > 90 && s.at(455, 221).r < 70;
    };
    if (shows(socials_tab)) demo.keep("actions_window.png");

    EXPECT_EQ(demo.close(kExitTimeout), 0) << demo.client_log();
    std::ifstream file(demo.install.dir / "settings.json");
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("/pause 20"), std::string::npos) << text.str();

    // After a restart the button still holds the social.
    ASSERT_TRUE(demo.relaunch() && in_world()) << demo.client_log();
    demo.click(slot_x, slot_y);
    EXPECT_TRUE(wait_until([&] { return heard(demo.servers_stderr()).size() == 4; }, kStepTimeout))
        << demo.servers_stderr() << "\nclient:\n"
        << demo.client_log();
    EXPECT_EQ(demo.close(kExitTimeout), 0) << demo.client_log();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

}  // namespace
}  // namespace ov
