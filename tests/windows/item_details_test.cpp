// The Item Details view and the item window: their size and page length on a surface, the lines
// of an item's rows and of a name alone, the paging, and what the close box, Previous, Next and
// Close return.
#include "windows/item_details.hpp"

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "game/item_inspection.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ov;
namespace pal = screens::palette;
using screens::UiAction;
using Click = std::optional<std::array<float, 2>>;

/// An item whose server details have five fields: 38 rows, every value "Unavailable" but its id.
item_details::Inspection five_fields(std::uint64_t page) {
    net::InvItem item;
    item.item_id = 1004;
    item.name = "Wooden Staff";
    item.icon = 595;
    item.details.emplace().fields.resize(5);
    auto in = item_details::Inspection::of_item(item);
    in.page = page;
    return in;
}

class ItemDetails : public test::UiTest {
protected:
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    std::optional<UiAction> draw(const item_details::Inspection& in, Click at, float w = 1280, float h = 720) {
        ui->begin(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
        ui->pointer().left_click = at;
        return screens::item_inspection(*ui, {in, nullptr, w, h});
    }
};

TEST_F(ItemDetails, SizeAndLinesPerPageFollowTheSurface) {
    struct Case {
        float w, h, width, height;
        std::size_t per_page;
    };
    for (const Case c : {Case{800, 600, 620, 552, 19}, Case{400, 200, 368, 152, 1}, Case{1280, 720, 620, 560, 19}}) {
        const auto l = screens::ItemDetailsLayout::on(c.w, c.h);
        EXPECT_EQ((std::array{l.width, l.height}), (std::array{c.width, c.height})) << c.w;
        EXPECT_EQ(l.lines_per_page, c.per_page) << c.w;
    }
}

TEST_F(ItemDetails, LinesPairLabelsWithTheFirstLineOfTheirValue) {
    const auto lines = screens::detail_lines(*ui, five_fields(0), nullptr, 434);
    ASSERT_EQ(lines.size(), 38u);
    EXPECT_EQ(lines[0], (screens::DetailLine{"Item ID", "1004"}));
    EXPECT_EQ(lines[1], (screens::DetailLine{"Flags", "Some flags unavailable"}));

    // A name alone: one row, its sentence wrapped on a narrow window with empty labels after the
    // first line.
    const auto named = item_details::Inspection::named("Rusty Short Sword");
    EXPECT_EQ(screens::detail_lines(*ui, named, nullptr, 434),
              (std::vector<screens::DetailLine>{
                  {"Details", "Unavailable. A name alone cannot identify authoritative item stats."}}));
    const auto narrow = screens::detail_lines(*ui, named, nullptr, 182);
    ASSERT_GE(narrow.size(), 3u);
    EXPECT_EQ(narrow[0].label, "Details");
    EXPECT_EQ(narrow[1].label, "");
    EXPECT_EQ(narrow[2].label, "");
}

TEST_F(ItemDetails, PagesAndClosesFromItsControls) {
    // 1280 x 658: the view 620 x 560 at (330, 49), 19 lines a page, two pages of the 38 lines.
    const float x = 330, y = 49, h = 658;
    const float bar = y + 560 - 36 + 12;
    const item_details::Inspection first = five_fields(0);
    draw(first, std::nullopt, 1280, h);
    EXPECT_TRUE(shows(pal::kMuted, "Item ID", x + 20, y + 116, 12));
    EXPECT_TRUE(shows(pal::kCream, "1004", x + 166, y + 116, 13));
    EXPECT_TRUE(shows(pal::kCream, "Wooden Staff", x + 84, y + 43, 16));
    EXPECT_TRUE(shows(pal::kMuted, "Server item snapshot; base values, not character totals", x + 84, y + 86, 11));
    EXPECT_TRUE(shows(pal::kMuted, "Page 1 / 2", x + 115, y + 560 - 30, 12));
    EXPECT_EQ(draw(first, std::array{x + 220 + 40, bar}, 1280, h), (UiAction{UiAction::InspectionPage{1}})) << "Next";
    EXPECT_EQ(draw(first, std::array{x + 20 + 40, bar}, 1280, h), std::nullopt) << "no Previous on page 1";

    // A stored page beyond the last shows the last, without Next.
    const item_details::Inspection beyond = five_fields(7);
    draw(beyond, std::nullopt, 1280, h);
    EXPECT_TRUE(shows(pal::kMuted, "Page 2 / 2", x + 115, y + 560 - 30, 12));
    EXPECT_EQ(draw(beyond, std::array{x + 220 + 40, bar}, 1280, h), std::nullopt) << "no Next on the last page";
    EXPECT_EQ(draw(beyond, std::array{x + 20 + 40, bar}, 1280, h), (UiAction{UiAction::InspectionPage{0}}));

    EXPECT_EQ(draw(first, std::array{x + 620 - 65, bar}, 1280, h), (UiAction{UiAction::CloseInspection{}})) << "Close";
    EXPECT_EQ(draw(first, std::array{x + 620 - 17, y + 14}, 1280, h), (UiAction{UiAction::CloseInspection{}}))
        << "the close box";
}

TEST_F(ItemDetails, TheItemWindowShowsANameOnFirstPageOnly) {
    // 400 x 200: the view 368 x 152 at (16, 24), one line a page, the sentence over several.
    auto display = [&](Click at) {
        ui->begin(400, 200);
        ui->pointer().left_click = at;
        return screens::item_display(*ui, nullptr, "Rusty Short Sword", 400, 200);
    };
    EXPECT_EQ(display(std::nullopt), std::nullopt);
    EXPECT_TRUE(shows(pal::kMuted, "Name only; no server item details supplied", 16 + 84, 24 + 86, 11));
    EXPECT_EQ(display(std::array{16 + 220 + 40.0f, 24 + 152 - 36 + 12.0f}), std::nullopt) << "Next is dropped";
    EXPECT_EQ(display(std::array{16 + 368 - 17.0f, 24 + 14.0f}), (UiAction{UiAction::Close{}}));
}

}  // namespace
