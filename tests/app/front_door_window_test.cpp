// The front door end to end: the real client under a private X server, against the scripted
// login, world and zone servers on loopback. Keys typed into its window log in; Enter picks the
// server, then the character (Escape goes back to the servers once on the way), and the client
// enters the world. A screenshot of every step is kept in the build tree
// (artefacts/front_door_*.png).
// clang-format off
#include "demo_client.hpp"  // first: Xlib's macros must meet GoogleTest in the right order
// clang-format on

#include <thread>

#include "net/crypto.hpp"
#include "net/login.hpp"
#include "support/scripted_servers.hpp"

namespace {

using namespace ov;
using namespace ov::test::x;
using namespace std::chrono_literals;

// Real processes, a real X server and real sockets: wall-clock time-outs, not pacing, generous
// enough for a sanitized client on two busy cores.
constexpr auto kStepTimeout = 180s;
constexpr auto kExitTimeout = 60s;

struct Session {
    DemoAssets assets;
    test::ScriptedServers servers;
    test::Xvfb x;
    std::optional<test::Process> client;
    Display* d = nullptr;
    std::optional<Window> w;

    Session() {
        if (!assets.ok || !x.ok()) return;
        client.emplace(
            binary_dir() / "ov_client", std::vector<std::string>{assets.zone(), assets.model()},
            std::vector<std::string>{"DISPLAY=" + x.display(), "NO_UPDATE=1", "LOGIN_ADDR=" + servers.login_address(),
                                     "OV_LOG=info,ov_client::window=debug", without_leak_check()},
            std::vector<std::string>{"WAYLAND_DISPLAY", "OV_USER", "OV_PASS", "OV_CHAR", "AUTO_LOGIN", "WORLD_ADDR",
                                     "ZONE_HOST", "SERVER_MATCH"});
        d = XOpenDisplay(x.display().c_str());
    }
    ~Session() {
        if (d) XCloseDisplay(d);
    }

    // Answers the servers and looks at the window until `done` holds for a picture of the full
    // window (and the client's log, when asked), or the step times out.
    template <class Done>
    std::optional<Screenshot> until(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
        while (std::chrono::steady_clock::now() < deadline && client->running()) {
            servers.pump(std::chrono::milliseconds(20));
            if (!w) w = find_window(d, "ov_client");
            if (!w) continue;
            auto shot = screenshot(d, *w);
            if (shot && shot->width == 1280 && shot->height == 720 && done(*shot)) return shot;
        }
        return std::nullopt;
    }
    bool logged(std::string_view text) const { return client->stderr_text().find(text) != std::string::npos; }
    std::size_t times_logged(std::string_view text) const {
        const std::string log = client->stderr_text();
        std::size_t n = 0;
        for (auto at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
        return n;
    }
    bool received(test::Role role, std::uint16_t opcode) const {
        for (const auto& r : servers.requests())
            if (r.role == role && r.packet.opcode == opcode) return true;
        return false;
    }
    // Gives the window the keyboard and waits until the client says it holds it: the window
    // library takes the focus a while after the X server gives it, and drops keys until then.
    bool focused() {
        focus(d, *w);
        return until([&](const Screenshot&) {
                   const std::string log = client->stderr_text();
                   const auto last = log.rfind("keyboard focus ");
                   return last != std::string::npos && log.compare(last, 21, "keyboard focus gained") == 0;
               })
            .has_value();
    }
    // Frames drawn after the state changed, before a picture is kept (nothing is checked on it).
    void settle() {
        for (int i = 0; i < 10; ++i) {
            servers.pump(std::chrono::milliseconds(20));
            std::this_thread::sleep_for(20ms);
        }
    }
};

TEST(FrontDoorWindow, TypedLoginServerAndCharacterChoiceEnterTheWorld) {
    Session s;
    ASSERT_TRUE(s.assets.ok);
    ASSERT_TRUE(s.x.ok());
    ASSERT_TRUE(s.client && s.client->started());
    ASSERT_NE(s.d, nullptr);
    const fs::path out = binary_dir() / "artefacts";

    // The login screen, its account box empty.
    auto login = s.until([](const Screenshot& p) { return p.text_pixels(459, 348, 80, 18) > 40; });
    ASSERT_TRUE(login) << s.client->stderr_text();
    EXPECT_EQ(login->text_pixels(500, 376, 280, 20), 0);

    ASSERT_TRUE(s.focused()) << s.client->stderr_text();
    type(s.d, *s.w, "tester");
    tap(s.d, *s.w, XK_Tab);
    type(s.d, *s.w, "pw42");
    // The account shows as typed, the password as four stars.
    auto typed = s.until([](const Screenshot& p) {
        return p.text_pixels(466, 376, 60, 18) > 40 && p.text_pixels(466, 440, 30, 18) > 10;
    });
    ASSERT_TRUE(typed) << s.client->stderr_text();
    EXPECT_TRUE(typed->write_png(out / "front_door_login_typed.png"));

    tap(s.d, *s.w, XK_Return);
    auto servers = s.until([&](const Screenshot& p) {
        return s.logged("server list: 2 server(s)") && p.text_pixels(450, 196, 300, 30) > 40;
    });
    ASSERT_TRUE(servers) << s.client->stderr_text();
    s.settle();
    if (auto again = screenshot(s.d, *s.w)) servers = again;
    EXPECT_TRUE(servers->write_png(out / "front_door_server_list.png"));
    // The login server got the account typed (its credentials block holds both fields).
    bool credentials = false;
    for (const auto& r : s.servers.requests())
        if (r.role == test::Role::Login && r.packet.opcode == 0x0002)
            credentials = r.packet.payload == login::build_login_payload("tester", "pw42", crypto::kBuiltInKey);
    EXPECT_TRUE(credentials);

    // The scripted list offers another server first: Down moves to the test server.
    tap(s.d, *s.w, XK_Down);
    tap(s.d, *s.w, XK_Return);
    auto characters = s.until([&](const Screenshot&) { return s.logged("account has 2 character(s)"); });
    ASSERT_TRUE(characters) << s.client->stderr_text();
    s.settle();
    if (auto again = screenshot(s.d, *s.w)) characters = again;
    EXPECT_TRUE(characters->write_png(out / "front_door_character_select.png"));
    EXPECT_TRUE(s.received(test::Role::Login, 0x000d)) << "the play request for the chosen server";

    // Down selects the second character; Escape goes back to the servers through a fresh login,
    // which keeps the selection for the next character list.
    tap(s.d, *s.w, XK_Down);
    tap(s.d, *s.w, XK_Escape);
    auto again_servers = s.until([&](const Screenshot& p) {
        return s.times_logged("server list: 2 server(s)") == 2 && p.text_pixels(450, 196, 300, 30) > 40;
    });
    ASSERT_TRUE(again_servers) << s.client->stderr_text();
    tap(s.d, *s.w, XK_Down);
    tap(s.d, *s.w, XK_Return);
    auto again_characters =
        s.until([&](const Screenshot&) { return s.times_logged("account has 2 character(s)") == 2; });
    ASSERT_TRUE(again_characters) << s.client->stderr_text();
    // The list is in: the client is at the character choice from the frame that logged it.
    tap(s.d, *s.w, XK_Return);
    auto world = s.until([&](const Screenshot&) { return s.received(test::Role::Zone, 0x0322); });
    ASSERT_TRUE(world) << s.client->stderr_text();
    EXPECT_TRUE(s.logged("world: entering as 'Carla'")) << s.client->stderr_text();
    s.settle();
    if (auto again = screenshot(s.d, *s.w)) world = again;
    EXPECT_TRUE(world->write_png(out / "front_door_in_world.png"));

    close_window(s.d, *s.w);
    const auto status = s.client->wait(kExitTimeout);
    EXPECT_EQ(status, 0) << "signal " << s.client->signalled() << "\n" << s.client->stderr_text();
}

// Enter on an empty login screen walks the zone without a server; in world Enter opens the chat
// line, typing shows in the chat box, Escape closes the line without quitting, and F10 hides the
// interface.
TEST(FrontDoorWindow, EnterWithoutAnAccountWalksOfflineWhereTheChatLineTakesTypingAndF10HidesTheInterface) {
    Session s;
    ASSERT_TRUE(s.assets.ok);
    ASSERT_TRUE(s.x.ok());
    ASSERT_TRUE(s.client && s.client->started());
    ASSERT_NE(s.d, nullptr);
    const fs::path out = binary_dir() / "artefacts";

    auto login = s.until([](const Screenshot& p) { return p.text_pixels(459, 348, 80, 18) > 40; });
    ASSERT_TRUE(login) << s.client->stderr_text();
    ASSERT_TRUE(s.focused()) << s.client->stderr_text();
    tap(s.d, *s.w, XK_Return);
    // The HUD's player panel names the phase under it.
    auto world = s.until([](const Screenshot& p) { return p.text_pixels(14, 14, 288, 160) > 200; });
    ASSERT_TRUE(world) << s.client->stderr_text();
    EXPECT_FALSE(s.logged("connecting as")) << "no connection without an account";
    s.settle();
    if (auto again = screenshot(s.d, *s.w)) world = again;
    const int chat_box_before = world->text_pixels(20, 474, 468, 156);

    tap(s.d, *s.w, XK_Return);
    type(s.d, *s.w, "hello there");
    auto typed = s.until([&](const Screenshot& p) { return p.text_pixels(20, 474, 468, 156) > chat_box_before + 60; });
    ASSERT_TRUE(typed) << s.client->stderr_text();
    s.settle();
    if (auto again = screenshot(s.d, *s.w)) typed = again;
    EXPECT_TRUE(typed->write_png(out / "front_door_offline_chat_line.png"));

    // Escape closes the line, not the client.
    tap(s.d, *s.w, XK_Escape);
    auto closed =
        s.until([&](const Screenshot& p) { return p.text_pixels(20, 474, 468, 156) <= chat_box_before + 10; });
    EXPECT_TRUE(closed) << s.client->stderr_text();
    EXPECT_TRUE(s.client->running());

    // F10 hides the interface: the player panel goes with it.
    tap(s.d, *s.w, XK_F10);
    auto hidden = s.until([](const Screenshot& p) { return p.text_pixels(14, 14, 288, 160) < 20; });
    EXPECT_TRUE(hidden) << s.client->stderr_text();

    close_window(s.d, *s.w);
    const auto status = s.client->wait(kExitTimeout);
    EXPECT_EQ(status, 0) << "signal " << s.client->signalled() << "\n" << s.client->stderr_text();
}

}  // namespace
