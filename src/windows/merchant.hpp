// The merchant window (window 3), shown while a merchant's stock is ready: a Buy tab listing the
// stock and a Sell tab listing what the player may sell (droppable items of the general slots
// and their bags), sixteen rows a page in two columns, the selection with its quantity and
// total, and the buy or sell button. Page, selection, quantity and tab live in the merchant
// session; the window only asks to change them.
#pragma once

#include <cstdint>
#include <optional>

#include "game/inventory.hpp"
#include "game/merchant.hpp"
#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::db {
struct Db;
}

namespace ov::screens {

struct MerchantView {
    const merchant::MerchantSession& session;
    const inventory::Items& inventory;
    const db::Db* db = nullptr;     ///< names and icons of the stock; none: the stock's own records
    std::uint64_t pack_copper = 0;  ///< what the player carries, in copper
    float w = 1, h = 1;
};

/// 560 x 510, centred, titled "Merchant".
std::optional<UiAction> merchant_window(ui::UiRenderer& ui, const MerchantView& v);

}  // namespace ov::screens
