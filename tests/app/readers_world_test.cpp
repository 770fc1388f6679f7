// The reading windows in the real client in the demo world: the archivist hands Bob the lay
// when hailed and the book reader shows it page by page. Each window's picture is kept as an
// artefact.
// clang-format off
#include <gtest/gtest.h>
#include "demo_client.hpp"
// clang-format on

namespace ov {
namespace {

using namespace test::x;

TEST(ReadersWorld, TheArchivistsBookOpensInTheReaderAndPages) {
    DemoSession demo;
    ASSERT_TRUE(demo.start({"OV_LOG=info"}));
    // In the world with the HUD drawn: the zone label at the top right.
    ASSERT_TRUE(demo.wait_for([](const Screenshot& s) { return s.text_pixels(1050, 22, 100, 18) > 60; }))
        << demo.client->stderr_text();
    demo.focus_window();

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

    EXPECT_EQ(demo.close(), 0) << demo.client->stderr_text();
    EXPECT_EQ(demo.servers->stderr_text().find("WRONG BYTES"), std::string::npos) << demo.servers->stderr_text();
}

}  // namespace
}  // namespace ov
