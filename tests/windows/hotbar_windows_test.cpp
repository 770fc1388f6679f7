// The windows that edit the hot bar and the actions record: the hot-bar picker and its combat
// form, the ability picker, the social editor and the actions window with its tabs; where each
// lies, what it is titled and shows, and what its controls return.
#include <gtest/gtest.h>

#include "game/profile.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/social_edit.hpp"
#include "ui/ui_action.hpp"
#include "windows/ability_picker.hpp"
#include "windows/actions_window.hpp"
#include "windows/hotbar_picker.hpp"
#include "windows/social_editor.hpp"

namespace {

using namespace ov;
using hotbar::Button;
using hotbar::ButtonKind;
using screens::UiAction;
namespace pal = screens::palette;
using Drawn = std::optional<UiAction>;

class HotbarWindows : public test::UiTest {
protected:
    // Only begins a frame; the tests store their clicks after this call, before drawing.
    void frame() { ui->begin(1280, 720); }
    void click(float x, float y) { ui->pointer().left_click = std::array{x, y}; }
    void right_click(float x, float y) { ui->pointer().right_click = std::array{x, y}; }
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    // A title is drawn in the serif font, white, at size 16, 13 right and 6 below the window's
    // corner.
    bool titled(std::string_view title, float x, float y) {
        return test::holds_run(*ui, ui->serif_verts,
                               [&] { ui->text_serif(pal::kTitleWhite, title, x + 13, y + 6, 16); });
    }
    // Reports the most recently opened window.
    std::array<float, 4> window_rect() {
        EXPECT_FALSE(ui->windows.empty());
        const auto& r = ui->windows.back();
        return {r.x, r.y, r.w, r.h};
    }
};

TEST_F(HotbarWindows, PickerTitlesFormsAndChoices) {
    // A hot-bar slot: 570 x 470 centred, at (355, 125) on 1280 x 720.
    struct Title {
        std::uint64_t place;
        const char* title;
    };
    // The title is derived from place as hotbutton place % 10 + 1 on page place / 10 + 1. For
    // example, 57 gives hotbutton 8 on page 6.
    for (const Title& t :
         {Title{0, "Assign hotbutton 1 \xC2\xB7 Page 1"}, Title{57, "Assign hotbutton 8 \xC2\xB7 Page 6"}}) {
        frame();
        EXPECT_EQ(screens::hotbar_picker(*ui, {t.place, 1280, 720}), std::nullopt);
        EXPECT_EQ(window_rect(), (std::array{355.0f, 125.0f, 570.0f, 470.0f}));
        EXPECT_TRUE(titled(t.title, 355, 125)) << t.title;
    }
    // Checked against the last frame drawn by the loop.
    EXPECT_TRUE(
        shows(pal::kGold, "Memorized spell slots \xE2\x80\x94 follow the current spell in that slot", 375, 403, 13));

    struct Press {
        float x, y;  // from the window's corner
        Drawn want;
    };
    // Actions sit in three columns 178 wide with rows 34 apart from 64 down, so column 1, row 1 is
    // action 1*3+1 = 4 and column 2, row 5 is 5*3+2 = 17. Spell gems sit in four columns 134 wide
    // from 300 down, so column 3 of the second row is gem 1*4+3 = 7. The click at (10, 278) falls
    // between the two grids and returns nothing.
    const Press presses[] = {
        {20 + 178 + 10, 64 + 34 + 10, UiAction::AssignHotbarButton{Button{ButtonKind::Action, 4}}},  // Assist
        {20 + 2 * 178 + 10, 64 + 5 * 34 + 10, UiAction::AssignHotbarButton{Button{ButtonKind::Action, 17}}},
        {20 + 2 * 134 + 10, 300 + 10, UiAction::AssignHotbarButton{Button{ButtonKind::Spell, 2}}},
        {20 + 3 * 134 + 10, 334 + 10, UiAction::AssignHotbarButton{Button{ButtonKind::Spell, 7}}},
        {30, 404, UiAction::EditHotbarSocial{}},
        {210, 404, UiAction::ClearHotbarButton{}},
        {370, 404, UiAction::Close{}},
        {550, 10, UiAction::Close{}},
        {10, 278, std::nullopt},
    };
    for (const Press& p : presses) {
        frame();
        click(355 + p.x, 125 + p.y);
        EXPECT_EQ(screens::hotbar_picker(*ui, {3, 1280, 720}), p.want) << p.x << "," << p.y;
    }

    // A combat slot: the small form, with no close box and no actions or gems.
    frame();
    // Place 103 is combat button 4, numbered from 100; the presses below use place 100.
    EXPECT_EQ(screens::hotbar_picker(*ui, {103, 1280, 720}), std::nullopt);
    EXPECT_EQ(window_rect(), (std::array{430.0f, 275.0f, 420.0f, 170.0f}));
    EXPECT_TRUE(titled("Combat button 4", 430, 275));
    const Press combat[] = {
        {30, 80, UiAction::OpenDisciplines{}},
        {250, 80, UiAction::ClearHotbarButton{}},
        {250, 125, UiAction::Close{}},
        {410, 10, std::nullopt},  // where a close box would be
    };
    for (const Press& p : combat) {
        frame();
        click(430 + p.x, 275 + p.y);
        EXPECT_EQ(screens::hotbar_picker(*ui, {100, 1280, 720}), p.want) << p.x << "," << p.y;
    }
}

TEST_F(HotbarWindows, AbilityPickerShowsSkillValuesAndReturnsToTheSlotsTab) {
    // 570 x 452 centred: (355, 134).
    screens::ability_picker(*ui, {0, nullptr, 1280, 720});
    EXPECT_EQ(window_rect(), (std::array{355.0f, 134.0f, 570.0f, 452.0f}));
    EXPECT_TRUE(titled("Assign ability 1", 355, 134));
    // Kick is row 9: the right column of the fifth row. Before the profile: "?".
    auto kick_shown = [&](std::string_view label) {
        return test::holds_run(*ui, ui->fg_verts, [&] {
            // Cells are two to a row, 268 apart, with rows 32 apart, so ability row 9 is column 1
            // of row 4.
            ui->text_centered(pal::kCream, label, 355 + 20 + 268 + 129, 134 + 64 + 4 * 32 + 14 - 7, 14);
        });
    };
    EXPECT_TRUE(kick_shown("Kick (?)"));

    profile::Profile p;
    // Kick reads skill 30; a value of 0 is shown as "(0)", not as a missing "?".
    p.skills[30] = 0;
    p.skills[8] = 17;
    frame();
    screens::ability_picker(*ui, {9, &p, 1280, 720});
    EXPECT_TRUE(titled("Assign ability 10", 355, 134));
    EXPECT_TRUE(kick_shown("Kick (0)"));

    struct Press {
        std::uint64_t slot;
        float x, y;
        Drawn want;
    };
    // Cancel returns to the tab that holds the slot: slot 5 goes to the Abilities tab (2) and slot
    // 9 to the Combat tab (0).
    const Press presses[] = {
        {0, 30, 70, UiAction::AssignAbility{8u}},                           // Backstab
        {0, 20 + 268 + 10, 64 + 7 * 32 + 5, UiAction::AssignAbility{73u}},  // Taunt, the last row
        {4, 30, 420, UiAction::AssignAbility{std::nullopt}},                // Clear slot
        {5, 400, 420, UiAction::ShowActionsTab{2}},                         // Cancel: back to Abilities
        {9, 400, 420, UiAction::ShowActionsTab{0}},                         // Cancel: back to Combat
        {9, 560, 10, std::nullopt},                                         // no close box
    };
    for (const Press& pr : presses) {
        frame();
        click(355 + pr.x, 134 + pr.y);
        EXPECT_EQ(screens::ability_picker(*ui, {pr.slot, &p, 1280, 720}), pr.want) << pr.x << "," << pr.y;
    }
}

TEST_F(HotbarWindows, SocialEditorFieldsFocusErrorsAndButtons) {
    hotbar::Social s;
    s.lines[0] = "/say " + std::string(200, 'w');
    // The long first line becomes fields[1], checked below; the name field is fields[0].
    hotbar::Editor e = hotbar::Editor::open(7, 2, s);
    // 600 x 492 centred: (340, 114).
    EXPECT_EQ(screens::social_editor(*ui, {&e, 1280, 720}), std::nullopt);
    EXPECT_EQ(window_rect(), (std::array{340.0f, 114.0f, 600.0f, 492.0f}));
    EXPECT_TRUE(titled("Edit Social", 340, 114));
    // The focused name field has the gold edge; a long unfocused line shows only its beginning.
    const std::string head = screens::text_head(*ui, e.fields[1].text, 14, 544);
    EXPECT_LT(head.size(), e.fields[1].text.size());
    EXPECT_LE(ui->measure(head, 14), 544.0f);
    EXPECT_GT(ui->measure(e.fields[1].text.substr(0, head.size() + 1), 14), 544.0f);
    EXPECT_TRUE(shows(pal::kCream, head, 368, 114 + 67 + 53, 14));
    // Field labels are 53 apart, so "Command 5" is 44 + 5 * 53 below the top.
    EXPECT_TRUE(shows(pal::kMuted, "Command 5", 360, 114 + 44 + 5 * 53, 12));

    // An error of three lines shows its first two.
    e.error = std::string(3 * 90, 'e');
    // A space every 10 characters gives the wrapper places to break the 270 characters into at
    // least three lines of 560 pixels.
    for (std::size_t i = 0; i < e.error.size(); i += 10) e.error[i] = ' ';
    frame();
    screens::social_editor(*ui, {&e, 1280, 720});
    const auto wrapped = screens::wrap(*ui, e.error, 12, 560);
    ASSERT_GE(wrapped.size(), 3u);
    const ui::Color error{1.0f, 0.6f, 0.4f, 1.0f};
    // Error lines are drawn 14 apart from 409 down, and only the first two are drawn.
    EXPECT_TRUE(shows(error, wrapped[0], 360, 114 + 409, 12));
    EXPECT_TRUE(shows(error, wrapped[1], 360, 114 + 423, 12));
    EXPECT_FALSE(shows(error, wrapped[2], 360, 114 + 437, 12));

    struct Press {
        float x, y;
        Drawn want;
    };
    // Fields are 53 apart from 61 down; a click at x 570 on the first row still lands in field 0.
    // Both the Cancel button and the close box give CancelSocial.
    const Press presses[] = {
        {30, 61 + 3 * 53 + 5, UiAction::SocialEditorField{3}},
        {570, 61 + 10, UiAction::SocialEditorField{0}},
        {30, 460, UiAction::SaveSocial{}},
        {180, 460, UiAction::CancelSocial{}},
        {580, 10, UiAction::CancelSocial{}},
    };
    for (const Press& p : presses) {
        frame();
        click(340 + p.x, 114 + p.y);
        EXPECT_EQ(screens::social_editor(*ui, {&e, 1280, 720}), p.want) << p.x << "," << p.y;
    }
    frame();
    // A null editor draws no window and returns nothing.
    EXPECT_EQ(screens::social_editor(*ui, {nullptr, 1280, 720}), std::nullopt);
    EXPECT_TRUE(ui->windows.empty()) << "nothing without an editor";
}

TEST_F(HotbarWindows, ActionsWindowTabsEntriesAndPages) {
    auto record = hotbar::CharacterActions::defaults();
    record.socials[12].name = "Cheer";
    record.abilities[6] = 30;         // Kick
    // 420 x 355 centred on 1280 x 720 gives (430, 182.5).
    const float x = 430, y = 182.5f;  // 420 x 355 centred
    auto draw = [&](std::uint64_t tab) { return screens::actions_window(*ui, {tab, &record, 1280, 720}); };

    struct TabCase {
        std::uint64_t tab;
        std::size_t entries;
        Button first;
    };
    // Tab 0 lists the four combat ability slots from slot 6, tab 2 the six from slot 0, and tab 3
    // nine built-in actions. The unknown tab 7 shows what tab 0 shows.
    for (const TabCase& t : {TabCase{0, 4, {ButtonKind::Ability, 6}}, TabCase{2, 6, {ButtonKind::Ability, 0}},
                             TabCase{3, 9, {ButtonKind::Action, 0}}, TabCase{7, 4, {ButtonKind::Ability, 6}}}) {
        frame();
        EXPECT_EQ(draw(t.tab), std::nullopt);
        ASSERT_EQ(ui->hot_sources.size(), t.entries) << t.tab;
        EXPECT_EQ(ui->hot_sources[0].source, (hotbar::Source{std::nullopt, t.first}));
        const auto& last = ui->hot_sources.back();
        // Entries are two to a row, 194 apart, with rows 32 apart. For example, tab 3's ninth
        // entry is column 0 of row 4: (450, 182.5 + 72 + 128).
        EXPECT_EQ((std::array{last.x, last.y, last.w, last.h}),
                  (std::array{x + 20 + 194 * float((t.entries - 1) % 2), y + 72 + 32 * float((t.entries - 1) / 2),
                              182.0f, 28.0f}));
        const bool hints = t.tab == 0;
        EXPECT_EQ(shows(pal::kMuted, "/doability 7-10: four combat slots", x + 20, y + 218, 12), hints) << t.tab;
    }
    frame();
    draw(0);
    // Entries are captioned as the record names them.
    EXPECT_TRUE(
        test::holds_run(*ui, ui->fg_verts, [&] { ui->text_centered(pal::kCream, "Kick", x + 111, y + 79, 14); }));

    struct Press {
        std::uint64_t tab;
        std::uint64_t social_page;
        bool right;
        float px, py;
        Drawn want;
    };
    // The socials pager wraps: "<" on page 0 gives 9 and ">" on page 9 gives 0. A right click on
    // the first entry of social page 1 edits social 12. On tab 2, column 1 of row 1 is ability
    // slot 1*2+1 = 3.
    const Press presses[] = {
        {0, 0, false, 20 + 95 + 10, 40, UiAction::ShowActionsTab{1}},
        {1, 0, false, 30, 290, UiAction::SocialsPage{9}},
        {1, 9, false, 360, 290, UiAction::SocialsPage{0}},
        {1, 3, false, 360, 290, UiAction::SocialsPage{4}},
        {1, 1, true, 30, 80, UiAction::EditSocial{12}},
        {2, 0, true, 20 + 194 + 10, 72 + 32 + 10, UiAction::EditAbilitySlot{3}},
        {0, 0, true, 30, 80, UiAction::EditAbilitySlot{6}},
        {0, 0, false, 30, 280, UiAction::OpenCombatAbilities{}},
        {3, 0, true, 30, 80, std::nullopt},   // a built-in action has no editor
        {3, 0, false, 30, 80, std::nullopt},  // a left click is the hot bar's
        {3, 0, false, 410, 10, UiAction::Close{}},
    };
    for (const Press& p : presses) {
        // social_page is read from the record, so it is set before each draw.
        record.social_page = p.social_page;
        frame();
        p.right ? right_click(x + p.px, y + p.py) : click(x + p.px, y + p.py);
        EXPECT_EQ(draw(p.tab), p.want) << p.tab << " " << p.px << "," << p.py;
    }
    // The window took the left click on its entry, so nothing beneath reacts to it.
    frame();
    // On the built-in actions tab, a left click on an entry returns no action, yet the pointer's
    // click is cleared.
    click(x + 30, y + 80);
    draw(3);
    EXPECT_FALSE(ui->pointer().left_click);
}

}  // namespace
