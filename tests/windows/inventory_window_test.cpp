// The inventory window drawn from its view: where it lies, the character panel with and without
// a profile, the purse in 64 bits, the cells' icons and item sources, and what clicks return.
#include <gtest/gtest.h>

#include "game/db.hpp"
#include "game/profile.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui_action.hpp"
#include "windows/inventory.hpp"

namespace {

using namespace ov;
using screens::UiAction;
namespace pal = screens::palette;

// At 1280 x 720 the window stands at (340, 60); the general slots 22..29 are 40-pixel cells from
// (364 + 46 k, 583), their "Info" buttons 2 pixels under them; the worn columns start at
// (364, 110) and (876, 110), 43 pixels a row.
constexpr float kInventoryX = 340, kInventoryY = 60;
constexpr float kGeneralY = 583;
float general_x(int k) { return 364.0f + 46.0f * static_cast<float>(k); }

net::InvItem pack_item(std::uint32_t slot, std::uint32_t id, std::uint32_t icon = 530) {
    net::InvItem i;
    i.slot = slot;
    i.item_id = id;
    i.name = "Thing";
    i.icon = icon;
    return i;
}

class InventoryWindow : public test::UiTest {
protected:
    net::ItemMap items;
    db::Db data;

    std::optional<UiAction> draw(const profile::Profile* p = nullptr) {
        return screens::inventory(*ui, {items, &data, p, 1280, 720});
    }
    void put(net::InvItem i) { items.insert_or_assign(i.slot, std::move(i)); }
    bool centred(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text_centered(c, text, x, y, size); });
    }
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    /// The next frame, with a left and/or right click at these points.
    void next_frame(std::optional<std::array<float, 2>> left, std::optional<std::array<float, 2>> right = {}) {
        ui->begin(1280, 720);
        ui->pointer().left_click = left;
        ui->pointer().right_click = right;
    }
};

TEST_F(InventoryWindow, TheCharacterPanelAndThePurse) {
    profile::Profile p;
    p.name = "Bob";
    p.level = 12;
    p.race = 1;
    p.class_ = 1;
    p.coins = {12, 7, 35, 9};  // platinum, gold, silver, copper: 35 silver carry into gold
    EXPECT_EQ(draw(&p), std::nullopt);
    ASSERT_FALSE(ui->windows.empty());
    const auto& r = ui->windows.front();
    EXPECT_EQ((std::array{r.x, r.y, r.w, r.h}), (std::array{kInventoryX, kInventoryY, 600.0f, 600.0f}));
    EXPECT_TRUE(centred(pal::kTitleWhite, "Bob", 640, 118, 15));
    EXPECT_TRUE(centred(pal::kMuted, "Level 12 Hearthkin Warrior", 640, 136, 11));
    EXPECT_TRUE(shows(pal::kGold, "13p  0g  5s  9c", 806, 565, 13));
    EXPECT_TRUE(shows(pal::kGold, "Click: move | Right: use | Hold / Alt-click: inspect", 364, 565, 12));
    EXPECT_TRUE(test::has_panel(*ui, 474, 110, 332, 387));

    // Every denomination at its largest: the total needs 64 bits.
    p.coins = {4294967295u, 4294967295u, 4294967295u, 4294967295u};
    p.race = 77;
    p.class_ = 300;
    EXPECT_EQ(screens::purse_copper(&p), 4294967295ull * 1111);
    next_frame({});
    draw(&p);
    EXPECT_TRUE(shows(pal::kGold, "4771708664p  7g  4s  5c", 806, 565, 13));
    EXPECT_TRUE(centred(pal::kMuted, "Level 12 Unknown Adventurer", 640, 136, 11));
}

TEST_F(InventoryWindow, WithoutAProfileItWaitsAndShowsAFigure) {
    draw();
    EXPECT_TRUE(centred(pal::kTitleWhite, "Character", 640, 118, 15));
    EXPECT_TRUE(centred(pal::kMuted, "Waiting for character data", 640, 136, 11));
    EXPECT_TRUE(shows(pal::kGold, "0p  0g  0s  0c", 806, 565, 13));
    // The plain figure's head stands where the preview would.
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 618, 174, 44, 50));

    ui->textures["char:preview"] = nullptr;  // registered without a GPU: drawing only
    next_frame({});
    draw();
    const auto& image = ui->textured;  // the window's layer, still open
    ASSERT_TRUE(image.contains("char:preview"));
    const auto q = test::pixel_quads(*ui, image.at("char:preview"));
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].x0, 640 - 132.4f, 0.01f);
    EXPECT_NEAR(q[0].y0, 154, 0.01f);
    EXPECT_NEAR(q[0].x1 - q[0].x0, 264.8f, 0.01f);
    EXPECT_NEAR(q[0].y1 - q[0].y0, 331, 0.01f);
    EXPECT_FALSE(test::quad_at(*ui, ui->base_verts, 618, 174, 44, 50));
}

TEST_F(InventoryWindow, CellsRegisterTheirSourcesAndIcons) {
    ui->textures["item:1"] = nullptr;
    ui->textures["item:2"] = nullptr;
    put(pack_item(2, 1002));        // worn, its own icon
    put(pack_item(22, 1006, 0));    // general, the catalogue's icon
    put(pack_item(23, 1007, 499));  // an icon below 500: no icon, but its source
    data.items_by_id[1006] = db::Item{"Ration", 537};
    draw();
    EXPECT_EQ(ui->item_sources.size(), 29u);  // 17 worn, 4 weapons, 8 general
    auto source_of = [&](std::uint32_t slot) -> std::optional<std::uint32_t> {
        for (const auto& s : ui->item_sources)
            if (s.ids[0] == slot) return s.ids[1];
        return std::nullopt;
    };
    EXPECT_EQ(source_of(2), 1002u);
    EXPECT_EQ(source_of(22), 1006u);
    EXPECT_EQ(source_of(23), 1007u);
    EXPECT_EQ(source_of(29), 0u);
    EXPECT_EQ(source_of(21), 0u);  // Ammo
    // Icons inset 3 pixels: 530 is on the first sheet, 537 on the second, 499 is none.
    EXPECT_EQ(test::pixel_quads(*ui, ui->textured.at("item:1")).size(), 1u);
    EXPECT_EQ(test::pixel_quads(*ui, ui->textured.at("item:2")).size(), 1u);
    EXPECT_TRUE(test::quad_at(*ui, ui->textured.at("item:1"), 367, 156, 34, 34)) << "Head";
    EXPECT_TRUE(test::quad_at(*ui, ui->textured.at("item:2"), 367, 586, 34, 34)) << "slot 22";
}

TEST_F(InventoryWindow, ClicksOnTheCells) {
    net::InvItem bag = pack_item(23, 1005);
    bag.item_class = 1;
    bag.bag_slots = 4;
    net::InvItem empty_bag = pack_item(25, 1012);
    empty_bag.item_class = 1;  // a container with no slots is only inspected
    net::InvItem scroll = pack_item(24, 1020);
    scroll.body154 = 201;
    net::InvItem stack = pack_item(22, 1006);
    stack.stackable = true;
    stack.count = 20;
    put(stack);
    put(bag);
    put(scroll);
    put(empty_bag);
    put(pack_item(2, 1002));
    put(pack_item(13, 1001));
    auto at = [](float x, float y) { return std::optional<std::array<float, 2>>(std::array{x + 20, y + 20}); };
    struct Case {
        const char* what;
        std::optional<std::array<float, 2>> left, right;
        std::optional<UiAction> expected;
    };
    const auto inspect = [&](std::uint32_t slot) {
        return UiAction(UiAction::InspectItem{screens::Box<net::InvItem>(items.at(slot))});
    };
    const Case cases[] = {
        {"left on a stack", at(general_x(0), kGeneralY), {}, UiAction::ClickSlot{22}},
        {"left on an empty cell", at(general_x(7), kGeneralY), {}, UiAction::ClickSlot{29}},
        {"left on a worn cell", at(364, 153), {}, UiAction::ClickSlot{2}},
        {"right on a bag", {}, at(general_x(1), kGeneralY), UiAction::OpenBag{23}},
        {"right on a scroll", {}, at(general_x(2), kGeneralY), UiAction::ScribeScroll{24}},
        {"right on a bag without slots", {}, at(general_x(3), kGeneralY), inspect(25)},
        {"right on a general item", {}, at(general_x(0), kGeneralY), inspect(22)},
        {"right on a worn item", {}, at(364, 153), inspect(2)},
        {"right on a weapon", {}, at(545, 503), inspect(13)},
        {"right on an empty cell", {}, at(general_x(6), kGeneralY), std::nullopt},
        {"Info under a stack", std::array{general_x(0) + 20, kGeneralY + 50}, {}, inspect(22)},
        {"left and right in one frame", at(general_x(1), kGeneralY), at(general_x(1), kGeneralY),
         UiAction::OpenBag{23}},
        {"the close box", std::array{kInventoryX + 600 - 17, kInventoryY + 14}, {}, UiAction::Close{}},
    };
    for (const Case& c : cases) {
        next_frame(c.left, c.right);
        EXPECT_EQ(draw(), c.expected) << c.what;
    }
}

}  // namespace
