// Character select: the roster's layout at 1280 x 720 and on short windows, its labels and
// lookups, what each click returns (and that nothing does while waiting), and the delete prompt
// with its hold on every click beneath it.
#include "ui/screens_charselect.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/creation.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"

namespace {

using namespace ov;
using screens::RosterAction;
using Tag = RosterAction::Tag;
using test::has_panel;
namespace pal = screens::palette;

// Sets the six fields the tests vary and leaves every other Character field default-constructed.
character_select::Character character(std::string name, std::uint8_t level, std::uint8_t class_id, std::uint32_t race,
                                      std::uint32_t zone, std::uint32_t deity) {
    character_select::Character c;
    c.name = std::move(name);
    c.level = level;
    c.class_id = class_id;
    c.race = race;
    c.zone = zone;
    c.deity = deity;
    return c;
}

// n must not exceed the nine names. Entry i gets level 10 + i, class 1, race 2, zone 133 and deity
// 203, so roster(3)[1] is the level-11 row checked as "Level 11 Warrior".
std::vector<character_select::Character> roster(std::size_t n) {
    const char* names[] = {"Corvallin", "Ysmerin", "Tavrik", "Odalie", "Brannoc", "Hesk", "Maevra", "Quillon", "Ninth"};
    std::vector<character_select::Character> out;
    for (std::size_t i = 0; i < n; ++i)
        out.push_back(character(names[i], static_cast<std::uint8_t>(10 + i), 1, 2, 133, 203));
    return out;
}

// Fixture around UiTest's renderer ui. draw and click run charselect_roster for one frame. The
// text helpers ask whether that frame already holds the exact vertex run a given text call would
// add to the named buffer.
class CharSelect : public test::UiTest {
protected:
    creation::Draft draft = creation::Draft::make_default();
    std::vector<character_select::Character> chars = roster(3);
    // selected 0 together with preview_name equal to chars[0]'s name is the state in which the
    // details panel shows the first character.
    screens::RosterView view() const {
        return {.roster = chars, .selected = 0, .preview_name = "Corvallin", .draft = draft, .preview_model = true};
    }

    RosterAction draw(const screens::RosterView& v, float w = 1280, float h = 720) {
        ui->begin(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
        return screens::charselect_roster(*ui, v, w, h);
    }
    // The click is set after begin and just before the screen runs, so it belongs to the frame
    // being drawn.
    RosterAction click(const screens::RosterView& v, float x, float y, float w = 1280, float h = 720) {
        ui->begin(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
        ui->pointer().left_click = std::array<float, 2>{x, y};
        return screens::charselect_roster(*ui, v, w, h);
    }
    bool serif_at(const ui::Color& c, const std::string& s, float x, float y, float size) {
        return test::holds_run(*ui, ui->serif_verts, [&] { ui->text_serif(c, s, x, y, size); });
    }
    bool serif_centred(const ui::Color& c, const std::string& s, float cx, float y, float size) {
        // Subtracting half the measured width from cx gives the left edge: a label 200 wide
        // centred on 640 starts at 540.
        return serif_at(c, s, cx - ui->measure_serif(s, size) / 2, y, size);
    }
    bool sans_at(const ui::Color& c, const std::string& s, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, s, x, y, size); });
    }
    bool sans_centred(const ui::Color& c, const std::string& s, float cx, float y, float size) {
        return sans_at(c, s, cx - ui->measure(s, size) / 2, y, size);
    }
    // An fd_button's label: gold when the button is drawn primary, cream when plain.
    bool button(const std::string& label, bool primary, float x, float y, float w, float h) {
        // The label size depends only on the button height. The label is centred vertically in the
        // button and then raised by a tenth of that size.
        const float s = screens::fd_button_label_size(h);
        return has_panel(*ui, x, y, w, h) &&
               serif_centred(primary ? pal::kGold : pal::kCream, label, x + w / 2, y + (h - s) / 2 - 0.1f * s, s);
    }
};

TEST_F(CharSelect, RosterLayoutAt1280x720) {
    ui->textures["char:preview"] = nullptr;  // registered without a GPU
    draw(view());
    EXPECT_TRUE(serif_centred(pal::kGold, "Select Your Character", 640, 24, 32));
    EXPECT_TRUE(sans_centred(pal::kMuted, "Your characters on this world", 640, 64, 12));
    EXPECT_TRUE(button("BACK TO SERVERS", false, 120, 52, 160, 30));
    // Rows (120, 96 + 62 i, 390, 57); the selected one's name in gold, the others' in cream.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(has_panel(*ui, 120, 96 + 62.0f * i, 390, 57)) << i;
    EXPECT_TRUE(serif_at(pal::kGold, "Corvallin", 132, 101, 20));
    EXPECT_TRUE(serif_at(pal::kCream, "Ysmerin", 132, 163, 20));
    EXPECT_TRUE(sans_at(pal::kMuted, "Level 11 Warrior", 132, 187, 12));
    EXPECT_TRUE(button("NEW CHARACTER", true, 120, 630, 191, 34));
    EXPECT_TRUE(button("DELETE", true, 319, 630, 191, 34));
    // The details panel and its centre 847.
    EXPECT_TRUE(has_panel(*ui, 529, 91, 636, 582));
    EXPECT_TRUE(has_panel(*ui, 534, 96, 626, 572));
    EXPECT_TRUE(serif_centred(pal::kGold, "Corvallin", 847, 108, 24));
    EXPECT_TRUE(sans_centred(pal::kCream, "Level 10 Frostmark Warrior", 847, 140, 14));
    EXPECT_TRUE(sans_centred(pal::kMuted, "Last location: Dunmere", 847, 163, 13));
    EXPECT_TRUE(sans_centred(pal::kMuted, "Korrath", 847, 183, 12));
    // The preview: 286.4 x 358 at (703.8, 204).
    EXPECT_TRUE(test::quad_at(*ui, ui->textured["char:preview"], 703.8f, 204, 286.4f, 358));
    // 703.8 + 286.4 / 2 = 847 centres the preview on the details panel. The buttons below it are
    // 594 wide from 550, so they span the panel minus 20 on each side.
    EXPECT_TRUE(button("ROTATE CHARACTER", false, 550, 578, 594, 30));
    EXPECT_TRUE(button("ENTER WORLD", true, 550, 622, 594, 34));
    EXPECT_TRUE(sans_centred(pal::kMuted, "Up / Down to select    Enter to play    Esc to servers", 640, 690, 12));
}

TEST_F(CharSelect, RowPitchFollowsTheWindowHeight) {
    // The pitch is 30 for windows 400 and 440 high, 40 at 520, and 62 from 696 upwards.
    const std::pair<float, float> cases[] = {{400, 30}, {440, 30}, {520, 40}, {696, 62}, {1000, 62}};
    for (const auto& [h, pitch] : cases) EXPECT_FLOAT_EQ(screens::roster_row_pitch(h), pitch) << h;

    // 400 high: rows 30 apart with the name at size 16 and no level line.
    draw(view(), 1280, 400);
    // Row 1 at 400 high sits at 96 + 30 = 126. Its height, 25, keeps the same 5-pixel gap as the
    // 57-high rows at pitch 62.
    EXPECT_TRUE(has_panel(*ui, 120, 126, 390, 25));
    EXPECT_TRUE(serif_at(pal::kCream, "Ysmerin", 132, 131, 16));
    EXPECT_FALSE(sans_at(pal::kMuted, "Level 11 Warrior", 132, 155, 12));
    // ENTER WORLD stays 98 above the bottom edge: 720 - 98 = 622 and 400 - 98 = 302.
    EXPECT_TRUE(button("ENTER WORLD", true, 550, 302, 594, 34));
}

TEST_F(CharSelect, LookupsOfUnknownIds) {
    // These ids exercise the fallbacks as the assertions trace them: classes 0 and 17 print
    // Adventurer, race 13 prints Unknown, zone 500 prints "Zone 500", and deity 200 prints
    // Agnostic.
    chars = {character("Odalie", 5, 0, 13, 500, 200), character("Hesk", 6, 17, 130, 133, 396)};
    draw(view());  // nothing selected has the preview name
    // With no matching name the details panel shows only this prompt, and DELETE is drawn plain
    // instead of primary.
    EXPECT_TRUE(sans_centred(pal::kMuted, "Select or create a character.", 847, 136, 16));
    EXPECT_TRUE(button("DELETE", false, 319, 630, 191, 34));

    screens::RosterView v = view();
    v.preview_name = "Odalie";
    v.preview_model = false;
    draw(v);
    // Odalie is row 0, so her level line is at 101 + 24 = 125.
    EXPECT_TRUE(sans_at(pal::kMuted, "Level 5 Adventurer", 132, 125, 12));
    EXPECT_TRUE(sans_centred(pal::kCream, "Level 5 Unknown Adventurer", 847, 140, 14));
    EXPECT_TRUE(sans_centred(pal::kMuted, "Last location: Zone 500", 847, 163, 13));
    EXPECT_TRUE(sans_centred(pal::kMuted, "Agnostic", 847, 183, 12));
    // preview_model false replaces the preview quad with this text line.
    EXPECT_TRUE(sans_centred(pal::kMuted, "Character model unavailable", 847, 226, 13));
    v.selected = 1;
    v.preview_name = "Hesk";
    draw(v);
    EXPECT_TRUE(sans_centred(pal::kCream, "Level 6 Reefborn Adventurer", 847, 140, 14));
}

TEST_F(CharSelect, EmptyAndFullRosters) {
    chars.clear();
    draw(view());
    EXPECT_TRUE(sans_at(pal::kMuted, "No characters on this account.", 134, 116, 14));
    EXPECT_TRUE(ui->panels.size() == 5u) << "back, new, delete and the two details panels";

    chars = roster(9);
    draw(view());
    // Row 7 at 96 + 7 * 62 = 530 is the last row drawn, even though roster(9) has a ninth entry.
    EXPECT_TRUE(has_panel(*ui, 120, 96 + 62.0f * 7, 390, 57));
    EXPECT_FALSE(has_panel(*ui, 120, 96 + 62.0f * 8, 390, 57)) << "eight rows at most";
    chars = roster(8);
    draw(view());
    // Eight characters turn NEW CHARACTER into SLOTS FULL, and clicking it returns none. At seven,
    // the same point toggles creation again.
    EXPECT_TRUE(button("SLOTS FULL", true, 120, 630, 191, 34));
    EXPECT_EQ(click(view(), 200, 640), RosterAction::none());
    chars = roster(7);
    EXPECT_EQ(click(view(), 200, 640), RosterAction::of(Tag::ToggleCreation));
}

TEST_F(CharSelect, Clicks) {
    struct Case {
        const char* name;
        std::array<float, 2> at;
        bool preview_model;
        RosterAction want;
    };
    // (120, 220) is exactly row 2's top-left corner, 96 + 2 * 62, so row hit tests count their
    // edges as inside.
    const Case cases[] = {
        {"second row", {300, 170}, true, RosterAction::of(Tag::Select, false, 1)},
        {"third row's top edge", {120, 220}, true, RosterAction::of(Tag::Select, false, 2)},
        {"below the rows", {300, 300}, true, {}},
        {"back to servers", {130, 60}, true, RosterAction::of(Tag::BackToServers)},
        {"new character", {200, 640}, true, RosterAction::of(Tag::ToggleCreation)},
        {"delete", {400, 640}, true, RosterAction::of(Tag::AskDelete)},
        {"rotation", {800, 590}, true, RosterAction::of(Tag::ToggleRotation)},
        {"rotation without a model", {800, 590}, false, {}},
        {"enter world", {800, 640}, true, RosterAction::of(Tag::EnterWorld)},
        {"the details panel", {800, 400}, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screens::RosterView v = view();
        v.preview_model = c.preview_model;
        // Each case is clicked twice: first with the view as it is, then with waiting set.
        EXPECT_EQ(click(v, c.at[0], c.at[1]), c.want);
        // While the server has a creation or deletion to answer, nothing counts.
        v.waiting = true;
        EXPECT_EQ(click(v, c.at[0], c.at[1]), RosterAction::none());
    }
    screens::RosterView v = view();
    v.waiting = true;
    draw(v);
    // While waiting, the new-character slot reads PLEASE WAIT, and DELETE and ENTER WORLD are
    // drawn plain.
    EXPECT_TRUE(button("PLEASE WAIT", true, 120, 630, 191, 34));
    EXPECT_TRUE(button("DELETE", false, 319, 630, 191, 34));
    EXPECT_TRUE(button("ENTER WORLD", false, 550, 622, 594, 34));
}

TEST_F(CharSelect, ASelectionNotYetPreviewedCannotBeDeleted) {
    screens::RosterView v = view();
    v.selected = 1;  // the frame applies the new selection after drawing
    draw(v);
    EXPECT_TRUE(sans_centred(pal::kMuted, "Select or create a character.", 847, 136, 16));
    EXPECT_TRUE(button("DELETE", false, 319, 630, 191, 34));
    EXPECT_FALSE(has_panel(*ui, 550, 622, 594, 34)) << "no ENTER WORLD without details";
    // (400, 640) is on DELETE, which does nothing without a previewed selection.
    EXPECT_EQ(click(v, 400, 640), RosterAction::none());
}

TEST_F(CharSelect, RotationButtonShowsTheToggle) {
    screens::RosterView v = view();
    v.rotation = true;
    draw(v);
    // With rotation on, the ROTATE CHARACTER slot shows the toggle's state and is drawn primary.
    EXPECT_TRUE(button("ROTATION: ON", true, 550, 578, 594, 30));
}

TEST_F(CharSelect, CreationTakesTheWholeScreen) {
    screens::RosterView v = view();
    v.creation_open = true;
    v.preview_name = "Newcomer";
    draw(v);
    // Creation replaces the roster's title with its own, drawn at a different y and size.
    EXPECT_FALSE(serif_centred(pal::kGold, "Select Your Character", 640, 24, 32));
    EXPECT_TRUE(serif_centred(pal::kGold, "Create Your Character", 640, 28, 34));
    // preview_name is the text of the creation name field, shown with a trailing underscore.
    EXPECT_TRUE(serif_at(pal::kCream, "Newcomer_", 106, 129, 16));
    // BACK TO CHARACTERS, where the roster has no control.
    EXPECT_EQ(click(v, 150, 640), RosterAction::of(Tag::ToggleCreation));
}

// ---- The delete prompt ---------------------------------------------------------------------

TEST_F(CharSelect, DeletePromptLayoutAndClicks) {
    // Index 1 makes the prompt about the second roster entry, whose name and level line it shows.
    const auto prompt = character_select::DeletePrompt::make(chars, 1);
    ASSERT_TRUE(prompt);
    ui->begin(1280, 720);
    EXPECT_EQ(screens::character_delete_confirm(*ui, *prompt, false, 1280, 720), RosterAction::none());
    // The prompt registers one window covering the whole surface and adds a full-surface quad to
    // base_verts.
    ASSERT_EQ(ui->windows.size(), 1u);
    EXPECT_TRUE(test::near(ui->windows[0].w, 1280) && test::near(ui->windows[0].h, 720));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 0, 0, 1280, 720));
    // P = 560 at (360, 248).
    EXPECT_TRUE(has_panel(*ui, 355, 243, 570, 234));
    EXPECT_TRUE(has_panel(*ui, 360, 248, 560, 224));
    EXPECT_TRUE(serif_centred(pal::kGold, "Delete Character?", 640, 266, 26));
    EXPECT_TRUE(sans_centred(pal::kCream, "Ysmerin", 640, 308, 18));
    EXPECT_TRUE(sans_centred(pal::kMuted, "Level 11 Warrior", 640, 334, 13));
    EXPECT_TRUE(
        sans_centred({1, 0.65f, 0.5f, 1}, "This permanently deletes the character and possessions.", 640, 361, 13));
    EXPECT_TRUE(sans_centred(pal::kMuted, "Escape / Enter cancels. Deletion cannot be undone here.", 640, 384, 12));
    // CANCEL is the primary button here. The two buttons are 250 wide and 20 apart: 380 + 250 + 20
    // = 650.
    EXPECT_TRUE(button("CANCEL", true, 380, 420, 250, 32));
    EXPECT_TRUE(button("DELETE CHARACTER", false, 650, 420, 250, 32));

    struct Case {
        std::array<float, 2> at;
        bool waiting;
        RosterAction want;
    };
    const Case cases[] = {
        {{400, 430}, false, RosterAction::of(Tag::CancelDelete)},
        {{900, 451}, false, RosterAction::of(Tag::ConfirmDelete)},
        {{640, 300}, false, {}},
        {{400, 430}, true, {}},
        {{900, 451}, true, {}},
    };
    for (const auto& c : cases) {
        ui->begin(1280, 720);
        ui->pointer().left_click = c.at;
        EXPECT_EQ(screens::character_delete_confirm(*ui, *prompt, c.waiting, 1280, 720), c.want)
            << c.at[0] << "," << c.at[1] << " waiting " << c.waiting;
    }
    ui->begin(1280, 720);
    // Redrawing while waiting makes CANCEL plain and replaces the delete label.
    screens::character_delete_confirm(*ui, *prompt, true, 1280, 720);
    EXPECT_TRUE(button("CANCEL", false, 380, 420, 250, 32));
    EXPECT_TRUE(button("WAITING FOR SERVER", false, 650, 420, 250, 32));
}

TEST_F(CharSelect, DeletePromptTakesEveryClickBeneathIt) {
    const auto prompt = character_select::DeletePrompt::make(chars, 0);
    ASSERT_TRUE(prompt);
    // The first frame with the prompt records its window; in the next, the roster beneath finds
    // every click covered: a row, BACK TO SERVERS and ENTER WORLD.
    for (const std::array<float, 2> at : {std::array<float, 2>{300, 110}, {130, 60}, {800, 640}}) {
        ui->begin(1280, 720);
        screens::charselect_roster(*ui, view(), 1280, 720);
        screens::character_delete_confirm(*ui, *prompt, false, 1280, 720);
        ui->begin(1280, 720);
        ui->pointer().left_click = at;
        // Both calls return none. The roster finds each point inside the prompt's window recorded
        // in the previous frame, and none of the points lies on the prompt's own buttons at y 420
        // to 452.
        EXPECT_EQ(screens::charselect_roster(*ui, view(), 1280, 720), RosterAction::none()) << at[0] << "," << at[1];
        EXPECT_EQ(screens::character_delete_confirm(*ui, *prompt, false, 1280, 720), RosterAction::none());
    }
}

}  // namespace
