// The trade window (window 7): the player's offer slots (eight with a player, four for an NPC
// hand-in), the coins put in with their amount buttons, what the partner offers with both
// acceptances, and Accept, Inventory and Cancel. Before the server opens the trade only the
// slots and the waiting line show.
#pragma once

#include <optional>

#include "game/coins.hpp"
#include "game/inventory.hpp"
#include "game/trade.hpp"
#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::db {
struct Db;
}

namespace ov::screens {

struct TradeView {
    const inventory::Items& inventory;  ///< the player's offer lies in slots 3000..3007
    const trade::PartnerOffer& partner;
    coins::ByCode pack{};     ///< the purse, copper first
    coins::ByCode offered{};  ///< the coins put in, copper first
    const db::Db* db = nullptr;
    bool npc = false;      ///< a hand-in to an NPC
    bool started = false;  ///< the server opened the trade
    float w = 1, h = 1;
};

/// 800 x 400, centred, titled "Trade".
std::optional<UiAction> trade_window_with_coins(ui::UiRenderer& ui, const TradeView& v);

}  // namespace ov::screens
