// The game windows' shared pieces: the close box and the disabled button take their clicks, the
// pager shows only the buttons that lead somewhere, pages are counted and limited, a slot cell
// registers its item source, and table cells are cut to their column.
#include "ui/window_kit.hpp"

#include <gtest/gtest.h>

#include "net/inventory_item.hpp"
#include "support/ui_probe.hpp"
#include "ui/ui_action.hpp"

namespace {

using namespace ov;
using screens::Paging;
using screens::WindowBox;

class WindowKit : public test::UiTest {
protected:
    // Each helper leaves a pending click on the pointer; the next widget drawn over that point can
    // take it and clear it.
    void click(float x, float y) { ui->pointer().left_click = std::array{x, y}; }
    void right_click(float x, float y) { ui->pointer().right_click = std::array{x, y}; }
};

TEST_F(WindowKit, CloseBoxTakesItsClickUnlessAHigherWindowCoveredIt) {
    // Centred in a 1280 x 720 surface: x = (1280 - 300) / 2 = 490 and y = (720 - 200) / 2 = 260.
    const WindowBox box = WindowBox::centred(300, 200, 1280, 720);
    EXPECT_EQ(box.x, 490);
    EXPECT_EQ(box.y, 260);
    // The box is 22 x 20 at (w - 28, 4); its edges count.
    click(box.x + 272, box.y + 4);
    // The click lands on the box's top-left corner at (272, 4), so an edge hit closes the window
    // and consumes the click.
    EXPECT_TRUE(screens::window_with_close(*ui, "T", box));
    EXPECT_FALSE(ui->pointer().left_click) << "taken";
    EXPECT_TRUE(test::has_panel(*ui, box.x + 272, box.y + 4, 22, 20));

    click(box.x + 200, box.y + 4);
    EXPECT_FALSE(screens::window_with_close(*ui, "T", box));
    EXPECT_TRUE(ui->pointer().left_click) << "a click elsewhere stays for other controls";

    // Next frame a window begun after this one (a prompt) covered the box: the click is refused.
    ui->begin_window(0, 0, 1280, 720);
    // The window begun at the end of the last frame still shields the box after begin, so a click
    // at (280, 10), inside the box, is refused.
    ui->begin(1280, 720);
    click(box.x + 280, box.y + 10);
    EXPECT_FALSE(screens::window_with_close(*ui, "T", box));
}

TEST_F(WindowKit, DisabledButtonTakesItsClickWithoutPressing) {
    click(110, 110);
    // Returns false, yet the click is consumed, so nothing beneath the button receives it.
    EXPECT_FALSE(screens::button_enabled(*ui, "Buy", false, 100, 100, 80, 24));
    EXPECT_FALSE(ui->pointer().left_click) << "it must not reach the world";
    click(110, 110);
    EXPECT_TRUE(screens::button_enabled(*ui, "Buy", true, 100, 100, 80, 24));
}

TEST(WindowKitPages, LinesAndPagesAreCountedAndLimited) {
    // (552 - 170) / 20 = 19.1, which gives 19 lines; a room of 152 - 170 = -18 or a line height of
    // 0 still yields 1.
    EXPECT_EQ(screens::lines_per_page(552, 170, 20), 19u);
    EXPECT_EQ(screens::lines_per_page(152, 170, 20), 1u) << "a negative room still shows one line";
    EXPECT_EQ(screens::lines_per_page(552, 170, 0), 1u);
    EXPECT_EQ(screens::paging(0, 0, 19), (Paging{0, 1})) << "no lines is one page";
    // 57 lines at 19 per page make 3 pages, so stored page 7 is clamped to index 2, the last.
    EXPECT_EQ(screens::paging(7, 57, 19), (Paging{2, 3})) << "a stored page past the last shows the last";
    // 58 = 3 * 19 + 1, so the one leftover line makes a fourth page.
    EXPECT_EQ(screens::paging(1, 58, 19), (Paging{1, 4}));
    // The label counts from one: shown index 2 of 3 reads "Page 3 / 3".
    EXPECT_EQ(screens::page_label({2, 3}), "Page 3 / 3");
}

TEST_F(WindowKit, PagerShowsOnlyTheButtonsThatLeadSomewhere) {
    const WindowBox box{100, 100, 400, 300};
    // The offsets are relative to the box, so previous sits at (120, 360), next at (320, 360) and
    // the label at (215, 366), all checked below.
    const screens::PagerLayout l{
        .prev_x = 20, .next_x = 220, .y = 260, .button_w = 80, .button_h = 25, .label_x = 115, .label_y = 266};
    struct Case {
        Paging p;
        bool previous, next;
    };
    for (const Case c :
         {Case{{0, 1}, false, false}, Case{{0, 3}, false, true}, Case{{1, 3}, true, true}, Case{{2, 3}, true, false}}) {
        ui->begin(1280, 720);
        screens::pager(*ui, box, c.p, l);
        EXPECT_EQ(test::has_panel(*ui, 120, 360, 80, 25), c.previous) << c.p.shown << "/" << c.p.pages;
        EXPECT_EQ(test::has_panel(*ui, 320, 360, 80, 25), c.next) << c.p.shown << "/" << c.p.pages;
        EXPECT_TRUE(test::holds_run(
            *ui, ui->fg_verts, [&] { ui->text(screens::palette::kMuted, screens::page_label(c.p), 215, 366, 12); }));
    }
    ui->begin(1280, 720);
    click(330, 370);
    // From page 1 of 3, next yields page 2 and previous yields page 0.
    EXPECT_EQ(screens::pager(*ui, box, {1, 3}, l), std::optional<std::uint64_t>(2));
    click(130, 370);
    EXPECT_EQ(screens::pager(*ui, box, {1, 3}, l), std::optional<std::uint64_t>(0));
}

TEST_F(WindowKit, SlotCellsRegisterTheirSourceAndTakeClicks) {
    net::InvItem sword;
    sword.item_id = 1001;
    sword.icon = 530;
    // No click is pending yet, so the filled slot reports neither a left nor a right press.
    const auto filled = screens::item_slot(*ui, 100, 100, 40, 22, &sword, screens::item_icon_of(sword, nullptr));
    EXPECT_FALSE(filled.left || filled.right);
    screens::item_slot(*ui, 150, 100, 40, 23, nullptr, 0);
    // The source pairs the fifth argument with the item's id; the empty slot pairs 23 with 0.
    EXPECT_EQ(ui->item_source_at(110, 110), (std::array<std::uint32_t, 2>{22, 1001}));
    EXPECT_EQ(ui->item_source_at(160, 110), (std::array<std::uint32_t, 2>{23, 0})) << "an empty slot registers 0";
    EXPECT_TRUE(test::has_panel(*ui, 100, 100, 40, 40));

    right_click(160, 110);
    // The right click on the empty cell is not reported.
    EXPECT_FALSE(screens::item_slot(*ui, 150, 100, 40, 23, nullptr, 0).right) << "an empty cell has no details";
    right_click(110, 110);
    EXPECT_TRUE(screens::item_slot(*ui, 100, 100, 40, 22, &sword, 530).right);
    click(110, 110);
    EXPECT_TRUE(screens::item_slot(*ui, 100, 100, 40, 22, &sword, 530).left);
}

TEST_F(WindowKit, CellsAreCutToTheirColumnAtSizeTwelve) {
    const std::string name = "A very long guild member name indeed";
    // The cell draws at size 13 but cuts its text as fit_text does at 12 within 80 pixels, so the
    // drawn run matches the cut, never the full name.
    const std::string cut = screens::fit_text(*ui, name, 12, 80);
    ASSERT_NE(cut, name);
    screens::cell(*ui, screens::palette::kCream, name, 10, 10, 80, 13);
    EXPECT_TRUE(test::holds_run(*ui, ui->fg_verts, [&] { ui->text(screens::palette::kCream, cut, 10, 10, 13); }));
    EXPECT_FALSE(test::holds_run(*ui, ui->fg_verts, [&] { ui->text(screens::palette::kCream, name, 10, 10, 13); }));
}

}  // namespace
