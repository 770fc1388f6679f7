// The chat box, the compass, the radar and the zone map: which lines and marks they draw and
// where, with the boundary cases of their ranges.
#include "ui/hud_world.hpp"

#include <gtest/gtest.h>

#include "support/ui_probe.hpp"
#include "ui/hud_style.hpp"
#include "ui/screens_widgets.hpp"

namespace {

using namespace ov;
namespace hp = screens::hud_palette;

using screens::palette::kGold;
using screens::palette::kMuted;
constexpr ui::Color kChatLine{0.8f, 0.84f, 0.92f, 1.0f};
constexpr ui::Color kCardinal{0.96f, 0.82f, 0.5f, 1.0f};

class HudWorld : public test::UiTest {
protected:
    bool sans(const ui::Color& c, std::string_view s, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, s, x, y, size); });
    }
    bool centred(const ui::Color& c, std::string_view s, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text_centered(c, s, x, y, size); });
    }
    // A mark is a 4 x 4 base quad centred on (cx, cy) whose top colour is c.
    bool dot(const ui::Color& c, float cx, float cy) {
        const auto q = test::quad_at(*ui, ui->base_verts, cx - 2, cy - 2, 4, 4);
        return q && test::near(q->top, c);
    }
};

TEST_F(HudWorld, CompassMarksAroundTheHeading) {
    // Offsets go 138 pixels per 90 degrees: facing 350, north is 10 degrees right, so 10 x 138 /
    // 90 = 15.333.
    EXPECT_FLOAT_EQ(*screens::compass_offset(0, 0), 0);
    EXPECT_FLOAT_EQ(*screens::compass_offset(90, 0), 138);
    EXPECT_FLOAT_EQ(*screens::compass_offset(270, 0), -138);
    // A mark exactly 180 degrees away is not placed, and neither is any mark for a NaN or huge
    // heading.
    EXPECT_FALSE(screens::compass_offset(180, 0)) << "S at d = 180";
    EXPECT_NEAR(*screens::compass_offset(0, 350), 15.333f, 1e-3f);
    EXPECT_FALSE(screens::compass_offset(0, std::nanf("")));
    EXPECT_FALSE(screens::compass_offset(0, 1e30f));

    screens::compass(*ui, 0, 1280);
    // The strip spans 490 to 790 at y 8, so N at heading 0 sits on the centre line, 640.
    EXPECT_TRUE(test::has_panel(*ui, 490, 8, 300, 22));
    EXPECT_TRUE(centred(kCardinal, "N", 640, 13, 13));
    EXPECT_TRUE(centred(kCardinal, "E", 640 + 138, 13, 13));
    EXPECT_TRUE(centred(kCardinal, "W", 640 - 138, 13, 13));
    // Intercardinals sit halfway, 69 pixels, and are drawn at size 11 in the muted colour.
    EXPECT_TRUE(centred(kMuted, "NE", 640 + 69, 13, 11));
    EXPECT_FALSE(centred(kCardinal, "S", 640 + 276, 13, 13));
    // Two 2 x 5 ticks at x 639 mark the centre line above and below the letters.
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 639, 9, 2, 5));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 639, 24, 2, 5));
}

TEST_F(HudWorld, RadarDotsAndCount) {
    // Dots are {dx, dy, flag}; the third has dx 1.01, past the range, and should not be drawn.
    const screens::Dot dots[] = {{1, 0, true}, {-0.5f, 1, false}, {1.01f, 0, true}};
    screens::radar(*ui, dots, 2, 1280);
    ASSERT_EQ(ui->windows.size(), 1u);
    EXPECT_FLOAT_EQ(ui->windows[0].x, 1122);
    EXPECT_FLOAT_EQ(ui->windows[0].y, 92);
    // The radar window is at (1122, 92); its centre is 71 pixels in, and at y 177.
    const float cx = 1122 + 71, cy = 177;
    // dx 1 lands 63 pixels right; below, dx -0.5 lands 31.5 left, and dy 1 lands 49 down.
    EXPECT_TRUE(dot(hp::kNpcDot, cx + 63, cy)) << "dx = 1 is the right end";
    EXPECT_TRUE(dot(hp::kPlayerDot, cx - 31.5f, cy + 49));
    EXPECT_FALSE(test::quad_at(*ui, ui->base_verts, cx + 63.63f - 2, cy - 2, 4, 4));
    // The centre mark is a 5 x 5 quad, and a 1 x 100 line and a 126 x 1 line cross at the centre.
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, cx - 2.5f, 174.5f, 5, 5));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, cx - 0.5f, 126, 1, 100));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 1130, 176.5f, 126, 1));
    // The count passed in, not the number of dots, is printed, right-aligned to 1122 + 133.
    EXPECT_TRUE(sans(kMuted, "2 nearby", 1122 + 133 - ui->measure("2 nearby", 10), 101, 10));
}

TEST_F(HudWorld, MapScaleAndCount) {
    const screens::Dot dots[] = {{1, 0, true}, {2001.0f / 2000.0f, 0, false}, {0, -0.5f, false}};
    screens::map_window(*ui, "Dunmere", dots, 12, 0, 1280, 720);
    // The window, 440 x 470, is centred: (1280 - 440) / 2 = 420 and (720 - 470) / 2 = 125. The map
    // area starts 16 x 44 in, so its centre is at 220 and 44 + 366 / 2 = 227.
    const float X = 420, Y = 125, cx = X + 220, cy = Y + 227;
    ASSERT_EQ(ui->windows.size(), 1u);
    EXPECT_FLOAT_EQ(ui->windows[0].w, 440);
    EXPECT_FLOAT_EQ(ui->windows[0].h, 470);
    EXPECT_TRUE(test::has_panel(*ui, X + 16, Y + 44, 408, 366));
    // dx 1 reaches 196 pixels right, and dy -0.5 lands 87.5 pixels up.
    EXPECT_TRUE(dot(hp::kNpcDot, cx + 196, cy)) << "2000 units further along x";
    EXPECT_TRUE(dot(hp::kPlayerDot, cx, cy - 87.5f));
    std::size_t dots_drawn = 0;
    for (const auto& q : test::pixel_quads(*ui, ui->base_verts))
        if (test::near(q.x1 - q.x0, 4) && test::near(q.y1 - q.y0, 4)) ++dots_drawn;
    // Only two 4 x 4 dots appear, so dx 2001/2000 falls off the map.
    EXPECT_EQ(dots_drawn, 2u) << "2001 units away is off the map";
    EXPECT_TRUE(sans(kMuted, "12 entities in zone", X + 16, Y + 420, 12));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, cx - 3, cy - 3, 6, 6));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, cx - 1, cy - 12, 2, 2)) << "facing north";
    // Grid lines fall every 408 / 8 = 51 across and every 366 / 8 = 45.75 down.
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, X + 16 + 51, Y + 44, 1, 366));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, X + 16, Y + 44 + 45.75f * 7, 408, 1));
}

TEST_F(HudWorld, ChatShowsTenLinesOrNineWhileTyping) {
    chat_log::Log log;
    screens::chat_window(*ui, log, std::nullopt, 1280, 720);
    EXPECT_TRUE(test::has_panel(*ui, 14, 468, 480, 170));
    EXPECT_TRUE(ui->fg_verts.empty()) << "an empty log draws no line";

    // With twelve lines, the ten newest, 2 to 11, are shown from y 475, 15 apart.
    for (int i = 0; i < 12; ++i) log.push("line " + std::to_string(i));
    ui->begin(1280, 720);
    screens::chat_window(*ui, log, std::nullopt, 1280, 720);
    EXPECT_TRUE(sans(kChatLine, "line 2", 24, 475, 12));
    EXPECT_TRUE(sans(kChatLine, "line 11", 24, 475 + 9 * 15, 12));
    EXPECT_FALSE(sans(kChatLine, "line 1", 24, 475, 12));

    ui->begin(1280, 720);
    screens::chat_window(*ui, log, "hello|", 1280, 720);
    EXPECT_TRUE(sans(kChatLine, "line 3", 24, 475, 12));
    EXPECT_TRUE(sans(kChatLine, "line 11", 24, 475 + 8 * 15, 12));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 18, 617, 472, 18));
    EXPECT_TRUE(sans(kGold, "> hello|", 24, 619, 13));
}

TEST_F(HudWorld, LongInputLosesItsPrefixFirst) {
    EXPECT_EQ(screens::chat_input_text(*ui, "short"), "> short");
    std::string typed;
    while (ui->measure("> " + typed, 13) <= 460) typed += "m";
    const std::string shown = screens::chat_input_text(*ui, typed);
    EXPECT_LE(ui->measure(shown, 13), 460);
    EXPECT_NE(shown.rfind("> ", 0), 0u) << "the prefix goes first";
    // The shown text can keep the prefix's space in front, so that space is skipped before
    // checking that the tail is the newest characters.
    EXPECT_EQ(typed.substr(typed.size() - (shown.size() - (shown[0] == ' ' ? 1 : 0))), shown.substr(shown[0] == ' '))
        << "the newest characters stay";
}

}  // namespace
