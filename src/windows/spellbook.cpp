/*
 * Draws one two-page spread of the spell book: 16 slots taken from the profile's book, page-turn
 * buttons, a status line and either the learning progress bar or the usage hints. While any edit
 * is pending, stale or learning, the slots are drawn but ignore clicks. A request is overwritten
 * by each later one, so a slot click beats a page turn from the same frame. A hover tooltip is
 * gathered during the loop and drawn after it, above every cell.
 */
#include "windows/spellbook.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "game/db.hpp"
#include "game/profile.hpp"
#include "game/spellbook.hpp"
#include "ui/window_kit.hpp"
#include "windows/text_marks.hpp"

namespace ov::screens {

using namespace palette;

namespace {

// A cell is 128 x 76, and its 48-pixel frame is centred horizontally at cx + 40 because (128 - 48)
// / 2 = 40.
constexpr float kCellW = 128, kCellH = 76;
constexpr float kFrame = 48;
// U+00B7 and U+2026 as the book's texts use them (the dash is the windows' U+2014).
constexpr std::string_view kDot = "\xC2\xB7";
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

/// The level at which the player's class learns the spell; 0 when it cannot be told.
std::int32_t class_level(const profile::Profile* profile, const db::Spell& spell) {
    // class_ is one-based: class 3 reads cl[2]. Class 0, a class beyond the table's size, or no
    // profile gives 0.
    if (!profile || profile->class_ == 0 || profile->class_ > spell.cl.size()) return 0;
    return spell.cl[profile->class_ - 1];
}

const db::Spell* find_spell(const db::Db* db, std::uint32_t id) {
    // Without a spell table every lookup misses, so callers fall back to ids or generic names.
    if (!db) return nullptr;
    const auto it = db->spells_by_id.find(id);
    return it == db->spells_by_id.end() ? nullptr : &it->second;
}

/// The spell's name, or `fallback` when the table lacks it.
std::string name_or(const db::Db* db, std::uint32_t id, std::string fallback) {
    const db::Spell* spell = find_spell(db, id);
    return spell ? spell->n : std::move(fallback);
}

// Only one state is reported, tried in this order: learning, stale reply, pending request,
// selection, pick, then the usage hint.
std::string spellbook_status_line(const SpellbookView& v) {
    const spellbook::State& book = *v.book;
    // Learning action 0 reads "Scribing" and any other value reads "Memorizing".
    if (v.learning)
        return std::string(v.learning->action == 0 ? "Scribing" : "Memorizing") + ": " +
               name_or(v.db, v.learning->spell, "spell");
    if (book.stale) return "Reply delayed " + std::string(kDash) + " reconnect before further edits.";
    if (book.pending || v.update_pending) return "Waiting for the server's spellbook reply" + std::string(kEllipsis);
    if (book.selection)
        return "Moving: " + name_or(v.db, book.selection->spell, "Spell #" + std::to_string(book.selection->spell));
    if (v.pick) return "Memorize: " + name_or(v.db, *v.pick, "selected spell");
    return "Click: memorize " + std::string(kDot) + " Scroll on cursor: scribe in an empty slot";
}

}  // namespace

// Slots fill each page in pairs from top to bottom: i = 5 gives column 1, row 2, and i = 9 lands
// on the right page at column 3, row 0. Indices 0 to 7 use columns 0 and 1, and indices 8 to 15
// use columns 2 and 3.
SpreadCell spread_cell(std::size_t i) {
    return {static_cast<std::uint32_t>(2 * (i / 8) + i % 2), static_cast<std::uint32_t>((i / 2) % 4)};
}

std::optional<UiAction> spellbook(ui::UiRenderer& ui, const SpellbookView& v) {
    const WindowBox box = WindowBox::centred(600, 520, v.w, v.h);
    if (window_with_close(ui, "Spellbook", box)) return UiAction::Close{};
    const float x = box.x, y = box.y;
    const spellbook::State& book = *v.book;
    // A page beyond the last one shows the last spread, so slot indices stay below 25 * 16 = 400.
    const std::uint64_t page = std::min(v.page, kSpellbookLastPage);
    std::optional<UiAction> request;

    ui.rect(kBronze, x + 300, y + 54, 1, 332);
    if (page > 0 && button(ui, "Previous", false, x + 24, y + 464, 90, 26)) request = UiAction::SpellbookPage{page - 1};
    if (page < kSpellbookLastPage && button(ui, "Next", false, x + 486, y + 464, 90, 26))
        request = UiAction::SpellbookPage{page + 1};
    // Each spread covers two printed pages: spread 0 reads "Pages 1 - 2" and spread 24 reads
    // "Pages 49 - 50".
    const std::string pages = "Pages " + std::to_string(2 * page + 1) + " - " + std::to_string(2 * page + 2);
    ui.text_centered(kMuted, pages, x + 300, y + 470, 12);

    // Slots take clicks only when no update or request awaits the server, the reply is not stale
    // and no learning is in progress.
    const bool unlocked = !v.update_pending && !book.stale && !v.learning && !book.pending;
    // A picked id of 0 counts as no pick, so empty slots (id 0) are never marked.
    const bool has_pick = v.pick && *v.pick != 0;
    std::optional<std::vector<ui::TooltipLine>> tooltip;
    float tip_x = 0, tip_y = 0;
    for (std::size_t i = 0; i < kSpellbookSlotsPerPage; ++i) {
        const SpreadCell at = spread_cell(i);
        const float cx = x + 24 + 138.0f * static_cast<float>(at.column);
        const float cy = y + 60 + 82.0f * static_cast<float>(at.row);
        // Spread 3, cell 5 is slot 3 * 16 + 5 = 53 of the book.
        const std::uint64_t slot = page * kSpellbookSlotsPerPage + i;
        // Without a profile every slot draws empty, but it still takes clicks while the book is
        // unlocked.
        const std::uint32_t id = v.profile ? v.profile->spell_book[slot] : 0;
        // A slot gets the gold frame when it holds the selection or holds the spell picked for a
        // gem.
        const bool marked = (book.selection && book.selection->slot == slot) || (has_pick && id == *v.pick);
        ui.panel(window_colors::kSlotFill, marked ? kGold : kBronze, cx + 40, cy, kFrame, kFrame);
        if (id != 0) {
            if (const db::Spell* spell = find_spell(v.db, id)) {
                // A negative icon index draws no icon.
                if (spell->ic >= 0) draw_spell_icon(ui, static_cast<std::uint32_t>(spell->ic), cx + 44, cy + 4, 40);
                ui.text_centered(kCream, fit_text(ui, spell->n, 12, kCellW), cx + 64, cy + 52, 12);
                const std::string level = std::to_string(class_level(v.profile, *spell));
                const std::string mana = std::to_string(spell->mn);
                ui.text_centered(kMuted, "Lv " + level + " " + std::string(kDot) + " " + mana + " mana", cx + 64,
                                 cy + 66, 10);
                // When several cells are hovered, the last one drawn supplies the tooltip.
                if (hovered(ui, cx, cy, kCellW, kCellH)) {
                    tooltip = {{spell->n, kGold},
                               {"Level " + level + "  " + std::string(kDot) + "  " + mana + " mana", kMuted}};
                    tip_x = cx;
                    tip_y = cy + 78;
                }
            } else {
                // An id the table lacks still shows as "Spell #id", with no level, mana or
                // tooltip.
                ui.text_centered(kCream, "Spell #" + std::to_string(id), cx + 64, cy + 52, 12);
            }
        }
        if (!unlocked) continue;
        if (ui.clicked_in(cx, cy, kCellW, kCellH)) request = UiAction::SpellbookSlotClick{slot};
        // Tested after the left click, so a right click on the same cell in the same frame wins.
        if (ui.right_clicked_in(cx, cy, kCellW, kCellH)) request = UiAction::ArrangeSpell{slot};
    }

    ui.text(kCream, fit_text(ui, spellbook_status_line(v), 13, 552), x + 24, y + 392, 13);
    if (v.learning) {
        // remaining counts down from kProgress and is capped there, so anything at or above
        // kProgress shows an empty bar and 0 shows a full one. For example, a remaining quarter of
        // kProgress fills three quarters of the 550-pixel bar.
        const float done = static_cast<float>(spellbook::Learning::kProgress -
                                              std::min(v.learning->remaining, spellbook::Learning::kProgress)) /
                           static_cast<float>(spellbook::Learning::kProgress);
        ui.rect(kBronze, x + 24, y + 416, 552, 10);
        ui.rect(window_colors::kSlotFill, x + 25, y + 417, 550, 8);
        ui.rect(kGold, x + 25, y + 417, done * 550, 8);
        ui.text(kMuted, "Escape, standing or closing the book interrupts learning", x + 24, y + 435, 12);
    } else {
        ui.text(kMuted, "Right-click: select / move / swap " + std::string(kDot) + " Delete: remove selected spell",
                x + 24, y + 416, 12);
        ui.text(kMuted, "Selection follows page turns " + std::string(kDot) + " Escape cancels selection", x + 24,
                y + 435, 12);
    }
    // Drawn after every cell so no slot covers it.
    if (tooltip) ui.tooltip(*tooltip, tip_x, tip_y);
    return request;
}

}  // namespace ov::screens
