// The standard widgets: how they look by state, which clicks they take, the label size of the
// large button, and how text is cut to a width.
#include "ui/screens_widgets.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/ui_probe.hpp"

namespace {

using namespace ov;
using screens::Spin;
using test::near;

using Point = std::array<float, 2>;

// Adds no helpers; each test draws on the ui that test::UiTest provides.
class Widgets : public test::UiTest {};

using screens::palette::kGold;
// A constexpr copy of the bronze palette colour, for use in the case table.
constexpr ui::Color kBronze = screens::palette::kBronze;

TEST_F(Widgets, FillsAndEdgesFollowHoverAndState) {
    struct Case {
        const char* name;
        Point mouse;
        std::function<void(ui::UiRenderer&)> draw;
        ui::Color fill, edge;
    };
    // Every widget sits at (100, 100, 200, 40); the pointer is on its edge or far away.
    const Point on{300.0f, 140.0f}, off{5.0f, 5.0f};
    // btn builds a draw call for a 200 x 40 button at (100, 100) that captures whether it is
    // active. big does the same for the large button and its primary flag.
    auto btn = [](bool active) {
        return [active](ui::UiRenderer& u) { screens::button(u, "Go", active, 100, 100, 200, 40); };
    };
    auto big = [](bool primary) {
        return [primary](ui::UiRenderer& u) { screens::fd_button(u, "GO", primary, 100, 100, 200, 40); };
    };
    // `on` is the rectangle's bottom-right corner (100 + 200, 100 + 40), so these cases also show
    // that the edge counts as hovered. The edge colour follows only the state, gold when active or
    // primary, while hover only brightens the fill. A plain button and a plain large secondary
    // share one fill.
    const Case cases[] = {
        {"button active and hovered: the brighter active fill", on, btn(true), {0.36f, 0.3f, 0.14f, 1}, kGold},
        {"button active", off, btn(true), {0.24f, 0.2f, 0.1f, 1}, kGold},
        {"button hovered", on, btn(false), {0.12f, 0.12f, 0.15f, 0.97f}, kBronze},
        {"button plain", off, btn(false), {0.051f, 0.051f, 0.063f, 0.92f}, kBronze},
        {"large primary hovered", on, big(true), {0.4f, 0.33f, 0.15f, 1}, kGold},
        {"large primary", off, big(true), {0.22f, 0.18f, 0.09f, 1}, kGold},
        {"large secondary hovered", on, big(false), {0.13f, 0.13f, 0.16f, 0.98f}, kBronze},
        {"large secondary", off, big(false), {0.051f, 0.051f, 0.063f, 0.92f}, kBronze},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts a fresh frame before moving the pointer, so no case sees another's
        // vertices.
        ui->begin(1280, 720);
        ui->pointer().position = c.mouse;
        c.draw(*ui);
        auto top = test::panel_top(*ui, 100, 100, 200, 40);
        ASSERT_TRUE(top);
        EXPECT_TRUE(near(*top, ui::scale(c.fill, 1.16f)));
        // The top edge line is the edge colour times 1.32.
        auto edge = test::quad_at(*ui, ui->base_verts, 100, 100, 200, 1);
        ASSERT_TRUE(edge);
        EXPECT_TRUE(near(edge->top, ui::scale(c.edge, 1.32f)));
    }
}

TEST_F(Widgets, ClicksAreTakenOnlyInsideTheirOwnRectangle) {
    struct Case {
        const char* name;
        Point click;
        std::function<int(ui::UiRenderer&)> draw;
        int want;
    };
    // Two spinners side by side, 200 wide at x = 100 and x = 320, rows from y = 118 to 148.
    auto spinners = [](ui::UiRenderer& u) {
        const Spin a = screens::spinner(u, "Race", "Human", 100, 100, 200);
        const Spin b = screens::spinner(u, "Class", "Warrior", 320, 100, 200);
        // Spin is read as an integer, with the first spinner's result in the tens and the second's
        // in the units. The cases show 1 for a left arrow, 2 for a right arrow and 0 for neither.
        return static_cast<int>(a) * 10 + static_cast<int>(b);
    };
    // The field box starts 20 below the field's y and is 362 x 34, so it runs from (100, 120) to
    // (462, 154).
    auto field = [](ui::UiRenderer& u) { return int(screens::fd_field(u, "Account", "", false, 100, 100)); };
    // The large button is 362 x 42 at (100, 100). 281 is its centre x, and 462.5 lies half a pixel
    // past its right edge.
    auto big = [](ui::UiRenderer& u) { return int(screens::fd_button(u, "ENTER", true, 100, 100, 362, 42)); };
    auto two_buttons = [](ui::UiRenderer& u) {
        // The two buttons overlap on x 150..200.
        const bool first = screens::button(u, "A", false, 100, 100, 100, 40);
        const bool second = screens::button(u, "B", false, 150, 100, 100, 40);
        return int(first) * 10 + int(second);
    };
    // Spinner rows are 30 tall, starting 18 below y. (300, 148) is the first spinner's
    // bottom-right corner and (320, 118) the second's top-left; both count as inside.
    const Case cases[] = {
        {"left arrow of the first spinner", {115, 130}, spinners, 10},
        {"right arrow of the first spinner, on its edge", {300, 148}, spinners, 20},
        {"left arrow of the second spinner", {320, 118}, spinners, 1},
        {"the value between the arrows does nothing", {200, 130}, spinners, 0},
        {"field box, bottom-right corner included", {462, 154}, field, 1},
        {"field label above the box does nothing", {110, 110}, field, 0},
        {"large button", {281, 121}, big, 1},
        {"just outside the large button", {462.5f, 121}, big, 0},
        {"two overlapping buttons: the first drawn takes it", {175, 120}, two_buttons, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->begin(1280, 720);
        ui->pointer().left_click = c.click;
        EXPECT_EQ(c.draw(*ui), c.want);
        // A widget that takes a click clears left_click, so a later widget under the same point
        // never sees it. When nothing takes the click, it stays set.
        EXPECT_EQ(ui->pointer().left_click.has_value(), c.want == 0);
    }
}

TEST_F(Widgets, AWindowOfThePreviousFrameKeepsClicksFromWhatLiesUnderIt) {
    // Each call is one frame: a HUD button drawn before the window, the window at (150, 80, 300,
    // 200), then a button inside it. (170, 120) lies in both buttons, while (120, 120) lies only
    // in the HUD one. The frames share ui, so what a window records in one frame carries into the
    // next.
    auto frame = [&](Point click) {
        ui->begin(1280, 720);
        ui->pointer().left_click = click;
        const bool hud = screens::button(*ui, "HUD", false, 100, 100, 100, 40);
        screens::window(*ui, "Bank", 150, 80, 300, 200);
        const bool own = screens::button(*ui, "OK", false, 160, 110, 100, 40);
        return std::pair{hud, own};
    };
    // First frame after the window opened: no rectangle of it yet, the HUD button takes it.
    EXPECT_EQ(frame({170, 120}), std::pair(true, false));
    // From then on the window's own button takes it.
    EXPECT_EQ(frame({170, 120}), std::pair(false, true));
    // Outside the window the HUD button still works.
    EXPECT_EQ(frame({120, 120}), std::pair(true, false));
}

TEST_F(Widgets, WindowBeginsALayerAndReturnsItsTitleWidth) {
    ui->rect(kGold, 0, 0, 10, 10);
    const float width = screens::window(*ui, "Inventory", 40, 50, 300, 200);
    // A rect drawn before the window still leaves just one entry in layers, and the window's
    // record names layer 1.
    EXPECT_EQ(ui->layers.size(), 1u);
    ASSERT_EQ(ui->windows.size(), 1u);
    EXPECT_EQ(ui->windows[0].layer, 1u);
    // The value returned is the title's serif width at size 16.
    EXPECT_TRUE(near(width, ui->measure_serif("Inventory", 16)));
    EXPECT_TRUE(test::holds_run(*ui, ui->serif_verts, [&] {
        // The title sits 13 right of and 6 below the window's corner (53 = 40 + 13, 56 = 50 + 6).
        ui->text_serif({1, 0.965f, 0.875f, 1}, "Inventory", 53, 56, 16);
    }));
    // The title bar is inset 4 on each side (44 = 40 + 4, 54 = 50 + 4, 292 = 300 - 8) and is 25
    // tall, shaded from its top colour down to its bottom one.
    auto bar = test::quad_at(*ui, ui->base_verts, 44, 54, 292, 25);
    ASSERT_TRUE(bar);
    EXPECT_TRUE(near(bar->top, {0.205f, 0.155f, 0.082f, 0.96f}));
    EXPECT_TRUE(near(bar->bottom, {0.072f, 0.064f, 0.06f, 0.96f}));
}

TEST_F(Widgets, FieldShowsACaretOnlyWhileFocused) {
    const ui::Color cream = screens::palette::kCream;
    screens::fd_field(*ui, "Account", "", true, 100, 100);
    // A focused, empty field shows only the underscore, 12 right of the box and 8 below its top,
    // at (112, 128).
    EXPECT_TRUE(test::holds_run(*ui, ui->serif_verts, [&] { ui->text_serif(cream, "_", 112, 128, 16); }));
    // A focused field's top edge is gold times 1.32.
    EXPECT_TRUE(near(test::quad_at(*ui, ui->base_verts, 100, 120, 362, 1)->top, ui::scale(kGold, 1.32f)));
    ui->begin(1280, 720);
    screens::fd_field(*ui, "Account", "brannoc", false, 100, 100);
    EXPECT_TRUE(test::holds_run(*ui, ui->serif_verts, [&] { ui->text_serif(cream, "brannoc", 112, 128, 16); }));
    // Unfocused, the text appears and the underscore does not.
    EXPECT_FALSE(test::holds_run(*ui, ui->serif_verts, [&] { ui->text_serif(cream, "brannoc_", 112, 128, 16); }));
}

TEST_F(Widgets, LargeButtonLabelSizeFollowsItsHeight) {
    // The size is 0.46 of the height, clamped to 15..22. A height of 42 gives 19.32, 20 gives 9.2
    // raised to 15, and 60 gives 27.6 cut to 22.
    EXPECT_FLOAT_EQ(screens::fd_button_label_size(42), 0.46f * 42);
    EXPECT_FLOAT_EQ(screens::fd_button_label_size(20), 15);
    EXPECT_FLOAT_EQ(screens::fd_button_label_size(60), 22);
    // And the label is drawn at that size, centred, (h - s)/2 - 0.1 s below the top.
    screens::fd_button(*ui, "ENTER", true, 100, 100, 362, 42);
    const float s = 0.46f * 42;
    EXPECT_TRUE(test::holds_run(*ui, ui->serif_verts, [&] {
        // With s = 19.32 the label is centred on 281 = 100 + 362 / 2, and its top is 100 + 11.34 -
        // 1.932 = 109.408.
        ui->text_serif(kGold, "ENTER", 281 - ui->measure_serif("ENTER", s) / 2, 100 + (42 - s) / 2 - 0.1f * s, s);
    }));
}

TEST_F(Widgets, FitTextCutsAtTheLastWholeCharacterThatFits) {
    const std::string ell = "\xE2\x80\xA6";
    const std::string e_acute = "\xC3\xA9";
    // The ellipsis is drawn and takes room: a cut text is measured with it.
    const float dots = ui->measure(ell, 14);
    // The ellipsis must take real width for the cases below to tell fitting text from cut text.
    ASSERT_GT(dots, 3.0f);
    const float abc = ui->measure("abc", 14);
    struct Case {
        const char* name;
        std::string text;
        float max;
        std::string want;
    };
    // Taking 0.01 off the exact width of a prefix with the ellipsis forces the cut one character
    // earlier. At width 0 the ellipsis alone is still returned, while empty text stays empty.
    const Case cases[] = {
        {"fits exactly: unchanged", "abc", abc, "abc"},
        {"the prefix and the ellipsis fit exactly", "abcd", ui->measure("ab" + ell, 14), "ab" + ell},
        {"a little narrower than the prefix and the ellipsis", "abcd", ui->measure("ab" + ell, 14) - 0.01f, "a" + ell},
        {"nothing but the ellipsis fits", "abc", dots, ell},
        {"not even the ellipsis fits", "abc", 0, ell},
        // The cut never splits a character's bytes.
        {"a multi-byte character kept whole", "ab" + e_acute + "cd", ui->measure("ab" + e_acute + ell, 14),
         "ab" + e_acute + ell},
        {"a multi-byte character left out whole", "ab" + e_acute + "cd", ui->measure("ab" + e_acute + ell, 14) - 0.01f,
         "ab" + ell},
        {"empty text", "", 0, ""},
    };
    for (const auto& c : cases) {
        const std::string got = screens::fit_text(*ui, c.text, 14, c.max);
        EXPECT_EQ(got, c.want) << c.name;
        // The width check is skipped below the ellipsis's own width, because the ellipsis is
        // returned even where it alone does not fit.
        if (c.max >= dots) {
            EXPECT_LE(ui->measure(got, 14), c.max) << c.name;
        }
    }
}

}  // namespace
