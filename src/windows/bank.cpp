/*
 * Draws the banker window each frame and turns the frame's presses into at most one UiAction. It
 * lays out the sixteen bank slots as two rows of eight from kFirstSlot, then four coin rows in
 * kCoinRowDenomination order. Each coin row has a deposit group and a withdraw group of 1, 10, 100
 * and All, and coin_move_fits decides which of them are enabled. Later presses overwrite the
 * single pending action, while Inventory and Close return at once and so win over anything asked
 * above them.
 */
#include "windows/bank.hpp"

#include <fmt/format.h>

#include <array>
#include <string>

#include "ui/window_kit.hpp"
#include "windows/coin_buttons.hpp"

namespace ov::screens {

namespace {

using namespace palette;

// Bank slots run from kFirstSlot to kFirstSlot + 15, which is 2000..2015 as the view's comment
// states.
constexpr std::uint32_t kFirstSlot = 2000, kSlots = 16;
// Cells are 48 wide on a 50 step, which leaves a 2-pixel gap between neighbours.
constexpr float kBankSlot = 48, kBankStep = 50;
// Indexed by row, not by coin code; the row's coin code comes from kCoinRowDenomination.
constexpr std::array<const char*, 4> kRowName{"Platinum", "Gold", "Silver", "Copper"};

}  // namespace

std::optional<UiAction> bank_window(ui::UiRenderer& ui, const BankView& v) {
    const WindowBox box = WindowBox::centred(760, 400, v.w, v.h);
    const float left = box.x, top = box.y;
    window(ui, "Banker", box.x, box.y, box.w, box.h);
    ui.text(kMuted, "Bank: click to move; right-click a bag to open it", left + 22, top + 36, 12);

    std::optional<UiAction> asked;
    for (std::uint32_t i = 0; i < kSlots; ++i) {
        const std::uint32_t slot = kFirstSlot + i;
        // Eight cells to a row: index 9 lands in column 1, row 1, at (left + 231, top + 102).
        const float x = left + 181 + kBankStep * static_cast<float>(i % 8),
                    y = top + 52 + kBankStep * static_cast<float>(i / 8);
        const auto it = v.inventory.find(slot);
        const net::InvItem* item = it != v.inventory.end() ? &it->second : nullptr;
        // The icon is looked up only for a filled slot; an empty slot passes 0.
        const SlotPress press = item_slot(ui, x, y, kBankSlot, slot, item, item ? item_icon_of(*item, v.db) : 0);
        if (item && item->stackable && item->count > 0) ui.text(kCream, std::to_string(item->count), x + 3, y + 33, 11);
        // A click is taken even away from a banker; only beside one does it move the item.
        if (press.left && v.usable) asked = UiAction::ClickSlot{slot};
        // A right click opens the item as a bag only beside a banker and only for an item of class
        // 1 with bag slots; in every other case it inspects a copy of the item.
        if (press.right) {
            if (v.usable && item->item_class == 1 && item->bag_slots > 0)
                asked = UiAction::OpenBag{slot};
            else
                asked = UiAction::InspectItem{Box<net::InvItem>(*item)};
        }
    }

    ui.text(kMuted, "COINS: IN PACK / IN BANK", left + 22, top + 165, 11);
    ui.text(kMuted, "DEPOSIT", left + 250, top + 165, 11);
    ui.text(kMuted, "WITHDRAW", left + 524, top + 165, 11);
    for (std::size_t r = 0; r < 4; ++r) {
        const std::size_t d = kCoinRowDenomination[r];
        const float y = top + 186 + 34 * static_cast<float>(r);
        const std::string label = fmt::format("{}: {} / {}", kRowName[r], v.pack[d], v.bank[d]);
        ui.text(kCream, fit_text(ui, label, 12, 216), left + 22, y + 6, 12);
        // Counts down so the deposit group (1) is drawn before the withdraw group (0); the same
        // value is the direction byte of MoveBankCoins.
        for (int deposit = 1; deposit >= 0; --deposit) {
            const std::uint32_t source = deposit ? v.pack[d] : v.bank[d];
            const std::uint32_t destination = deposit ? v.bank[d] : v.pack[d];
            // The fourth amount is the whole source, so All moves everything held; with nothing
            // held it is 0, and coin_move_fits rejects it.
            const std::array<std::uint32_t, 4> amounts{1, 10, 100, source};
            const float x0 = left + (deposit ? 250.0f : 524.0f);
            for (std::size_t k = 0; k < 4; ++k) {
                const std::string text = k < 3 ? std::to_string(amounts[k]) : std::string("All");
                // Example: depositing 100 gold with 60 in the pack fails because the source is
                // short, so that button draws disabled and its press is ignored.
                const bool enabled = v.usable && coin_move_fits(amounts[k], source, destination);
                if (coin_button(ui, text, enabled, x0 + 54 * static_cast<float>(k), y, 50, 26))
                    asked = UiAction::MoveBankCoins{static_cast<std::uint8_t>(deposit), d, amounts[k]};
            }
        }
    }

    ui.text(kMuted, v.usable ? kBankUsableNotice : kBankFarNotice, left + 22, top + 328, 11);
    // Returning here drops any slot or coin action asked earlier in the frame.
    if (button(ui, "Inventory", false, left + 22, top + 358, 140, 30)) return UiAction::BankShowInventory{};
    if (button(ui, "Close", false, left + 620, top + 358, 120, 30)) return UiAction::Close{};
    return asked;
}

}  // namespace ov::screens
