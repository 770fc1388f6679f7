// The connecting overlay at 1280 x 720: the running layout with its step counter, bars and
// waiting line, the failed layout whose panel grows with the wrapped error and carries the two
// buttons, and which clicks it answers.
#include "ui/screens_connecting.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"

namespace {

using namespace ov;
using screens::ConnectChoice;
using test::has_panel;
using test::near;
namespace pal = screens::palette;

// The build string the overlay prints after "build " in both the running and the failed footers.
constexpr const char* kBuild = "20261001-260000";
// The colour of the waiting line.
const ui::Color kAmber{0.85f, 0.7f, 0.3f, 1};

// A progress that is still running, at the given stage and elapsed seconds; failed stays false.
connect::Progress running(std::uint8_t stage, float seconds) {
    connect::Progress p;
    p.label = "Connecting to login server";
    p.code = "L1";
    p.stage = stage;
    p.seconds = seconds;
    return p;
}

// nullopt leaves failure empty, which the overlay shows as "Unknown error.".
connect::Progress failed(std::optional<std::string> message) {
    connect::Progress p;
    p.label = "Connection failed";
    p.code = "E-A1";
    p.failed = true;
    p.failure = std::move(message);
    return p;
}

class Overlay : public test::UiTest {
protected:
    bool sans_centred(const ui::Color& c, const std::string& s, float cx, float y, float size) {
        // This uses the renderer's own text_centered, unlike the serif helper below, which centres
        // by measuring.
        return test::holds_run(*ui, ui->fg_verts, [&] { ui->text_centered(c, s, cx, y, size); });
    }
    bool serif_centred(const ui::Color& c, const std::string& s, float cx, float y, float size) {
        return test::holds_run(*ui, ui->serif_verts,
                               [&] { ui->text_serif(c, s, cx - ui->measure_serif(s, size) / 2, y, size); });
    }
    ConnectChoice draw(const connect::Progress& p, float w = 1280, float h = 720) {
        ui->begin(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
        return screens::connecting(*ui, p, kBuild, w, h);
    }
};

TEST_F(Overlay, RunningLayoutAt1280x720) {
    auto p = running(3, 1.0f);
    p.diagnostic = "L1 10.0.0.1:5998 rx3/0KB";
    draw(p);
    // C = 560, H = 320: the panel from (360, 200), centre line 640.
    EXPECT_TRUE(near(*test::panel_top(*ui, 0, 0, 1280, 720), {0.02f, 0.02f, 0.03f, 1}));
    // (1280 - 560) / 2 = 360 and (720 - 320) / 2 = 200. The border panel is 5 larger on each side.
    EXPECT_TRUE(has_panel(*ui, 355, 195, 570, 330));
    EXPECT_TRUE(has_panel(*ui, 360, 200, 560, 320));
    EXPECT_TRUE(serif_centred(pal::kGold, "Entering Tirvalen", 640, 224, 26));
    // A 1-pixel rule spanning 405 to 875, followed by a 3 x 3 quad just past its right end.
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 405, 262, 470, 1));
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 876, 261, 3, 3));
    EXPECT_TRUE(serif_centred(pal::kCream, "Connecting to login server", 640, 286, 22));
    EXPECT_TRUE(sans_centred(pal::kMuted, "Step 3 of 10", 640, 318, 13));
    // The stage bar's frame is 2 larger on each side than its 480 x 16 fill area starting at (400,
    // 344).
    EXPECT_TRUE(has_panel(*ui, 398, 342, 484, 20));
    auto fill = test::quad_at(*ui, ui->base_verts, 400, 344, 144, 16);  // 3/10 of 480
    ASSERT_TRUE(fill);
    // The fill's top colour is gold passed through ui::scale with 1.28.
    EXPECT_TRUE(near(fill->top, ui::scale(pal::kGold, 1.28f)));
    EXPECT_TRUE(sans_centred(pal::kMuted, "L1 10.0.0.1:5998 rx3/0KB", 640, 490, 11));
    EXPECT_TRUE(sans_centred(pal::kMuted, "build 20261001-260000", 640, 508, 11));
    // Three panels: the border, the main panel and the stage bar's frame.
    EXPECT_EQ(ui->panels.size(), 3u);
}

TEST_F(Overlay, StepCounterAndStageBarEnds) {
    // Stage 0 reads Step 1, while stages 3 and 10 read as they are.
    draw(running(0, 0));
    EXPECT_TRUE(sans_centred(pal::kMuted, "Step 1 of 10", 640, 318, 13));
    EXPECT_FALSE(test::quad_at(*ui, ui->base_verts, 400, 344, 0, 16)) << "stage 0: empty bar";
    const auto empty = ui->base_verts.size();
    draw(running(10, 0));
    EXPECT_TRUE(sans_centred(pal::kMuted, "Step 10 of 10", 640, 318, 13));
    // Stage 10 adds vertices that stage 0 does not, because an empty bar draws no zero-width fill
    // quad.
    EXPECT_GT(ui->base_verts.size(), empty);
    EXPECT_TRUE(test::quad_at(*ui, ui->base_verts, 400, 344, 480, 16)) << "stage 10: full bar";
}

TEST_F(Overlay, WaitingLineFromFourSeconds) {
    draw(running(2, 3.9f));
    EXPECT_FALSE(sans_centred(kAmber, "waiting for a response\xE2\x80\xA6 4s", 640, 380, 13));
    // The vertex count at 3.9 s is compared with the count at 0 s. Equal counts mean no waiting
    // line was drawn below four seconds.
    const auto quiet = ui->fg_verts.size();
    draw(running(2, 0.0f));
    EXPECT_EQ(ui->fg_verts.size(), quiet) << "nothing amber at 3.9 s";
    draw(running(2, 4.0f));
    EXPECT_TRUE(sans_centred(kAmber, "waiting for a response\xE2\x80\xA6 4s", 640, 380, 13));
    draw(running(2, 12.6f));
    // 12.6 s prints as 13s.
    EXPECT_TRUE(sans_centred(kAmber, "waiting for a response\xE2\x80\xA6 13s", 640, 380, 13));
}

TEST_F(Overlay, FragmentBarPushesTheWaitingLineDown) {
    auto p = running(8, 5.0f);
    // A zero-byte fragment still draws the bar frame at 378, with no fill, and prints 0%. The
    // waiting line moves down from 380 to 422 to make room.
    p.fragment = connect::FragmentProgress{0, 0};
    draw(p);
    EXPECT_TRUE(has_panel(*ui, 398, 378, 484, 16));
    EXPECT_FALSE(test::quad_at(*ui, ui->base_verts, 400, 380, 0, 12));
    EXPECT_TRUE(sans_centred(pal::kMuted, "character data  0 / 0 bytes  (0%)", 640, 398, 12));
    EXPECT_TRUE(sans_centred(kAmber, "waiting for a response\xE2\x80\xA6 5s", 640, 422, 13));

    p.fragment = connect::FragmentProgress{1500, 4000};
    draw(p);
    // 1500 / 4000 is 37.5%, printed as 38%. The fill is 0.375 * 480 = 180 wide.
    EXPECT_TRUE(sans_centred(pal::kMuted, "character data  1500 / 4000 bytes  (38%)", 640, 398, 12));
    auto fill = test::quad_at(*ui, ui->base_verts, 400, 380, 180, 12);
    ASSERT_TRUE(fill);
    EXPECT_TRUE(near(fill->top, ui::scale({0.529f, 0.808f, 0.922f, 1}, 1.28f)));
}

TEST_F(Overlay, LongFailureWrapsAndMovesTheButtonsDown) {
    const std::string message =
        "Cannot display zone 'dunmere2': the terrain file is missing. Repair the client assets before retrying. "
        "The previous zone will not be used, and the world server has been told that this zone cannot be shown "
        "on this computer until its files are back in place. Check that the assets folder beside the program "
        "holds the converted zone, then choose Retry.";
    auto p = failed(message);
    p.diagnostic = "Z2 10.0.0.3:7000 rx40/12KB";
    draw(p);
    // 496 is the 560-wide panel minus 32 on each side.
    const auto lines = screens::wrap(*ui, message, 15, 496);
    ASSERT_GT(lines.size(), 4u);
    const float n = static_cast<float>(lines.size());
    // Each wrapped line adds 22 to a base of 224. Six lines give h = 356 and y0 = (720 - 356) / 2
    // = 182.
    const float h = 22 * n + 224, y0 = (720 - h) / 2;
    EXPECT_TRUE(has_panel(*ui, 360, y0, 560, h));
    EXPECT_TRUE(has_panel(*ui, 355, y0 - 5, 570, h + 10));
    EXPECT_TRUE(serif_centred({0.882f, 0.29f, 0.247f, 1}, "Connection failed", 640, y0 + 84, 22));
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_LE(ui->measure(lines[i], 15), 496.0f);
        EXPECT_TRUE(sans_centred(pal::kCream, lines[i], 640, y0 + 124 + 22.0f * static_cast<float>(i), 15)) << i;
        // Joining the lines with single spaces must reproduce the message, so the wrap drops no
        // words.
        joined += (i ? " " : "") + lines[i];
    }
    EXPECT_EQ(joined, message);
    // Retry and Back to login 72 pixels above the bottom edge, drawn as the standard buttons.
    const float by = y0 + h - 72;
    EXPECT_TRUE(has_panel(*ui, 470, by, 160, 40));
    EXPECT_TRUE(has_panel(*ui, 650, by, 160, 40));
    EXPECT_TRUE(sans_centred(pal::kGold, "Retry", 550, by + 13, 14));
    EXPECT_TRUE(sans_centred(pal::kCream, "Back to login", 730, by + 13, 14));
    // The diagnostic and the code-and-build line sit 26 and 12 above the panel's bottom edge.
    EXPECT_TRUE(sans_centred(pal::kMuted, "Z2 10.0.0.3:7000 rx40/12KB", 640, y0 + h - 26, 11));
    EXPECT_TRUE(sans_centred(pal::kMuted, "E-A1 \xC2\xB7 build 20261001-260000", 640, y0 + h - 12, 11));
}

TEST_F(Overlay, ShortOrMissingFailureKeepsTheMinimumHeight) {
    draw(failed(std::nullopt));
    // With one line, 22 + 224 = 246 is below the minimum, so the panel stays 320 high at y 200.
    EXPECT_TRUE(has_panel(*ui, 360, 200, 560, 320));
    EXPECT_TRUE(sans_centred(pal::kCream, "Unknown error.", 640, 324, 15));
    // 200 + 320 - 72 = 448.
    EXPECT_TRUE(has_panel(*ui, 470, 448, 160, 40));
    // A narrow surface: the panel is 60 pixels narrower than it, still centred.
    draw(failed("Timed out."), 600, 480);
    // (600 - 540) / 2 = 30 and (480 - 320) / 2 = 80. The message is at 80 + 124 = 204.
    EXPECT_TRUE(has_panel(*ui, 30, 80, 540, 320));
    EXPECT_TRUE(sans_centred(pal::kCream, "Timed out.", 300, 204, 15));
}

TEST_F(Overlay, Clicks) {
    struct Case {
        const char* name;
        bool is_failed;
        std::array<float, 2> click;
        ConnectChoice want;
    };
    // Failed with a short message: H = 320, y0 = 200, buttons from y = 448 to 488.
    const Case cases[] = {
        {"Retry", true, {471, 449}, ConnectChoice::Retry},
        {"Back to login, bottom-right corner", true, {810, 488}, ConnectChoice::BackToLogin},
        {"between the buttons", true, {640, 460}, ConnectChoice::None},
        {"running: where Retry would be", false, {471, 449}, ConnectChoice::None},
        {"running: where Back would be", false, {700, 460}, ConnectChoice::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui->begin(1280, 720);
        ui->pointer().left_click = c.click;
        EXPECT_EQ(screens::connecting(*ui, c.is_failed ? failed("Timed out.") : running(4, 9), kBuild, 1280, 720),
                  c.want);
        // A button that answers consumes left_click. A click that nothing answers is left set.
        EXPECT_EQ(ui->pointer().left_click.has_value(), c.want == ConnectChoice::None);
    }
}

}  // namespace
