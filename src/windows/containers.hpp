// The windows of what holds items besides the pack: the open bag's grid of sub-slots (with
// Combine and Done for a tradeskill bag), and the ten slots of an open world container (a forge,
// an oven, a loom) with Combine and Done. Cells are 58 x 58, four to a row; a filled cell has an
// "Info" button; while a combine waits for the server the cells register no item sources and
// their left clicks move nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "net/inventory_item.hpp"
#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::db {
struct Db;
}
namespace ov::crafting {
struct Station;
}

namespace ov::screens {

struct BagView {
    const net::InvItem& bag;
    const net::ItemMap& items;
    const db::Db* db = nullptr;
    bool combine_pending = false;
    float w = 1, h = 1;
};

/// The bag's cells: at most 10; a tradeskill bag (bag type above 8, not 51 or 53) combines.
std::uint8_t bag_cells(const net::InvItem& bag);
bool tradeskill_bag(const net::InvItem& bag);
/// 300 wide, ceil(cells / 4) (at least 1) rows of 66 plus 60 high, 44 more for a tradeskill bag.
float bag_window_height(const net::InvItem& bag);

/// Centred, titled with the bag's name.
std::optional<UiAction> inventory_bag_state(ui::UiRenderer& ui, const BagView& v);

struct WorldContainerView {
    const crafting::Station& station;
    const net::ItemMap& items;  ///< slots 4000..4009 hold the contents
    const db::Db* db = nullptr;
    bool combine_pending = false;
    bool closing = false;  ///< the close was asked and the server has not answered
    float w = 1, h = 1;
};

/// The station's name, or the default of its object type ("Forge" for 17, ...).
std::string world_container_title(const crafting::Station& station);

/// 300 x 302 at the right edge (10 pixels in), centred vertically.
std::optional<UiAction> world_container_window(ui::UiRenderer& ui, const WorldContainerView& v);

}  // namespace ov::screens
