// The bag window and the world container window drawn from their views: sizes and places, the
// tradeskill row, the item sources and clicks while a combine waits, and what the cells return.
#include "windows/containers.hpp"

#include <gtest/gtest.h>

#include "net/crafting_records.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui_action.hpp"

namespace {

using namespace ov;
using screens::UiAction;
namespace pal = screens::palette;

// Only the slot, id, a fixed name and a fixed icon are set; every other field keeps its default.
net::InvItem container_item(std::uint32_t slot, std::uint32_t id) {
    net::InvItem i;
    i.slot = slot;
    i.item_id = id;
    i.name = "Thing";
    i.icon = 530;
    return i;
}

// item_class 1 together with bag_slots makes the item a container. bag_type is optional, and
// std::nullopt means no type.
net::InvItem bag(std::uint32_t slot, std::uint8_t slots, std::optional<std::uint8_t> type) {
    net::InvItem b = container_item(slot, 1060);
    b.name = "Sewing Kit";
    b.item_class = 1;
    b.bag_slots = slots;
    b.bag_type = type;
    return b;
}

class Containers : public test::UiTest {
protected:
    net::ItemMap items;

    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    // The frame is begun first and both clicks are set after it; an empty optional means no click
    // of that button. Each test calls this before every draw.
    void next_frame(std::optional<std::array<float, 2>> left, std::optional<std::array<float, 2>> right = {}) {
        ui->begin(1280, 720);
        ui->pointer().left_click = left;
        ui->pointer().right_click = right;
    }
    // pending means a combine has been sent and is still waiting for its answer.
    std::optional<UiAction> draw_bag(const net::InvItem& b, bool pending = false) {
        return screens::inventory_bag_state(*ui, {b, items, nullptr, pending, 1280, 720});
    }
};

TEST_F(Containers, BagHeightsAndTheTradeskillRow) {
    struct Case {
        std::uint8_t slots;
        std::optional<std::uint8_t> type;
        float height;
        bool tradeskill;
    };
    // From the table, types 9 and 54 get the tradeskill row while types 8, 51, 53 and no type do
    // not. The row adds 44 to the height: 10 slots give 258 without it and 302 with it.
    const Case cases[] = {
        {10, std::nullopt, 258, false},
        {10, 9, 302, true},
        {12, 9, 302, true},  // more than 10 shows 10
        {4, 8, 126, false},
        {4, 51, 126, false},
        {4, 53, 126, false},
        {1, 54, 170, true},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with its case.
        SCOPED_TRACE(testing::Message() << int(c.slots) << " slots, type " << int(c.type.value_or(0)));
        const net::InvItem b = bag(24, c.slots, c.type);
        EXPECT_EQ(screens::bag_window_height(b), c.height);
        EXPECT_EQ(screens::tradeskill_bag(b), c.tradeskill);
        next_frame({});
        draw_bag(b);
        ASSERT_FALSE(ui->windows.empty());
        const auto& r = ui->windows.front();
        // The window is 300 wide and centred on 1280 x 720: x = 640 - 150 = 490 and y = 360 - h /
        // 2. For example, 258 high gives y = 231.
        EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{490.0f, 360 - c.height / 2, 300.0f, c.height}));
        // There is one item source per shown cell, so 12 slots still give 10.
        EXPECT_EQ(ui->item_sources.size(), std::min<std::size_t>(c.slots, 10));
    }
    // A tradeskill bag outside the general slots cannot combine from there.
    next_frame({});
    // The same tradeskill kind of bag in slot 30 shows the carry notice instead of its combine
    // controls.
    draw_bag(bag(30, 4, 9));
    EXPECT_TRUE(shows(pal::kGold, "Carry to combine.", 510, 360 + 85 - 40 + 6, 13));
}

TEST_F(Containers, BagCellsMoveInspectScribeAndCombine) {
    // With 4 slots and the tradeskill row the bag is 170 high, so it sits at y = 360 - 85 = 275
    // and its cells start 44 lower, at 319.
    const net::InvItem kit = bag(24, 4, 9);  // sub-slots 271..274, cells from (510, 319)
    items[272] = container_item(272, 1061);
    net::InvItem scroll = container_item(273, 1062);
    // With body154 set, a right click on this item gives ScribeScroll instead of InspectItem, as
    // the checks below expect.
    scroll.body154 = 200;
    items[273] = scroll;

    next_frame(std::array<float, 2>{520, 330});  // the first (empty) cell
    EXPECT_EQ(draw_bag(kit), (UiAction{UiAction::ClickSlot{271}}));
    // With a left and a right click on the same filled cell, the right click's inspect wins over
    // ClickSlot.
    next_frame(std::array<float, 2>{590, 330}, std::array<float, 2>{590, 330});  // both buttons: inspect
    const auto inspect = draw_bag(kit);
    ASSERT_TRUE(inspect && inspect->get<UiAction::InspectItem>());
    EXPECT_EQ(inspect->get<UiAction::InspectItem>()->item->slot, 272u);
    next_frame({}, std::array<float, 2>{650, 330});
    EXPECT_EQ(draw_bag(kit), (UiAction{UiAction::ScribeScroll{273}}));
    next_frame(std::array<float, 2>{530, 410});  // Combine at (510, 405)
    EXPECT_EQ(draw_bag(kit), (UiAction{UiAction::CombineBag{24}}));
    next_frame(std::array<float, 2>{690, 410});  // Done at (680, 405)
    EXPECT_EQ(draw_bag(kit), (UiAction{UiAction::Close{}}));

    // While a combine waits: no sources, left clicks move nothing, a scroll is only inspected.
    next_frame(std::array<float, 2>{520, 330});
    // While pending, a left click on a cell returns nothing.
    EXPECT_EQ(draw_bag(kit, true), std::nullopt);
    EXPECT_TRUE(ui->item_sources.empty());
    // The waiting note takes the Combine button's place (510, 405), drawn 6 lower.
    EXPECT_TRUE(shows(pal::kGold, "Waiting for server...", 510, 411, 13));
    next_frame({}, std::array<float, 2>{650, 330});
    // While pending, the scroll that was scribed above now only yields InspectItem.
    const auto waiting = draw_bag(kit, true);
    ASSERT_TRUE(waiting && waiting->get<UiAction::InspectItem>());
}

TEST_F(Containers, WorldContainerTitlesCombineAndClosing) {
    crafting::Station s;
    // Types 17, 15 and 22 are named Forge, Oven and Kiln; the other types tried fall back to
    // "World container". A station name set below overrides the type name.
    for (const auto& [type, title] : std::vector<std::pair<std::uint8_t, std::string>>{
             {17, "Forge"}, {15, "Oven"}, {22, "Kiln"}, {18, "World container"}, {30, "World container"}}) {
        s.object_type = type;
        EXPECT_EQ(screens::world_container_title(s), title);
    }
    s.name = "Sturdy Chest";
    EXPECT_EQ(screens::world_container_title(s), "Sturdy Chest");

    // s is captured by reference, so each call leaves its object_type on the shared station. w
    // defaults to the full 1280 width.
    auto draw = [&](std::uint8_t type, bool pending, bool closing, float w = 1280) {
        s.object_type = type;
        return screens::world_container_window(*ui, {s, items, nullptr, pending, closing, w, 720});
    };
    // The container's cells are slots 4000 onward, so this item fills the second cell.
    items[4001] = container_item(4001, 1062);
    // At the right edge: (970, 209); cells from (990, 253); Combine (990, 471), Done (1160, 471).
    next_frame(std::array<float, 2>{1000, 260});
    // A click on the first, empty cell returns its slot, 4000.
    EXPECT_EQ(draw(17, false, false), (UiAction{UiAction::ClickSlot{4000}}));
    // All ten cells are sources, filled or empty.
    EXPECT_EQ(ui->item_sources.size(), 10u);
    next_frame(std::array<float, 2>{1000, 480});
    EXPECT_EQ(draw(17, false, false), (UiAction{UiAction::CombineWorldContainer{}}));
    next_frame(std::array<float, 2>{1000, 480});
    // Type 8 draws no Combine button, so the same click returns nothing.
    EXPECT_EQ(draw(8, false, false), std::nullopt);  // no Combine for types up to 8
    next_frame(std::array<float, 2>{1170, 480});
    // Done answers CloseWorldContainer here rather than the bag's plain Close.
    EXPECT_EQ(draw(51, false, false), (UiAction{UiAction::CloseWorldContainer{}}));
    next_frame({}, std::array<float, 2>{1070, 260});
    // While pending, a right click on the filled second cell still inspects, and no cells are
    // offered as sources.
    const auto inspect = draw(17, true, false);
    ASSERT_TRUE(inspect && inspect->get<UiAction::InspectItem>());
    EXPECT_TRUE(ui->item_sources.empty());

    // Closing: the note, no buttons; the "X" takes its click and answers nothing.
    next_frame(std::array<float, 2>{1250, 218});
    // While closing, the click on the "X" is taken but returns nothing.
    EXPECT_EQ(draw(17, false, true), std::nullopt);
    EXPECT_TRUE(shows(pal::kGold, "Closing; waiting for server...", 990, 477, 13));
    next_frame(std::array<float, 2>{1170, 480});
    // Where Done was, the closing window also returns nothing.
    EXPECT_EQ(draw(17, false, true), std::nullopt);

    // A narrow surface puts it at the left edge.
    next_frame({});
    // On a 250-wide surface the window's x is held at 0 rather than going negative.
    draw(17, false, false, 250);
    EXPECT_EQ(ui->windows.front().x, 0.0f);
}

}  // namespace
