// The inventory window (window 1, and 13): what the character wears and carries. Seventeen worn
// slots in two columns around the character (name, level, race and class over the live preview
// image), the four weapon slots under it, the eight general slots at the foot with an "Info"
// button under each filled one, the purse and a usage hint. Every cell registers its item source
// so the pointer presses (use, inspect, drag) work on it.
//
// A left click on a cell is a slot click (InventorySlotClick); a right click on a filled cell
// inspects its item, except in a general slot, where a bag opens (OpenBag) and a scroll is
// scribed (ScribeScroll). When several controls answer in one frame the last drawn wins, and
// any of them wins over a slot click.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "net/inventory_item.hpp"
#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::db {
struct Db;
}
namespace ov::profile {
struct Profile;
}

namespace ov::screens {

struct InventoryView {
    const net::ItemMap& items;                  ///< the carried items by slot
    const db::Db* db = nullptr;                 ///< the catalogue, for icons a record lacks
    const profile::Profile* profile = nullptr;  ///< none before zone entry
    float w = 1, h = 1;
};

/// A worn slot of the two columns: its word and slot number.
struct WornSlot {
    std::string_view label;
    std::uint32_t slot = 0;
};
extern const std::array<WornSlot, 9> kLeftWornSlots;
extern const std::array<WornSlot, 8> kRightWornSlots;
/// Primary 13, Secondary 14, Range 11, Ammo 21.
extern const std::array<WornSlot, 4> kWeaponSlots;

/// The purse in copper: platinum × 1000 + gold × 100 + silver × 10 + copper (0 without a profile).
std::uint64_t purse_copper(const profile::Profile* profile);

/// 600 x 600, centred, titled "Inventory".
std::optional<UiAction> inventory(ui::UiRenderer& ui, const InventoryView& v);

}  // namespace ov::screens
