// The game windows drawn from a view: where each lies, what it shows with and without a profile,
// and what its controls return.
#include <gtest/gtest.h>

#include <functional>

#include "game/profile.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/stack_quantity.hpp"
#include "ui/ui_action.hpp"
#include "windows/character_sheet.hpp"
#include "windows/friends.hpp"
#include "windows/help.hpp"
#include "windows/quantity_dialog.hpp"
#include "windows/spell_delete.hpp"

namespace {

using namespace ov;
using screens::UiAction;
namespace pal = screens::palette;

// `only_window` records a failure unless exactly one window rectangle was registered this frame.
// Windows are centred: (1280 - w) / 2, (720 - h) / 2.
class Windows : public test::UiTest {
protected:
    void click(float x, float y) { ui->pointer().left_click = std::array{x, y}; }
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    // The profile's coins are listed platinum first; the sheet shows them as "1234p 5g 0s 7c".
    static profile::Profile profile() {
        profile::Profile p;
        p.stats = {75, 80, 60, 70, 95, 85, 90};  // STR, STA, CHA, DEX, INT, AGI, WIS
        p.hp = 120;
        p.mana = 300;
        p.coins = {1234, 5, 0, 7};
        // Index 1 of the skills holds 1H Slashing. It is the only learned skill, so it is the one
        // drawn in gold.
        p.skills[1] = 12;  // 1H Slashing
        return p;
    }
    const ui::WindowRect& only_window() {
        EXPECT_EQ(ui->windows.size(), 1u);
        return ui->windows.back();
    }
};

TEST_F(Windows, CharacterSheetWithoutAProfileShowsItsNote) {
    screens::charsheet(*ui, {"Bob", 0, "Adventurer", "Hearthkin", "Dunmere", nullptr, 1280, 720});
    const auto& r = only_window();
    // The sheet is centred: (1280 - 440) / 2 = 420 and (720 - 380) / 2 = 170.
    EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{420.0f, 170.0f, 440.0f, 380.0f}));
    EXPECT_TRUE(shows(pal::kMuted, "STR", 444, 218, 15));
    EXPECT_TRUE(shows(pal::kMuted, "(stats load on", 640, 218, 13));
    EXPECT_TRUE(shows(pal::kMuted, " entering the world)", 640, 236, 13));
    // The bottom line joins the race and place names that were passed in.
    EXPECT_TRUE(shows(pal::kMuted, "Hearthkin \xE2\x80\xA2 Dunmere", 444, 516, 13));
    // The HP label only appears when a profile is given.
    EXPECT_FALSE(shows(pal::kMuted, "HP", 640, 218, 15));
}

TEST_F(Windows, CharacterSheetShowsTheProfile) {
    const profile::Profile p = profile();
    screens::charsheet(*ui, {"Bob", 12, "Warrior", "Hearthkin", "Dunmere", &p, 1280, 720});
    // The attributes in the sheet's order: STR STA AGI DEX WIS INT CHA.
    const char* values[] = {"75", "80", "85", "70", "90", "95", "60"};
    // The values sit in a column at x 510, 26 px apart. For example, AGI is row 2 at y 270 and
    // shows the profile's sixth stat, 85.
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(shows(pal::kCream, values[i], 510, 218 + 26.0f * i, 15)) << i;
    // HP and mana sit in the right column, one 26 px row apart.
    EXPECT_TRUE(shows(pal::kCream, "120", 720, 218, 15));
    EXPECT_TRUE(shows(pal::kCream, "300", 720, 244, 15));
    EXPECT_TRUE(shows(pal::kGold, "Coin", 640, 278, 15));
    EXPECT_TRUE(shows(pal::kMuted, "1234p 5g 0s 7c", 640, 298, 13));
    // The title is drawn in the serif font, so it is looked for in `serif_verts`, 13 px in from
    // the left edge at 420.
    EXPECT_TRUE(test::holds_run(*ui, ui->serif_verts, [&] {
        ui->text_serif(pal::kTitleWhite, "Bob \xE2\x80\x94 Lvl 12 Warrior", 433, 176, 16);
    }));
}

TEST_F(Windows, SkillsShowLearnedInGoldAndZeroMuted) {
    const profile::Profile p = profile();
    screens::skills_window(*ui, {&p, 1280, 720});
    const auto& r = only_window();
    // (1280 - 320) / 2 = 480 and (720 - 360) / 2 = 180.
    EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{480.0f, 180.0f, 320.0f, 360.0f}));
    EXPECT_TRUE(shows(pal::kCream, "1H Slashing", 498, 224, 13));
    EXPECT_TRUE(shows(pal::kGold, "12", 754, 224, 13));
    // Rows are 18 px apart, so the sixteenth skill, Bind Wound, is at 224 + 270 = 494.
    EXPECT_TRUE(shows(pal::kCream, "Bind Wound", 498, 224 + 18 * 15, 13));
    EXPECT_TRUE(shows(pal::kMuted, "0", 754, 224 + 18 * 15, 13)) << "an unlearned skill is listed, muted";

    ui->begin(1280, 720);
    screens::skills_window(*ui, {nullptr, 1280, 720});
    // Without a profile every value is the dash (which the ASCII font leaves out): no number.
    EXPECT_TRUE(shows(pal::kCream, "1H Slashing", 498, 224, 13));
    // Without a profile, neither the muted zero nor the learned value is drawn.
    EXPECT_FALSE(shows(pal::kMuted, "0", 754, 224, 13));
    EXPECT_FALSE(shows(pal::kGold, "12", 754, 224, 13));
}

TEST_F(Windows, CloseBoxesCloseAndTheFriendsWindowHasNone) {
    const profile::Profile p = profile();
    struct Case {
        const char* name;
        std::function<std::optional<UiAction>()> draw;
        // Each close box is hit 20 px in from the right edge and 10 px below the top, for example
        // 420 + 440 - 20 = 840 on the sheet.
        float x, w;  // the window's left edge and width at 1280 x 720 (top from its height)
        float y;
    };
    const Case cases[] = {
        {"charsheet",
         [&] {
             return screens::charsheet(*ui, {"Bob", 1, "Warrior", "R", "P", &p, 1280, 720});
         },
         420, 440, 170},
        {"skills",
         [&] {
             return screens::skills_window(*ui, {&p, 1280, 720});
         },
         480, 320, 180},
        {"help",
         [&] {
             return screens::help_window(*ui, {1280, 720});
         },
         405, 470, 145},
    };
    for (const Case& c : cases) {
        // Each case needs its own frame so that the earlier window's rectangle does not take the
        // click.
        ui->begin(1280, 720);
        click(c.x + c.w - 20, c.y + 10);
        EXPECT_EQ(c.draw(), std::optional<UiAction>(UiAction::Close{})) << c.name;
    }
    ui->begin(1280, 720);
    // This is where a close box would be on the friends window: its right edge is 510 + 260 = 770,
    // and 20 px in from that is 750.
    click(640 + 130 - 20, 210 + 10);
    EXPECT_EQ(screens::friends_window(*ui, {1280, 720}), std::nullopt);
    // The click is still on the pointer afterwards, which shows no control took it.
    EXPECT_TRUE(ui->pointer().left_click) << "the friends window takes no click";
    EXPECT_EQ(ui->panels.size(), 1u) << "only its frame: no close box, no rows";
}

TEST_F(Windows, FriendsWindowNamesNobody) {
    screens::friends_window(*ui, {1280, 720});
    const auto& r = only_window();
    // (1280 - 260) / 2 = 510 and (720 - 300) / 2 = 210.
    EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{510.0f, 210.0f, 260.0f, 300.0f}));
    // The note is wrapped at size 14 to a width of 208 px. The test then looks for its first line
    // at (544, 254).
    const auto lines = screens::wrap(*ui, "The friends list is not available from the server.", 14, 208);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(shows(pal::kMuted, lines[0], 544, 254, 14));
}

TEST_F(Windows, HelpCardRowsAndTheSpokenWordsRow) {
    screens::help_window(*ui, {1280, 720});
    // The command column starts at x 425 in gold. The description column starts at x 555, muted
    // and one size smaller.
    EXPECT_TRUE(shows(pal::kGold, screens::kHelpRows[0].command, 425, 189, 13));
    EXPECT_TRUE(shows(pal::kMuted, screens::kHelpRows[0].description, 555, 189, 12));
    // The last row is the catch-all for words the command line does not run.
    EXPECT_EQ(screens::kHelpRows.back().command, "/other words");
    for (const auto& row : screens::kHelpRows) {
        // Commands the command line does not run are said aloud; the card lists none of them.
        for (std::string_view missing : {"/who", "/time", "/played", "/role", "/duel", "/feedback", "/bug", "/help"})
            EXPECT_NE(row.command, missing);
    }
}

TEST_F(Windows, QuantityDialogSteps) {
    net::InvItem arrows;
    arrows.item_id = 8005;
    arrows.name = "Arrows";
    arrows.stackable = true;
    // A stack of 20 sets the dialog's maximum to 20.
    arrows.count = 20;
    arrows.stack_size = 100;
    arrows.slot = 22;
    auto prompt = stack_quantity::Request::open(arrows, 1);
    ASSERT_TRUE(prompt);
    // 360 x 226 at (460, 247).
    const float x = 460, y = 247;
    // Each call is one frame: `at` is this frame's click, `held` tells the window the slider is
    // being dragged, and `px` is the pointer's x.
    auto frame = [&](std::optional<std::array<float, 2>> at, bool held = false, float px = 0) {
        ui->begin(1280, 720);
        ui->pointer().left_click = at;
        return screens::stack_quantity_window(*ui, {*prompt, held, px, 1280, 720});
    };
    // The + button is near the right edge and - near the left, both at y + 130. Past the bounds
    // they return the clamped value rather than nothing.
    EXPECT_EQ(frame(std::array{x + 330, y + 130}), (UiAction::QuantityTyped{20})) << "+ at the maximum stays";
    prompt->set(1);
    EXPECT_EQ(frame(std::array{x + 30, y + 130}), (UiAction::QuantityTyped{1})) << "- at 1 stays";
    EXPECT_EQ(frame(std::array{x + 30, y + 200}), (UiAction::QuantityAccept{}));
    EXPECT_EQ(frame(std::array{x + 200, y + 200}), (UiAction::QuantityCancel{}));
    EXPECT_EQ(frame(std::array{x + 340, y + 10}), (UiAction::QuantityCancel{})) << "the X";
    // The slider: a click on the band gives the fraction of the track.
    EXPECT_EQ(frame(std::array{x + 22 + 158, y + 98}, false, x + 22 + 158), (UiAction::QuantitySlider{0.5f}));
    prompt->slider_held = true;
    // While dragging, no click is needed; the pointer at the track's start gives 0.
    EXPECT_EQ(frame(std::nullopt, true, x + 22), (UiAction::QuantitySlider{0.0f})) << "a drag follows the pointer";
    prompt->slider_held = false;

    // An amount out of range hides Accept and says what is allowed.
    prompt->line.text = "21";
    prompt->line.cursor = 2;
    // Accept is hidden, so a click where it was returns nothing.
    EXPECT_EQ(frame(std::array{x + 30, y + 200}), std::nullopt);
    EXPECT_TRUE(shows({1.0f, 0.5f, 0.4f, 1.0f}, "Enter a number from 1 to 20.", x + 22, y + 158, 12));
}

TEST_F(Windows, SpellDeleteConfirmation) {
    auto frame = [&](std::optional<std::array<float, 2>> at) {
        ui->begin(1280, 720);
        ui->pointer().left_click = at;
        return screens::spell_delete_confirmation(*ui, {"Minor Healing", 1280, 720});
    };
    // 480 x 190 at (400, 265).
    EXPECT_EQ(frame(std::array{430.0f, 420.0f}), screens::DeleteChoice::Keep);
    EXPECT_EQ(frame(std::array{670.0f, 420.0f}), screens::DeleteChoice::Delete);
    // A click outside the buttons, even outside the dialog, returns `None` rather than closing it.
    EXPECT_EQ(frame(std::array{10.0f, 10.0f}), screens::DeleteChoice::None);
    // The dimmed surface is a window over everything drawn before it: next frame nothing under it
    // takes a click.
    ui->begin(1280, 720);
    ui->pointer().left_click = std::array{10.0f, 10.0f};
    EXPECT_FALSE(ui->clicked_in(0, 0, 100, 100));
}

}  // namespace
