// The bank window beside a banker and away from one: its slots, coin rows with their enabled and
// disabled amount buttons, the notice, and what its clicks return.
#include <gtest/gtest.h>

#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui_action.hpp"
#include "windows/bank.hpp"

namespace {

using namespace ov;
using screens::UiAction;
namespace pal = screens::palette;

class BankWindow : public test::UiTest {
protected:
    // At 1280 x 720 the window's corner is (260, 160).
    static constexpr float kX = 260, kY = 160;
    // The base SetUp runs first, and then the bag goes in slot 2000, the stack of one in 2009
    // (cell 9) and the charged item in 2015 (cell 15). The bag's class and slot count are set
    // after put, because put leaves them at their defaults.
    void SetUp() override {
        test::UiTest::SetUp();
        put(2000, 1001, false, 0);
        items[2000].item_class = 1;  // a bag with four slots
        items[2000].bag_slots = 4;
        put(2009, 1002, true, 1);   // a stack of one
        put(2015, 1003, false, 3);  // charges, not a stack
    }
    // Replaces whatever the slot held with a fresh item. Only the slot, id, stackable flag and
    // count are set.
    void put(std::uint32_t slot, std::uint32_t id, bool stackable, std::int32_t count) {
        net::InvItem i;
        i.slot = slot;
        i.item_id = id;
        i.stackable = stackable;
        i.count = count;
        items[slot] = i;
    }
    // The click is only stored on the pointer. It is read by the next draw, which sets it back to
    // empty when the window takes it; the loops below check that.
    void click(float x, float y) { ui->pointer().left_click = std::array{x, y}; }
    void right_click(float x, float y) { ui->pointer().right_click = std::array{x, y}; }
    // Through test::holds_run, asks whether the last frame's foreground vertices hold the run this
    // exact text call would draw: same colour, text, position and size.
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    // begin is called after click or right_click has been stored, so a pending click survives into
    // the frame. usable stands for standing beside a banker.
    std::optional<UiAction> draw(bool usable) {
        ui->begin(1280, 720);
        return screens::bank_window(*ui, {items, nullptr, pack, bank, usable, 1280, 720});
    }
    /// The centre of slot i (2000 + i) and of amount button k of a coin row (0 platinum .. 3 copper).
    static std::array<float, 2> slot(int i) { return {kX + 181 + 50 * (i % 8) + 24, kY + 52 + 50 * (i / 8) + 24}; }
    // Deposit buttons start 250 right of the corner and withdraw buttons 524; buttons are 54 apart
    // and rows 34 apart from 186 down. For example, coin(true, 0, 3), the platinum "All" deposit,
    // is (260+250+162+25, 160+186+13) = (697, 359).
    static std::array<float, 2> coin(bool deposit, int row, int k) {
        return {kX + (deposit ? 250 : 524) + 54 * k + 25, kY + 186 + 34 * row + 13};
    }
    inventory::Items items;
    coins::ByCode pack{4, 0, 150, 12};  // copper first: 4 copper, 150 gold, 12 platinum
    // Banked gold is 47 short of 2147483647. Depositing 10 gold reaches 2147483610 and is allowed;
    // depositing 100 would reach 2147483700, so that button stays disabled.
    coins::ByCode bank{0, 30, 2147483600, 0};
};

TEST_F(BankWindow, BesideABankerTheButtonsThatFitMoveCoinsAndSlotsTakeClicks) {
    // With no click stored, drawing returns nothing.
    EXPECT_EQ(draw(true), std::nullopt);
    EXPECT_TRUE(test::holds_run(*ui, ui->fg_verts, [&] {
        ui->text_centered(pal::kGold, "All", coin(true, 0, 3)[0], coin(true, 0, 3)[1] - 7, 14);
    })) << "an enabled button's gold label";
    // Each coin row reads the pack's amount, then the bank's.
    EXPECT_TRUE(shows(pal::kCream, "Platinum: 12 / 0", kX + 22, kY + 186 + 6, 12));
    EXPECT_TRUE(shows(pal::kCream, "Copper: 4 / 0", kX + 22, kY + 186 + 34 * 3 + 6, 12));
    EXPECT_TRUE(shows(pal::kMuted, screens::kBankUsableNotice, kX + 22, kY + 328, 11));
    // All sixteen cells get a panel, empty or not. The sixteenth is index 15: row 1, column 7.
    EXPECT_TRUE(test::has_panel(*ui, kX + 181 + 50 * 7, kY + 52 + 50, 48, 48)) << "the sixteenth slot";
    EXPECT_TRUE(shows(pal::kCream, "1", kX + 181 + 50 + 3, kY + 52 + 50 + 33, 11)) << "a stack of one";

    struct Case {
        const char* name;
        std::array<float, 2> at;
        std::optional<UiAction> want;
    };
    // In MoveBankCoins, the first field is 1 to deposit and 0 to withdraw, the second is the coin
    // code (3 platinum down to 0 copper, row r being code 3 - r), and the third is the amount.
    // Buttons 0..3 are 1, 10, 100 and All; All moves the whole amount, here 12 platinum or 30
    // silver. A button whose amount is not on hand, or that would overflow the bank, returns
    // nothing.
    const Case cases[] = {
        {"deposit 10 platinum", coin(true, 0, 1), UiAction::MoveBankCoins{1, 3, 10}},
        {"deposit all platinum", coin(true, 0, 3), UiAction::MoveBankCoins{1, 3, 12}},
        {"deposit 100 platinum: only 12", coin(true, 0, 2), std::nullopt},
        {"withdraw all platinum: none banked", coin(false, 0, 3), std::nullopt},
        {"deposit 100 gold: the bank would pass 2147483647", coin(true, 1, 2), std::nullopt},
        {"deposit 10 gold", coin(true, 1, 1), UiAction::MoveBankCoins{1, 2, 10}},
        {"withdraw all silver", coin(false, 2, 3), UiAction::MoveBankCoins{0, 1, 30}},
        {"the bag's slot", slot(0), UiAction::ClickSlot{2000}},
        {"an empty slot", slot(5), UiAction::ClickSlot{2005}},
        {"Inventory", {kX + 22 + 70, kY + 358 + 15}, UiAction::BankShowInventory{}},
        {"Close", {kX + 620 + 60, kY + 358 + 15}, UiAction::Close{}},
    };
    // Each case must also consume its left click, even when it returns nothing, so that no click
    // falls through to the world behind the window.
    for (const Case& c : cases) {
        click(c.at[0], c.at[1]);
        EXPECT_EQ(draw(true), c.want) << c.name;
        EXPECT_FALSE(ui->pointer().left_click) << c.name << ": the click is taken";
    }
    // A right click opens a bag, inspects an ordinary item (cell 15) and does nothing on an empty
    // cell.
    right_click(slot(0)[0], slot(0)[1]);
    EXPECT_EQ(draw(true), std::optional<UiAction>(UiAction::OpenBag{2000})) << "a bag opens";
    right_click(slot(15)[0], slot(15)[1]);
    const auto details = draw(true);
    ASSERT_TRUE(details && std::holds_alternative<UiAction::InspectItem>(details->payload));
    right_click(slot(3)[0], slot(3)[1]);
    EXPECT_EQ(draw(true), std::nullopt) << "an empty slot has no details";
}

TEST_F(BankWindow, AwayFromABankerNothingMovesAndABagOnlyShowsItsDetails) {
    // Drawn with usable false, as when no banker is near.
    draw(false);
    EXPECT_TRUE(shows(pal::kMuted, screens::kBankFarNotice, kX + 22, kY + 328, 11));
    auto label = [&](const ui::Color& c, std::string_view text, std::array<float, 2> at) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text_centered(c, text, at[0], at[1] - 7, 14); });
    };
    // Disabled buttons draw their labels in cream; enabled ones, as in the first test, draw them
    // in gold.
    EXPECT_TRUE(label(pal::kCream, "1", coin(true, 0, 0))) << "a disabled button's cream label";
    // The item in 2015 has a count of 3 but is not stackable, so no count is drawn on its cell.
    EXPECT_FALSE(shows(pal::kCream, "3", kX + 181 + 50 * 7 + 3, kY + 52 + 50 + 33, 11)) << "charges are no count";
    // Coin buttons and cells, whether filled or empty, all return nothing here, yet each still
    // swallows its left click.
    for (const auto& at : {coin(true, 0, 0), coin(true, 0, 3), coin(false, 2, 3), slot(0), slot(9)}) {
        click(at[0], at[1]);
        EXPECT_EQ(draw(false), std::nullopt);
        EXPECT_FALSE(ui->pointer().left_click) << "swallowed";
    }
    // Away from a banker, a right click on the bag gives InspectItem, where beside one it gave
    // OpenBag.
    right_click(slot(0)[0], slot(0)[1]);
    const auto details = draw(false);
    ASSERT_TRUE(details && std::holds_alternative<UiAction::InspectItem>(details->payload)) << "the bag's details";
}

}  // namespace
