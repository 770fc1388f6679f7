// The tracking window: rows of the game state's list in their consider colours, twelve a page,
// the selection and the Track button, and what each option control asks for.
#include "windows/tracking.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/entity.hpp"
#include "game/tracking.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"

namespace {

using namespace ov;
using screens::UiAction;
namespace pal = screens::palette;
using tracking::Options;
using tracking::Players;
using tracking::Sort;

// The window at 1280 x 720 sits at (290, 135).
constexpr float kTrackingX = 290, kTrackingY = 135;

// Fixture that draws the tracking window from a tracking state and a separate list of display
// rows.
class TrackingWindow : public test::UiTest {
protected:
    tracking::Tracking t;
    std::vector<tracking::Row> rows;

    std::optional<UiAction> draw() {
        ui->begin(1280, 720);
        return screens::tracking_window(*ui, {t, rows, 1280, 720});
    }
    std::optional<UiAction> click(float x, float y) {
        // The click is not cleared here; each call sets the click it needs.
        ui->pointer().left_click = std::array{x, y};
        return draw();
    }
    bool shows(const ui::Color& c, std::string_view text, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, text, x, y, size); });
    }
    bool labels(std::string_view text, float x, float y, float w, float h) {
        // Button labels may be drawn in any of the three palette colours, centred in the box with
        // a 7-pixel lift at size 14.
        for (const ui::Color& c : {pal::kCream, pal::kMuted, pal::kGold})
            if (test::holds_run(*ui, ui->fg_verts, [&] { ui->text_centered(c, text, x + w / 2, y + h / 2 - 7, 14); }))
                return true;
        return false;
    }
    // Rows are 24 pixels apart from 72 below the window top, twelve to a page.
    static float row_y(int k) { return kTrackingY + 72 + 24.0f * static_cast<float>(k); }
    static ui::Color rgb(const tracking::Color& c) { return {c.r, c.g, c.b, 1.0f}; }
};

TEST_F(TrackingWindow, RowsOfTheGameStateInConsiderColoursSortedAndFiltered) {
    // A Ranger of level 20 sorting by distance with red hidden: the far rat, a red giant, a near
    // green snake and a group member.
    entity::World actors;
    auto add = [&](std::uint16_t id, std::uint8_t level, std::string name, bool npc) {
        entity::Entity e;
        e.spawn_id = id;
        e.level = level;
        e.npc = npc;
        e.name = std::move(name);
        actors.actors[id] = std::move(e);
    };
    add(1, 20, "a_rat01", true);
    add(2, 40, "a_giant00", true);
    add(3, 5, "a_snake02", true);
    add(4, 18, "Ann", false);
    // Each entry pairs a distance with a spawn id.
    t.update({{250.4f, 1}, {10, 2}, {3.6f, 3}, {99, 4}});
    t.status = tracking::kStatusReceived;
    // Options are sorting by distance, all players, and hiding red, for the Ranger class.
    t.apply_options({Sort::Distance, Players::On, tracking::kHideRed}, tracking::kRangerClass, actors);
    const std::vector<std::string> group{"ann"};
    // Display rows for a level-20 viewer whose group holds "ann". The giant is hidden as red,
    // leaving three rows.
    rows = t.display_rows(actors, 20, group);
    ASSERT_EQ(rows.size(), 3u);

    EXPECT_FALSE(draw());
    EXPECT_TRUE(
        shows(pal::kMuted, "Server-provided entries and distance snapshot.", kTrackingX + 14, kTrackingY + 35, 12));
    // The raw name is shown with underscores as spaces and without its trailing digits.
    EXPECT_TRUE(shows({0.0f, 0.9f, 0.0f, 1}, "a snake", kTrackingX + 16, row_y(0), 13)) << "nearest first, green";
    EXPECT_TRUE(shows({0.8f, 0.0f, 0.8f, 1}, "Ann", kTrackingX + 16, row_y(1), 13)) << "a group member";
    EXPECT_TRUE(shows({0.95f, 0.95f, 0.95f, 1}, "a rat", kTrackingX + 16, row_y(2), 13)) << "same level: white";
    // Distances are right-aligned at x + 422; 250.4 shows as 250.
    EXPECT_TRUE(shows(pal::kMuted, "250", kTrackingX + 422 - ui->measure("250", 13), row_y(2), 13)) << "right-aligned";
    // 3.6 rounds to 4.
    EXPECT_TRUE(shows(pal::kMuted, "4", kTrackingX + 422 - ui->measure("4", 13), row_y(0), 13)) << "rounded";
    EXPECT_FALSE(shows(rgb(tracking::category_color(4)), "a giant", kTrackingX + 16, row_y(1), 13)) << "red is hidden";
    EXPECT_TRUE(labels("Distance", kTrackingX + 456, kTrackingY + 135, 224, 28));
    // A hidden colour's toggle reads "-" and a shown one's reads "+".
    EXPECT_TRUE(labels("- Red", kTrackingX + 456, kTrackingY + 211, 108, 28));
    EXPECT_TRUE(labels("+ Yellow", kTrackingX + 570, kTrackingY + 211, 108, 28));
    EXPECT_TRUE(shows(pal::kMuted, "Track", kTrackingX + 194, kTrackingY + 412, 13)) << "nothing selected: plain text";
    EXPECT_FALSE(click(kTrackingX + 194, kTrackingY + 415)) << "the plain word takes no click";

    // A row's click selects its spawn; the selection is highlighted and Track becomes a button.
    EXPECT_EQ(click(kTrackingX + 100, row_y(2) + 5), UiAction{UiAction::SelectTracked{1}});
    // The click only returned an action, so the selection is applied to the state separately.
    ASSERT_TRUE(t.select(1, actors));
    EXPECT_FALSE(draw());
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, kTrackingX + 12, row_y(2) - 2, 416, 24)) << "the highlight";
    EXPECT_EQ(click(kTrackingX + 200, kTrackingY + 415), UiAction{UiAction::StartTracking{}});

    // The selected spawn dies: its row goes, the selection stays, Track is plain text again.
    actors.actors[1].dead = true;
    rows = t.display_rows(actors, 20, group);
    // A spawn that died keeps the selection but drops its row, so Track has nothing to act on.
    EXPECT_EQ(t.selected, 1);
    EXPECT_FALSE(click(kTrackingX + 200, kTrackingY + 415));
    EXPECT_TRUE(shows(pal::kMuted, "Track", kTrackingX + 194, kTrackingY + 412, 13));
}

TEST_F(TrackingWindow, PagesOfTwelve) {
    t.status = tracking::kStatusReceived;
    EXPECT_FALSE(draw());
    EXPECT_TRUE(
        shows(pal::kMuted, "No server entries match the current filters.", kTrackingX + 14, kTrackingY + 35, 12));
    const std::string one = "Page 1 / 1";
    // The page label is centred on x + 220.
    EXPECT_TRUE(shows(pal::kMuted, one, kTrackingX + 220 - ui->measure(one, 12) / 2, kTrackingY + 371, 12));
    EXPECT_FALSE(labels("Previous", kTrackingX + 14, kTrackingY + 366, 68, 24));
    EXPECT_FALSE(labels("Next", kTrackingX + 358, kTrackingY + 366, 68, 24));

    // Thirteen rows make two pages: 0 to 11, then 12 alone.
    for (std::uint16_t i = 0; i < 13; ++i)
        rows.push_back({"row " + std::to_string(i), static_cast<float>(i), {0.95f, 0.95f, 0.95f}, i, 1});
    rows[5].distance = std::numeric_limits<float>::quiet_NaN();  // hostile: still drawn, no crash
    EXPECT_FALSE(draw());
    EXPECT_TRUE(shows({0.95f, 0.95f, 0.95f, 1}, "row 11", kTrackingX + 16, row_y(11), 13));
    EXPECT_FALSE(shows({0.95f, 0.95f, 0.95f, 1}, "row 12", kTrackingX + 16, row_y(0), 13));
    EXPECT_EQ(click(kTrackingX + 390, kTrackingY + 370), UiAction{UiAction::TrackingPage{1}});

    // Page 9 clamps to the last page, index 1.
    t.page = 9;  // beyond the last page: the last one
    EXPECT_FALSE(draw());
    EXPECT_TRUE(shows({0.95f, 0.95f, 0.95f, 1}, "row 12", kTrackingX + 16, row_y(0), 13));
    const std::string two = "Page 2 / 2";
    EXPECT_TRUE(shows(pal::kMuted, two, kTrackingX + 220 - ui->measure(two, 12) / 2, kTrackingY + 371, 12));
    EXPECT_FALSE(labels("Next", kTrackingX + 358, kTrackingY + 366, 68, 24));
    EXPECT_EQ(click(kTrackingX + 20, kTrackingY + 370), UiAction{UiAction::TrackingPage{0}});
    // The only row there was built from 12, so it selects spawn 12.
    EXPECT_EQ(click(kTrackingX + 100, row_y(0) + 5), UiAction{UiAction::SelectTracked{12}});
    EXPECT_FALSE(click(kTrackingX + 100, row_y(1) + 5)) << "no second row on the last page";
}

TEST_F(TrackingWindow, ButtonsAndOptionControls) {
    // kHideBlue is the 0x02 bit that the cases below toggle.
    t.options = {Sort::ReverseConsider, Players::Group, tracking::kHideBlue};
    auto options = [](Sort s, Players p, std::uint8_t h) { return UiAction{UiAction::SetTrackingOptions{{s, p, h}}}; };
    // Not a Ranger: the players button only.
    EXPECT_FALSE(draw());
    // Without advanced mode the sort is shown as plain text.
    EXPECT_TRUE(shows(pal::kMuted, "Normal (server order)", kTrackingX + 456, kTrackingY + 139, 13));
    EXPECT_TRUE(labels("Group", kTrackingX + 456, kTrackingY + 64, 224, 28));
    // The players button cycles Group to Off and keeps the sort and the hidden bits.
    EXPECT_EQ(click(kTrackingX + 500, kTrackingY + 70), options(Sort::ReverseConsider, Players::Off, 0x02))
        << "Group -> Off";
    EXPECT_FALSE(click(kTrackingX + 500, kTrackingY + 140)) << "no sort button";
    EXPECT_FALSE(click(kTrackingX + 470, kTrackingY + 215)) << "no colour toggles";

    // Advanced mode adds the sort button and the colour toggles.
    t.advanced = true;
    const struct {
        float x, y;
        UiAction want;
    } cases[] = {
        {kTrackingX + 5, kTrackingY + 5, UiAction::Close{}},  // outside the close box: nothing (checked below)
        {kTrackingX + 700 - 20, kTrackingY + 10, UiAction::Close{}},
        {kTrackingX + 20, kTrackingY + 410, UiAction::RefreshTracking{}},
        {kTrackingX + 320, kTrackingY + 410, UiAction::StopTracking{}},
        {kTrackingX + 500, kTrackingY + 140, options(Sort::Normal, Players::Group, 0x02)},
        {kTrackingX + 460, kTrackingY + 215, options(Sort::ReverseConsider, Players::Group, 0x12)},  // red
        {kTrackingX + 574, kTrackingY + 215, options(Sort::ReverseConsider, Players::Group, 0x0a)},  // yellow
        {kTrackingX + 460, kTrackingY + 251, options(Sort::ReverseConsider, Players::Group, 0x06)},  // white
        {kTrackingX + 574, kTrackingY + 251, options(Sort::ReverseConsider, Players::Group, 0x00)},  // blue
        {kTrackingX + 460, kTrackingY + 287, options(Sort::ReverseConsider, Players::Group, 0x22)},  // light blue
        {kTrackingX + 574, kTrackingY + 287, options(Sort::ReverseConsider, Players::Group, 0x03)},  // green
    };
    // The first case is only a point outside the close box; it must return nothing.
    EXPECT_FALSE(click(cases[0].x, cases[0].y));
    // Each toggle flips one bit of 0x02. Red adds 0x10, yellow 0x08, white 0x04 and light blue
    // 0x20, green adds 0x01, and blue clears 0x02 to 0x00.
    for (std::size_t i = 1; i < std::size(cases); ++i)
        EXPECT_EQ(click(cases[i].x, cases[i].y), cases[i].want) << "case " << i;
    // The clicks only returned actions, so the options and labels are unchanged.
    EXPECT_FALSE(draw());
    EXPECT_TRUE(labels("Reverse consider", kTrackingX + 456, kTrackingY + 135, 224, 28));
    // Blue is still hidden, so its toggle reads "-".
    EXPECT_TRUE(labels("- Blue", kTrackingX + 570, kTrackingY + 247, 108, 28));
    EXPECT_TRUE(labels("+ Lt blue", kTrackingX + 456, kTrackingY + 283, 108, 28));
}

}  // namespace
