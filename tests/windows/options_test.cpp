// The options window drawn from a view: its panel, tabs and row pitch on a large and on a short
// surface, what each kind of control returns for a click or a drag, and the bindings' values.
#include "windows/options.hpp"

#include <gtest/gtest.h>

#include "settings/settings.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"

namespace {

using namespace ov;
using screens::OptionsAction;
namespace pal = screens::palette;

// Fixture for the options window. view builds an OptionsView over the fixture's settings with the
// pointer at (-100, -100), off the surface, so nothing is hovered. draw begins a frame of the
// view's size, and for a click it sets both the ui's left click and the view's pointer to that
// point, so hover and click agree.
class OptionsWindow : public test::UiTest {
protected:
    screens::OptionsView view(float w, float h, std::uint8_t tab) {
        screens::OptionsView v{settings};
        v.w = w;
        v.h = h;
        v.tab = tab;
        v.pointer_x = v.pointer_y = -100;  // nothing hovered
        return v;
    }
    OptionsAction draw(screens::OptionsView v, std::optional<std::array<float, 2>> click = std::nullopt) {
        ui->begin(static_cast<std::uint32_t>(v.w), static_cast<std::uint32_t>(v.h));
        if (click) {
            ui->pointer().left_click = click;
            v.pointer_x = (*click)[0];
            v.pointer_y = (*click)[1];
        }
        return screens::options(*ui, v);
    }
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    settings::Settings settings;
};

TEST_F(OptionsWindow, PanelTabsAndRowPitchFollowTheSurface) {
    struct Case {
        float w, h;
        std::uint8_t tab;
        std::array<float, 4> panel;
        float pitch;
        std::string_view last;  // the tab's last row, drawn one pitch below the one before
    };
    // The panel is 680 x 600, centred: (1920 - 680) / 2 = 620 and (1080 - 600) / 2 = 240. On a
    // 400-high surface it shrinks to 400 - 24 = 376, at y 12. Row pitch is 44 at most. Tab 0
    // spreads 17 rows over 482 pixels, and the Controls tab (4) gives 15 binding rows per column
    // 22 pixels, or (376 - 144) / 15 on the short surface.
    const Case cases[] = {
        {1920, 1080, 0, {620, 240, 680, 600}, 482.0f / 17, "Render Scale (SSAA)"},
        {1920, 1080, 2, {620, 240, 680, 600}, 44, "Ambient Volume"},
        {1920, 1080, 3, {620, 240, 680, 600}, 44, "Show NPC Names"},
        {1920, 1080, 4, {620, 240, 680, 600}, 22, "Options"},
        {1280, 400, 0, {300, 12, 680, 376}, 21, "Render Scale (SSAA)"},  // runs below the panel
        {1280, 400, 4, {300, 12, 680, 376}, (376.0f - 144) / 15, "Options"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " tab " << int(c.tab));
        draw(view(c.w, c.h, c.tab));
        const auto [x0, y0, w, h] = c.panel;
        ASSERT_EQ(ui->windows.size(), 1u) << "the dim is not a window";
        const auto& r = ui->windows[0];
        EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), c.panel);
        // Five 122 x 30 tabs on a 128-pixel pitch, starting 20 right and 38 down from the panel's
        // corner.
        for (int j = 0; j < 5; ++j) EXPECT_TRUE(test::has_panel(*ui, x0 + 20 + j * 128.0f, y0 + 38, 122, 30)) << j;

        const screens::OptionsLayout l = screens::OptionsLayout::of(c.w, c.h);
        if (c.tab == 4) {
            EXPECT_NEAR(l.binding_pitch(), c.pitch, 1e-3);
            // The binding list starts at y0 + 112, and its second column is 316 to the right of x0
            // + 28. The fifteenth row, index 14, is the last of a column.
            EXPECT_TRUE(shows(pal::kCream, c.last, x0 + 28 + 316, y0 + 112 + 14 * c.pitch, 13));
        } else {
            const float rows = c.tab == 0 ? 17 : c.tab == 2 ? 4 : 5;
            EXPECT_NEAR(l.row_pitch(static_cast<std::size_t>(rows)), c.pitch, 1e-3);
            // The label is centred in its row: with a row top of y0 + 86 + (rows - 1) pitch, the
            // text goes half a pitch lower, less 8. For tab 2 that is 240 + 86 + 3 * 44 + 22 - 8 =
            // 472.
            EXPECT_TRUE(shows(pal::kCream, c.last, x0 + 30, y0 + 86 + (rows - 1) * c.pitch + c.pitch / 2 - 8, 15));
        }
    }
}

TEST_F(OptionsWindow, EachControlReturnsItsAction) {
    // 1920 x 1080: rows of the Audio tab 44 apart from y 326; the controls from x 932.8, the
    // slider 231.2 wide; the Controls tab's slots 22 apart from y 352, the second column from 964.
    const float cx = 932.8f, sw = 231.2f;
    struct Case {
        const char* name;
        std::uint8_t tab;
        std::array<float, 2> at;
        OptionsAction want;
    };
    // Audio sliders carry bytes 11, 12 and 13 for rows 0, 1 and 2. Their fraction is (x - 932.8) /
    // 231.2, clamped, so a quarter along gives 0.25. The toggle is 64 wide, so cx + 80 misses it.
    // A binding index counts 15 per column: row 10 of column two is 25. The tab point is 620 + 20
    // + 512 + 60 = 1212.
    const Case cases[] = {
        {"a tab", 2, {620 + 20 + 128 * 4 + 60, 290}, OptionsAction::tab(4)},
        {"a slider's label area", 2, {700, 326 + 44 + 20}, OptionsAction::select_row(1)},
        {"a slider's track", 2, {cx + sw / 4, 326 + 44 + 20}, OptionsAction::set_slider(12, 0.25f, 1)},
        {"beyond the track's end", 2, {cx + sw + 10, 326 + 20}, OptionsAction::set_slider(11, 1.0f, 0)},
        {"between label and control", 2, {cx - 13, 326 + 20}, OptionsAction::none()},
        {"a toggle", 1, {cx + 30, 326 + 3 * 44 + 20}, OptionsAction::toggle(8, 3)},
        {"beside the toggle", 1, {cx + 80, 326 + 3 * 44 + 20}, OptionsAction::none()},
        {"a binding row", 4, {964 + 100, 352 + 10 * 22 + 5}, OptionsAction::select_row(25)},
        {"the first preset", 4, {700, 816 + 5}, OptionsAction::key_preset(0)},
        {"the second preset", 4, {900, 816 + 5}, OptionsAction::key_preset(1)},
        {"the dim beside the window", 0, {100, 500}, OptionsAction::none()},
    };
    for (const Case& c : cases) {
        const OptionsAction got = draw(view(1920, 1080, c.tab), c.at);
        // Fields are compared one by one, and the fraction with a tolerance because it comes from
        // float arithmetic.
        EXPECT_EQ(got.tag, c.want.tag) << c.name;
        EXPECT_EQ(got.byte, c.want.byte) << c.name;
        EXPECT_EQ(got.index, c.want.index) << c.name;
        EXPECT_NEAR(got.fraction, c.want.fraction, 1e-3) << c.name;
    }
}

// While the button is held, the dragged slider takes its fraction from the pointer's x alone. It
// clamps to 0 at x 0 and to 1 at x 1900, even with y 1000 outside every row.
TEST_F(OptionsWindow, ADraggedSliderFollowsThePointerAnywhere) {
    screens::OptionsView v = view(1920, 1080, 2);
    v.button_held = true;
    v.dragging = 13;  // Effects Volume, the third row
    for (const auto& [x, want] : {std::pair{0.0f, 0.0f}, std::pair{1900.0f, 1.0f}}) {
        v.pointer_x = x;
        v.pointer_y = 1000;
        EXPECT_EQ(draw(v), OptionsAction::set_slider(13, want, 2)) << x;
    }
    v.button_held = false;  // released: the drag is over
    EXPECT_EQ(draw(v), OptionsAction::none());
}

TEST_F(OptionsWindow, RowsShowTheirValues) {
    settings.master_vol = 25;
    settings.music_vol = 80;
    screens::OptionsView v = view(1920, 1080, 2);
    v.selected = 1;
    draw(v);
    const float cx = 932.8f, sw = 231.2f;
    // The fraction drawn is the setting's: a quarter of the first track, the selected second row's
    // value in gold and its knob gold.
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, cx, 326 + 22 - 4, sw / 4, 8));
    EXPECT_TRUE(shows(pal::kMuted, "25%", 620 + 680 - 88, 326 + 22 - 8, 14));
    EXPECT_TRUE(shows(pal::kGold, "80%", 620 + 680 - 88, 370 + 22 - 8, 14));
    EXPECT_TRUE(shows(pal::kGold, "Music Volume", 650, 370 + 22 - 8, 15));
    // The knob is 10 x 20 and centred on the fill's end, 0.8 along the second track for a music
    // volume of 80.
    const auto knob = test::quad_at(*ui, ui->base_verts, cx + 0.8f * sw - 5, 370 + 22 - 10, 10, 20);
    ASSERT_TRUE(knob);
    EXPECT_TRUE(test::near(knob->top, pal::kGold));

    // Toggles: ON and OFF, no value text.
    settings.invert_pitch = true;
    draw(view(1920, 1080, 1));
    // A toggle is a 64 x 24 box with ON or OFF centred at cx + 32. Nothing is printed in the value
    // column.
    EXPECT_TRUE(test::has_panel(*ui, cx, 326 + 3 * 44 + 10, 64, 24));
    EXPECT_TRUE(shows(pal::kCream, "ON", cx + 32 - ui->measure("ON", 13) / 2, 326 + 3 * 44 + 15, 13));
    EXPECT_FALSE(shows(pal::kMuted, "On", 620 + 680 - 88, 326 + 3 * 44 + 14, 14));
}

TEST_F(OptionsWindow, BindingsShowTheirKeysAndTheOneWaiting) {
    // An empty binding draws no key text. The long one is cut by fit_text to at most 79 pixels, so
    // it stays under the 80-pixel column.
    settings.keybinds.hail = "";
    settings.keybinds.consider = "Ctrl+Alt+Shift+NumpadEnter";  // too long for its column
    screens::OptionsView v = view(1920, 1080, 4);
    v.selected = 7;
    v.rebinding = 7;
    draw(v);
    // The value column sits 85 pixels left of the first column's end at 648 + 312. The second
    // column is 316 further right.
    const float value_x = 648 + 312 - 85;  // first column
    EXPECT_TRUE(shows(pal::kGold, "Inventory", 648, 352 + 7 * 22, 13));
    // Row 7 is both selected and waiting for a key: its label turns gold and its value is the
    // green prompt instead of the key. Other values stay gold.
    EXPECT_TRUE(shows({0.45f, 0.9f, 0.5f, 1.0f}, "press a key\xE2\x80\xA6", value_x, 352 + 7 * 22, 13));
    EXPECT_TRUE(shows(pal::kGold, settings.keybinds.get(8), value_x, 352 + 8 * 22, 13));
    EXPECT_TRUE(shows(pal::kCream, "Hail", 964, 352 + 10 * 22, 13));
    EXPECT_FALSE(shows(pal::kGold, "H", value_x + 316, 352 + 10 * 22, 13)) << "an empty binding";
    EXPECT_TRUE(shows(pal::kGold, screens::fit_text(*ui, settings.keybinds.consider, 13, 79), value_x + 316,
                      352 + 11 * 22, 13));
    EXPECT_LT(ui->measure(screens::fit_text(*ui, settings.keybinds.consider, 13, 79), 13), 80);
}

}  // namespace
