// The demo zone as a player finds it beyond the courtyard, in the real client: the radar and the
// zone map show the zone's people spread out (patrols and creatures a few hundred units out, the
// moss orcs' camp far off on the map, north up and east to the right), and the door opens to a
// right click once the player has walked up to it, and again once it has swung back by itself.
// The pictures are kept as artefacts.
// clang-format off
#include <gtest/gtest.h>
#include "demo_client.hpp"
// clang-format on

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>

namespace ov {
namespace {

using namespace test::x;

// Whether a pixel is a radar or map dot: the NPC colour (0.95, 0.45, 0.35) or the player colour
// (0.45, 0.85, 1), sRGB-encoded about (250, 180, 160) and (180, 237, 255).
bool dot_colour(const Rgb& p) {
    auto near = [](int v, int want) { return v > want - 22 && v < want + 22; };
    return (near(p.r, 250) && near(p.g, 180) && near(p.b, 160)) || (near(p.r, 180) && near(p.g, 237) && p.b > 230);
}

// The dots in a rectangle: groups of touching dot-coloured pixels, each as its centre.
std::vector<std::array<float, 2>> dots(const Screenshot& s, int x0, int y0, int w, int h) {
    std::vector<int> group(static_cast<std::size_t>(w * h), -1);
    std::vector<std::array<float, 3>> sums;  // x, y, count
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (group[static_cast<std::size_t>(y * w + x)] >= 0 || !dot_colour(s.at(x0 + x, y0 + y))) continue;
            const int g = static_cast<int>(sums.size());
            sums.push_back({0, 0, 0});
            std::vector<std::array<int, 2>> todo{{x, y}};
            group[static_cast<std::size_t>(y * w + x)] = g;
            while (!todo.empty()) {
                const auto [cx, cy] = todo.back();
                todo.pop_back();
                sums[static_cast<std::size_t>(g)] = {sums[static_cast<std::size_t>(g)][0] + cx,
                                                     sums[static_cast<std::size_t>(g)][1] + cy,
                                                     sums[static_cast<std::size_t>(g)][2] + 1};
                for (const auto [dx, dy] : {std::array{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                    const int nx = cx + dx, ny = cy + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    int& seen = group[static_cast<std::size_t>(ny * w + nx)];
                    if (seen >= 0 || !dot_colour(s.at(x0 + nx, y0 + ny))) continue;
                    seen = g;
                    todo.push_back({nx, ny});
                }
            }
        }
    std::vector<std::array<float, 2>> out;
    for (const auto& g : sums) out.push_back({x0 + g[0] / g[2], y0 + g[1] / g[2]});
    return out;
}

// Where the player last told the servers it stands: the position report (0x14cb), whose 36
// bytes the servers' request log shows: y at 4 and x at 24 as 32-bit floats, the heading at 32
// in 2048ths of a turn.
struct Reported {
    float x = 0, y = 0;
    int heading = 0;
};
std::optional<Reported> reported(const std::string& log) {
    const std::string tag = "zone  <- 0x14cb (36 B)";
    const auto at = log.rfind(tag);
    if (at == std::string::npos) return std::nullopt;
    std::istringstream text(log.substr(at + tag.size(), 36 * 3));
    std::uint8_t raw[36];
    for (auto& b : raw) {
        unsigned v = 0;
        if (!(text >> std::hex >> v)) return std::nullopt;
        b = static_cast<std::uint8_t>(v);
    }
    Reported r;
    std::memcpy(&r.y, raw + 4, 4);
    std::memcpy(&r.x, raw + 24, 4);
    std::uint32_t h = 0;
    std::memcpy(&h, raw + 32, 4);
    r.heading = static_cast<int>(h & 0x7ff);
    return r;
}

// The last reported position, or a zero one before any report.
Reported now(DemoSession& demo) { return reported(demo.servers_stdout()).value_or(Reported{}); }

// Holds a key until `done` holds for the reported position (or a generous time passes).
bool hold(DemoSession& demo, KeySym key, const std::function<bool(const Reported&)>& done) {
    key_event(demo.display, *demo.window, key, true);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline && !done(now(demo))) std::this_thread::sleep_for(10ms);
    key_event(demo.display, *demo.window, key, false);
    return done(now(demo));
}

// The turn from the reported heading to `toward` (both in 2048ths of a turn), -1024..1023:
// positive while that way lies to the left.
int turn_to(int toward, const Reported& r) { return ((toward - r.heading) % 2048 + 3072) % 2048 - 1024; }

// Turns until `off` (the turn still to make, as turn_to gives it) is within about 20 degrees: the
// arrow key held until it is, or the turn went past (a frame turns up to some 40 degrees).
bool aim(DemoSession& demo, const std::function<int(const Reported&)>& off) {
    for (int turns = 0; turns < 8 && std::abs(off(now(demo))) > 110; ++turns) {
        const bool left = off(now(demo)) > 0;
        hold(demo, left ? XK_Left : XK_Right,
             [&](const Reported& r) { return std::abs(off(r)) <= 110 || (off(r) > 0) != left; });
    }
    return std::abs(off(now(demo))) <= 110;
}

// The radar at 1280 x 720: its window from (1122, 92), 142 square, centred on (1193, 177). The
// map window from (420, 125), 440 x 470: its field from (436, 169), 408 x 366, centred on
// (640, 352).
constexpr int kRadarX = 1122, kRadarY = 92, kRadarSide = 142;
constexpr int kFieldX = 436, kFieldY = 169, kFieldW = 408, kFieldH = 366;
constexpr float kMapCentreX = 640, kMapCentreY = 352;

TEST(MoorWorld, TheRadarAndTheMapShowTheZoneSpreadOut) {
    DemoSession demo;
    ASSERT_TRUE(demo.start());
    // Out on the moor, the sentries, the scout and the moss folk each stand apart on the radar.
    auto radar_dots = [](const Screenshot& s) { return dots(s, kRadarX, kRadarY + 30, kRadarSide, kRadarSide - 30); };
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) { return radar_dots(s).size() >= 6; }))
        << radar_dots(*demo.last).size() << " dots\n"
        << demo.client_log();
    demo.keep("radar_spread.png");

    // Bob turns from the courtyard (south) to face east, the moor's camp on his right.
    demo.focus_window();
    ASSERT_TRUE(demo.servers_got("zone  <- 0x14cb (36 B)")) << demo.servers_stdout();
    constexpr int kEast = 1536;  // a heading of -90 degrees
    ASSERT_TRUE(aim(demo, [](const Reported& r) { return turn_to(kEast, r); })) << now(demo).heading;

    // The map shows them too, north up and east to the right: the camp far off to the south-east
    // (dots more than 80 pixels, some 800 units, from the player, each lower right), and the tick
    // of Bob's facing to the right of his square, the compass's E.
    demo.key(XK_m);
    auto far_dots = [](const std::vector<std::array<float, 2>>& all) {
        std::vector<std::array<float, 2>> far;
        for (const auto& d : all)
            if (std::hypot(d[0] - kMapCentreX, d[1] - kMapCentreY) > 80.0f) far.push_back(d);
        return far;
    };
    auto map_dots = [](const Screenshot& s) { return dots(s, kFieldX, kFieldY, kFieldW, kFieldH); };
    // Whether a pixel within 5 of (x, y) has the colour of the middle of the player's square.
    auto gold_near = [](const Screenshot& s, int x, int y) {
        const Rgb gold = s.at(static_cast<int>(kMapCentreX), static_cast<int>(kMapCentreY));
        for (int dy = -5; dy <= 5; ++dy)
            for (int dx = -5; dx <= 5; ++dx) {
                const Rgb p = s.at(x + dx, y + dy);
                if (std::abs(p.r - gold.r) + std::abs(p.g - gold.g) + std::abs(p.b - gold.b) < 24) return true;
            }
        return false;
    };
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return window_at(s, 420, 125, 440) && map_dots(s).size() >= 8 && !far_dots(map_dots(s)).empty();
    })) << map_dots(*demo.last).size()
        << " dots";
    demo.keep("map_spread.png");
    const Screenshot& map = *demo.last;
    for (const auto& d : far_dots(map_dots(map))) {
        EXPECT_GT(d[0], kMapCentreX + 20) << "a far dot at " << d[0] << ", " << d[1];
        EXPECT_GT(d[1], kMapCentreY + 60) << "a far dot at " << d[0] << ", " << d[1];
    }
    const int cx = static_cast<int>(kMapCentreX), cy = static_cast<int>(kMapCentreY);
    EXPECT_TRUE(gold_near(map, cx + 11, cy)) << "the tick to the right";
    EXPECT_FALSE(gold_near(map, cx - 11, cy)) << "no tick to the left";
    EXPECT_FALSE(gold_near(map, cx, cy - 11)) << "no tick above";
    EXPECT_FALSE(gold_near(map, cx, cy + 11)) << "no tick below";

    EXPECT_EQ(demo.close(), 0) << demo.client_log();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

// The middle of the door's dark wood on the screen (the world between the HUD's panels), and
// how many sampled pixels show it; nothing when too few do.
struct Seen {
    int x = 0, y = 0, pixels = 0;
};
bool door_wood(Rgb p) { return p.r >= 15 && p.r <= 110 && p.g * 10 < p.r * 6 && p.b * 10 < p.r * 35 / 10; }
std::optional<Seen> door_seen(const Screenshot& s) {
    long sx = 0, sy = 0;
    int n = 0;
    for (int y = 150; y < 620; y += 2)
        for (int x = 0; x < 1120; x += 2) {
            if (door_wood(s.at(x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    if (n < 500) return std::nullopt;
    return Seen{static_cast<int>(sx / n), static_cast<int>(sy / n), n};
}

// The sampled pixels (as door_seen samples) that show the door's wood in one picture and not in
// the other. A door swung edge-on can keep its middle where it stood closed, so the test asks
// how much of the picture it left.
int door_moved(const Screenshot& a, const Screenshot& b) {
    int n = 0;
    for (int y = 150; y < 620; y += 2)
        for (int x = 0; x < 1120; x += 2) n += door_wood(a.at(x, y)) != door_wood(b.at(x, y));
    return n;
}

// Whether the door has stood still on the screen through a few frames the client drew after it
// came to rest, fed every picture taken. A picture shows the client's frame some time after the
// client drew it: at a low frame rate a frame or more behind, so that the last step of a turn can
// be drawn, and clicks picked from its camera, while the pictures still show the door where the
// step before left it. A picture that differs from the one before is a frame presented since;
// the door is settled once three such frames show its middle within 2 pixels of one place.
class DoorSettles {
public:
    bool operator()(const Screenshot& s) {
        if (previous_ && s.rgb == previous_->rgb) return false;
        previous_ = s;
        const auto seen = door_seen(s);
        if (seen && rest_ && std::abs(seen->x - rest_->x) <= 2 && std::abs(seen->y - rest_->y) <= 2)
            return ++frames_ >= 3;
        rest_ = seen;
        frames_ = 0;
        return false;
    }

private:
    std::optional<Screenshot> previous_;
    std::optional<Seen> rest_;
    int frames_ = 0;
};

// The client's line of what a world click met and took, for a failure's message.
std::string picked(const std::string& log) {
    const auto at = log.rfind("world click at (");
    return at == std::string::npos ? std::string("no world click") : log.substr(at, log.find('\n', at) - at);
}

// The door of the demo zone (server axes): 10 wide from y 60 along rising y, its face across x -60.
// Bob is listed at (0, 150), 108 units from it: beyond a door's reach of 100.
constexpr float kDoorX = -60.0f, kDoorMiddleY = 65.0f;

TEST(MoorWorld, ARightClickOpensTheDoorTheyWalkedUpToAndAgainOnceItSwungBack) {
    DemoSession demo;
    ASSERT_TRUE(demo.start({"OV_LOG=info,ov_client::connect=debug,ov_client::pick=debug"}));
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) { return s.text_pixels(1050, 22, 100, 18) > 60; }))
        << demo.client_log();
    demo.focus_window();
    ASSERT_TRUE(demo.servers_got("zone  <- 0x14cb (36 B)")) << demo.servers_stdout();
    // The turn toward the door's middle.
    auto off = [](const Reported& r) {
        const float toward = std::atan2(kDoorX - r.x, kDoorMiddleY - r.y) / 6.2831853f * 2048.0f;
        return turn_to(static_cast<int>(std::lround(toward)), r);
    };
    auto distance = [](const Reported& r) { return std::hypot(kDoorX - r.x, kDoorMiddleY - r.y); };

    // Ahead (along falling y) until level with the door, 60 units from it, then toward it in
    // stretches, aiming again after each, until some 15 units away.
    ASSERT_TRUE(hold(demo, XK_Up, [](const Reported& r) { return r.y <= kDoorMiddleY + 5.0f; })) << now(demo).y;
    for (int stretch = 0; stretch < 8 && distance(now(demo)) > 20.0f; ++stretch) {
        ASSERT_TRUE(aim(demo, off)) << now(demo).heading << " at " << now(demo).x << ", " << now(demo).y;
        const float goal = std::max(15.0f, distance(now(demo)) - 20.0f);
        hold(demo, XK_Up, [&](const Reported& r) { return distance(r) <= goal; });
    }
    ASSERT_LE(distance(now(demo)), 20.0f) << now(demo).x << ", " << now(demo).y;
    ASSERT_TRUE(aim(demo, off)) << now(demo).heading;
    ASSERT_TRUE(demo.wait_for(DoorSettles{})) << "the door at rest in sight";
    demo.keep("door_closed.png");

    // A right click on it (through the player's own figure, which a click never picks): the
    // client asks for the door, the servers answer with its motion and it swings open.
    const auto closed = door_seen(*demo.last);
    ASSERT_TRUE(closed) << "the door in sight";
    const Screenshot shut = *demo.last;
    demo.click(closed->x, closed->y, Button3);
    ASSERT_TRUE(demo.wait_for_log("world click at (")) << demo.client_log();
    EXPECT_TRUE(demo.servers_got("zone  <- 0x043b (16 B) 01 00 00 00 00 00 00 00 00 00 00 00 0a 00 00 00"))
        << demo.servers_stdout() << picked(demo.client_log());
    // The door stood shut: the servers answer with its action 2, open.
    constexpr std::string_view kOpened = "door motion: id=1 action=2";
    EXPECT_TRUE(demo.wait_for_log(kOpened)) << demo.client_log();
    int moved = 0;
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        moved = std::max(moved, door_moved(shut, s));
        return moved > closed->pixels / 4;
    })) << "the door swings aside: at most "
        << moved << " of its " << closed->pixels << " pixels changed";
    demo.keep("door_open.png");

    // Ten seconds after it arrived, its own return swings it shut. The servers keep the door as
    // it moves, so the next click on it opens it again rather than closing a door already shut.
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return door_moved(shut, s) < closed->pixels / 10; }))
        << "the door swings back to rest";
    ASSERT_TRUE(demo.wait_for(DoorSettles{})) << "the door at rest again";
    demo.keep("door_returned.png");
    const Screenshot returned = *demo.last;
    auto opened = [&] { return demo.log_count(kOpened); };
    auto clicks = [&] { return demo.servers_count("zone  <- 0x043b (16 B)"); };
    const std::size_t opened_before = opened(), clicks_before = clicks();
    ASSERT_EQ(demo.log_count("door motion: "), opened_before) << "only the opening so far\n" << demo.client_log();
    demo.click(closed->x, closed->y, Button3);
    // The servers print a request after answering it, so their count may lag the client's line.
    ASSERT_TRUE(wait_until([&] { return opened() > opened_before || !demo.client->running(); }, 120s))
        << "the door at rest again opens\n"
        << demo.client_log();
    ASSERT_TRUE(demo.client->running());
    EXPECT_TRUE(wait_until([&] { return clicks() > clicks_before; }, 60s)) << picked(demo.client_log());
    EXPECT_EQ(clicks(), clicks_before + 1) << picked(demo.client_log());
    EXPECT_EQ(demo.log_count("door motion: "), opened_before + 1) << demo.client_log();
    moved = 0;
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        moved = std::max(moved, door_moved(returned, s));
        return moved > closed->pixels / 4;
    })) << "the door swings aside again: at most "
        << moved << " of its " << closed->pixels << " pixels changed";
    demo.keep("door_open_again.png");

    EXPECT_EQ(demo.close(), 0) << demo.client_log();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

// "/camp desktop" sits the player down and, 30 seconds later, logs out and ends the client.
TEST(MoorWorld, CampingToTheDesktopEndsTheClient) {
    DemoSession demo;
    ASSERT_TRUE(demo.start());
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) { return s.text_pixels(1050, 22, 100, 18) > 60; }))
        << demo.client_log();
    demo.focus_window();
    demo.key(XK_Return);
    demo.keys("/camp desktop");
    demo.key(XK_Return);
    ASSERT_TRUE(demo.servers_got("zone  <- 0x78c1")) << demo.servers_stdout();
    EXPECT_EQ(demo.client->wait(std::chrono::seconds(30) + kExitTimeout), 0) << demo.client_log();
    EXPECT_TRUE(demo.servers_got("zone  <- 0x61ff")) << "the logout";
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

}  // namespace
}  // namespace ov
