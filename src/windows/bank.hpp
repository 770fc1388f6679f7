// The bank window (window 6): the sixteen bank slots in two rows, the pack's and the bank's coins
// with deposit and withdrawal buttons per denomination, a notice, and the Inventory and Close
// buttons. Away from a banker (not usable) every amount button is disabled, slot clicks are
// swallowed and a right click only shows an item's details.
#pragma once

#include <optional>

#include "game/coins.hpp"
#include "game/inventory.hpp"
#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::db {
struct Db;
}

namespace ov::screens {

struct BankView {
    const inventory::Items& inventory;  ///< bank items lie in slots 2000..2015
    const db::Db* db = nullptr;
    coins::ByCode pack{};  ///< the purse, copper first
    coins::ByCode bank{};  ///< the bank's coins, copper first
    bool usable = false;   ///< a banker is near and the connection is in world
    float w = 1, h = 1;
};

inline constexpr const char* kBankUsableNotice =
    "Exact denominations. Transferring gold does not convert your platinum.";
inline constexpr const char* kBankFarNotice = "Move within reach of a banker to transfer items or coins.";

/// 760 x 400, centred, titled "Banker".
std::optional<UiAction> bank_window(ui::UiRenderer& ui, const BankView& v);

}  // namespace ov::screens
