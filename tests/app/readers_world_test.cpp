// The reading windows in the real client in the demo world: the archivist hands Bob the lay
// when hailed and the book reader shows it page by page; the Inspect button shows what Bob, and
// then Tamsin once targeted, wear; the Raid and Guild buttons show the raid Tamsin leads and the
// guild roster the demo servers sent. Each window's picture is kept as an artefact.
// clang-format off
#include <gtest/gtest.h>
#include "demo_client.hpp"
// clang-format on

namespace ov {
namespace {

using namespace test::x;

// Whether the table row drawn at y (its text's top) has the selection's highlight, a warm
// brown (0.36, 0.32, 0.22), between its name and its level.
bool selected_row(const Screenshot& s, int y) {
    const Rgb p = s.at(470, y + 8);
    return p.r > 130 && p.r < 200 && p.g > 120 && p.b < p.r - 15;
}

TEST(ReadersWorld, TheReadingWindowsOpenInTheDemoWorld) {
    DemoSession demo;
    ASSERT_TRUE(demo.start({"OV_LOG=info"}));
    // In the world with the HUD drawn: the zone label at the top right.
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) { return s.text_pixels(1050, 22, 100, 18) > 60; }))
        << demo.client->stderr_text();
    ASSERT_TRUE(demo.focus_window()) << demo.client_log();
    demo.keep("readers_world.png");

    // Archivist Quell stands at the left of the courtyard: a click targets her, H hails her, and
    // she hands over the lay, which opens in the reader (660 x 580 at (310, 70)).
    demo.click(283, 380);
    ASSERT_TRUE(demo.wait_for_log("pointer target: id=130")) << demo.client->stderr_text();
    demo.key(XK_h);
    auto reader = [](const Screenshot& s) { return window_at(s, 310, 70, 660); };
    // The page's first lines at (334, 155) and the bar's "Next" at (540, 614).
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return reader(s) && s.text_pixels(334, 155, 500, 60) > 200 && s.text_pixels(550, 618, 65, 16) > 20;
    })) << demo.client->stderr_text();
    demo.keep("book_reader.png");
    EXPECT_LT(demo.last->text_pixels(340, 618, 65, 16), 5) << "no Previous on the first page";

    // Next shows the second and last page: Previous appears and Next goes.
    demo.click(582, 626);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return reader(s) && s.text_pixels(340, 618, 65, 16) > 20 && s.text_pixels(550, 618, 65, 16) < 5;
    })) << "Next";
    demo.keep("book_reader_last_page.png");

    // Escape closes the reader.
    demo.key(XK_Escape);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !reader(s); })) << "Escape";

    // The Inspect button with nothing targeted inspects Bob: the window (420 x 600 at (430, 60))
    // opens at once and fills with his answer, what his inventory shows him wearing; his sword
    // sits in Primary (column 1, row 3).
    demo.key(XK_Escape);  // the target goes
    auto inspect = [](const Screenshot& s) { return window_at(s, 430, 60, 420); };
    auto filled = [](const Screenshot& s, int col, int row) {
        return icon_pixels(s, 444 + col * 115 + 4, 118 + row * 62 + 4, 40, 40) > 300;
    };
    demo.click(button_x(10), kButtonY);
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) { return inspect(s) && filled(s, 1, 3); }))
        << demo.client->stderr_text();
    demo.keep("inspect_self.png");
    demo.click(button_x(10), kButtonY);  // the same button closes it
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !inspect(s); })) << "Inspect button";

    // Tamsin, targeted, wears eleven things; a click on her chest piece asks for its details.
    demo.click(kTamsinX, kTamsinY);
    ASSERT_TRUE(demo.wait_for_log("pointer target: id=131")) << demo.client->stderr_text();
    demo.click(button_x(10), kButtonY);
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) { return inspect(s) && filled(s, 0, 0) && filled(s, 1, 4); }))
        << demo.client->stderr_text();
    demo.keep("inspect_window.png");
    demo.click(444 + 115 + 24, 118 + 4 * 62 + 24);
    auto details = [](const Screenshot& s) { return window_at(s, 330, 80, 620); };
    EXPECT_TRUE(demo.wait_for(details)) << "the chest piece's details";
    demo.key(XK_Escape);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !details(s) && inspect(s); })) << "details closed";
    demo.key(XK_Escape);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !inspect(s); })) << "Escape";

    // Raid: the members' table (720 x 450 at (280, 135)), 14 members on two pages; a click on
    // Tamsin's row shows her note, the second tab the message of the day.
    auto roster = [](const Screenshot& s) { return window_at(s, 280, 135, 720); };
    demo.click(button_x(8), kButtonY);
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return roster(s) && s.text_pixels(294, 247, 500, 230) > 800;
    })) << "Raid";
    demo.click(600, 250);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return selected_row(s, 247); })) << "Tamsin's row";
    EXPECT_GT(demo.last->text_pixels(294, 502, 400, 14), 60) << "her note";
    demo.keep("raid_window.png");
    demo.click(560, 179);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) {
        return s.text_pixels(294, 227, 500, 30) > 100 && s.text_pixels(294, 247, 500, 200) < 400;
    })) << "Message of the day";
    demo.keep("raid_motd.png");
    demo.key(XK_Escape);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !roster(s); })) << "Escape";

    // Guild: fifteen wardens on two pages; Tamsin's row selected shows her public note; Next
    // shows the last three.
    demo.click(button_x(7), kButtonY);
    ASSERT_TRUE(demo.wait_for([&](const Screenshot& s) {
        return roster(s) && s.text_pixels(312, 213, 400, 230) > 800;
    })) << "Guild";
    demo.click(600, 240);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) { return selected_row(s, 233); })) << "Tamsin's row";
    EXPECT_GT(demo.last->text_pixels(294, 485, 300, 14), 60) << "her public note";
    demo.keep("guild_window.png");
    demo.click(949, 561);
    EXPECT_TRUE(demo.wait_for([](const Screenshot& s) {
        return s.text_pixels(312, 213, 300, 56) > 60 && s.text_pixels(312, 273, 300, 170) < 10;
    })) << "Next";
    demo.keep("guild_window_last_page.png");
    demo.click(280 + 720 - 17, 135 + 14);
    EXPECT_TRUE(demo.wait_for([&](const Screenshot& s) { return !roster(s); })) << "close box";

    EXPECT_EQ(demo.close(), 0) << demo.client->stderr_text();
    EXPECT_TRUE(demo.servers_saw_no_wrong_bytes()) << demo.servers_stderr();
}

}  // namespace
}  // namespace ov
