/*
 * Draws the inspect window, whose height and cell size follow the surface height through
 * InspectLayout. The 22 worn slots form a grid of four columns and six rows, each cell labelled
 * with its slot name, and the inspect message fills a panel below it. A close-box click is held in
 * `asked` rather than returned, so the grid and message are still drawn, and the first request
 * recorded in a frame is the one returned.
 */
#include "windows/inspect.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "net/records.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

const std::array<std::string_view, 22> kInspectSlotNames{
    "Charm",      "Left Ear",   "Head",        "Face",  "Right Ear", "Neck",    "Shoulders", "Arms",
    "Back",       "Left Wrist", "Right Wrist", "Range", "Hands",     "Primary", "Secondary", "Left Ring",
    "Right Ring", "Chest",      "Legs",        "Feet",  "Waist",     "Ammo"};

namespace {

constexpr float kInspectWidth = 420.0f;
constexpr float kGridWidth = 392.0f;

}  // namespace

// On a surface 800 high: height = min(768, 600) = 600, cell = min(450 / 6 - 14, 48) = min(61, 48)
// = 48. On one 500 high: height 468, cell = 318 / 6 - 14 = 39.
InspectLayout InspectLayout::on(float h) {
    InspectLayout l;
    l.height = std::min(h - 32.0f, 600.0f);
    l.cell = std::min((l.height - 150.0f) / 6.0f - 14.0f, 48.0f);
    return l;
}

std::optional<UiAction> inspect_window(ui::UiRenderer& ui, const InspectView& v) {
    const InspectLayout layout = InspectLayout::on(v.h);
    const WindowBox box = WindowBox::centred(kInspectWidth, layout.height, v.w, v.h);
    std::optional<UiAction> asked;
    if (window_with_close(ui, "Inspect", box)) asked = UiAction::Close{};
    const float x0 = box.x, y0 = box.y, c = layout.cell;

    ui.text(kCream, "Inspecting: " + std::string(v.name), x0 + 14, y0 + 36, 13);
    gold_rule(ui, x0 + 14, y0 + 52, kGridWidth);

    for (std::size_t i = 0; i < kInspectSlotNames.size(); ++i) {
        // Columns step (392 - c) / 3, so the fourth column's right edge lands exactly 392 past the
        // first column's left edge, whatever the cell size.
        const float x = x0 + 14 + static_cast<float>(i % 4) * (kGridWidth - c) / 3.0f;
        // Rows step the cell side plus 14, leaving room for the size-9 slot name under each cell.
        const float y = y0 + 58 + static_cast<float>(i / 4) * (c + 14.0f);
        // A list shorter than 22 leaves the remaining cells empty; entries past the 22nd are never
        // read.
        const net::InspectItem* item = i < v.slots.size() ? &v.slots[i] : nullptr;
        const bool filled = item && !item->name.empty();
        ui.panel(window_colors::kSlotFill, window_colors::kEdge, x, y, c, c);
        if (filled && item->icon >= kFirstItemIcon) ui.item_icon(item->icon, x + 3, y + 3, c - 6);
        ui.text(kMuted, kInspectSlotNames[i], x, y + c + 1, 9);
        // An empty slot leaves the click alone.
        if (filled && !asked && ui.clicked_in(x, y, c, c)) asked = UiAction::InspectItemNamed{item->name};
    }

    // Both bounds are offsets from the box top, added to y0 only when drawing. With c = 48 and
    // height 600: top = 58 + 372 + 6 = 436, bottom = 590; the panel is skipped when no room is
    // left.
    const float top = 58 + 6 * (c + 14.0f) + 6, bottom = box.h - 10;
    if (bottom > top)
        ui.panel(window_colors::kSlotFill, window_colors::kEdge, x0 + 14, y0 + top, kGridWidth, bottom - top);
    // The wrap width of 376 keeps the text, which starts 6 inside the panel's left edge, within
    // the 392-wide panel.
    const std::vector<std::string> lines = wrap(ui, v.message, 12, 376);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const float y = top + 6 + 15.0f * static_cast<float>(k);
        if (y + 14 > bottom) break;  // nothing scrolls: what does not fit is not shown
        ui.text(kCream, lines[k], x0 + 20, y0 + y, 12);
    }
    return asked;
}

}  // namespace ov::screens
