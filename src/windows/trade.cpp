/*
 * Draws the trade window each frame and returns at most one action from it. The player's own cells
 * are read from the inventory map at keys 3000 upward: four for an NPC hand-in, eight otherwise.
 * Each cell is registered as an item source. Coin rows and the partner's cells appear only once
 * the server has started the trade. Button presses return at once. Cell clicks and inspections are
 * held in `asked` and come back only when no button fired, so a later cell in the same frame
 * overrides an earlier one.
 */
#include "windows/trade.hpp"

#include <fmt/format.h>

#include <array>
#include <string>

#include "ui/window_kit.hpp"
#include "windows/coin_buttons.hpp"

namespace ov::screens {

namespace {

using namespace palette;

// A 46-unit cell on a 52-unit step leaves a 6-unit gap between cells; the icon is inset 3 on each
// side, so it is drawn 40 units wide.
constexpr float kTradeSlot = 46, kTradeStep = 52;
// The rows run PP, GP, SP, CP, while the purse arrays are indexed by denomination code, so each
// row takes its array index from kCoinRowDenomination[r] and these labels must stay in the same
// order.
constexpr std::array<const char*, 4> kRowLabel{"PP", "GP", "SP", "CP"};

/// An item cell's icon and, for a stack, its count.
void item_in_cell(ui::UiRenderer& ui, const net::InvItem& item, const db::Db* db, float x, float y) {
    // An icon of 0 draws nothing; the count sits at y + 31, near the bottom of the 46-unit cell,
    // and only stackable items show one.
    const std::uint32_t icon = item_icon_of(item, db);
    if (icon != 0) ui.item_icon(icon, x + 3, y + 3, kTradeSlot - 6);
    if (item.stackable) ui.text(kCream, std::to_string(item.count), x + 3, y + 31, 11);
}

}  // namespace

std::optional<UiAction> trade_window_with_coins(ui::UiRenderer& ui, const TradeView& v) {
    const WindowBox box = WindowBox::centred(800, 400, v.w, v.h);
    const float left = box.x, top = box.y;
    if (window_with_close(ui, "Trade", box)) return UiAction::Close{};
    ui.text(kGold, "Your offer (click with an item to add)", left + 20, top + 34, 13);
    ui.text(kGold, v.npc ? "NPC hand-in (4 items)" : "They offer", left + 420, top + 34, 13);

    std::optional<UiAction> asked;
    // k % 4 and k / 4 lay the cells out in rows of four, so slots 3000..3003 form the first row
    // and, with a player, 3004..3007 the second.
    const std::uint32_t own_slots = v.npc ? 4 : 8;
    for (std::uint32_t k = 0; k < own_slots; ++k) {
        const float x = left + 20 + kTradeStep * static_cast<float>(k % 4),
                    y = top + 54 + kTradeStep * static_cast<float>(k / 4);
        // A key missing from the inventory still draws an empty cell, and that cell still
        // registers as a source.
        const auto it = v.inventory.find(3000 + k);
        const net::InvItem* item = it != v.inventory.end() ? &it->second : nullptr;
        ui.panel(window_colors::kSlotFill, window_colors::kEdge, x, y, kTradeSlot, kTradeSlot);
        if (item) item_in_cell(ui, *item, v.db, x, y);
        // Every own cell is registered, an empty one with item id 0, and it is tagged with the
        // renderer's current layer count.
        ui.item_sources.push_back(
            {x, y, kTradeSlot, kTradeSlot, ui.layer_count(), {3000 + k, item ? item->item_id : 0u}});
        // A left click asks for the slot only after the trade has started, but a right click on a
        // filled cell inspects it at any time and, coming second, wins in the same cell.
        if (ui.clicked_in(x, y, kTradeSlot, kTradeSlot) && v.started) asked = UiAction::ClickSlot{3000 + k};
        if (item && ui.right_clicked_in(x, y, kTradeSlot, kTradeSlot))
            asked = UiAction::InspectItem{Box<net::InvItem>(*item)};
    }

    if (v.started) {
        ui.text(kMuted, "COINS: IN PACK / OFFERED", left + 20, top + 166, 11);
        if (!v.npc) ui.text(kMuted, "THEIR COINS", left + 420, top + 166, 11);
        for (std::size_t r = 0; r < 4; ++r) {
            const std::size_t d = kCoinRowDenomination[r];
            const float y = top + 184 + 29 * static_cast<float>(r);
            ui.text(kCream, fmt::format("{}: {} / {}", kRowLabel[r], v.pack[d], v.offered[d]), left + 20, y + 5, 12);
            // The fourth button moves the whole pack of that coin: with 37 gold in the pack the
            // row reads +1, +10, +100, All, and All moves 37.
            const std::array<std::uint32_t, 4> amounts{1, 10, 100, v.pack[d]};
            for (std::size_t k = 0; k < 4; ++k) {
                const std::string label = k < 3 ? fmt::format("+{}", amounts[k]) : std::string("All");
                const bool enabled = coin_move_fits(amounts[k], v.pack[d], v.offered[d]);
                // Returning here skips drawing the rest of the window for this frame, the footer
                // and buttons included.
                if (coin_button(ui, label, enabled, left + 192 + 48 * static_cast<float>(k), y, 44, 24))
                    return UiAction::OfferTradeCoins{d, amounts[k]};
            }
            if (!v.npc) ui.text(kCream, fmt::format("{}: {}", kRowLabel[r], v.partner.coins[d]), left + 420, y + 5, 12);
        }
    }

    // Exactly one footer shows: the waiting line before the start, the hand-in note for an NPC, or
    // the partner's cells with both acceptance states.
    if (!v.started) {
        ui.text(kMuted, "Waiting for the server to open this trade.", left + 20, top + 306, 11);
    } else if (v.npc) {
        ui.text(kMuted, "Cancel returns offered items and coins. Accept hands them in.", left + 20, top + 306, 11);
    } else {
        // Partner cells are keyed 0..kTradeSlots-1 in partner.items; empty ones are drawn but take
        // no clicks.
        for (std::uint32_t k = 0; k < trade::kTradeSlots; ++k) {
            const float x = left + 420 + kTradeStep * static_cast<float>(k % 4);
            const float y = top + 54 + kTradeStep * static_cast<float>(k / 4);
            ui.panel(window_colors::kSlotFill, window_colors::kEdge, x, y, kTradeSlot, kTradeSlot);
            const auto it = v.partner.items.find(k);
            if (it == v.partner.items.end()) continue;
            item_in_cell(ui, it->second, v.db, x, y);
            if (ui.right_clicked_in(x, y, kTradeSlot, kTradeSlot))
                asked = UiAction::InspectItem{Box<net::InvItem>(it->second)};
        }
        ui.text(kMuted, "Offer changes clear both acceptances. Cancel returns offered items and coins.", left + 20,
                top + 306, 11);
        // The name and state are drawn gold once accepted and muted while reviewing.
        auto state = [&](const char* who, bool accepted, float x) {
            ui.text(accepted ? kGold : kMuted, fmt::format("{}: {}", who, accepted ? "accepted" : "reviewing"), x,
                    top + 327, 12);
        };
        state("You", v.partner.own_accepted, left + 20);
        state("Partner", v.partner.partner_accepted, left + 420);
    }

    const bool accepted = v.partner.own_accepted;
    // The button is always drawn, but it yields AcceptTrade only after the start and before the
    // player has accepted, so clicking "Accepted" does nothing.
    if (button(ui, accepted ? "Accepted" : "Accept", false, left + 20, top + 358, 120, 30) && v.started && !accepted)
        return UiAction::AcceptTrade{};
    if (button(ui, "Inventory", false, left + 160, top + 358, 140, 30)) return UiAction::TradeShowInventory{};
    // Cancel returns the same Close action as the title bar's close button.
    if (button(ui, "Cancel", false, left + 660, top + 358, 120, 30)) return UiAction::Close{};
    return asked;
}

}  // namespace ov::screens
