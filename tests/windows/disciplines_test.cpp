// The Combat Skills and Combat Abilities windows: pages and rows of the learned list, the use
// button's label from the reuse timers, what each control returns, and the combat buttons as
// hot-bar sources.
#include "windows/disciplines.hpp"

#include <gtest/gtest.h>

#include "game/db.hpp"
#include "game/discipline_reuse.hpp"
#include "game/profile.hpp"
#include "settings/character_actions.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"

namespace {

using namespace ov;
using screens::UiAction;
namespace pal = screens::palette;

// The windows at 1280 x 720: Combat Skills at (360, 143), Combat Abilities at (420, 285).
constexpr float kDisciplinesX = 360, kDisciplinesY = 143, kCx = 420, kCy = 285;

class DisciplineWindows : public test::UiTest {
protected:
    db::Db data;
    discipline::Reuse reuse;
    profile::Profile p;
    std::uint64_t now = 100'000;

    // timings must be emplaced before reuse_groups can be filled. 4100 is placed in reuse group 3,
    // and 4200 is left without a group.
    void SetUp() override {
        test::UiTest::SetUp();
        data.timings.emplace();
        data.spells_by_id[4100] = {"Fearless Strike", 12, 0, {}};
        data.spells_by_id[4200] = {"Ironhide", 13, 0, {}};
        data.timings->reuse_groups[4100] = 3;
    }
    screens::DisciplineState state(bool with_profile = true) {
        // with_profile false passes a null profile, which is how a character not yet loaded is
        // shown.
        return {with_profile ? &p : nullptr, &data, reuse, now};
    }
    // page is the page stored for the window; the window clamps it before use, as the first test
    // shows.
    std::optional<UiAction> draw(std::uint64_t page = 0, bool with_profile = true) {
        ui->begin(1280, 720);
        return screens::disciplines_window(*ui, {state(with_profile), page, 1280, 720});
    }
    void click(float x, float y) { ui->pointer().left_click = std::array{x, y}; }
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    // A button's label, centred in it at size 14, in either text colour.
    bool labels(std::string_view text, float x, float y, float w, float h) {
        for (const ui::Color& c : {pal::kCream, pal::kMuted})
            if (test::holds_run(*ui, ui->fg_verts, [&] { ui->text_centered(c, text, x + w / 2, y + h / 2 - 7, 14); }))
                return true;
        return false;
    }
    // Rows are 36 apart, starting 61 below the window's top. For example, row_y(0) = 204 and
    // row_y(1) = 240.
    static float row_y(int k) { return kDisciplinesY + 61 + 36.0f * static_cast<float>(k); }
};

TEST_F(DisciplineWindows, PagesOfEightKeepTheLearnedSlots) {
    // 17 usable ids among empty marks (0 at slot 3, 0xFFFF at slot 10): 3 pages.
    std::size_t slot = 0;
    // Tracing the loop: i = 3 writes 0 to slot 3 and then 5003 to slot 4; i = 9 writes 0xFFFF to
    // slot 10 and then 5009 to slot 11. The last id, 5016, lands in slot 18.
    for (std::uint32_t i = 0; i < 17; ++i) {
        if (i == 3) p.disciplines[slot++] = 0;
        if (i == 9) p.disciplines[slot++] = 0xFFFF;
        p.disciplines[slot++] = 5000 + i;
    }
    // Entries skip both empty marks and keep each id's learned slot, so entries[3] is {4, 5003}
    // and entries[16] is {18, 5016}.
    const auto entries = screens::discipline_entries(&p);
    ASSERT_EQ(entries.size(), 17u);
    EXPECT_EQ(entries[3], (screens::DisciplineEntry{4, 5003}));
    EXPECT_EQ(entries[16], (screens::DisciplineEntry{18, 5016}));

    // A stored page of 7 shows page 3 of 3: row 16 alone, "<" and no ">".
    ui->pointer().position = {kDisciplinesX + 100, row_y(0) + 10};
    // 17 entries at eight per page make pages 0..2, so the stored page 7 shows page index 2, which
    // holds entry 16 alone.
    EXPECT_FALSE(draw(7));
    EXPECT_TRUE(shows(pal::kMuted, "Page 3 / 3", kDisciplinesX + 99, kDisciplinesY + 363, 12));
    // 5016 has no spells_by_id entry, so its name is its id.
    EXPECT_TRUE(shows(pal::kCream, "Spell 5016", kDisciplinesX + 56, row_y(0) + 7, 13)) << "no table entry: the id";
    EXPECT_FALSE(shows(pal::kCream, "Spell 5015", kDisciplinesX + 56, row_y(0) + 7, 13));
    EXPECT_TRUE(test::has_panel(*ui, kDisciplinesX + 18, row_y(0), 28, 28)) << "the unknown icon's panel";
    EXPECT_FALSE(test::has_panel(*ui, kDisciplinesX + 382, row_y(1), 68, 28)) << "no second row";
    EXPECT_TRUE(labels("<", kDisciplinesX + 18, kDisciplinesY + 357, 58, 25));
    EXPECT_FALSE(labels(">", kDisciplinesX + 484, kDisciplinesY + 357, 58, 25));
    EXPECT_TRUE(shows(pal::kCream, "Spell 5016 \xC2\xB7 spell 5016 \xC2\xB7 learned slot 18", kDisciplinesX + 18 + 8,
                      row_y(0) + 30 + 8, 13))
        << "the hover tooltip";

    click(kDisciplinesX + 30, kDisciplinesY + 365);
    // "<" steps back from the page actually shown (2) to 1, not from the stored 7.
    EXPECT_EQ(draw(7), (UiAction::DisciplinesPage{1})) << "one before the page shown, not the one stored";
    click(kDisciplinesX + 500, kDisciplinesY + 365);
    EXPECT_EQ(draw(0), (UiAction::DisciplinesPage{1}));
    click(kDisciplinesX + 500, kDisciplinesY + 365);
    // From the last page, ">" is not drawn, so the click returns nothing.
    EXPECT_FALSE(draw(2)) << "no page after the last";
}

TEST_F(DisciplineWindows, UseLabelsFollowTheServersTimers) {
    p.disciplines[0] = 4100;  // reuse group 3
    p.disciplines[1] = 4200;  // no group
    struct Case {
        std::uint64_t ready;
        const char* label;
    };
    // 1500 ms left reads "2s" and 1000 ms reads "1s", so part-seconds count as a whole second. A
    // ready time of zero, now, or earlier reads "Use".
    const Case cases[] = {{0, "Use"}, {now + 1500, "2s"}, {now + 1000, "1s"}, {now, "Use"}, {now - 1, "Use"}};
    for (const Case& c : cases) {
        reuse.ready_ms[3] = c.ready;
        EXPECT_EQ(screens::discipline_use_label(state(), 4100), c.label) << c.ready;
        // All timers are pushed to the maximum to show that 4200, having no group, ignores them;
        // they are then zeroed for the next case.
        reuse.ready_ms.fill(UINT64_MAX);
        EXPECT_EQ(screens::discipline_use_label(state(), 4200), "Request") << "never held back";
        reuse.ready_ms.fill(0);
    }

    // A counting button takes its click and gives nothing; "Request", "Use" and "Hotkey" give theirs.
    reuse.ready_ms[3] = now + 1500;
    // Row 0 is 4100, still counting down with 1500 ms left.
    click(kDisciplinesX + 470, row_y(0) + 10);
    EXPECT_FALSE(draw());
    EXPECT_FALSE(ui->pointer().left_click) << "taken, not passed to the world";
    EXPECT_TRUE(labels("2s", kDisciplinesX + 456, row_y(0), 86, 28));
    EXPECT_TRUE(shows(pal::kCream, "Fearless Strike", kDisciplinesX + 56, row_y(0) + 7, 13));
    click(kDisciplinesX + 470, row_y(1) + 10);
    EXPECT_EQ(draw(), (UiAction::UseDiscipline{4200}));
    reuse.ready_ms[3] = now;
    click(kDisciplinesX + 470, row_y(0) + 10);
    EXPECT_EQ(draw(), (UiAction::UseDiscipline{4100}));
    // At x 390 is the 68-wide button that places the discipline on the hot bar.
    click(kDisciplinesX + 390, row_y(1) + 10);
    EXPECT_EQ(draw(), (UiAction::PlaceDiscipline{4200}));
    // The close box sits 20 in from the right edge of the 560-wide window.
    click(kDisciplinesX + 560 - 20, kDisciplinesY + 10);
    EXPECT_EQ(draw(), (UiAction{UiAction::Close{}}));
}

TEST_F(DisciplineWindows, EmptyListsAndLongNames) {
    // With a null profile, the waiting message shows and the pager still reads page 1 of 1.
    draw(0, false);
    EXPECT_TRUE(shows(pal::kMuted, "Waiting for your character profile.", kDisciplinesX + 18, kDisciplinesY + 84, 14));
    EXPECT_TRUE(shows(pal::kMuted, "Page 1 / 1", kDisciplinesX + 99, kDisciplinesY + 363, 12));
    draw();
    EXPECT_TRUE(shows(pal::kMuted, "No learned disciplines in your character profile.", kDisciplinesX + 18,
                      kDisciplinesY + 84, 14));

    // A name cut at its end to 226 pixels, without an ellipsis; the tooltip keeps it whole.
    const std::string name(80, 'W');
    data.spells_by_id[4100].n = name;
    // Slot 5 becomes the first and only entry, and the tooltip reports slot 5 as it is stored.
    p.disciplines[5] = 4100;
    ui->pointer().position = {kDisciplinesX + 300, row_y(0) + 5};
    draw();
    std::string cut = name;
    while (ui->measure(cut, 13) > 226) cut.pop_back();
    ASSERT_LT(cut.size(), name.size());
    EXPECT_TRUE(shows(pal::kCream, cut, kDisciplinesX + 56, row_y(0) + 7, 13));
    EXPECT_TRUE(shows(pal::kCream, name + " \xC2\xB7 spell 4100 \xC2\xB7 learned slot 5", kDisciplinesX + 26,
                      row_y(0) + 38, 13));
}

TEST_F(DisciplineWindows, CombatButtonsAreHotBarSources) {
    auto record = hotbar::CharacterActions::defaults();
    // Place 102 is combat slot index 2; the combat slots are places 100..107.
    ASSERT_TRUE(record.set(102, hotbar::Button{hotbar::ButtonKind::Discipline, 4100}));
    p.disciplines[0] = 4100;
    auto draw_combat = [&] {
        ui->begin(1280, 720);
        return screens::combat_abilities_window(*ui, {state(), record, 1280, 720});
    };
    EXPECT_FALSE(draw_combat());
    const auto& r = ui->windows.back();
    // The window sits at (420, 285) and measures 440 x 150.
    EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{kCx, kCy, 440.0f, 150.0f}));
    ASSERT_EQ(ui->hot_sources.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const ui::HotSource& h = ui->hot_sources[i];
        // Buttons are 44 square and 50 apart, 16 in and 65 down. For example, index 2 is at (536,
        // 350).
        EXPECT_EQ((std::array{h.x, h.y, h.w, h.h}), (std::array{kCx + 16 + 50.0f * i, kCy + 65, 44.0f, 44.0f}));
        EXPECT_EQ(h.source.slot, 100 + i);
        EXPECT_EQ(h.source.button.has_value(), i == 2) << "an empty slot is a source to drop on";
        EXPECT_TRUE(shows(pal::kCream, std::to_string(i + 1), h.x + 4, h.y + 2, 9));
    }
    EXPECT_EQ(ui->hot_sources[2].source.button, (hotbar::Button{hotbar::ButtonKind::Discipline, 4100}));
    // A point 5 pixels inside button 2 finds that button's source.
    EXPECT_EQ(ui->hot_source_at(kCx + 16 + 100 + 5, kCy + 70), ui->hot_sources[2].source);

    // The button at (390, 40) within the window opens the Combat Skills window.
    click(kCx + 390, kCy + 40);
    EXPECT_EQ(draw_combat(), (UiAction{UiAction::OpenDisciplines{}}));
    click(kCx + 440 - 20, kCy + 10);
    EXPECT_EQ(draw_combat(), (UiAction{UiAction::Close{}}));
}

}  // namespace
