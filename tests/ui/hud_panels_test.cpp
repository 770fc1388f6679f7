// The HUD's fixed panels at the reference 1280 x 720 surface: where each box, bar and text
// stands, the time and weather line, the endurance text, and which code each window button
// reports.
#include "ui/hud_panels.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/ui_probe.hpp"
#include "ui/hud_style.hpp"

namespace {

using namespace ov;
using test::near;
namespace hp = screens::hud_palette;

using screens::palette::kMuted;

class HudPanels : public test::UiTest {
protected:
    // Matches the exact glyph vertices that ui->text would add to fg_verts, so colour, position
    // and size must all agree.
    bool sans(const ui::Color& c, std::string_view s, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, s, x, y, size); });
    }
    // Same check for serif text, through text_serif and serif_verts.
    bool serif(const ui::Color& c, std::string_view s, float x, float y, float size) {
        return test::holds_run(*ui, ui->serif_verts, [&] { ui->text_serif(c, s, x, y, size); });
    }
    /// The filled part of a bar at (x, y, w, h): its width, 0 for an empty bar.
    float fill_width(float x, float y, float w, float h, const ui::Color& fill) {
        // Looks for a base quad that starts at (x, y), spans height h, has the fill colour scaled
        // by 1.28 on top and stays within width w.
        for (const auto& q : test::pixel_quads(*ui, ui->base_verts))
            if (near(q.x0, x) && near(q.y0, y) && near(q.y1, y + h) && near(q.top, ui::scale(fill, 1.28f)) &&
                q.x1 <= x + w + 0.01f)
                return q.x1 - q.x0;
        // Finding no such quad counts as a width of 0, which is how an empty bar shows.
        return 0.0f;
    }
};

TEST_F(HudPanels, PlayerPanelRowsAndZoneBox) {
    screens::PlayerPanel p;
    p.name = "Ayla Stormborn";
    p.zone_label = "Dunmere";
    p.level = 12;
    p.health = 0.5f;
    p.mana = 1.7f;         // limited to a full bar
    p.experience = -0.2f;  // an empty bar
    p.class_name = "Druid";
    p.status = "06:30 / RAIN";
    p.endurance = screens::Endurance{40, 80};
    screens::hud_with_resources(*ui, p, 1280);

    // The player panel sits 14 pixels in from the top-left corner, 288 x 130.
    EXPECT_TRUE(test::has_panel(*ui, 14, 14, 288, 130));
    EXPECT_TRUE(serif(screens::palette::kTitleWhite, "Ayla Stormborn", 28, 23, 20));
    EXPECT_TRUE(sans(kMuted, "LEVEL 12  \xE2\x80\xA2  DRUID", 28, 48, 12));
    EXPECT_TRUE(sans({0.94f, 0.74f, 0.67f, 1}, "HP", 28, 66, 10));
    EXPECT_TRUE(sans({0.64f, 0.78f, 1, 1}, "MP", 28, 84, 10));
    EXPECT_TRUE(sans({0.94f, 0.78f, 0.38f, 1}, "END", 28, 99, 10));
    EXPECT_TRUE(sans({0.9f, 0.78f, 0.45f, 1}, "XP", 28, 118, 10));
    // Health 0.5 of 236 gives 118.
    EXPECT_TRUE(near(fill_width(52, 67, 236, 13, hp::kHealthRed), 118));
    // Mana 1.7 is limited to 1, so the fill is the full 236.
    EXPECT_TRUE(near(fill_width(52, 85, 236, 8, hp::kManaBlue), 236));
    // Endurance 40 of 80 is 0.5 of the 232-wide bar, so 116.
    EXPECT_TRUE(near(fill_width(56, 101, 232, 12, {0.86f, 0.65f, 0.18f, 1}), 116));
    // Experience -0.2 draws no fill quad at all.
    EXPECT_EQ(fill_width(52, 119, 236, 8, {0.78f, 0.6f, 0.16f, 1}), 0.0f);
    EXPECT_TRUE(sans({1, 0.95f, 0.8f, 1}, "40 / 80", 180, 100, 10));

    // The zone box ends at 1036 + 230 = 1266, 14 pixels from the right edge of the 1280 surface.
    EXPECT_TRUE(test::has_panel(*ui, 1036, 14, 230, 58));
    EXPECT_TRUE(serif(screens::palette::kTitleWhite, "Dunmere", 1050, 22, 18));
    // A 1-pixel rule 202 wide, the box width less 14 on each side, separates the zone name from
    // the status.
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 1050, 47, 202, 1));
    EXPECT_TRUE(sans(kMuted, "06:30 / RAIN", 1050, 52, 11));
}

TEST_F(HudPanels, EnduranceTextByWhatIsKnown) {
    using E = screens::Endurance;
    // Nothing known gives "--"; an unknown maximum gives "25 / ?". In both cases the bar is empty,
    // since no fraction can be formed.
    EXPECT_EQ(screens::endurance_row(std::nullopt), (screens::EnduranceRow{0.0f, "--"}));
    EXPECT_EQ(screens::endurance_row(E{25, std::nullopt}), (screens::EnduranceRow{0.0f, "25 / ?"}));
    EXPECT_EQ(screens::endurance_row(E{25, 100}), (screens::EnduranceRow{0.25f, "25 / 100"}));
    // A maximum of 0 with both values known: the text shows both over an empty bar.
    EXPECT_EQ(screens::endurance_row(E{7, 0}), (screens::EnduranceRow{0.0f, "7 / 0"}));
}

TEST(EnvironmentStatus, ClockAndWeatherTexts) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float minutes;
        bool known;
        std::optional<std::uint32_t> weather;
        const char* text;
    } cases[] = {
        {0, true, 0, "00:00 / CLEAR"},          {390.9f, true, 49, "06:30 / RAIN"},
        {-1, true, 2, "23:59 / SNOW"},          {1440.5f, true, std::nullopt, "00:00 / UNKNOWN"},
        {-0.0001f, true, 1, "23:59 / UNKNOWN"}, {1439.99f, true, 3, "23:59 / UNKNOWN"},
        {inf, true, 0, "--:-- / CLEAR"},        {std::nanf(""), true, 0, "--:-- / CLEAR"},
        {600, false, 0, "--:-- / CLEAR"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screens::environment_status(c.minutes, c.known, c.weather), c.text) << c.minutes;
}

TEST_F(HudPanels, TargetCastAndGroupGeometry) {
    // The target frame is centred: 498 + 284 / 2 = 640. The name is inset 14, the level is
    // right-aligned to 512 + 256 = 768, and health 0.25 of 256 fills 64.
    screens::target_frame(*ui, "a rat", "L3", {1, 0, 0, 1}, 0.25f, 1280);
    EXPECT_TRUE(test::has_panel(*ui, 498, 34, 284, 64));
    EXPECT_TRUE(serif({1, 0, 0, 1}, "a rat", 512, 42, 18));
    EXPECT_TRUE(sans(kMuted, "L3", 768 - ui->measure("L3", 11), 46, 11));
    EXPECT_TRUE(near(fill_width(512, 75, 256, 13, hp::kHealthRed), 64));

    // The cast bar spans 490 to 790, centred, at y 604; half of its 284-wide track is 142.
    screens::cast_bar(*ui, "Spark", 0.5f, 1280, 720);
    EXPECT_TRUE(test::has_panel(*ui, 490, 604, 300, 32));
    EXPECT_TRUE(
        test::holds_run(*ui, ui->fg_verts, [&] { ui->text_centered(screens::palette::kGold, "Spark", 640, 608, 13); }));
    EXPECT_TRUE(near(fill_width(498, 623, 284, 9, hp::kManaBlue), 142));

    const std::size_t layers = ui->layers.size();
    screens::group_window(*ui, {});
    // An empty member list adds no layer at all.
    EXPECT_EQ(ui->layers.size(), layers) << "an empty group draws nothing";
    std::vector<screens::GroupMember> five;
    for (int i = 0; i < 5; ++i) five.push_back({"Member" + std::to_string(i), 0.5f});
    screens::group_window(*ui, five);
    ASSERT_EQ(ui->windows.size(), 1u);
    // With five members the window is 180 high; the fifth name sits at y 292, and its half-full
    // bar fills 98 of 196.
    EXPECT_FLOAT_EQ(ui->windows[0].h, 180);
    EXPECT_TRUE(sans(screens::palette::kCream, "Member4", 28, 292, 13));
    EXPECT_TRUE(near(fill_width(28, 306, 196, 8, hp::kHealthRed), 98));
}

TEST_F(HudPanels, ButtonRowPositionsLabelsAndCodes) {
    // Twelve 58-wide buttons on a 62 pitch span 12 x 62 - 4 = 740, and (1280 - 740) / 2 = 270. On
    // 700 pixels the same gives (700 - 740) / 2 = -20.
    EXPECT_FLOAT_EQ(screens::button_bar_x0(1280), 270);
    EXPECT_LT(screens::button_bar_x0(700), 0) << "a narrow surface starts the row left of its edge";
    const char* labels[] = {"Inv",   "Spells", "Skills", "Actions", "Pet",    "Map",
                            "Track", "Guild",  "Raid",   "Friends", "Inspect"};
    const std::uint8_t codes[] = {1, 2, 8, 18, 12, 9, 16, 17, 22, 10, 15};
    // The first eleven buttons do not depend on the flag; only button 11 switches between Trade
    // (code 7) and Help (code 21).
    for (std::size_t k = 0; k < 11; ++k) {
        EXPECT_EQ(screens::window_button(k, true).label, labels[k]);
        EXPECT_EQ(screens::window_button(k, false).code, codes[k]);
    }
    EXPECT_EQ(screens::window_button(11, true).label, "Trade");
    EXPECT_EQ(screens::window_button(11, true).code, 7);
    EXPECT_EQ(screens::window_button(11, false).label, "Help");
    EXPECT_EQ(screens::window_button(11, false).code, 21);

    // A click on the sixth button (Map, x 270 + 5 x 62 = 580) at y 628; Map is drawn active.
    ui->pointer().left_click = std::array<float, 2>{580 + 58, 628 + 22};
    // Passing 9, Map's own code, as the open window both marks Map active and checks that its
    // click returns 9.
    EXPECT_EQ(screens::button_bar(*ui, 9, false, 1280, 720), std::optional<std::uint8_t>(9));
    EXPECT_TRUE(test::has_panel(*ui, 580, 628, 58, 22));
    EXPECT_TRUE(test::has_panel(*ui, 270 + 11 * 62, 628, 58, 22));
    EXPECT_TRUE(near(*test::panel_top(*ui, 580, 628, 58, 22), ui::scale({0.24f, 0.2f, 0.1f, 1}, 1.16f)))
        << "the open window's button is drawn active";
    EXPECT_TRUE(near(*test::panel_top(*ui, 642, 628, 58, 22), ui::scale(screens::palette::kPlainFill, 1.16f)));
    // The button bar consumes the click it reports.
    EXPECT_FALSE(ui->pointer().left_click);

    ui->begin(1280, 720);
    ui->pointer().left_click = std::array<float, 2>{270 + 11 * 62 + 1, 630};
    // With the flag true, the twelfth button at x 952 reports Trade's 7.
    EXPECT_EQ(screens::button_bar(*ui, 0, true, 1280, 720), std::optional<std::uint8_t>(7));
    ui->pointer().left_click = std::array<float, 2>{266, 630};  // between the edge and the first button
    // x 266 is left of the first button's 270, so no code is returned.
    EXPECT_EQ(screens::button_bar(*ui, 0, true, 1280, 720), std::nullopt);
}

}  // namespace
