// A picture of the whole in-world HUD at 1280 x 720 over the demo icon sheets, drawn from a
// filled session on the GPU into an offscreen target and kept in the build tree
// (artefacts/hud.png): every panel must put its marks where the layout says.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "frame/hud_stage.hpp"
#include "offscreen.hpp"
#include "support/hud_fixture.hpp"
#include "support/isolated.hpp"
#include "support/temp_dir.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ov;

/// Pixels of a rectangle with any channel above `threshold`.
int bright(const test::Picture& p, std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h,
           int threshold) {
    int n = 0;
    for (std::uint32_t y = y0; y < y0 + h && y < p.height; ++y)
        for (std::uint32_t x = x0; x < x0 + w && x < p.width; ++x) {
            const std::uint8_t* px = p.at(x, y);
            n += std::max({px[0], px[1], px[2]}) > threshold;
        }
    return n;
}

TEST(HudScreenshot, EveryPanelDrawsWhereTheLayoutSays) {
    test::TempDir assets("ov-hud-assets");
    const std::string cmd = std::string("'") + OV_DEMO_CONTENT_TOOL + "' '" + assets.path().string() + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    const auto result = test::run_isolated([&] {
        const test::HudFixture fixture;
        frame::HudInputs in = fixture.inputs(1280, 720);
        in.open_window = frame::kMapWindow;
        auto picture = test::render_offscreen(
            1280, 720,
            [&](ui::UiRenderer& ui) {
                frame::draw_hud(ui, in);
                frame::draw_target_frame(ui, in.session, 1280, std::nullopt);
                frame::draw_map(ui, in.session, in.zone_label, {0, 0}, in.heading, 1280, 720);
            },
            {0.05, 0.07, 0.09, 1.0}, assets.path().string());
        if (!picture) return "offscreen rendering: " + picture.error();
        std::string failures;
        if (!picture->write_png(test::artefact_path("hud.png"))) failures += "png not written\n";
        if (picture->gpu_errors) failures += "GPU errors\n";
        struct Region {
            const char* what;
            std::uint32_t x, y, w, h;
            int min;
            int threshold = 150;  // icons of dark hues are brighter than the slots, not than text
        };
        const Region regions[] = {
            {"player name", 28, 23, 200, 22, 150},
            {"health bar", 52, 67, 236, 13, 1000},
            {"zone label", 1050, 22, 120, 20, 100},
            {"compass letters", 600, 12, 260, 16, 40},
            {"target name", 512, 42, 160, 20, 100},
            {"long buff icons", 1202, 252, 24, 24, 300, 100},
            {"short buff icons", 1140, 252, 20, 20, 200, 100},
            {"gem icons", 1236, 252, 30, 30, 400, 100},
            {"hot bar captions", 380, 677, 44, 20, 40},
            {"window button labels", 270, 628, 740, 22, 300},
            {"cast bar", 498, 623, 142, 9, 500},
            {"chat lines", 24, 475, 300, 140, 400},
            {"map entities line", 436, 545, 160, 14, 60},
        };
        for (const auto& r : regions) {
            const int n = bright(*picture, r.x, r.y, r.w, r.h, r.threshold);
            if (n < r.min) failures += std::string(r.what) + ": " + std::to_string(n) + " bright pixels\n";
        }
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
