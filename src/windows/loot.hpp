// The corpse window (window 5), which the server's answer to a loot request opens: the first
// eight of the corpse's items as cells, its coins, and Done. A click on a cell asks for that
// item; Done (or the close box) ends the looting.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "game/loot.hpp"
#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::db {
struct Db;
}

namespace ov::screens {

struct LootView {
    std::span<const loot::LootItem> items;  ///< in arrival order; only the first eight are shown
    const db::Db* db = nullptr;             ///< the icons; none draws no icon
    std::uint64_t coins = 0;                ///< the corpse's coins in copper
    float w = 1, h = 1;
};

/// 300 x 300, centred, titled "Corpse". LootItem with the cell's slot, or Close.
std::optional<UiAction> loot_window(ui::UiRenderer& ui, const LootView& v);

}  // namespace ov::screens
