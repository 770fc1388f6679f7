// The buff bars: what a slot shows from the buff list and the spell table, where the three bars
// stand at the reference size and on a short surface, the icon cell of an icon number, and which
// right clicks a slot takes.
#include "ui/hud_buffs.hpp"

#include <gtest/gtest.h>

#include "game/db.hpp"
#include "support/ui_probe.hpp"
#include "ui/hud_style.hpp"

namespace {

using namespace ov;
using character::Buff;
using test::near;

// Builds the spell table the tests read: 200 has a name and icon 10, 201 has an empty name and
// icon 20, 202 has a name and icon -1, and 65535 has an entry of its own.
db::Db spells() {
    db::Db db;
    db.spells_by_id[200] = {"Minor Healing", 10, 10, {}};
    db.spells_by_id[201] = {"", 20, 5, {}};        // a nameless spell keeps its icon
    db.spells_by_id[202] = {"Shrink", -1, 5, {}};  // no icon
    db.spells_by_id[65535] = {"Not a spell", 3, 0, {}};
    return db;
}

TEST(BuffDisplay, NameAndIconFromTheSpellTable) {
    const db::Db db = spells();
    using D = screens::BuffDisplay;
    // A known spell keeps its table name and icon, and the id it was asked for rides along as the
    // third field.
    EXPECT_EQ(screens::buff_display(200, &db), (D{"Minor Healing", 10u, 200}));
    // An empty table name falls back to "Spell #" plus the id, but icon 20 is still kept.
    EXPECT_EQ(screens::buff_display(201, &db), (D{"Spell #201", 20u, 201}));
    // Icon -1 becomes no icon, while the name stays.
    EXPECT_EQ(screens::buff_display(202, &db), (D{"Shrink", std::nullopt, 202}));
    // An id the table lacks, and below a missing table, still gives a display, with the fallback
    // name and no icon.
    EXPECT_EQ(screens::buff_display(999, &db), (D{"Spell #999", std::nullopt, 999}));
    EXPECT_EQ(screens::buff_display(200, nullptr), (D{"Spell #200", std::nullopt, 200}));
    // Ids 0, 65535 and the 32-bit maximum give no display at all, so 65535's table entry is never
    // read.
    for (std::uint32_t empty : {0u, 65535u, 4294967295u}) EXPECT_FALSE(screens::buff_display(empty, &db)) << empty;
}

TEST(BuffDisplay, SlotTableAndDiscipline) {
    const db::Db db = spells();
    // Records are {slot, spell, duration}: slot 3 twice, slot 37 twice with spell 201 then spell
    // 0, and slots 40, 28 and 4.
    const std::vector<Buff> buffs{{3, 200, 10}, {40, 200, 1},  {37, 201, 5}, {3, 202, 20},
                                  {28, 999, 7}, {4, 65535, 1}, {37, 0, 2}};
    const screens::BuffSlots slots = screens::buff_slots(buffs, &db);
    EXPECT_EQ(slots[3]->name, "Shrink") << "the later entry of a slot replaces the earlier";
    EXPECT_EQ(slots[28]->spell_id, 999u);
    EXPECT_FALSE(slots[4]) << "spell 65535 leaves its slot empty";
    // Only slots 3 and 28 end up filled: slots 37 and 40 lie past the bar table, and slot 4's
    // spell 65535 gives nothing.
    EXPECT_EQ(std::count_if(slots.begin(), slots.end(), [](const auto& s) { return s.has_value(); }), 2);
    // Slot 37 only in the discipline window; the last entry with a display wins.
    EXPECT_EQ(screens::discipline_buff(buffs, &db)->spell_id, 201u);
    // Slot 36 belongs to the bar table, so it is not a discipline buff.
    EXPECT_FALSE(screens::discipline_buff(std::vector<Buff>{{36, 200, 1}}, &db));

    // The record a slot shows is the last one with its number.
    EXPECT_EQ(screens::shown_buff(buffs, 3)->spell, 202u);
    EXPECT_EQ(screens::shown_buff(buffs, 3)->duration, 20);
    // No record at all for the slot gives a null pointer.
    EXPECT_EQ(screens::shown_buff(buffs, 5), nullptr);
}

TEST(BuffLayout, ColumnsAtTheReferenceSizeAndOnAShortSurface) {
    // At 1280 x 720 the three bar columns stand at x0, x0 - p and x0 - 2p, which are 1200, 1169
    // and 1138, as the drawing test below confirms.
    const auto l = screens::BuffLayout::of(1280, 720);
    EXPECT_FLOAT_EQ(l.c, 28);
    EXPECT_FLOAT_EQ(l.p, 31);
    EXPECT_FLOAT_EQ(l.m, 34);
    EXPECT_FLOAT_EQ(l.x0, 1200);
    EXPECT_FLOAT_EQ(l.x0 - l.p, 1169);
    EXPECT_FLOAT_EQ(l.x0 - 2 * l.p, 1138);
    EXPECT_FLOAT_EQ(l.s, 24);
    // On a 300-high surface c drops to 84/13, about 6.46, and s follows c instead of keeping 24.
    const auto short_surface = screens::BuffLayout::of(1280, 300);
    EXPECT_NEAR(short_surface.c, 84.0f / 13.0f, 1e-5f);
    EXPECT_FLOAT_EQ(short_surface.s, short_surface.c);
}

TEST(BuffIcons, SheetAndCellOfAnIconNumber) {
    // The cases fit 36 cells per sheet, counting sheets from 1: 251 = 6 x 36 + 35 gives sheet 7,
    // cell 35, and 37 = 36 + 1 gives cell 1. Icon 252 would need an eighth sheet.
    EXPECT_EQ(screens::spell_icon_cell(0)->key, "spell:1");
    EXPECT_EQ(screens::spell_icon_cell(251)->key, "spell:7");
    EXPECT_EQ(screens::spell_icon_cell(251)->cell, 35);
    EXPECT_EQ(screens::spell_icon_cell(37)->cell, 1);
    EXPECT_FALSE(screens::spell_icon_cell(252));
}

class HudBuffs : public test::UiTest {};

TEST_F(HudBuffs, BarsDrawEverySlotWhereTheLayoutSays) {
    const db::Db db = spells();
    // Slot 0 opens the first column, 13 and 24 bound the second, 25 and 36 bound the short bar,
    // and 37 goes to the discipline panel.
    const std::vector<Buff> buffs{{0, 200, 1}, {13, 200, 1}, {24, 200, 1}, {25, 200, 1}, {36, 200, 1}, {37, 200, 1}};
    const auto slots = screens::buff_slots(buffs, &db);
    const std::span<const std::optional<screens::BuffDisplay>> all(slots);
    // With no right click pending, none of the three reports a removal.
    EXPECT_FALSE(screens::buff_bar(*ui, all.first(25), 1280, 720));
    EXPECT_FALSE(screens::short_buff_bar(*ui, all.subspan(25), 1280, 720));
    EXPECT_FALSE(screens::discipline_buff_panel(*ui, screens::discipline_buff(buffs, &db), 1280, 720));
    // Rows step 31 down from y 250, so the first column holds slots 0 to 12 (row 12 still gets a
    // frame while empty), and the second column holds 13 to 24.
    EXPECT_TRUE(test::has_panel(*ui, 1200, 250, 28, 28));            // slot 0
    EXPECT_TRUE(test::has_panel(*ui, 1200, 250 + 12 * 31, 28, 28));  // slot 12, empty
    EXPECT_TRUE(test::has_panel(*ui, 1169, 250, 28, 28));            // slot 13
    EXPECT_TRUE(test::has_panel(*ui, 1169, 250 + 11 * 31, 28, 28));  // slot 24
    // The short bar's 24-pixel slots step 27, so slot 36 sits in row 11.
    EXPECT_TRUE(test::has_panel(*ui, 1138, 250, 24, 24));            // slot 25
    EXPECT_TRUE(test::has_panel(*ui, 1138, 250 + 11 * 27, 24, 24));  // slot 36
    // The discipline panel is the only window, at x 1018, and its 44-pixel slot is inset by m =
    // 34.
    ASSERT_EQ(ui->windows.size(), 1u);
    EXPECT_FLOAT_EQ(ui->windows[0].x, 1018);
    EXPECT_TRUE(test::has_panel(*ui, 1018 + 34, 280, 44, 44));
    // 25 main slots, plus 12 short slots, plus the discipline slot, plus that window's frame, make
    // 39 panels.
    EXPECT_EQ(ui->panels.size(), 25u + 12u + 1u + 1u) << "the window frame is a panel too";
}

TEST_F(HudBuffs, SlotShowsIconOrMarkAndTakesOnlyItsRightClick) {
    ui->textures["spell:7"] = nullptr;  // registered without a GPU: drawing only
    screens::buff_slot(*ui, screens::BuffDisplay{"Top", 251u, 1}, 100, 100, 28);
    // Six vertices, two triangles, make a single quad.
    EXPECT_EQ(ui->textured["spell:7"].size(), 6u) << "one icon quad";
    // The icon is inset 2 pixels from the slot's corner at size 24, which is 28 - 4, and uses cell
    // 35 of sheet 7.
    EXPECT_TRUE(test::holds_run(*ui, ui->textured["spell:7"], [&] { ui->icon("spell:7", 35, 102, 102, 24); }));
    // The fallback mark is a gold "?" centred at x + 14, half the 28 slot, with size 12.
    const auto question = [&](float x, float y) {
        return test::holds_run(*ui, ui->fg_verts,
                               [&] { ui->text_centered(screens::palette::kGold, "?", x + 14, y + 8, 12); });
    };
    screens::buff_slot(*ui, screens::BuffDisplay{"Big", 252u, 1}, 200, 100, 28);
    EXPECT_TRUE(question(200, 100)) << "icon 252 has no sheet";
    screens::buff_slot(*ui, screens::BuffDisplay{"Sheetless", 40u, 1}, 300, 100, 28);
    EXPECT_TRUE(question(300, 100)) << "sheet 2 is not loaded";

    // Right click on an empty slot: nothing, and the click stays for others.
    ui->pointer().right_click = std::array<float, 2>{110, 110};
    EXPECT_FALSE(screens::buff_slot(*ui, std::nullopt, 100, 100, 28));
    // The empty slot leaves the click pending for later slots.
    EXPECT_TRUE(ui->pointer().right_click);
    // A filled slot elsewhere ignores the click.
    EXPECT_FALSE(screens::buff_slot(*ui, screens::BuffDisplay{"Other", 1u, 1}, 200, 100, 28));
    // The slot under the click returns true and consumes it.
    EXPECT_TRUE(screens::buff_slot(*ui, screens::BuffDisplay{"Mine", 1u, 1}, 100, 100, 28));
    EXPECT_FALSE(ui->pointer().right_click);
    // A left click is not a removal.
    ui->pointer().left_click = std::array<float, 2>{110, 110};
    // The right click was already consumed, and a left click alone never counts as a removal.
    EXPECT_FALSE(screens::buff_slot(*ui, screens::BuffDisplay{"Mine", 1u, 1}, 100, 100, 28));
}

TEST_F(HudBuffs, HoverNamesTheSpellToTheLeft) {
    // The pointer is exactly on the slot's top-left corner, so edges count as hover.
    ui->pointer().position = {1200, 250};  // the slot's corner: edges count
    screens::buff_slot(*ui, screens::BuffDisplay{"Minor Healing", std::nullopt, 200}, 1200, 250, 28);
    // The tooltip width is the text measured at size 13 plus 16, and the tooltip ends 6 pixels
    // left of the slot.
    const float x = 1200 - (ui->measure("Minor Healing", 13) + 16) - 6;
    EXPECT_TRUE(test::holds_run(*ui, ui->fg_verts, [&] {
        ui->tooltip({{"Minor Healing", screens::palette::kCream}}, x, 250);
    }));
    ui->begin(1280, 720);
    ui->pointer().position = {5, 5};
    // Placed left of a slot at x 2, the tooltip would start off the surface, so it is clamped to
    // (0, 0).
    screens::buff_slot(*ui, screens::BuffDisplay{"Minor Healing", std::nullopt, 200}, 2, 0, 28);
    EXPECT_TRUE(test::holds_run(*ui, ui->fg_verts, [&] {
        ui->tooltip({{"Minor Healing", screens::palette::kCream}}, 0, 0);
    })) << "kept on the surface";
}

TEST_F(HudBuffs, ShortBarReportsItsIndex) {
    screens::BuffSlots slots;
    slots[28] = screens::BuffDisplay{"Short", std::nullopt, 5};
    const std::span<const std::optional<screens::BuffDisplay>> all(slots);
    // x 1140 is inside the short bar's column, and y 250 + 3 x 27 + 2 is inside its row 3, which
    // is slot 28.
    ui->pointer().right_click = std::array<float, 2>{1140, 250 + 3 * 27 + 2};
    EXPECT_FALSE(screens::buff_bar(*ui, all.first(25), 1280, 720));
    // The main bar ignores a click outside it, and the short bar reports 3, counted within its own
    // span, not 28.
    EXPECT_EQ(screens::short_buff_bar(*ui, all.subspan(25), 1280, 720), std::optional<std::uint32_t>(3));
}

}  // namespace
