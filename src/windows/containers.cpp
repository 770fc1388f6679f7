/*
 * Draws the open bag window and the open world container window on shared cell code. grid_cell
 * draws one cell, registers it as an item source when moves are allowed, and writes its presses
 * into one ContainerAnswer. result() then prefers the last action asked over a plain slot click.
 * inventory_bag_state maps the bag's own slot to its first sub-slot and adds Combine and Done for
 * a tradeskill bag. world_container_window always uses slots 4000..4009 and disables moves while a
 * combine or a close waits.
 */
#include "windows/containers.hpp"

#include <algorithm>
#include <string>

#include "net/crafting_records.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

namespace {

constexpr float kContainerWidth = 300.0f;
constexpr float kContainerCell = 58.0f, kContainerCellStep = 66.0f;
constexpr float kSourceHeight = 40.0f;  // the upper part of a cell, above its "Info" button
constexpr ui::Color kCombineIdle{0.24f, 0.20f, 0.10f, 0.92f};
constexpr ui::Color kCombineHover{0.36f, 0.30f, 0.14f, 0.97f};
constexpr std::uint8_t kContainerClass = 1;

/// Object types whose stations combine: above 8, and neither 51 nor 53.
bool combining_type(std::uint32_t type) { return type > 8 && type != 51 && type != 53; }

/// What the cells asked for this frame: the last action, and the slot clicked.
struct ContainerAnswer {
    // Each assignment replaces the one before, so the last action in drawing order wins.
    std::optional<UiAction> action;
    // The slot that took a left click, kept separately so that any action can override it.
    std::optional<std::uint32_t> clicked;

    // Callable only on an rvalue, so the action is moved out; a slot click becomes ClickSlot only
    // when no action was asked.
    std::optional<UiAction> result() && {
        if (action) return std::move(action);
        if (clicked) return UiAction::ClickSlot{*clicked};
        return std::nullopt;
    }
};

struct CellRules {
    bool moves = true;            ///< left clicks are slot clicks and the cell registers its source
    bool scrolls_scribe = false;  ///< a right click on a scroll scribes it
};

/// Cell `i` of a grid at (x + 20, y + 44): panel, icon, the count when above 1, "Info" on a filled
/// cell; then its clicks in order: "Info", a left click, a right click on a filled cell.
void grid_cell(ui::UiRenderer& ui, const net::ItemMap& items, const db::Db* db, const CellRules& rules, float x,
               float y, std::size_t i, std::uint32_t slot, ContainerAnswer& a) {
    // Four cells to a row on a 66 step: cell 5 sits in column 1, row 1, at (x + 86, y + 110).
    const float cx = x + 20.0f + kContainerCellStep * static_cast<float>(i % 4);
    const float cy = y + 44.0f + kContainerCellStep * static_cast<float>(i / 4);
    const auto it = items.find(slot);
    const net::InvItem* item = it == items.end() ? nullptr : &it->second;
    ui.panel(window_colors::kSlotFill, window_colors::kEdge, cx, cy, kContainerCell, kContainerCell);
    if (item) ui.item_icon(item_icon_of(*item, db), cx + 3.0f, cy + 3.0f, kContainerCell - 6.0f);
    if (item && item->stackable && item->count > 1) ui.text(kGold, std::to_string(item->count), cx + 4, cy + 40, 11);
    // Only the upper kSourceHeight of the cell is registered as a source, which leaves out the
    // Info button below it; an empty cell registers item id 0.
    if (rules.moves)
        ui.item_sources.push_back(
            {cx, cy, kContainerCell, kSourceHeight, ui.layer_count(), {slot, item ? item->item_id : 0u}});

    if (item && button(ui, "Info", false, cx + 30.0f, cy + 40.0f, 26.0f, 16.0f))
        a.action = UiAction::InspectItem{Box<net::InvItem>(*item)};
    // A left click is recorded even on an empty cell, as long as moves are allowed.
    if (ui.clicked_in(cx, cy, kContainerCell, kContainerCell) && rules.moves) a.clicked = slot;
    if (item && ui.right_clicked_in(cx, cy, kContainerCell, kContainerCell)) {
        // Clears any slot click recorded so far in this frame, so the right click's action stands
        // alone.
        a.clicked.reset();
        // A right click scribes only when scribing is allowed and the item has body154 set;
        // otherwise it inspects the item.
        if (rules.scrolls_scribe && item->body154)
            a.action = UiAction::ScribeScroll{slot};
        else
            a.action = UiAction::InspectItem{Box<net::InvItem>(*item)};
    }
}

/// The brown Combine button with its gold label.
bool combine_button(ui::UiRenderer& ui, float x, float y) {
    // Hover is computed by hand from the pointer over the fixed 120 x 28 box.
    const auto [px, py] = ui.pointer().position;
    const bool hover = px >= x && px <= x + 120 && py >= y && py <= y + 28;
    ui.panel(hover ? kCombineHover : kCombineIdle, window_colors::kButtonEdge, x, y, 120, 28);
    ui.text_centered(kGold, "Combine", x + 60, y + 6, 14);
    return ui.clicked_in(x, y, 120, 28);
}

/// The first sub-slot of a bag standing in `slot`; none for a slot that holds no bags.
std::optional<std::uint32_t> first_sub_slot(std::uint32_t slot) {
    // Example: slot 22 gives 251 and slot 29 gives 321, ten sub-slots per slot; slot 2000 gives
    // 2031; slot 2500 gives 2531 and slot 2501 gives 2541.
    if (slot >= 22 && slot <= 29) return slot * 10 + 31;
    if (slot == net::kCursorSlot) return 331;
    if (slot >= 2000 && slot <= 2015) return slot * 10 - 17969;
    if (slot == 2500 || slot == 2501) return slot * 10 - 22469;
    return std::nullopt;
}

}  // namespace

// The count is capped at 10, which matches the ten sub-slots per bag slot in first_sub_slot.
std::uint8_t bag_cells(const net::InvItem& bag) { return std::min<std::uint8_t>(bag.bag_slots, 10); }

bool tradeskill_bag(const net::InvItem& bag) {
    return bag.bag_slots >= 1 && bag.item_id != 0 && bag.item_class == kContainerClass && bag.bag_type &&
           combining_type(*bag.bag_type);
}

float bag_window_height(const net::InvItem& bag) {
    // (cells + 3) / 4 rounds up: 10 cells make 3 rows, 198 + 60 = 258 high, or 302 with the
    // combine row. A bag with 0 cells still gets one row.
    const int rows = std::max(1, (bag_cells(bag) + 3) / 4);
    return static_cast<float>(rows) * kContainerCellStep + 60.0f + (tradeskill_bag(bag) ? 44.0f : 0.0f);
}

std::optional<UiAction> inventory_bag_state(ui::UiRenderer& ui, const BagView& v) {
    const float height = bag_window_height(v.bag);
    const WindowBox box{v.w / 2 - kContainerWidth / 2, v.h / 2 - height / 2, kContainerWidth, height};
    const float x = box.x, y = box.y;
    window(ui, v.bag.name, x, y, kContainerWidth, height);
    ContainerAnswer a;
    // Info is checked after X, so if both report a click in one frame Info's inspect wins.
    if (button(ui, "X", false, x + 272, y + 4, 22, 20)) a.action = UiAction::Close{};
    if (button(ui, "Info", false, x + 200, y + 5, 60, 19)) a.action = UiAction::InspectItem{Box<net::InvItem>(v.bag)};

    // A pending combine stops both moving and scribing from the cells.
    const CellRules rules{.moves = !v.combine_pending, .scrolls_scribe = !v.combine_pending};
    // A bag in a slot with no sub-slot range draws no cells.
    if (const auto first = first_sub_slot(v.bag.slot))
        for (std::uint8_t i = 0; i < bag_cells(v.bag); ++i) grid_cell(ui, v.items, v.db, rules, x, y, i, *first + i, a);

    if (tradeskill_bag(v.bag)) {
        const float row = y + height - 40.0f;
        if (v.combine_pending)
            ui.text(kGold, "Waiting for server...", x + 20, row + 6, 13);
        else if (v.bag.slot < 22 || v.bag.slot > 29)
            ui.text(kGold, "Carry to combine.", x + 20, row + 6, 13);
        else if (combine_button(ui, x + 20, row))
            a.action = UiAction::CombineBag{v.bag.slot};
        // Done is offered even while a combine waits.
        if (button(ui, "Done", false, x + 190, row, 90, 28)) a.action = UiAction::Close{};
    }
    return std::move(a).result();
}

std::string world_container_title(const crafting::Station& station) {
    if (!station.name.empty()) return station.name;
    switch (station.object_type) {
        case 15:
            return "Oven";
        case 16:
            return "Loom";
        case 17:
            return "Forge";
        case 19:
            return "Brew Barrel";
        case 21:
            return "Pottery Wheel";
        case 22:
            return "Kiln";
        default:
            return "World container";
    }
}

std::optional<UiAction> world_container_window(ui::UiRenderer& ui, const WorldContainerView& v) {
    // Clamped at 0 so that a surface narrower than 310 or shorter than 302 keeps the window's
    // corner on screen.
    const float x = std::max(v.w - 310.0f, 0.0f), y = std::max((v.h - 302.0f) / 2.0f, 0.0f);
    window(ui, world_container_title(v.station), x, y, kContainerWidth, 302);
    ContainerAnswer a;
    // X is still drawn while closing, but its press is ignored, so a second close is never asked.
    if (button(ui, "X", false, x + 272, y + 4, 22, 20) && !v.closing) a.action = UiAction::CloseWorldContainer{};

    // scrolls_scribe stays false here, so a right click in a world container only inspects.
    const CellRules rules{.moves = !v.combine_pending && !v.closing};
    for (std::uint32_t i = 0; i < 10; ++i) grid_cell(ui, v.items, v.db, rules, x, y, i, 4000 + i, a);

    // While closing, neither Combine nor Done is offered.
    if (v.closing) {
        ui.text(kGold, "Closing; waiting for server...", x + 20, y + 268, 13);
    } else {
        if (v.combine_pending)
            ui.text(kGold, "Waiting for server...", x + 20, y + 268, 13);
        else if (combining_type(v.station.object_type) && combine_button(ui, x + 20, y + 262))
            a.action = UiAction::CombineWorldContainer{};
        // Done asks for the same close as X.
        if (button(ui, "Done", false, x + 190, y + 262, 90, 28)) a.action = UiAction::CloseWorldContainer{};
    }
    return std::move(a).result();
}

}  // namespace ov::screens
