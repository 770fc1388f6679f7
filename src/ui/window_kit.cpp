/*
 * These are the immediate-mode building blocks of the game windows. Each function draws through
 * the UiRenderer and, where it has a control, reports the click that fell in that control's
 * rectangle this frame. The paging helpers are pure arithmetic: lines_per_page sizes a page,
 * paging turns a line count into a page count and clamps the stored page, and pager draws the
 * controls for that result. Item slots also push an item source, tagged with the current layer
 * count, for the pointer handling between frames.
 */
#include "ui/window_kit.hpp"

#include <algorithm>
#include <cmath>

#include "common/convert.hpp"
#include "game/db.hpp"
#include "net/inventory_item.hpp"
#include "ui/hud_buffs.hpp"

namespace ov::screens {

using namespace palette;

bool close_box(ui::UiRenderer& ui, const WindowBox& box) {
    // The box is 22 x 20, placed 28 pixels in from the right edge and 4 down. For a 320-wide
    // window at x = 100, it spans x 392..414.
    const float x = box.x + box.w - 28.0f, y = box.y + 4.0f, w = 22.0f, h = 20.0f;
    ui.panel(hovered(ui, x, y, w, h) ? window_colors::kButtonHover : window_colors::kButtonIdle,
             window_colors::kButtonEdge, x, y, w, h);
    // Half of "X"'s width at size 14 is subtracted from the box's centre to centre the letter.
    ui.text(kCream, "X", x + w / 2.0f - ui.measure("X", 14.0f) / 2.0f, y + 3.0f, 14.0f);
    return ui.clicked_in(x, y, w, h);
}

bool window_with_close(ui::UiRenderer& ui, std::string_view title, const WindowBox& box) {
    window(ui, title, box.x, box.y, box.w, box.h);
    return close_box(ui, box);
}

bool button_enabled(ui::UiRenderer& ui, std::string_view label, bool enabled, float x, float y, float w, float h) {
    // The hover colour is only shown when the button is enabled.
    const bool hover = enabled && hovered(ui, x, y, w, h);
    ui.panel(hover ? window_colors::kButtonHover : window_colors::kButtonIdle, window_colors::kButtonEdge, x, y, w, h);
    ui.text_centered(enabled ? kCream : kMuted, label, x + w / 2.0f, y + h / 2.0f - 7.0f, 14.0f);
    // The click is taken either way: a disabled control must not let it through to the world.
    return ui.clicked_in(x, y, w, h) && enabled;
}

// ---- Paged windows ------------------------------------------------------------------------------

std::size_t lines_per_page(float height, float fixed, float step) {
    // The negated comparison also catches a NaN step, not only zero and negative steps.
    if (!(step > 0.0f)) return 1;
    const float n = std::floor((height - fixed) / step);
    // With height 300, fixed 60 and step 20, floor(12) gives 12 lines; the max keeps the result at
    // least 1.
    return std::max<std::size_t>(1, saturate_cast<std::size_t>(n));
}

Paging paging(std::uint64_t stored_page, std::size_t lines, std::size_t per_page) {
    // Forcing per to at least 1 prevents a division by zero below.
    const std::uint64_t per = std::max<std::size_t>(per_page, 1);
    // This is ceiling division: 25 lines at 12 per page gives (25 + 11) / 12 = 3 pages, and 0
    // lines gives 0, raised to 1. A stored page of 5 is then shown as page index 2.
    const std::uint64_t pages = std::max<std::uint64_t>(1, (lines + per - 1) / per);
    return {std::min(stored_page, pages - 1), pages};
}

std::string page_label(const Paging& p) {
    return "Page " + std::to_string(p.shown + 1) + " / " + std::to_string(p.pages);
}

std::optional<std::uint64_t> pager(ui::UiRenderer& ui, const WindowBox& box, const Paging& p, const PagerLayout& l) {
    std::optional<std::uint64_t> asked;
    // "Previous" is not drawn at all on the first page. If both buttons report a click, the "Next"
    // result below wins.
    if (p.shown > 0 && button(ui, "Previous", false, box.x + l.prev_x, box.y + l.y, l.button_w, l.button_h))
        asked = p.shown - 1;
    const std::string label =
        l.with_word ? page_label(p) : std::to_string(p.shown + 1) + " / " + std::to_string(p.pages);
    // For a centred label, half its width measured at size 12 is subtracted from label_x.
    const float lx = l.label_centred ? l.label_x - ui.measure(label, 12.0f) / 2.0f : l.label_x;
    ui.text(kMuted, label, box.x + lx, box.y + l.label_y, 12.0f);
    if (p.shown + 1 < p.pages && button(ui, "Next", false, box.x + l.next_x, box.y + l.y, l.button_w, l.button_h))
        asked = p.shown + 1;
    return asked;
}

// ---- Cells ----------------------------------------------------------------------------------------

void cell(ui::UiRenderer& ui, const ui::Color& color, std::string_view text, float x, float y, float width,
          float size) {
    ui.text(color, fit_text(ui, text, 12.0f, width), x, y, size);
}

std::uint32_t item_icon_of(const net::InvItem& item, const db::Db* db) {
    // The item's own icon wins; 0 means it has none, so the catalogue is consulted next.
    if (item.icon != 0) return item.icon;
    if (!db) return 0;
    const db::Item* known = db->item_by_id(item.item_id);
    return known && known->ic > 0 ? static_cast<std::uint32_t>(known->ic) : 0;
}

SlotPress item_slot(ui::UiRenderer& ui, float x, float y, float size, std::uint32_t slot, const net::InvItem* item,
                    std::uint32_t icon) {
    ui.panel(window_colors::kSlotFill, window_colors::kEdge, x, y, size, size);
    if (item) ui.item_icon(icon, x + 3.0f, y + 3.0f, size - 6.0f);
    // The source records the layer count at this moment, tying the cell to the window now being
    // drawn. An empty slot registers item id 0.
    ui.item_sources.push_back({x, y, size, size, ui.layer_count(), {slot, item ? item->item_id : 0u}});
    SlotPress press;
    press.left = ui.clicked_in(x, y, size, size);
    // A right click is read only on a filled cell, so an empty cell leaves it unclaimed.
    if (item) press.right = ui.right_clicked_in(x, y, size, size);
    return press;
}

void draw_spell_icon(ui::UiRenderer& ui, std::uint32_t icon, float x, float y, float size) {
    // A number outside the sheets gives no cell, so nothing is drawn.
    if (auto c = spell_icon_cell(icon)) ui.icon(std::move(c->key), c->cell, x, y, size);
}

}  // namespace ov::screens
