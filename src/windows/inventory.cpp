/*
 * Draws the inventory window. Every item cell goes through slot_cell, which records into one
 * InventoryAnswer: the slot last left-clicked and the action last requested. The order of drawing
 * is the left worn column, the right worn column, the character panel, the weapon row, the hint
 * and purse, then the general row with its Info buttons. Because later cells overwrite earlier
 * ones, the last drawn request wins. A close-box click is held until everything is drawn and then
 * takes precedence over any answer.
 */
#include "windows/inventory.hpp"

#include <string>

#include "game/db.hpp"
#include "game/entity_names.hpp"
#include "game/profile.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

// The slot numbers use the same order as kInspectSlotNames (Left Ear 1 through Ammo 21); slot 0,
// the charm, has no cell here.
const std::array<WornSlot, 9> kLeftWornSlots{{{"Ear", 1},
                                              {"Head", 2},
                                              {"Face", 3},
                                              {"Neck", 5},
                                              {"Shoulders", 6},
                                              {"Chest", 17},
                                              {"Arms", 7},
                                              {"Back", 8},
                                              {"Wrist", 9}}};
const std::array<WornSlot, 8> kRightWornSlots{
    {{"Ear", 4}, {"Hands", 12}, {"Wrist", 10}, {"Ring", 15}, {"Ring", 16}, {"Waist", 20}, {"Legs", 18}, {"Feet", 19}}};
const std::array<WornSlot, 4> kWeaponSlots{{{"Primary", 13}, {"Secondary", 14}, {"Range", 11}, {"Ammo", 21}}};

namespace {

// The cell side and the row step leave 3 between rows: the ninth left row ends 50 + 8 × 43 + 40 =
// 434 below the box top.
constexpr float kInventoryCell = 40.0f;
constexpr float kInventoryRowStep = 43.0f;
constexpr ui::Color kFigure{0.30f, 0.34f, 0.42f, 0.85f};
// Looked up on every frame, so the image is used from the frame it exists and the plain figure is
// drawn until then.
constexpr const char* kPreviewTexture = "char:preview";
/// The preview target is 512 x 640: drawn 331 high, 264.8 wide.
constexpr float kPreviewHeight = 331.0f, kPreviewWidth = kPreviewHeight * 0.8f;
constexpr float kPanelWidth = 332.0f, kPanelHeight = 387.0f;

/// What the cells asked for this frame: the last action drawn, and the slot clicked.
struct InventoryAnswer {
    // Each cell or Info button drawn later overwrites what an earlier one set here.
    std::optional<UiAction> action;
    // The slot is recorded even when the clicked cell is empty.
    std::optional<std::uint32_t> clicked;

    // Rvalue-only, so the stored action is moved out. An action outranks a slot click from the
    // same frame.
    std::optional<UiAction> result() && {
        if (action) return std::move(action);
        if (clicked) return UiAction::ClickSlot{*clicked};
        return std::nullopt;
    }
};

const net::InvItem* item_at(const InventoryView& v, std::uint32_t slot) {
    const auto it = v.items.find(slot);
    return it == v.items.end() ? nullptr : &it->second;
}

/// One cell: the slot panel, icon and item source; the slot click, and a right click on a filled
/// cell inspecting its item (general cells put their own use first).
const net::InvItem* slot_cell(ui::UiRenderer& ui, const InventoryView& v, InventoryAnswer& a, float x, float y,
                              std::uint32_t slot, bool general) {
    // The icon is worked out only when the slot holds an item; an empty cell passes 0.
    const net::InvItem* item = item_at(v, slot);
    const SlotPress press = item_slot(ui, x, y, kInventoryCell, slot, item, item ? item_icon_of(*item, v.db) : 0);
    if (press.left) a.clicked = slot;
    if (press.right && item) {
        // Only the general row (general = true) opens bags or scribes scrolls. An item of class 1
        // with at least one bag slot opens; otherwise a nonzero body154 scribes it; anything else,
        // and every worn or weapon cell, is inspected.
        if (general && item->item_class == 1 && item->bag_slots > 0)
            a.action = UiAction::OpenBag{slot};
        else if (general && item->body154)
            a.action = UiAction::ScribeScroll{slot};
        else
            a.action = UiAction::InspectItem{Box<net::InvItem>(*item)};
    }
    // The item is returned so the caller can draw its stack count and Info button.
    return item;
}

void stack_count(ui::UiRenderer& ui, const net::InvItem* item, float x, float y) {
    // Only a stackable item with a count above zero shows its number.
    if (item && item->stackable && item->count > 0)
        ui.text(kCream, std::to_string(item->count), x + 3.0f, y + kInventoryCell - 14.0f, 11.0f);
}

/// The plain figure that stands in for the preview image: head, body, arms and legs.
void figure(ui::UiRenderer& ui, float cx, float top) {
    ui.rect(kFigure, cx - 22, top + 20, 44, 50);    // head
    ui.rect(kFigure, cx - 50, top + 80, 100, 120);  // body
    ui.rect(kFigure, cx - 80, top + 84, 24, 110);   // arms
    ui.rect(kFigure, cx + 56, top + 84, 24, 110);
    ui.rect(kFigure, cx - 44, top + 206, 38, 110);  // legs
    ui.rect(kFigure, cx + 6, top + 206, 38, 110);
}

void character_panel(ui::UiRenderer& ui, const InventoryView& v, float x, float y) {
    // The 332-wide panel starts 134 in, so its middle is at 134 + 166 = 300, the middle of the
    // 600-wide window. Name, line and preview are all centred on that point.
    const float left = x + 134.0f, top = y + 50.0f, centre = x + 300.0f;
    ui.panel(window_colors::kSlotFill, window_colors::kEdge, left, top, kPanelWidth, kPanelHeight);
    if (const profile::Profile* p = v.profile) {
        // A class value above 255 cannot fit the byte class_name takes, so it is passed as 0.
        const std::uint8_t class_id = p->class_ <= 255 ? static_cast<std::uint8_t>(p->class_) : 0;
        ui.text_centered(kTitleWhite, p->name, centre, y + 58.0f, 15.0f);
        ui.text_centered(kMuted,
                         "Level " + std::to_string(p->level) + " " + std::string(entity::race_name(p->race)) + " " +
                             std::string(entity::class_name(class_id)),
                         centre, y + 76.0f, 11.0f);
    } else {
        ui.text_centered(kTitleWhite, "Character", centre, y + 58.0f, 15.0f);
        ui.text_centered(kMuted, "Waiting for character data", centre, y + 76.0f, 11.0f);
    }
    // The preview is 264.8 wide and centred on the panel; it starts 44 below the panel top and
    // ends at 375, inside the 387 height.
    if (ui.has_texture(kPreviewTexture))
        ui.image(kPreviewTexture, centre - kPreviewWidth / 2.0f, top + 44.0f, kPreviewWidth, kPreviewHeight);
    else
        figure(ui, centre, top + 44.0f);
}

}  // namespace

std::uint64_t purse_copper(const profile::Profile* p) {
    if (!p) return 0;
    const auto& c = p->coins;  // platinum, gold, silver, copper
    // Each coin is widened to 64 bits before multiplying. Coins {2, 3, 4, 5} give 2000 + 300 + 40
    // + 5 = 2345 copper.
    return std::uint64_t{c[0]} * 1000 + std::uint64_t{c[1]} * 100 + std::uint64_t{c[2]} * 10 + c[3];
}

std::optional<UiAction> inventory(ui::UiRenderer& ui, const InventoryView& v) {
    const WindowBox box = WindowBox::centred(600, 600, v.w, v.h);
    // The close click is kept rather than returned, so every cell below is still drawn and
    // registered this frame.
    const bool close = window_with_close(ui, "Inventory", box);
    const float x = box.x, y = box.y;
    InventoryAnswer a;

    for (std::size_t i = 0; i < kLeftWornSlots.size(); ++i) {
        const float cy = y + 50.0f + kInventoryRowStep * static_cast<float>(i);
        slot_cell(ui, v, a, x + 24.0f, cy, kLeftWornSlots[i].slot, false);
        ui.text(kMuted, kLeftWornSlots[i].label, x + 24.0f + kInventoryCell + 6.0f, cy + kInventoryCell / 2.0f - 6.0f,
                10.0f);
    }
    for (std::size_t i = 0; i < kRightWornSlots.size(); ++i) {
        const float cy = y + 50.0f + kInventoryRowStep * static_cast<float>(i);
        // The right column starts at 536, so its 40-wide cells end 24 from the right edge,
        // mirroring the left column's 24 margin; its labels are right-aligned 6 to the left of the
        // cell.
        slot_cell(ui, v, a, x + 536.0f, cy, kRightWornSlots[i].slot, false);
        const std::string_view label = kRightWornSlots[i].label;
        ui.text(kMuted, label, x + 536.0f - 6.0f - ui.measure(label, 10.0f), cy + kInventoryCell / 2.0f - 6.0f, 10.0f);
    }

    character_panel(ui, v, x, y);

    // The weapon row sits 6 under the panel, at 50 + 387 + 6 = 443 below the box top.
    const float weapons_top = y + 50.0f + kPanelHeight + 6.0f, weapons_bottom = weapons_top + kInventoryCell;
    for (std::size_t i = 0; i < kWeaponSlots.size(); ++i) {
        // The cells sit at 205, 255, 305 and 355, so the row spans 205..395 and centres on 300.
        const float cx = x + 300.0f - 95.0f + 50.0f * static_cast<float>(i);
        const net::InvItem* item = slot_cell(ui, v, a, cx, weapons_top, kWeaponSlots[i].slot, false);
        stack_count(ui, item, cx, weapons_top);
        ui.text_centered(kMuted, kWeaponSlots[i].label, cx + kInventoryCell / 2.0f, weapons_bottom + 1.0f, 9.5f);
    }

    const float hint_y = weapons_bottom + 22.0f;
    ui.text(kGold, "Click: move | Right: use | Hold / Alt-click: inspect", x + 24.0f, hint_y, 12.0f);
    ui.text(kGold, db::coin(static_cast<std::int64_t>(purse_copper(v.profile))), x + 466.0f, hint_y, 13.0f);

    const float general_top = weapons_bottom + 40.0f;
    for (std::uint32_t i = 0; i < 8; ++i) {
        const float cx = x + 24.0f + 46.0f * static_cast<float>(i);
        // The general slots are numbers 22..29, following the 22 worn slots.
        const net::InvItem* item = slot_cell(ui, v, a, cx, general_top, 22 + i, true);
        stack_count(ui, item, cx, general_top);
        // The Info button is drawn after its cell, so it overrides that cell's right-click
        // request, and it inspects bags and scrolls as well.
        if (item && button(ui, "Info", false, cx, general_top + kInventoryCell + 2.0f, kInventoryCell, 16.0f))
            a.action = UiAction::InspectItem{Box<net::InvItem>(*item)};
    }

    if (close) return UiAction::Close{};
    return std::move(a).result();
}

}  // namespace ov::screens
