// The world container and the book in the real client in the demo world: Bob clicks the forge
// standing ahead of him, the demo servers open it with its ore and coal (the world container
// window beside the inventory), Combine sends the world container's combine and the iron bar
// comes back in its place, the bar moves into the pack, and Done sends the close the servers
// check byte by byte. Then a right
// click on the book in the pack asks for its text, which opens in the book reader; /pickup opens
// the forge again, Combine on it (empty now) is refused in words, and Escape closes it. Each
// picture is kept as an artefact.
// clang-format off
#include <gtest/gtest.h>
#include "demo_client.hpp"
// clang-format on

namespace ov {
namespace {

using namespace test::x;

// The world container window at 1280 x 720: 300 x 302 at the right edge, centred vertically;
// its cells 58 x 58, four to a row 66 apart from (990, 253); Combine and Done on its bottom row.
constexpr int kStationX = 970, kStationY = 209;
constexpr int kCombineX = kStationX + 20 + 60, kDoneX = kStationX + 190 + 45, kButtonRowY = kStationY + 262 + 14;
bool station_window(const Screenshot& s) { return window_at(s, kStationX, kStationY, 300); }
int cell_x(int i) { return kStationX + 20 + 66 * (i % 4); }
int cell_y(int i) { return kStationY + 44 + 66 * (i / 4); }

// The inventory window: 600 wide at (340, 60), the general slots 22..29 in 40-pixel cells from
// (364 + 46 k, 583).
bool inventory_window(const Screenshot& s) { return window_at(s, 340, 60, 600); }
constexpr int kPackX = 364 + 20, kBookX = kPackX + 46 * 7, kBookY = 583 + 20;

bool cell_filled(const Screenshot& s, int i) { return icon_pixels(s, cell_x(i) + 6, cell_y(i) + 6, 22, 30) > 300; }

// Where the forge's glowing coals are drawn: the middle of the bright orange pixels above the
// HUD's bottom bar, when there are enough of them.
std::optional<std::array<int, 2>> coals(const Screenshot& s) {
    long sx = 0, sy = 0, n = 0;
    for (int y = 60; y < 600; y += 2)
        for (int x = 0; x < s.width; x += 2) {
            const Rgb p = s.at(x, y);
            if (p.r > 200 && p.g > 50 && p.g < 170 && p.b < 90 && p.r > p.g + 80) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    if (n < 12) return std::nullopt;
    return std::array<int, 2>{static_cast<int>(sx / n), static_cast<int>(sy / n)};
}

TEST(ContainersWorld, TheForgeOpensCombinesAndClosesAndTheBookIsRead) {
    DemoSession demo;
    ASSERT_TRUE(demo.start({"OV_LOG=info"}));
    // What a failed wait for the servers reports: whether they still run, and the client's log.
    auto why = [&demo] {
        return (demo.servers->running() ? "servers running\n" : "servers gone\n") + demo.client_log();
    };
    // In the world with the HUD drawn and the forge's coals in sight.
    const bool in_sight =
        demo.wait_for([](const Screenshot& s) { return s.text_pixels(1050, 22, 100, 18) > 60 && coals(s); });
    demo.keep("forge_in_sight.png");
    ASSERT_TRUE(in_sight) << demo.client->stderr_text();
    ASSERT_TRUE(demo.focus_window()) << demo.client_log();

    // A click on the forge asks the servers to open it (object 50, clicked by Bob, spawn 10);
    // they answer with the station record and its two things: the window opens at the right with
    // the inventory beside it.
    const auto at = *coals(*demo.last);
    demo.click(at[0], at[1]);
    ASSERT_TRUE(demo.servers_got("0x3bc2 (8 B) 32 00 00 00 0a 00 00 00")) << why();
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) {
        return station_window(s) && inventory_window(s) && cell_filled(s, 0) && cell_filled(s, 1) &&
               !cell_filled(s, 2) && s.text_pixels(kStationX + 13, kStationY + 6, 80, 18) > 20;
    })) << demo.client->stderr_text();
    demo.keep("world_container.png");
    EXPECT_TRUE(demo.log_has("world container opened: id=50")) << demo.client->stderr_text();

    // Combine: the world container's number, 1000; the ore and coal go, the bar lies in the
    // first cell.
    demo.click(kCombineX, kButtonRowY);
    EXPECT_TRUE(demo.servers_got("0x0b40 (4 B) e8 03 00 00")) << why();
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) {
        return station_window(s) && cell_filled(s, 0) && !cell_filled(s, 1) &&
               s.text_pixels(kStationX + 20, kButtonRowY - 10, 110, 20) > 20;  // Combine again
    })) << demo.client->stderr_text();
    demo.keep("world_container_combined.png");
    EXPECT_TRUE(demo.wait_for_log("manual combine acknowledged")) << demo.client->stderr_text();

    // The bar taken out onto the pointer (4000 -> 30) and put down in the pack's empty slot 26
    // (30 -> 26): the servers move it, and the forge's first cell is empty again.
    demo.click(cell_x(0) + 20, cell_y(0) + 20);
    EXPECT_TRUE(demo.servers_got("0x420f (12 B) a0 0f 00 00 1e 00 00 00")) << why();
    demo.click(kPackX + 46 * 4, kBookY);
    EXPECT_TRUE(demo.servers_got("0x420f (12 B) 1e 00 00 00 1a 00 00 00")) << why();
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) {
        return station_window(s) && !cell_filled(s, 0) &&
               icon_pixels(s, kPackX + 46 * 4 - 14, kBookY - 14, 28, 28) > 300;
    })) << demo.client_log();
    demo.keep("world_container_bar_taken.png");

    // Done sends the close (the open record echoed, 92 bytes, which the servers check); their
    // answer takes the window away, the inventory stays.
    demo.click(kDoneX, kButtonRowY);
    EXPECT_TRUE(demo.servers_got("0x6937 (92 B)")) << why();
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return !station_window(s) && inventory_window(s); }))
        << demo.client->stderr_text();
    EXPECT_TRUE(demo.log_has("world container cleared by server")) << demo.client->stderr_text();

    // The book in general slot 29: a right click asks for its text by file name, and the text
    // opens in the reader (660 x 580 at (310, 70)), its first lines at (334, 155).
    demo.click(kBookX, kBookY, Button3);
    EXPECT_TRUE(demo.servers_got("0x1496 (14 B) ff 01 44 55 4e 4d 45 52 45 5f 4c 41 59 00")) << why();
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) {
        return window_at(s, 310, 70, 660) && s.text_pixels(334, 155, 500, 60) > 200;
    })) << demo.client->stderr_text();
    demo.keep("book_from_pack.png");

    // Escape closes the reader; /pickup clicks the nearest ground object, the forge, which opens
    // again (empty now); Escape then asks for its close, and the servers' answer takes it away.
    // Whether the servers' request log comes to hold `what` twice (it is written after their
    // answer goes out).
    auto got_twice = [&demo](std::string_view what) {
        auto count = [&] {
            const std::string text = demo.servers_stdout();
            std::size_t n = 0;
            for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
            return n;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (count() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(50ms);
        return count() == 2;
    };
    demo.key(XK_Escape);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return !window_at(s, 310, 70, 660); })) << "reader closed";
    demo.key(XK_Return);
    type(demo.display, *demo.window, "/pickup");
    demo.key(XK_Return);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return station_window(s) && !cell_filled(s, 0); }))
        << demo.client_log();
    EXPECT_TRUE(got_twice("0x3bc2 (8 B) 32 00 00 00 0a 00 00 00")) << why();
    // Combine on the empty forge: the client sends nothing and says why in words, from the demo's
    // string table; the chat box's part left of the inventory window gains the line.
    auto chat_text = [](const Screenshot& s) { return s.text_pixels(20, 472, 315, 155); };
    const int chat_before = chat_text(*demo.last);
    demo.click(kCombineX, kButtonRowY);
    EXPECT_TRUE(demo.wait_for_log("combine refused: There is nothing in the container to combine."))
        << demo.client_log();
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return station_window(s) && chat_text(s) > chat_before + 50;
    })) << "no new chat line";
    demo.keep("world_container_empty_combine.png");
    demo.key(XK_Escape);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return !station_window(s); })) << demo.client_log();
    EXPECT_TRUE(got_twice("0x6937 (92 B)")) << why();

    EXPECT_EQ(demo.close(), 0) << demo.client->stderr_text();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

}  // namespace
}  // namespace ov
