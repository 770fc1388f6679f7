// The merchant window: its two lists with their pages and names, the quantity controls at their
// ends, the total against the purse, and the requests its controls return.
#include <gtest/gtest.h>

#include "game/merchant.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui_action.hpp"
#include "windows/merchant.hpp"

namespace {

using namespace ov;
using screens::UiAction;
namespace pal = screens::palette;

// Fixture for the merchant window at 1280 x 720, over one MerchantSession and one carried pack
// that every test shares. Each draw begins a fresh frame and passes the purse in copper.
class MerchantWindow : public test::UiTest {
protected:
    // At 1280 x 720 the window's corner is (360, 105) and its bottom 615.
    static constexpr float kX = 360, kY = 105, kBottom = 615;

    // The session is begun and answered for 91 before any test stocks or selects anything.
    void SetUp() override {
        test::UiTest::SetUp();
        shop.begin(91);
        shop.reply(91, 1);
    }
    void click(float x, float y) { ui->pointer().left_click = std::array{x, y}; }
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    // The purse is in copper: 300 is 3 gold, which is exactly three items at 100 copper each.
    std::optional<UiAction> draw(std::uint64_t purse = 0) {
        ui->begin(1280, 720);
        return screens::merchant_window(*ui, {shop, pack, nullptr, purse, 1280, 720});
    }
    /// A stack of `count` (up to 20) at `price` in stock slot `slot`, its stock `in_stock`.
    void stock(std::uint32_t slot, std::int64_t price, std::optional<std::int32_t> in_stock = -1) {
        // The offer's item id is 500 + slot and its price is in copper. The record's header4
        // carries the stock: the default -1 reads "stock: unlimited", while an offer with no
        // record reads "stock: unknown".
        shop.stock(slot, 500 + slot, price);
        net::InvItem record;
        record.slot = slot;
        record.item_id = 500 + slot;
        record.name = "Arrow " + std::to_string(slot);
        record.stackable = true;
        record.stack_size = 20;
        record.header4 = in_stock;
        shop.stock_details(slot, &record);
    }
    merchant::MerchantSession shop;
    inventory::Items pack;
};

// 17 stocked slots plus one bare offer give 18 rows. At 16 a page, that makes two pages. A page is
// two columns of eight rows, 44 pixels apart from kY + 60, and the second column is 265 pixels to
// the right, so the sixteenth row is column two, row eight.
TEST_F(MerchantWindow, RowsBeyondSixteenTurnThePageAndAStoredPageBeyondIsTheLast) {
    for (std::uint32_t slot = 0; slot < 17; ++slot) stock(slot, 5);
    shop.offers.push_back({40, 9999, 7});  // no record, no game data: no name
    EXPECT_EQ(draw(), std::nullopt);
    EXPECT_TRUE(shows(pal::kMuted, "18 items - page 1/2", kX + 230, kY + 38, 13));
    EXPECT_TRUE(test::has_panel(*ui, kX + 20 + 265, kY + 60 + 44 * 7, 38, 38)) << "the sixteenth row";
    EXPECT_TRUE(shows(pal::kMuted, "0p  0g  0s  5c / each | stock: unlimited", kX + 46 + 20, kY + 60 + 24, 10));

    // The offset is clamped to the last page. Page 2 then holds rows 17 and 18: slot 16, then
    // offer 40 at 7 copper with no stock record.
    shop.set_list_offset(7);  // beyond the last page
    draw();
    EXPECT_TRUE(shows(pal::kMuted, "18 items - page 2/2", kX + 230, kY + 38, 13));
    EXPECT_TRUE(shows(pal::kMuted, "0p  0g  0s  7c / each | stock: unknown", kX + 66, kY + 60 + 44 + 24, 10));
    EXPECT_FALSE(test::has_panel(*ui, kX + 20, kY + 60 + 88, 38, 38)) << "two rows on the last page";
    click(kX + 20 + 46 + 100, kY + 60 + 44 + 10);  // the second row's name: "Unknown Item"
    EXPECT_EQ(draw(), std::optional<UiAction>(UiAction::SelectMerchantItem{40}));
    // Previous sits at kX + 350, 32 pixels above the window's bottom.
    click(kX + 350 + 40, kBottom - 32 + 10);
    EXPECT_EQ(draw(), std::optional<UiAction>(UiAction::MerchantPage{0})) << "Previous";
    // The Buy and Sell tabs share the row at kY + 34, and Sell starts at kX + 120.
    click(kX + 120 + 40, kY + 34 + 10);
    EXPECT_EQ(draw(), std::optional<UiAction>(UiAction::MerchantMode{1})) << "the Sell tab";
}

TEST_F(MerchantWindow, QuantityControlsStopAtTheirEndsAndTheTotalMeetsThePurse) {
    stock(0, 100, 3);  // three in stock at 1g each
    shop.select(0);
    // The quantity row is at 615 - 78 = 537. From left to right it holds - at kX + 165, + at kX +
    // 200, Max at kX + 235 and the buy button at kX + 350.
    const float qy = kBottom - 78;
    draw(300);
    EXPECT_TRUE(shows(pal::kCream, "Quantity: 1 / 3", kX + 20, kBottom - 74, 13));
    EXPECT_FALSE(test::has_panel(*ui, kX + 165, qy, 28, 22)) << "no - at 1";
    click(kX + 200 + 5, qy + 5);
    EXPECT_EQ(draw(300), std::optional<UiAction>(UiAction::SetMerchantQuantity{2}));
    click(kX + 235 + 5, qy + 5);
    EXPECT_EQ(draw(300), std::optional<UiAction>(UiAction::SetMerchantQuantity{3})) << "Max";

    // Three at 100 copper each totals 300, which equals the purse, so buying is still offered.
    // Neither + nor Max is drawn, because 3 is the stock.
    shop.set_quantity(3, pack);
    draw(300);  // exactly the purse: the button
    EXPECT_FALSE(test::has_panel(*ui, kX + 200, qy, 28, 22)) << "no + at the limit";
    EXPECT_FALSE(test::has_panel(*ui, kX + 235, qy, 45, 22)) << "no Max at the limit";
    EXPECT_TRUE(shows(pal::kCream, "Total: 0p  3g  0s  0c", kX + 20, qy + 29, 11));
    click(kX + 350 + 10, qy + 10);
    EXPECT_EQ(draw(300), std::optional<UiAction>(UiAction::BuyItem{0, 3}));
    // One copper short of the 300 total: the warning replaces the 170-wide buy button.
    draw(299);
    EXPECT_TRUE(shows(pal::kMuted, "Not enough coin", kX + 350, qy + 5, 12));
    EXPECT_FALSE(test::has_panel(*ui, kX + 350, qy, 170, 24));
}

// Five carried items go in, but only slots 25 and 281 are listed. Slot 22 is not droppable, slot 2
// is worn and slot 2001 is banked. The list runs by slot, not by insertion order.
TEST_F(MerchantWindow, TheSellListHoldsDroppableCarriedItemsInSlotOrder) {
    auto carried = [&](std::uint32_t slot, const char* name, bool droppable = true) {
        net::InvItem i;
        i.slot = slot;
        i.item_id = 1000 + slot;
        i.name = name;
        i.droppable = droppable;
        pack[slot] = i;
    };
    carried(281, "Torch");
    carried(25, "Backpack");
    carried(22, "Charm", false);  // NO DROP
    carried(2, "Cap");            // worn
    carried(2001, "Banked");
    // true switches the window to the sell list.
    shop.set_mode(true);
    draw();
    EXPECT_TRUE(shows(pal::kMuted, "2 items - page 1/1", kX + 230, kY + 38, 13));
    click(kX + 66 + 100, kY + 60 + 10);
    EXPECT_EQ(draw(), std::optional<UiAction>(UiAction::SelectMerchantItem{25})) << "the bag first";
    click(kX + 66 + 100, kY + 104 + 10);
    EXPECT_EQ(draw(), std::optional<UiAction>(UiAction::SelectMerchantItem{281}));

    shop.select(281);
    const float qy = kBottom - 78;
    draw();  // no price test when selling
    EXPECT_TRUE(shows(pal::kMuted, "Sale price is confirmed by the server.", kX + 20, qy + 29, 11));
    click(kX + 350 + 10, qy + 10);
    // A sale request carries the slot and the quantity, which starts at 1.
    EXPECT_EQ(draw(), std::optional<UiAction>(UiAction::SellItem{281, 1}));

    // With nothing carried, both the list and the quantity area fall back to their placeholder
    // lines.
    pack.clear();
    draw();
    EXPECT_TRUE(shows(pal::kMuted, "No tradable carried items.", kX + 20, kY + 70, 13));
    EXPECT_TRUE(shows(pal::kMuted, "Select an item to choose a quantity.", kX + 20, kBottom - 70, 13));
}

}  // namespace
