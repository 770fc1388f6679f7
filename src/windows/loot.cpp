/*
 * Draws the corpse window as a centred 300 x 300 box: up to eight item cells in two rows of four,
 * each with the item's icon from the game data, then "(empty)" when there are no items, the coin
 * line when coins are above zero, and Done. The close box returns Close before any cell is drawn.
 * Done also returns Close, even over a cell click taken earlier in the same frame; otherwise the
 * result is LootItem for a clicked cell, or nothing.
 */
#include "windows/loot.hpp"

#include <algorithm>

#include "common/convert.hpp"
#include "game/db.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

namespace {

// kLootCell is a cell's side; kLootStep is the pitch between cells, so neighbouring cells keep an
// 8 pixel gap.
constexpr std::size_t kCells = 8;
constexpr float kLootCell = 58, kLootStep = 66;

/// The icon of an item id in the game data; 0 (none) when unknown.
std::uint32_t icon_of(const db::Db* db, std::uint32_t item_id) {
    // Without game data there is no lookup, and the icon is 0.
    const db::Item* known = db ? db->item_by_id(item_id) : nullptr;
    // A non-positive icon number in the record also counts as no icon.
    return known && known->ic > 0 ? static_cast<std::uint32_t>(known->ic) : 0;
}

}  // namespace

std::optional<UiAction> loot_window(ui::UiRenderer& ui, const LootView& v) {
    const WindowBox box = WindowBox::centred(300, 300, v.w, v.h);
    if (window_with_close(ui, "Corpse", box)) return UiAction::Close{};
    std::optional<UiAction> asked;
    const std::size_t shown = std::min(v.items.size(), kCells);
    for (std::size_t k = 0; k < shown; ++k) {
        // Cell k sits at column k % 4 and row k / 4: cell 5 is column 1, row 1, at box.x + 86,
        // box.y + 110.
        const float x = box.x + 20 + kLootStep * static_cast<float>(k % 4);
        const float y = box.y + 44 + kLootStep * static_cast<float>(k / 4);
        ui.panel(window_colors::kSlotFill, window_colors::kEdge, x, y, kLootCell, kLootCell);
        // Icon numbers below 500 draw nothing (the renderer's rule).
        if (const std::uint32_t icon = icon_of(v.db, v.items[k].item_id); icon != 0)
            ui.item_icon(icon, x + 3, y + 3, kLootCell - 6);
        // If several cells report a click, the last one drawn wins.
        if (ui.clicked_in(x, y, kLootCell, kLootCell))
            asked = UiAction::LootItem{saturate_cast<std::uint16_t>(v.items[k].slot)};
    }
    if (v.items.empty()) ui.text(palette::kMuted, "(empty)", box.x + 20, box.y + 50, 13);
    if (v.coins > 0)
        ui.text(palette::kCream, db::coin(saturate_cast<std::int64_t>(v.coins)), box.x + 20, box.y + 230, 12);
    if (button(ui, "Done", false, box.x + 160, box.y + 258, 120, 30)) return UiAction::Close{};
    return asked;
}

}  // namespace ov::screens
