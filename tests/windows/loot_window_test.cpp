// The corpse window: eight cells of the corpse's items at most, the coins, and what its cells and
// Done return.
#include <gtest/gtest.h>

#include <vector>

#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui_action.hpp"
#include "windows/loot.hpp"

namespace {

using namespace ov;
using screens::UiAction;
namespace pal = screens::palette;

// Fixture for the corpse window at 1280 x 720. click sets only the left click, and each test calls
// ui->begin just before it, so the click belongs to the frame that is drawn next.
class LootWindow : public test::UiTest {
protected:
    // At 1280 x 720 the window's corner is (490, 210).
    static constexpr float kX = 490, kY = 210;
    void click(float x, float y) { ui->pointer().left_click = std::array{x, y}; }
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
};

// Nine items sit in slots 20 to 28 with ids 1000 to 1008. Cells are 58 square on a 66-pixel pitch,
// four to a row, so cell k is at (kX + 20 + 66 (k % 4), kY + 44 + 66 (k / 4)). A ninth would start
// a third row at kY + 176.
TEST_F(LootWindow, NineItemsShowEightCellsAndACellAsksForItsSlot) {
    std::vector<loot::LootItem> items;
    for (std::uint32_t k = 0; k < 9; ++k) items.push_back({k + 20, 1000 + k});
    const auto draw = [&] { return screens::loot_window(*ui, {items, nullptr, 0, 1280, 720}); };
    EXPECT_EQ(draw(), std::nullopt);
    ASSERT_EQ(ui->windows.size(), 1u);
    EXPECT_EQ((std::array{ui->windows[0].x, ui->windows[0].y, ui->windows[0].w, ui->windows[0].h}),
              (std::array{kX, kY, 300.0f, 300.0f}));
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(test::has_panel(*ui, kX + 20 + 66 * (k % 4), kY + 44 + 66 * (k / 4), 58, 58)) << k;
    EXPECT_FALSE(test::has_panel(*ui, kX + 20, kY + 44 + 132, 58, 58)) << "no ninth cell";
    EXPECT_FALSE(shows(pal::kMuted, "(empty)", kX + 20, kY + 50, 13));

    ui->begin(1280, 720);
    // An offset of 57 is the last pixel inside a 58-wide cell. The eighth cell (k = 7) holds the
    // eighth item, slot 20 + 7 = 27.
    click(kX + 20 + 66 * 3 + 57, kY + 44 + 66 + 1);  // the eighth cell's far edge
    EXPECT_EQ(draw(), std::optional<UiAction>(UiAction::LootItem{27}));

    ui->begin(1280, 720);
    items.erase(items.begin());  // the first is taken: the ninth moves up into view
    // With slots 21 to 28 left, the same eighth cell now holds slot 28.
    click(kX + 20 + 66 * 3 + 10, kY + 44 + 66 + 10);
    EXPECT_EQ(draw(), std::optional<UiAction>(UiAction::LootItem{28}));
}

TEST_F(LootWindow, AnEmptyCorpseWithCoinsAndItsButtons) {
    // 1234 copper splits as 1 platinum (1000), 2 gold (200), 3 silver (30) and 4 copper, as the
    // coin line shows.
    const auto draw = [&] { return screens::loot_window(*ui, {{}, nullptr, 1234, 1280, 720}); };
    EXPECT_EQ(draw(), std::nullopt);
    EXPECT_TRUE(shows(pal::kMuted, "(empty)", kX + 20, kY + 50, 13));
    EXPECT_TRUE(shows(pal::kCream, "1p  2g  3s  4c", kX + 20, kY + 230, 12));

    ui->begin(1280, 720);
    // Done's box starts at (kX + 160, kY + 258), and the point lies 60 across and 15 down inside
    // it.
    click(kX + 160 + 60, kY + 258 + 15);
    EXPECT_EQ(draw(), std::optional<UiAction>(UiAction::Close{})) << "Done";
    ui->begin(1280, 720);
    click(kX + 300 - 20, kY + 10);
    EXPECT_EQ(draw(), std::optional<UiAction>(UiAction::Close{})) << "the close box";

    ui->begin(1280, 720);
    // A corpse with zero coins draws no coin line at all, not even a line of zeros.
    screens::loot_window(*ui, {{}, nullptr, 0, 1280, 720});
    EXPECT_FALSE(shows(pal::kCream, "0p  0g  0s  0c", kX + 20, kY + 230, 12)) << "no coins, no coin line";
}

}  // namespace
