// The spectator HUD: the header's status fallback, the party panel's size, rows and percentages,
// and the story box's last wrapped lines.
#include "ui/hud_spectator.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offscreen.hpp"
#include "support/isolated.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"

namespace {

using namespace ov;

class SpectatorHud : public test::UiTest {
protected:
    // Same glyph-run match as in the other HUD tests: the colour, position and size of the text
    // call must all agree.
    bool sans(const ui::Color& c, std::string_view s, float x, float y, float size) {
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text(c, s, x, y, size); });
    }
    bool serif(const ui::Color& c, std::string_view s, float x, float y, float size) {
        return test::holds_run(*ui, ui->serif_verts, [&] { ui->text_serif(c, s, x, y, size); });
    }
};

// Text colours the spectator views are expected to use: the status, the muted lines and the story
// lines.
constexpr ui::Color kStatus{0.78f, 0.71f, 0.59f, 1.0f};
constexpr ui::Color kSpectatorMuted{0.604f, 0.541f, 0.478f, 1.0f};
constexpr ui::Color kStoryLine{0.88f, 0.86f, 0.79f, 1.0f};

TEST_F(SpectatorHud, HeaderShowsTheObservedCharacterAndTheStatus) {
    // An empty status string falls back to "OBSERVING". The zone box ends at 1026 + 238 = 1264, 16
    // from the right edge.
    screens::spectator_hud(*ui, "Ann", "Dunmere", 44, 0.5f, 1280, "Warrior", "");
    EXPECT_TRUE(test::has_panel(*ui, 16, 16, 302, 98));
    EXPECT_TRUE(test::has_panel(*ui, 1026, 16, 238, 63));
    EXPECT_TRUE(sans(kStatus, "OBSERVING", 1040, 54, 11)) << "an empty status";
    EXPECT_TRUE(sans(kSpectatorMuted, "LEVEL 44  \u2022  WARRIOR", 28, 70, 12));
    EXPECT_TRUE(serif({1.0f, 0.965f, 0.875f, 1.0f}, "Dunmere", 1040, 24, 19));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 29, 29, 8, 8)) << "the live mark";
    // Health 0.5 gives a 138-wide fill, half of the header's 302 less 13 on each side.
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 28, 91, 138, 13)) << "the health bar half full";

    // begin clears what was drawn, so the next checks see only the second header.
    ui->begin(1280, 720);
    screens::spectator_hud(*ui, "Ann", "Dunmere", 44, 0.5f, 1280, "Warrior", "ENGAGED");
    EXPECT_TRUE(sans(kStatus, "ENGAGED", 1040, 54, 11));
    EXPECT_FALSE(sans(kStatus, "OBSERVING", 1040, 54, 11));
}

TEST_F(SpectatorHud, PartyPanelShowsSixRowsOfEight) {
    const std::vector<std::string> names = {"A", "B", "C", "D", "E", "F", "G", "H"};
    std::vector<screens::PartyMember> members;
    // Only member B (index 1) has the flag set, and the dot check below expects its row to take
    // the other colour.
    for (std::size_t i = 0; i < names.size(); ++i) members.push_back({names[i], 0.5f, i == 1});
    const std::size_t windows = ui->windows.size();
    screens::spectator_party(*ui, members, 1280);
    EXPECT_EQ(ui->windows.size(), windows + 1);
    // Rows step 29 from y 165, and only the first six of the eight members get one.
    EXPECT_TRUE(test::has_panel(*ui, 16, 128, 224, 208));
    for (int i = 0; i < 6; ++i) {
        const float y = 165.0f + 29.0f * static_cast<float>(i);
        const auto dot = test::quad_at(*ui, ui->base_verts, 29, y + 3, 6, 6);
        ASSERT_TRUE(dot) << i;
        EXPECT_TRUE(
            test::near(dot->top, i == 1 ? ui::Color{0.94f, 0.34f, 0.22f, 1} : ui::Color{0.33f, 0.74f, 0.46f, 1}));
    }
    EXPECT_FALSE(test::quad_at(*ui, ui->base_verts, 29, 165.0f + 29 * 6 + 3, 6, 6)) << "no seventh row";

    ui->begin(1280, 720);
    screens::spectator_party(*ui, {}, 1280);
    EXPECT_TRUE(ui->windows.empty()) << "nothing for no members";
    // No members means no window and no base geometry at all.
    EXPECT_TRUE(ui->base_verts.empty());
}

TEST_F(SpectatorHud, PartyPercentagesAndBarsAreLimited) {
    // Health 1.3 is shown as "100%" with a full 184-wide bar; -0.1 is shown as "0%" with no fill.
    // Percentages are right-aligned to x 228, and row two is at 165 + 29 = 194.
    const screens::PartyMember members[] = {{"Over", 1.3f, false}, {"Under", -0.1f, false}};
    screens::spectator_party(*ui, members, 1280);
    EXPECT_TRUE(sans(kSpectatorMuted, "100%", 228 - ui->measure("100%", 10), 165, 10));
    EXPECT_TRUE(sans(kSpectatorMuted, "0%", 228 - ui->measure("0%", 10), 194, 10));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 43, 181, 184, 7)) << "a full bar";
    // The full bar's fill starts at the health colour brightened; the empty bar has none.
    const ui::Color fill_top = ui::scale({0.882f, 0.29f, 0.247f, 1.0f}, 1.28f);
    // A fill quad on row one adds 1, and any other adds 100, so a total of exactly 1 shows the
    // full row has one fill and the empty row has none.
    int fills = 0;
    for (const auto& q : test::pixel_quads(*ui, ui->base_verts))
        if (test::near(q.x0, 43) && test::near(q.top, fill_top)) fills += test::near(q.y0, 181) ? 1 : 100;
    EXPECT_EQ(fills, 1);
}

TEST_F(SpectatorHud, StoryBoxKeepsTheLastFourWrappedLines) {
    chat_log::Log log;
    log.push("an old line that the box no longer shows");
    std::string story;
    // Fourteen words, each "partN" plus 30 x's, joined by spaces, so the story wraps into more
    // than four lines at width 444.
    for (int i = 0; i < 14; ++i)
        story += (i ? " " : "") + std::string("part") + std::to_string(i) + std::string(30, 'x');
    log.push(story);
    screens::spectator_chat(*ui, log, 1280, 720);
    EXPECT_TRUE(test::has_panel(*ui, 16, 606, 470, 98));
    EXPECT_TRUE(serif({0.88f, 0.74f, 0.44f, 1.0f}, "The Tale Unfolds", 29, 614, 14));
    // 444 is the box's 470 width less 13 on each side, the same width the box wraps to.
    const auto wrapped = screens::wrap(*ui, story, 12, 444);
    ASSERT_GT(wrapped.size(), 4u);
    // Only the last four wrapped lines are drawn, from y 642, 14 apart.
    for (std::size_t j = 0; j < 4; ++j)
        EXPECT_TRUE(sans(kStoryLine, wrapped[wrapped.size() - 4 + j], 29, 642 + 14 * static_cast<float>(j), 12)) << j;
    // The older log line and the story's opening lines are both scrolled out.
    EXPECT_FALSE(sans(kStoryLine, wrapped.front(), 29, 642, 12));
}

}  // namespace

namespace {

// The three displays drawn on the GPU over a dark world colour, kept as
// artefacts/spectator_hud.png: each box must put its text on the picture.
TEST(SpectatorHudScreenshot, HeaderPartyAndStoryBoxShowTheirText) {
    // The lambda returns its failures as text, empty when every check holds, and result.passed and
    // result.report carry that outcome.
    const auto result = ov::test::run_isolated([] {
        chat_log::Log log;
        log.push("Ann hits an orc pawn for 12 points of damage.");
        log.push("Bo begins to cast a spell.");
        log.push("An orc pawn has been slain by Ann!");
        const screens::PartyMember members[] = {{"Ann", 0.82f, true}, {"Bo", 0.4f, false}, {"Cy", 1.0f, false}};
        auto picture = ov::test::render_offscreen(1280, 720,
                                                  [&](ui::UiRenderer& ui) {
                                                      screens::spectator_hud(ui, "Ann", "Dunmere", 44, 0.82f, 1280,
                                                                             "Warrior", "ENGAGED  \u2022  Orc Pawn");
                                                      screens::spectator_party(ui, members, 1280);
                                                      screens::spectator_chat(ui, log, 1280, 720);
                                                  },
                                                  {0.02, 0.03, 0.04, 1.0});
        // When no offscreen picture could be made, the only failure reported is the render error.
        if (!picture) return "offscreen rendering: " + picture.error();
        std::string failures;
        // A PNG that cannot be written is recorded as a failure, but the pixel checks still run.
        if (!picture->write_png(ov::test::artefact_path("spectator_hud.png"))) failures += "png not written\n";
        struct Region {
            const char* what;
            std::uint32_t x, y, w, h;
            int min;
        };
        // Each region must hold at least min pixels with red above 150, which only the text can
        // supply over the dark clear colour.
        const Region regions[] = {
            {"name", 28, 43, 80, 26, 60},          {"level line", 28, 70, 150, 14, 40},
            {"zone", 1040, 24, 120, 22, 60},       {"status", 1040, 54, 160, 13, 30},
            {"party title", 29, 134, 100, 20, 30}, {"party names", 43, 164, 40, 72, 30},
            {"story title", 29, 614, 160, 18, 40}, {"story lines", 29, 642, 400, 42, 100},
        };
        for (const auto& r : regions) {
            const int n = picture->count_red_above(r.x, r.y, r.w, r.h, 150);
            if (n < r.min) failures += std::string(r.what) + ": " + std::to_string(n) + " bright pixels\n";
        }
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
