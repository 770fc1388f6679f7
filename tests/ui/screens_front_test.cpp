// The login and world selection screens at 1280 x 720 (and the login box on a small surface):
// where their boxes, fields, buttons and rows lie, what they write, and what a click returns.
#include "ui/screens_front.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"

namespace {

using namespace ov;
using screens::LoginAction;
using test::has_panel;
using test::near;
namespace pal = screens::palette;

// Helpers for checking serif text: each asks test::holds_run whether ui->serif_verts already holds
// the run that the given text_serif call produces, so a check fails if the colour, position, size
// or string differs.
class FrontScreens : public test::UiTest {
protected:
    bool serif_at(const ui::Color& c, const std::string& s, float x, float y, float size) {
        return test::holds_run(*ui, ui->serif_verts, [&] { ui->text_serif(c, s, x, y, size); });
    }
    bool serif_centred(const ui::Color& c, const std::string& s, float cx, float y, float size) {
        // Turns a centre into a left edge by subtracting half the measured width: the title
        // centred on 640 starts at 640 minus half the width of its 64-pixel run.
        return serif_at(c, s, cx - ui->measure_serif(s, size) / 2, y, size);
    }
};

// ---- Login -----------------------------------------------------------------------------------

TEST_F(FrontScreens, LoginLayoutAt1280x720) {
    // After the renderer come the account text, the password text, the focused field (0 account, 1
    // password), the surface width and height, and a status line, empty here.
    screens::login_live(*ui, "brannoc", "hunter", 0, 1280, 720, "");
    // T = 115.2, B = max(288, 265.2) = 288, A = 425.
    EXPECT_TRUE(serif_centred(pal::kGold, "QUORVANE", 640, 115.2f, 64));
    // The subtitle and the tagline sit 70 and 112 below the title top T.
    EXPECT_TRUE(serif_centred(pal::kMuted, "C L A S S I C", 640, 185.2f, 22));
    EXPECT_TRUE(serif_centred(pal::kMuted, "an Saldrim world", 640, 227.2f, 14));
    // A rule 300 wide, centred on 640 (490 = 640 - 150), at T + 104. The two 3 x 3 quads mark its
    // ends one pixel higher, so the rule runs through their middle: 486 = 490 - 4 and 791 = 490 +
    // 300 + 1.
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 490, 219.2f, 300, 1));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 486, 218.2f, 3, 3));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 791, 218.2f, 3, 3));
    // The outer panel is the box grown by 5 on every side: 420 = 425 - 5, 283 = 288 - 5, 440 = 430
    // + 10 and 260 = 250 + 10.
    EXPECT_TRUE(has_panel(*ui, 420, 283, 440, 260));
    EXPECT_TRUE(has_panel(*ui, 425, 288, 430, 250));
    // The heading sits 18 below the box top, then comes a 350-wide rule from A + 40 at B + 46.
    EXPECT_TRUE(serif_centred(pal::kGold, "Enter Tirvalen", 640, 306, 18));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 465, 334, 350, 1));
    // Fields: labels at y = 348 and 412, boxes 20 below; ENTER at y = 482.
    EXPECT_TRUE(serif_at(pal::kMuted, "Account", 459, 348, 14));
    // Field boxes are 362 wide with an inset of 34 on both sides: 459 = 425 + 34 and 459 + 362 =
    // 821 = 425 + 430 - 34. The 42-tall panel of the same width is the ENTER button.
    EXPECT_TRUE(has_panel(*ui, 459, 368, 362, 34));
    EXPECT_TRUE(serif_at(pal::kMuted, "Password", 459, 412, 14));
    EXPECT_TRUE(has_panel(*ui, 459, 432, 362, 34));
    EXPECT_TRUE(has_panel(*ui, 459, 482, 362, 42));
    // The hint lies at B + 268, below the box, which ends at 538.
    EXPECT_TRUE(serif_centred(pal::kMuted,
                              "Click a field to type  \xE2\x80\xA2  Tab switches  \xE2\x80\xA2  Enter to connect", 640,
                              556, 14));
    // The build line uses the plain face, so it is looked for in fg_verts, 12 from the left edge
    // and 20 above the bottom.
    EXPECT_TRUE(
        test::holds_run(*ui, ui->fg_verts, [&] { ui->text(pal::kMuted, "build 20261001-260000", 12, 700, 12); }));
    // Exactly five things are panels: the outer frame, the box, two field boxes and the button.
    // The rules and end marks are plain quads.
    EXPECT_EQ(ui->panels.size(), 5u);
}

TEST_F(FrontScreens, LoginBoxOnASmallSurfaceKeepsClearOfTheTitle) {
    // Both fields are empty and there is no status, on 800 x 480.
    screens::login_live(*ui, "", "", 0, 800, 480, "");
    // T = 76.8; B = max(192, 226.8) = 226.8.
    EXPECT_TRUE(serif_centred(pal::kGold, "QUORVANE", 400, 76.8f, 64));
    // A = (800 - 430) / 2 = 185, and the account box keeps its offsets from the box: 219 = 185 +
    // 34 and 306.8 = 226.8 + 80.
    EXPECT_TRUE(has_panel(*ui, 185, 226.8f, 430, 250));
    EXPECT_TRUE(has_panel(*ui, 219, 306.8f, 362, 34));
}

TEST_F(FrontScreens, PasswordIsShownOnlyAsOneStarPerCharacter) {
    // Five characters, one of them two bytes long; the password field focused.
    screens::login_live(*ui, "brannoc", "se\xC3\xA7re", 1, 1280, 720, "");
    // Field text is drawn 12 right of the box and 8 below its top (471 = 459 + 12, 440 = 432 + 8),
    // and the focused field appends an underscore caret. The unfocused account field shows its
    // text without one.
    EXPECT_TRUE(serif_at(pal::kCream, "*****_", 471, 440, 16));
    EXPECT_TRUE(serif_at(pal::kCream, "brannoc", 471, 376, 16));
    // Not even the first two plain characters of the password appear.
    EXPECT_FALSE(serif_at(pal::kCream, "se", 471, 440, 16));
    // No glyph of the password is drawn anywhere: the screen writes the same as with any other
    // password of five characters.
    const auto drawn = ui->serif_verts.size();
    // begin starts a new frame, so the second count covers only the second drawing. Equal counts
    // show that the vertex output does not depend on the password's bytes.
    ui->begin(1280, 720);
    screens::login_live(*ui, "brannoc", "xxxxx", 1, 1280, 720, "");
    EXPECT_EQ(ui->serif_verts.size(), drawn);
}

TEST_F(FrontScreens, StatusReplacesTheHintInGold) {
    // A non-empty status line is passed.
    screens::login_live(*ui, "", "", 0, 1280, 720, "login: connecting");
    // It takes the hint's place and size but is drawn in gold.
    EXPECT_TRUE(serif_centred(pal::kGold, "login: connecting", 640, 556, 14));
    EXPECT_FALSE(serif_centred(pal::kMuted,
                               "Click a field to type  \xE2\x80\xA2  Tab switches  \xE2\x80\xA2  Enter to connect", 640,
                               556, 14));
}

// Each case draws a fresh frame with one left click and compares the action returned.
TEST_F(FrontScreens, LoginClicks) {
    struct Case {
        const char* name;
        std::array<float, 2> click;
        std::uint8_t focus;
        LoginAction want;
    };
    // The account box spans x 459..821 and y 368..402. The password box spans y 432..466, and its
    // bottom-right corner (820, 466) still counts. ENTER spans y 482..524. A click on nothing, the
    // title included, returns a value-initialised LoginAction.
    const Case cases[] = {
        {"account field while the password is focused", {500, 380}, 1, {LoginAction::Kind::Focus, 0}},
        {"password field", {820, 466}, 0, {LoginAction::Kind::Focus, 1}},
        {"ENTER", {640, 500}, 0, {LoginAction::Kind::Submit, 0}},
        {"outside everything", {100, 100}, 1, {}},
        {"the title", {640, 140}, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->begin(1280, 720);
        // The click is set before drawing because login_live tests it while it draws.
        ui->pointer().left_click = c.click;
        EXPECT_EQ(screens::login_live(*ui, "a", "b", c.focus, 1280, 720, ""), c.want);
    }
}

// ---- World selection -------------------------------------------------------------------------

std::vector<login::LoginServer> worlds() {
    // The third count has all bits set, and the screen treats it as negative: offline with a red
    // dot. A count of 0 still shows the world up.
    return {{"10.0.0.1", "Quorvane Classic", 1, 42},
            {"10.0.0.2", "Quorvane PvP (Red)", 2, 0},
            {"10.0.0.3", "Old Hall", 3, static_cast<std::uint32_t>(-1)}};
}

TEST_F(FrontScreens, WorldRowsAt1280x720) {
    const auto list = worlds();
    // World 0 is selected. The back button is drawn by its own call and needs only the height.
    screens::serverselect_live(*ui, list, 0, 1280, 720);
    screens::serverselect_back(*ui, 720);
    // T = 100.8; rows 460 wide from x = 410, at 188.8, 262.8, 336.8; back button at (24, 654).
    EXPECT_TRUE(serif_centred(pal::kGold, "Choose Your World", 640, 100.8f, 44));
    // 100.8 is 0.14 of 720. Rows start at T + 88 and are 74 apart (64 tall plus a gap of 10),
    // centred at 410 = (1280 - 460) / 2. The rule is 320 wide, centred on 640, 56 below T.
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 480, 156.8f, 320, 1));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(has_panel(*ui, 410, 188.8f + 74.0f * i, 460, 64)) << i;
    // The back button sits 66 above the bottom (654 = 720 - 66), and its label is centred on 104 =
    // 24 + 160 / 2.
    EXPECT_TRUE(has_panel(*ui, 24, 654, 160, 30));
    EXPECT_TRUE(serif_centred(pal::kCream, "BACK TO LOGIN", 104, 660, 15));
    EXPECT_TRUE(serif_centred(
        pal::kMuted,
        "\xE2\x86\x91\xE2\x86\x93 select  \xE2\x80\xA2  click a world or press Enter  \xE2\x80\xA2  Esc to go back",
        640, 676, 14));

    // The selected row is gold; a world with 0 players is up, one with a negative count down.
    EXPECT_TRUE(near(*test::panel_top(*ui, 410, 188.8f, 460, 64), ui::scale({0.14f, 0.12f, 0.06f, 0.98f}, 1.16f)));
    // In a row, the name sits 40 from the left and 12 below the top, and the player count 40 below
    // the top. The ENTER label sits at x 780 = 410 + 370, 24 below the top, in gold only on the
    // selected row.
    EXPECT_TRUE(serif_at(pal::kGold, "Quorvane Classic", 450, 200.8f, 22));
    EXPECT_TRUE(serif_at(pal::kMuted, "42 online", 450, 228.8f, 14));
    EXPECT_TRUE(serif_at(pal::kGold, "ENTER \xE2\x96\xB6", 780, 212.8f, 15));
    EXPECT_TRUE(serif_at(pal::kCream, "Quorvane PvP (Red)", 450, 274.8f, 22));
    EXPECT_TRUE(serif_at(pal::kMuted, "0 online", 450, 302.8f, 14));
    EXPECT_TRUE(serif_at(pal::kMuted, "ENTER \xE2\x96\xB6", 780, 286.8f, 15));
    EXPECT_TRUE(serif_at(pal::kMuted, "offline", 450, 376.8f, 14));
    const ui::Color green{0.45f, 0.9f, 0.55f, 1}, red{0.882f, 0.29f, 0.247f, 1};
    // Status dots are 10 x 10, 18 from the row's left and 27 below its top (215.8 = 188.8 + 27).
    EXPECT_TRUE(near(test::quad_at(*ui, ui->base_verts, 428, 215.8f, 10, 10)->top, green));
    EXPECT_TRUE(near(test::quad_at(*ui, ui->base_verts, 428, 289.8f, 10, 10)->top, green));
    EXPECT_TRUE(near(test::quad_at(*ui, ui->base_verts, 428, 363.8f, 10, 10)->top, red));
}

TEST_F(FrontScreens, WorldRowFillsBySelectionAndHover) {
    const auto list = worlds();
    // Selection beyond the list: no row is gold. The pointer on the second row's right edge.
    ui->pointer().position = {870, 300};
    screens::serverselect_live(*ui, list, 7, 1280, 720);
    // The first row, neither selected nor hovered, gets the plain fill. The hovered second row
    // gets a lighter one.
    EXPECT_TRUE(near(*test::panel_top(*ui, 410, 188.8f, 460, 64), ui::scale(pal::kPlainFill, 1.16f)));
    EXPECT_TRUE(near(*test::panel_top(*ui, 410, 262.8f, 460, 64), ui::scale({0.09f, 0.09f, 0.11f, 0.98f}, 1.16f)));
    EXPECT_FALSE(serif_at(pal::kGold, "Quorvane Classic", 450, 200.8f, 22));
    // A selected row stays gold under the pointer.
    ui->begin(1280, 720);
    // The pointer position set above is still in place after begin.
    screens::serverselect_live(*ui, list, 1, 1280, 720);
    EXPECT_TRUE(near(*test::panel_top(*ui, 410, 262.8f, 460, 64), ui::scale({0.14f, 0.12f, 0.06f, 0.98f}, 1.16f)));
}

TEST_F(FrontScreens, EmptyWorldListSaysItIsContactingTheServer) {
    // With no worlds nothing can be chosen, so no row comes back. A 60-tall placeholder panel
    // stands where the first row would be, with its message 20 below its top.
    EXPECT_EQ(screens::serverselect_live(*ui, {}, 0, 1280, 720), std::nullopt);
    EXPECT_TRUE(has_panel(*ui, 410, 188.8f, 460, 60));
    EXPECT_TRUE(serif_centred(pal::kMuted, "contacting login server\xE2\x80\xA6", 640, 208.8f, 16));
}

TEST_F(FrontScreens, WorldClicks) {
    const auto list = worlds();
    struct Case {
        const char* name;
        std::array<float, 2> click;
        float h;
        std::optional<std::size_t> row;
        bool back;
    };
    // At 720 the first row ends at 252.8 and the second starts at 262.8, so y 256 falls in the
    // gap. The third row spans y 336.8..400.8 and x up to 870, both ends inclusive. The back
    // button spans x 24..184 and y 654..684.
    const Case cases[] = {
        {"first row", {420, 200}, 720, 0, false},
        {"third row, on its right edge", {870, 400}, 720, 2, false},
        {"between two rows", {640, 256}, 720, std::nullopt, false},
        {"back button", {30, 660}, 720, std::nullopt, true},
        // On 800 x 330 the second row (x from 170, y 218..282) overlaps the back button (x up to
        // 184, y 264..294): the row, tested first, takes the click.
        {"row over the back button", {180, 270}, 330, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only two sizes are used: 1280 x 720, and 800 x 330 for the overlap case.
        const float w = c.h == 720 ? 1280 : 800;
        ui->begin(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(c.h));
        ui->pointer().left_click = c.click;
        EXPECT_EQ(screens::serverselect_live(*ui, list, 0, w, c.h), c.row);
        // The back button is drawn after the rows in the same frame, so it sees only a click the
        // rows have left.
        EXPECT_EQ(screens::serverselect_back(*ui, c.h), c.back);
    }
}

}  // namespace
