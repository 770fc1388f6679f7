// A picture of the failed connecting overlay at 1280 x 720, drawn on the GPU into an offscreen
// target and kept in the build tree (artefacts/connecting_failed.png): its label, wrapped error,
// buttons and footer must all put text on it.
#include <gtest/gtest.h>

#include <string>

#include "offscreen.hpp"
#include "support/isolated.hpp"
#include "ui/screens_connecting.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ov;

TEST(ConnectingScreenshot, FailedOverlayShowsItsText) {
    const auto result = test::run_isolated([] {
        connect::Progress p = connect::Progress::asset_failure("dunmere2", "the terrain file is missing");
        p.diagnostic = "Z2 10.0.0.3:7000 rx40/12KB seq12 buf0 ack9";
        std::size_t lines = 0;
        auto picture = test::render_offscreen(1280, 720, [&](ui::UiRenderer& ui) {
            lines = screens::wrap(ui, *p.failure, 15, 496).size();
            screens::connecting(ui, p, "20261001-260000", 1280, 720);
        });
        if (!picture) return "offscreen rendering: " + picture.error();
        std::string failures;
        if (!picture->write_png(test::artefact_path("connecting_failed.png"))) failures += "png not written\n";

        // The panel's geometry as the layout gives it for this many error lines.
        const auto h = static_cast<std::uint32_t>(std::max(22 * lines + 224, std::size_t{320}));
        const std::uint32_t y0 = (720 - h) / 2;
        struct Region {
            const char* what;
            std::uint32_t x, y, w, h;
            int min;
        };
        const Region regions[] = {
            {"title", 500, y0 + 24, 280, 30, 150},
            {"red label", 500, y0 + 84, 280, 24, 100},
            {"first error line", 380, y0 + 124, 520, 18, 150},
            {"last error line", 380, y0 + 124 + 22 * static_cast<std::uint32_t>(lines - 1), 520, 18, 20},
            {"Retry label", 530, y0 + h - 72 + 12, 40, 16, 10},
            {"Back to login label", 690, y0 + h - 72 + 12, 80, 16, 20},
            {"footer", 520, y0 + h - 12, 240, 12, 20},
        };
        for (const auto& r : regions) {
            const int n = picture->count_red_above(r.x, r.y, r.w, r.h, 150);
            if (n < r.min) failures += std::string(r.what) + ": " + std::to_string(n) + " bright pixels\n";
        }
        // Between the error and the buttons the panel is empty.
        const int gap = picture->count_red_above(380, y0 + 124 + 22 * static_cast<std::uint32_t>(lines), 520, 6, 150);
        if (gap != 0) failures += "text below the error lines: " + std::to_string(gap) + "\n";
        if (lines < 2) failures += "the error did not wrap\n";
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
