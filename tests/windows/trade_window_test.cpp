// The trade window before and after the server opens the trade, with a player and for an NPC
// hand-in: its slots, coin rows and buttons, and what they return.
#include <gtest/gtest.h>

#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui_action.hpp"
#include "windows/trade.hpp"

namespace {

using namespace ov;
using screens::UiAction;
namespace pal = screens::palette;

// Each test changes the fixture's fields between draws, and those changes show up in the next
// frame. `click` arms a left click that the next `draw` reads, and `shows` checks exact colour,
// position and size. The window's corner sits at ((1280 - 800) / 2, (720 - 400) / 2).
class TradeWindow : public test::UiTest {
protected:
    // At 1280 x 720 the window's corner is (240, 160).
    static constexpr float kX = 240, kY = 160;
    void click(float x, float y) { ui->pointer().left_click = std::array{x, y}; }
    // Passes `holds_run` a callback that draws the same text, so a match needs the same colour,
    // place and size as the window's own run in `fg_verts`.
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    // `begin` starts a new frame before every call, so each result reflects only this frame's
    // clicks and fields.
    std::optional<UiAction> draw(bool npc, bool started) {
        ui->begin(1280, 720);
        return screens::trade_window_with_coins(*ui,
                                                {pack_items, partner, pack, offered, nullptr, npc, started, 1280, 720});
    }
    inventory::Items pack_items;
    trade::PartnerOffer partner;
    // Index 2 is gold, which is why the "All" click on the gold row returns `OfferTradeCoins{2,
    // 5}`.
    coins::ByCode pack{0, 0, 5, 120};  // copper first: 5 gold, 120 platinum
    coins::ByCode offered{};
};

TEST_F(TradeWindow, BeforeTheServerOpensItOnlyTheSlotsShowAndNothingActs) {
    EXPECT_EQ(draw(false, false), std::nullopt);
    EXPECT_TRUE(shows(pal::kMuted, "Waiting for the server to open this trade.", kX + 20, kY + 306, 11));
    // The coin rows are not drawn until the trade is started.
    EXPECT_FALSE(shows(pal::kMuted, "COINS: IN PACK / OFFERED", kX + 20, kY + 166, 11));
    // This lands inside the first cell of the player's grid, which starts at (kX + 20, kY + 54).
    click(kX + 20 + 10, kY + 54 + 10);
    EXPECT_EQ(draw(false, false), std::nullopt) << "a slot click is swallowed";
    EXPECT_FALSE(ui->pointer().left_click);
    click(kX + 20 + 60, kY + 358 + 15);
    EXPECT_EQ(draw(false, false), std::nullopt) << "Accept does nothing";
    // Cancel is the only control that acts before the trade opens.
    click(kX + 660 + 60, kY + 358 + 15);
    EXPECT_EQ(draw(false, false), std::optional<UiAction>(UiAction::Close{})) << "Cancel";
}

TEST_F(TradeWindow, AnOpenTradeWithAPlayerOffersCoinsAndShowsBothAcceptances) {
    // The window reads `own_accepted` as the player's own acceptance: it shows "You: accepted"
    // below.
    partner.own_accepted = true;
    partner.coins = {0, 0, 0, 3};
    draw(false, true);
    // Own coins are drawn as held / offered: 120 platinum in the pack and none offered yet.
    EXPECT_TRUE(shows(pal::kCream, "PP: 120 / 0", kX + 20, kY + 184 + 5, 12));
    EXPECT_TRUE(shows(pal::kCream, "PP: 3", kX + 420, kY + 184 + 5, 12));
    EXPECT_TRUE(shows(pal::kGold, "You: accepted", kX + 20, kY + 327, 12));
    EXPECT_TRUE(shows(pal::kMuted, "Partner: reviewing", kX + 420, kY + 327, 12));
    // Cells are 46 px with a 52 px stride and four to a row, so row 1, column 3 is the eighth cell
    // (4 + 3 = 7).
    EXPECT_TRUE(test::has_panel(*ui, kX + 420 + 52 * 3, kY + 54 + 52, 46, 46)) << "the partner's eighth cell";

    // Coin rows are 29 px apart below the platinum row, so this is the gold row. Its buttons sit
    // 48 px apart from kX + 192. The third button adds 100, which is more than the 5 gold held, so
    // nothing is returned.
    click(kX + 192 + 48 * 2 + 5, kY + 184 + 29 + 5);  // GP "+100": only 5 gold
    EXPECT_EQ(draw(false, true), std::nullopt);
    click(kX + 192 + 48 * 3 + 5, kY + 184 + 29 + 5);  // GP "All"
    EXPECT_EQ(draw(false, true), std::optional<UiAction>(UiAction::OfferTradeCoins{2, 5}));
    click(kX + 192 + 48 * 3 + 5, kY + 184 + 29 * 2 + 5);  // SP "All": none held
    EXPECT_EQ(draw(false, true), std::nullopt);
    click(kX + 20 + 52 + 10, kY + 54 + 10);
    // The second cell of the player's grid returns the slot number the window gives that cell.
    EXPECT_EQ(draw(false, true), std::optional<UiAction>(UiAction::ClickSlot{3001}));
    click(kX + 20 + 60, kY + 358 + 15);
    EXPECT_EQ(draw(false, true), std::nullopt) << "already accepted";
    partner.own_accepted = false;
    click(kX + 20 + 60, kY + 358 + 15);
    // Accept acts once the player's acceptance is cleared.
    EXPECT_EQ(draw(false, true), std::optional<UiAction>(UiAction::AcceptTrade{}));
}

TEST_F(TradeWindow, AnNpcHandInHasFourSlotsAndNoPartnerSide) {
    draw(true, true);
    EXPECT_TRUE(shows(pal::kGold, "NPC hand-in (4 items)", kX + 420, kY + 34, 13));
    // The NPC hand-in draws its cells only on the player's side: four cells in a single row.
    EXPECT_TRUE(test::has_panel(*ui, kX + 20 + 52 * 3, kY + 54, 46, 46));
    EXPECT_FALSE(test::has_panel(*ui, kX + 20, kY + 54 + 52, 46, 46)) << "no second row";
    EXPECT_FALSE(test::has_panel(*ui, kX + 420, kY + 54, 46, 46)) << "no partner cells";
    EXPECT_FALSE(shows(pal::kMuted, "THEIR COINS", kX + 420, kY + 166, 11));
    EXPECT_TRUE(
        shows(pal::kMuted, "Cancel returns offered items and coins. Accept hands them in.", kX + 20, kY + 306, 11));
}

}  // namespace
