// Spell gems and the hot bar: where they stand on different surfaces, the cooldown digits and the
// discipline countdown, page wrapping, what each kind of button shows, the hot sources they
// register, and the clicks the gems report.
#include "ui/hud_actions.hpp"

#include <gtest/gtest.h>

#include "game/db.hpp"
#include "game/profile.hpp"
#include "support/ui_probe.hpp"
#include "ui/hud_style.hpp"
#include "ui/screens_widgets.hpp"

namespace {

using namespace ov;
using hotbar::Button;
using hotbar::ButtonKind;
using test::near;

using screens::palette::kGold;
constexpr ui::Color kCream = screens::palette::kCream;

// y(1) - y(0) = 38 is the step later tests use to reach gem k at 250 + 38 k.
TEST(HudActionsLayout, GemColumnAndHotBarBySurface) {
    const auto g = screens::GemLayout::of(1280, 720);
    EXPECT_FLOAT_EQ(g.m, 34);
    EXPECT_FLOAT_EQ(g.x, 1234);
    EXPECT_FLOAT_EQ(g.y(0), 250);
    EXPECT_FLOAT_EQ(g.y(1), 288);

    const auto b = screens::HotbarLayout::of(1280, 720);
    EXPECT_FLOAT_EQ(b.P, 48);
    // 377.5 = (1280 - 525) / 2, which matches ten 48-wide buttons placed 53 apart (10 × 48 + 9 × 5
    // = 525) and centred on the 1280 surface.
    EXPECT_FLOAT_EQ(b.x0, 377.5f);
    EXPECT_FLOAT_EQ(b.y, 657);
    EXPECT_FLOAT_EQ(b.button_x(1), 377.5f + 53);
    // Across these widths P takes only 24, 36 and 48, never shrinking as the width grows, and it
    // stays 48 even at 4000.
    const std::pair<float, float> sides[] = {{300, 24}, {380, 24}, {500, 36}, {620, 48}, {4000, 48}};
    for (auto [w, P] : sides) EXPECT_FLOAT_EQ(screens::HotbarLayout::of(w, 720).P, P) << w;
}

// Each unit rounds up: 1 ms shows 1s, 90,000 ms (a minute and a half) shows 2m, and a day plus one
// second shows 2d.
TEST(HudActionsText, CountdownsRoundUp) {
    EXPECT_EQ(screens::reuse_countdown(1), "1s");
    EXPECT_EQ(screens::reuse_countdown(59'000), "59s");
    EXPECT_EQ(screens::reuse_countdown(90'000), "2m");
    EXPECT_EQ(screens::reuse_countdown(3'600'000), "1h");
    EXPECT_EQ(screens::reuse_countdown(86'401'000), "2d");
}

class HudActions : public test::UiTest {
protected:
    // sans and centred check that the exact vertices of one text call are already in the
    // foreground list; holds_run then drops the probe's own vertices, so repeated checks don't
    // pile up.
    bool sans(const ui::Color& c, std::string_view s, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, s, x, y, size); });
    }
    bool centred(const ui::Color& c, std::string_view s, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text_centered(c, s, x, y, size); });
    }
    hotbar::CharacterActions actions = hotbar::CharacterActions::defaults();
    inventory::Items items;
    // All eight gems start empty with zero cooldowns; each test fills in what it needs before
    // drawing.
    std::array<std::optional<std::uint32_t>, 8> gems{};
    std::array<std::uint64_t, 8> cooldowns{};
    /// The page the hot bar asks for, from its HotbarPage request.
    std::optional<std::uint64_t> draw_hotbar() {
        const auto request =
            screens::hotbar(*ui, {actions, gems, cooldowns, items, std::nullopt, std::nullopt, false}, 1280, 720);
        if (!request) return std::nullopt;
        EXPECT_EQ(request->tag(), 30);
        return request->get<screens::UiAction::HotbarPage>()->page;
    }
};

TEST_F(HudActions, CooldownDigits) {
    // Seconds round up: exactly 1000 ms still shows 1, and one millisecond more shows 2; the digit
    // is centred at 117 = 100 + 34 / 2.
    const std::pair<std::uint64_t, const char*> cases[] = {{1, "1"}, {1000, "1"}, {1001, "2"}};
    for (auto [ms, text] : cases) {
        screens::gem_cooldown(*ui, ms, 100, 100, 34);
        EXPECT_TRUE(centred(kGold, text, 117, 111, 12)) << ms;
        EXPECT_TRUE(test::quad_at(*ui, ui->fg_verts, 100, 100, 34, 34));
    }
    const std::size_t before = ui->fg_verts.size();
    screens::gem_cooldown(*ui, 0, 100, 100, 34);
    EXPECT_EQ(ui->fg_verts.size(), before) << "a ready gem shows nothing";
}

TEST_F(HudActions, GemsRegisterSourcesAndReportClicks) {
    gems[0] = 10;
    gems[2] = 300;  // beyond the sheets: no icon, still a spell
    cooldowns[0] = 2500;
    ui->pointer().left_click = std::array<float, 2>{1234, 250};  // gem 0's corner
    // The click at gem 0's exact top-left corner still counts as a hit, so the gem's rectangle
    // includes its edges.
    auto click = screens::spell_gem_bar(*ui, gems, 8, cooldowns, 1280, 720);
    EXPECT_EQ(click, (screens::GemClick{0, screens::GemClickKind::Left}));
    ASSERT_EQ(ui->hot_sources.size(), 2u) << "only gems holding a spell";
    EXPECT_EQ(ui->hot_sources[0].source, (hotbar::Source{std::nullopt, Button{ButtonKind::Spell, 0}}));
    EXPECT_FLOAT_EQ(ui->hot_sources[1].y, 250 + 2 * 38);
    EXPECT_TRUE(centred(kGold, "3", 1234 + 17, 250 + 11, 12)) << "2.5 s left";
    EXPECT_TRUE(sans(screens::palette::kMuted, "1", 1236, 253, 9));
    EXPECT_TRUE(sans(screens::palette::kMuted, "2", 1236, 289, 9)) << "an empty gem's number sits higher";

    // A right click on an empty gem is reported too (the frame opens the spell book).
    ui->begin(1280, 720);
    // begin started a new frame, so the earlier click is gone; 250 + 7 × 38 + 5 lands inside gem
    // 7, which holds no spell.
    ui->pointer().right_click = std::array<float, 2>{1250, 250 + 7 * 38 + 5};
    click = screens::spell_gem_bar(*ui, gems, 8, cooldowns, 1280, 720);
    EXPECT_EQ(click, (screens::GemClick{7, screens::GemClickKind::Right}));
}

TEST_F(HudActions, HotBarButtonsBySlotKind) {
    actions.slots[1] = Button{ButtonKind::Spell, 0};  // cooling down: seconds, no label
    actions.slots[2] = Button{ButtonKind::Spell, 1};  // ready: label
    actions.slots[3] = Button{ButtonKind::Item, 22};  // a stack of 5
    actions.slots[4] = Button{ButtonKind::Item, 23};  // nothing there
    actions.slots[5] = Button{ButtonKind::Discipline, 5000};
    actions.slots[6].reset();
    gems[0] = 10;
    gems[1] = 11;
    cooldowns[0] = 4000;
    net::InvItem arrows;
    arrows.name = "Arrows";
    arrows.icon = 600;
    arrows.count = 5;
    arrows.stackable = true;
    items[22] = arrows;
    EXPECT_FALSE(draw_hotbar());

    const auto x = [](int k) { return 377.5f + 53.0f * static_cast<float>(k); };
    constexpr float y = 657;
    // Ten sources, one per button, including the cleared slot 6, whose source has no button.
    ASSERT_EQ(ui->hot_sources.size(), 10u);
    EXPECT_EQ(ui->hot_sources[3].source, (hotbar::Source{3, Button{ButtonKind::Item, 22}}));
    EXPECT_EQ(ui->hot_sources[6].source, (hotbar::Source{6, std::nullopt}));
    EXPECT_TRUE(test::has_panel(*ui, x(9), y, 48, 48));
    // The surrounding panel starts 39 left of and 8 above the first button, and is 572 wide (10 ×
    // 53 + 42) and 64 tall.
    EXPECT_TRUE(test::has_panel(*ui, 377.5f - 39, y - 8, 10 * 53 + 42, 64));
    EXPECT_TRUE(sans(kGold, "1", 377.5f - 29, y + 17, 11)) << "page number";

    EXPECT_TRUE(sans(kCream, "Attack", x(0) + 3, y + 20, 10));
    // 4000 ms of cooldown shows 4, centred in the 42 pixels inside the 3-pixel inset, in place of
    // the label.
    EXPECT_TRUE(centred(kGold, "4", x(1) + 3 + 21, y + 3 + 15, 12));
    EXPECT_FALSE(sans(kCream, "Gem 1", x(1) + 3, y + 20, 10));
    EXPECT_TRUE(sans(kCream, "Gem 2", x(2) + 3, y + 20, 10));
    // The item: band, count box and count, and its name below.
    EXPECT_TRUE(test::quad_at(*ui, ui->fg_verts, x(3) + 2, y + 19, 44, 27));
    const float tw = ui->measure("5", 10);
    // The count is right-aligned, 4 pixels in from the button's right edge at 48.
    EXPECT_TRUE(sans(kGold, "5", x(3) + 48 - tw - 4, y + 3, 10));
    EXPECT_TRUE(sans(kCream, "Arrows", x(3) + 3, y + 20, 10));
    // The empty inventory slot: its label only, without the band.
    const auto empty_label = screens::wrap(*ui, "Empty slot 23", 10, 42);
    ASSERT_FALSE(empty_label.empty());
    EXPECT_TRUE(sans(kCream, empty_label[0], x(4) + 3, y + 20, 10));
    EXPECT_FALSE(test::quad_at(*ui, ui->fg_verts, x(4) + 2, y + 19, 44, 27));
    // A discipline slot shows no generic label here; its art is drawn separately by
    // discipline_hotbar_art, as the last test shows.
    EXPECT_FALSE(sans(kCream, "Discipline 5000", x(5) + 3, y + 20, 10));
    // Key marks: the tenth button shows 0.
    EXPECT_TRUE(sans(kGold, "0", x(9) + 5, y + 3, 10));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, x(9) + 3, y + 3, 13, 13));
}

TEST_F(HudActions, PageBoxesWrap) {
    actions.page = 0;
    // The - box sits 32 below the + box, both 32 left of the first button; from page 0 it wraps to
    // page 9.
    ui->pointer().left_click = std::array<float, 2>{377.5f - 32 + 5, 657 + 32 + 5};  // "-"
    EXPECT_EQ(draw_hotbar(), std::optional<std::uint64_t>(9));
    actions.page = 9;
    ui->begin(1280, 720);
    ui->pointer().left_click = std::array<float, 2>{377.5f - 32 + 5, 657 + 5};  // "+"
    EXPECT_EQ(draw_hotbar(), std::optional<std::uint64_t>(0));
    // This frame still draws page 9, whose first slot is 90 = 9 × 10, so slots keep counting
    // across pages; the page label reads one-based "10".
    EXPECT_EQ(ui->hot_sources.front().source.slot, std::optional<std::uint64_t>(90));
    EXPECT_TRUE(sans(kGold, "10", 377.5f - 29, 657 + 17, 11));
}

TEST_F(HudActions, HeldDraggedAndHoveredButtons) {
    ui->pointer().position = {377.5f + 53 + 10, 670};  // over button 1
    screens::hotbar(*ui, {actions, gems, cooldowns, items, 0u, 2u, true}, 1280, 720);
    // Button 0, named by the fifth field, takes the held fill, and button 1, under the pointer,
    // takes the hover fill; both are compared after the body's 1.16 brightening.
    EXPECT_TRUE(near(*test::panel_top(*ui, 377.5f, 657, 48, 48), ui::scale({0.24f, 0.19f, 0.08f, 1}, 1.16f)));
    EXPECT_TRUE(near(*test::panel_top(*ui, 430.5f, 657, 48, 48), ui::scale({0.16f, 0.17f, 0.21f, 1}, 1.16f)));
    // The dragged button 2 starts at 377.5 + 2 × 53 = 483.5, and its 1-pixel top edge is gold
    // brightened by 1.32.
    const auto border = test::quad_at(*ui, ui->base_verts, 483.5f, 657, 48, 1);
    ASSERT_TRUE(border);
    EXPECT_TRUE(near(border->top, ui::scale(kGold, 1.32f))) << "the dragged slot's border is gold";
    EXPECT_TRUE(sans(kGold, "Social running", 377.5f + 530 + 12, 657 + 16, 11));

    // A window of the previous frame over the button's centre takes the hover away.
    ui->begin_window(400, 600, 100, 100);
    ui->begin(1280, 720);
    screens::hotbar(*ui, {actions, gems, cooldowns, items, std::nullopt, std::nullopt, false}, 1280, 720);
    EXPECT_TRUE(near(*test::panel_top(*ui, 430.5f, 657, 48, 48), ui::scale({0.025f, 0.03f, 0.04f, 0.94f}, 1.16f)));
}

TEST_F(HudActions, DisciplineArtByLearnedAndReuse) {
    db::Db db;
    db.spells_by_id[5000] = {"Focused Strike", 12, 0, {}};
    db.timings.emplace();
    db.timings->reuse_groups[5000] = 4;
    profile::Profile profile;
    discipline::Reuse reuse;
    // The reuse group is ready at 190,000 ms, 90,000 ms after the art's 100,000, which
    // reuse_countdown shows as 2m.
    reuse.ready_ms[4] = 100'000 + 90'000;
    const screens::DisciplineArt art{&profile, &db, reuse, 100'000};

    screens::discipline_button_art(*ui, 5000, art, 100, 100, 48);
    // Before it is learned, the button reads "Not" over "learned", 10 pixels apart, starting 0.47
    // of the height down.
    EXPECT_TRUE(centred(kGold, "Not", 124, 100 + 0.47f * 48, 9));
    EXPECT_TRUE(centred(kGold, "learned", 124, 100 + 0.47f * 48 + 10, 9));

    profile.disciplines[3] = 5000;
    screens::discipline_button_art(*ui, 5000, art, 100, 100, 48);
    // The countdown shrinks from size 12 only as far as needed to fit 42 pixels, and is centred
    // vertically for that size.
    const float size = std::min(12 * 42 / ui->measure("2m", 12), 12.0f);
    EXPECT_TRUE(centred(kGold, "2m", 124, 100 + (48 - size) / 2, size));

    reuse.ready_ms[4] = 0;
    ui->pointer().position = {100, 100};
    // Ready and hovered at its corner, the button shows the first wrapped line of its name and a
    // tooltip 30 pixels above the pointer.
    screens::discipline_button_art(*ui, 5000, art, 100, 100, 48);
    EXPECT_TRUE(sans(kCream, screens::wrap(*ui, "Focused Strike", 9, 42).at(0), 103, 100 + 0.47f * 48, 9));
    EXPECT_TRUE(test::holds_run(*ui, ui->fg_verts, [&] {
        ui->tooltip({{"Focused Strike \xC2\xB7 spell 5000", kCream}}, 100, 70);
    }));

    // On the hot bar: the discipline's slot gets the art, without a game record of it.
    actions.slots[5] = Button{ButtonKind::Discipline, 5000};
    ui->begin(1280, 720);
    // With no database passed, the art uses the generic "Discipline" label instead of the spell's
    // name, over a quad starting 0.45 of the 48-pixel height down.
    screens::discipline_hotbar_art(*ui, actions, {&profile, nullptr, reuse, 0}, 1280, 720);
    EXPECT_TRUE(test::quad_at(*ui, ui->fg_verts, 377.5f + 5 * 53 + 2, 657 + 0.45f * 48, 44, 0.55f * 48 - 2));
    EXPECT_TRUE(sans(kCream, "Discipline", 377.5f + 5 * 53 + 3, 657 + 0.47f * 48, 9));
}

}  // namespace
