// The demo as scripts/demo.sh runs it, headless: the generator writes the demo content beside a
// link to the client, the demo servers serve its scenario on loopback, and the client logs in
// with AUTO_LOGIN under a private X server. It must enter the demo zone and be placed there (its
// log says both), draw the zone with the HUD and the chat over it (a screenshot is kept in the
// build tree), send nothing the servers find wrong, and close with status 0.
// Xlib defines macros (Bool, None, Status) that break GoogleTest: it must come first.
// clang-format off
#include <gtest/gtest.h>
#include "x_client.hpp"
// clang-format on

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "support/process.hpp"
#include "support/temp_dir.hpp"

namespace ov {
namespace {

using namespace std::chrono_literals;
using namespace test::x;

// Real processes and a real X server: these waits are wall-clock time-outs, not pacing, generous
// enough for a sanitized client on two busy cores.
constexpr auto kStartTimeout = 180s;
constexpr auto kExitTimeout = 60s;

// A loopback UDP port nothing listens on now, for the demo servers' login server.
std::optional<std::uint16_t> free_udp_port() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    std::optional<std::uint16_t> port;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// The client finds its assets beside its executable: a folder with a link to (or else a copy of)
// the built client and the demo content in its "assets".
struct DemoInstall {
    test::TempDir dir{"demo_world"};
    bool ok = false;
    DemoInstall() {
        std::error_code ec;
        fs::create_hard_link(binary_dir() / "ov_client", client(), ec);
        if (ec) fs::copy_file(binary_dir() / "ov_client", client(), ec);
        if (ec) return;
        test::Process gen(binary_dir() / "tools" / "demo_content" / "ov_demo_content", {(dir / "assets").string()});
        ok = gen.wait(180s) == 0;
    }
    fs::path client() const { return dir / "ov_client"; }
    std::string scenario() const { return (dir / "assets" / "demo_scenario.json").string(); }
};

TEST(DemoWorld, TheClientLogsIntoTheDemoZone) {
    DemoInstall install;
    ASSERT_TRUE(install.ok);
    const auto port = free_udp_port();
    ASSERT_TRUE(port.has_value());
    test::Process servers(binary_dir() / "tools" / "scripted_servers" / "scripted_servers",
                          {"--scenario", install.scenario(), "--login-port", std::to_string(*port)});
    ASSERT_TRUE(servers.started());
    test::Xvfb x;
    ASSERT_TRUE(x.ok());
    test::Process client(install.client(), {},
                         {"DISPLAY=" + x.display(), "NO_UPDATE=1", "AUTO_LOGIN=1", "OV_USER=demo", "OV_PASS=demo",
                          "LOGIN_ADDR=127.0.0.1:" + std::to_string(*port), without_leak_check()},
                         {"WAYLAND_DISPLAY", "OV_CHAR", "SERVER_MATCH", "WORLD_ADDR", "ZONE_HOST"});
    ASSERT_TRUE(client.started());

    // In world in the demo zone: the zone named, then the player placed on its spawn.
    auto in_world = [&] {
        const std::string log = client.stderr_text();
        const auto entered = log.find("entered zone: Dunmere Reach (dunmere2)");
        return entered != std::string::npos && log.find("placed at (", entered) != std::string::npos;
    };
    auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline && client.running() && servers.running() && !in_world())
        std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(in_world()) << "client:\n" << client.stderr_text() << "\nservers:\n" << servers.stderr_text();

    // A few seconds in the world: the people walk and emote, the HUD fills in.
    Display* d = XOpenDisplay(x.display().c_str());
    ASSERT_NE(d, nullptr);
    std::optional<Window> w;
    std::optional<Screenshot> shot;
    // The zone drawn with its label, and in the chat the weather's sentence with a line after it:
    // the warden's first emote comes some seconds in (every 7 s by the servers' clock).
    auto drawn = [](const Screenshot& s) {
        const WorldArea a = world_area(s);
        return a.drawn * 10 > a.sampled * 9 && s.text_pixels(1050, 22, 100, 18) > 60 &&
               s.text_pixels(20, 474, 300, 12) > 40 && s.text_pixels(20, 489, 300, 12) > 40;
    };
    deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (std::chrono::steady_clock::now() < deadline && client.running()) {
        if (!w) w = find_window(d, "ov_client");
        if (w) {
            shot = screenshot(d, *w);
            if (shot && shot->width == 1280 && shot->height == 720 && drawn(*shot)) break;
        }
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(w.has_value()) << client.stderr_text();
    ASSERT_TRUE(shot.has_value());
    ASSERT_TRUE(shot->width == 1280 && shot->height == 720);
    EXPECT_TRUE(shot->write_png(binary_dir() / "artefacts" / "demo_world.png"));
    const WorldArea a = world_area(*shot);
    EXPECT_GT(a.drawn * 10, a.sampled * 9) << a.drawn << " of " << a.sampled;
    EXPECT_GT(a.brightest - a.darkest, 30) << a.darkest << ".." << a.brightest;
    EXPECT_GT(shot->text_pixels(28, 23, 200, 20), 40) << "player name";
    EXPECT_GT(shot->text_pixels(1050, 22, 100, 18), 60) << "zone label";
    EXPECT_GT(shot->text_pixels(1050, 52, 100, 12), 20) << "time and weather";
    EXPECT_GT(shot->text_pixels(20, 474, 300, 12), 40) << "the weather's sentence in the chat";
    EXPECT_GT(shot->text_pixels(20, 489, 300, 12), 40) << "an emote after it";

    close_window(d, *w);
    const auto status = client.wait(kExitTimeout);
    XCloseDisplay(d);
    EXPECT_EQ(status, 0) << "signal " << client.signalled() << "\n" << client.stderr_text();
    EXPECT_TRUE(servers.running()) << servers.stderr_text();
    EXPECT_EQ(servers.stderr_text().find("WRONG BYTES"), std::string::npos) << servers.stderr_text();
}

}  // namespace
}  // namespace ov
