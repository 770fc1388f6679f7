// The spell book window drawn from a view: the spread's slots where the layout puts them, the
// page buttons at the edges, the clicks it returns (none while the book is locked), the marks of
// the selection and the memorise pick, and the status line of each state.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/db.hpp"
#include "game/profile.hpp"
#include "game/spellbook.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui_action.hpp"
#include "windows/spellbook.hpp"

namespace {

using namespace ov;
using screens::UiAction;
namespace pal = screens::palette;

// 600 x 520 centred on 1280 x 720.
constexpr float kSpellbookX = 340, kSpellbookY = 100;

// Fixture whose view points at its own tables, profile and book, so tests change those or the
// view's fields and the next frame draws the result.
class SpellbookWindow : public test::UiTest {
protected:
    db::Db data;
    profile::Profile profile;
    spellbook::State book;
    screens::SpellbookView view{.db = &data,
                                .profile = &profile,
                                .page = 0,
                                .book = &book,
                                .pick = std::nullopt,
                                .update_pending = false,
                                .learning = nullptr,
                                .w = 1280,
                                .h = 720};

    void SetUp() override {
        test::UiTest::SetUp();
        profile.class_ = 2;
        // Fills slots 0 and 9 on the first spread and slot 385 on the last one.
        profile.spell_book[0] = 200;
        profile.spell_book[9] = 201;
        profile.spell_book[385] = 999;  // not in the table
        // The level list is read by class. Class 2 takes the second entry, 4; spell 201 lists one
        // class only, so class 2 falls beyond it.
        data.spells_by_id[200] = {"Minor Healing", 10, 10, {1, 4}};
        data.spells_by_id[201] = {"Spark", 20, 5, {255}};
    }
    /// One frame with a pending click (right button when `right`).
    std::optional<UiAction> frame(std::optional<std::array<float, 2>> at = std::nullopt, bool right = false) {
        ui->begin(1280, 720);
        (right ? ui->pointer().right_click : ui->pointer().left_click) = at;
        return screens::spellbook(*ui, view);
    }
    /// The centre of spread slot i.
    static std::array<float, 2> cell(std::size_t i) {
        const auto at = screens::spread_cell(i);
        // Columns are 138 apart and rows 82 apart from the book's inner corner. The +64 and +38
        // offsets reach the centre of a slot.
        return {kSpellbookX + 24 + 138.0f * at.column + 64, kSpellbookY + 60 + 82.0f * at.row + 38};
    }
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    bool centred(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text_centered(c, text, x, y, size); });
    }
    /// The top edge colour of spread slot i's icon frame.
    std::optional<ui::Color> frame_edge(std::size_t i) {
        const auto at = screens::spread_cell(i);
        // A 48 x 1 quad at the icon frame's top edge, 40 pixels into the slot.
        const auto q = test::quad_at(*ui, ui->base_verts, kSpellbookX + 24 + 138.0f * at.column + 40,
                                     kSpellbookY + 60 + 82.0f * at.row, 48, 1);
        if (!q) return std::nullopt;
        return q->top;
    }
};

TEST_F(SpellbookWindow, SpreadCellsFillEachPageLeftToRightThenDown) {
    using C = screens::SpreadCell;
    // Each page takes eight consecutive slots, two a row. Slot 9 sits beside slot 8 in the right
    // page's top row, and slot 10 opens that page's second row.
    EXPECT_EQ(screens::spread_cell(0), (C{0, 0}));
    EXPECT_EQ(screens::spread_cell(7), (C{1, 3}));
    EXPECT_EQ(screens::spread_cell(9), (C{3, 0}));
    EXPECT_EQ(screens::spread_cell(10), (C{2, 1}));
    EXPECT_EQ(screens::spread_cell(15), (C{3, 3}));
}

TEST_F(SpellbookWindow, PageButtonsOnlyWhereAPageLies) {
    const std::array prev{kSpellbookX + 24 + 45, kSpellbookY + 464 + 13},
        next{kSpellbookX + 486 + 45, kSpellbookY + 464 + 13};
    EXPECT_EQ(frame(prev), std::nullopt) << "no Previous on the first spread";
    EXPECT_TRUE(centred(pal::kMuted, "Pages 1 - 2", kSpellbookX + 300, kSpellbookY + 470, 12));
    EXPECT_EQ(frame(next), (UiAction::SpellbookPage{1}));
    // Spread 30 clamps to the last spread, pages 49 and 50, whose Previous asks for spread 23.
    view.page = 30;  // beyond the last: shown as the last
    EXPECT_EQ(frame(next), std::nullopt) << "no Next on the last spread";
    EXPECT_TRUE(centred(pal::kMuted, "Pages 49 - 50", kSpellbookX + 300, kSpellbookY + 470, 12));
    EXPECT_EQ(frame(prev), (UiAction::SpellbookPage{23}));
    // The last spread holds slots 384..399: slot 385 is its second cell, unknown to the table.
    EXPECT_EQ(frame(cell(1)), (UiAction::SpellbookSlotClick{385}));
    // A spell missing from the table is named by its id, under the second slot's cell.
    EXPECT_TRUE(centred(pal::kCream, "Spell #999", kSpellbookX + 24 + 138 + 64, kSpellbookY + 60 + 52, 12));
    // The close box is 17 pixels in from the right edge.
    EXPECT_EQ(frame({{kSpellbookX + 600 - 17, kSpellbookY + 14}}), (UiAction::Close{}));
}

TEST_F(SpellbookWindow, SlotClicksAndWhatACellShows) {
    EXPECT_EQ(frame(cell(9)), (UiAction::SpellbookSlotClick{9}));
    // A right click on a slot asks to arrange it rather than to use it.
    EXPECT_EQ(frame(cell(9), true), (UiAction::ArrangeSpell{9}));
    view.page = 2;
    // On spread 2 the fifth cell is slot 2 x 16 + 5 = 37.
    EXPECT_EQ(frame(cell(5), true), (UiAction::ArrangeSpell{37}));
    view.page = 0;
    frame();
    const float x0 = kSpellbookX + 24, y0 = kSpellbookY + 60;
    EXPECT_TRUE(centred(pal::kCream, "Minor Healing", x0 + 64, y0 + 52, 12));
    EXPECT_TRUE(centred(pal::kMuted, "Lv 4 \xC2\xB7 10 mana", x0 + 64, y0 + 66, 10)) << "class 2 learns it at 4";
    // Slot 9 sits in the fourth column, 3 x 138 pixels across.
    EXPECT_TRUE(centred(pal::kMuted, "Lv 0 \xC2\xB7 5 mana", kSpellbookX + 24 + 3 * 138 + 64, y0 + 52 + 14, 10))
        << "a class beyond the list: level 0";
    // The status line when the book is neither busy nor moving a spell.
    EXPECT_TRUE(shows(pal::kCream, "Click: memorize \xC2\xB7 Scroll on cursor: scribe in an empty slot",
                      kSpellbookX + 24, kSpellbookY + 392, 13));
}

TEST_F(SpellbookWindow, SelectionAndPickAreMarkedGoldAcrossPages) {
    // Marked frames are gold and unmarked ones bronze, both scaled by 1.32.
    const ui::Color gold = ui::scale(pal::kGold, 1.32f), brown = ui::scale(pal::kBronze, 1.32f);
    // Selecting slot 9 and picking spell 200 mark two different slots: the selection by slot, the
    // pick by the spell slot 0 holds.
    book.selection = spellbook::Selection{9, 201};
    view.pick = 200;
    frame();
    EXPECT_EQ(frame_edge(9), gold) << "the selected slot";
    EXPECT_EQ(frame_edge(0), gold) << "the picked spell";
    EXPECT_EQ(frame_edge(1), brown);
    EXPECT_TRUE(shows(pal::kCream, "Moving: Spark", kSpellbookX + 24, kSpellbookY + 392, 13));
    // On spread 1, cell 9 is slot 25, which is neither selected nor holds the pick.
    view.page = 1;
    frame();
    EXPECT_EQ(frame_edge(9), brown);
    view.page = 0;
    // With a pick of 0 and no selection, slot 0 is unmarked even though it holds a spell.
    view.pick = 0;  // a pick of 0 marks nothing
    book.selection.reset();
    frame();
    EXPECT_EQ(frame_edge(0), brown);
}

TEST_F(SpellbookWindow, ALockedBookTakesNoSlotClickAndSaysWhy) {
    const spellbook::Learning learning = spellbook::Learning::scribe(3, 200);
    struct Case {
        const char* what;
        std::function<void()> set;
        std::string status;
    };
    const Case cases[] = {
        {"learning", [&] { view.learning = &learning; }, "Scribing: Minor Healing"},
        {"stale", [&] { book.stale = true; }, "Reply delayed \xE2\x80\x94 reconnect before further edits."},
        {"pending",
         [&] {
             book.pending = spellbook::Operation{spellbook::Delete{{0, 200}}};
         },
         "Waiting for the server's spellbook reply\xE2\x80\xA6"},
        {"update awaited", [&] { view.update_pending = true; }, "Waiting for the server's spellbook reply\xE2\x80\xA6"},
    };
    for (const Case& c : cases) {
        // Resets the book and both view fields so each case locks the book by one cause only.
        book = {};
        view.learning = nullptr;
        view.update_pending = false;
        c.set();
        // A locked book neither acts on the click nor consumes it. The right click also returns
        // nothing.
        EXPECT_EQ(frame(cell(0)), std::nullopt) << c.what;
        EXPECT_TRUE(ui->pointer().left_click) << c.what << ": the click is left";
        EXPECT_EQ(frame(cell(0), true), std::nullopt) << c.what;
        EXPECT_TRUE(shows(pal::kCream, c.status, kSpellbookX + 24, kSpellbookY + 392, 13)) << c.what;
    }
    // The learning's progress: 92 - 89 remaining of 92 over 550 pixels.
    spellbook::Learning part = learning;
    part.remaining = 89;
    view.learning = &part;
    book = {};
    frame();
    // The bar fills (92 - 89) / 92 of 550 pixels, about 17.9, starting one pixel inside the track.
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, kSpellbookX + 25, kSpellbookY + 417, 3.0f / 92.0f * 550.0f, 8));
    EXPECT_TRUE(shows(pal::kMuted, "Escape, standing or closing the book interrupts learning", kSpellbookX + 24,
                      kSpellbookY + 435, 12));
}

}  // namespace
