// The interface pass on a real device (offscreen): what the shader and the blending write into an
// sRGB target, and that a frame without drawing leaves the target alone.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>

#include "offscreen.hpp"
#include "support/isolated.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ov;

constexpr std::uint32_t kSide = 8;

std::string pixel_text(const test::Picture& p, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* c = p.at(x, y);
    return std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) + "," + std::to_string(c[3]);
}

// Whether pixel (x, y) is within one step of the expected 8-bit values.
bool near(const test::Picture& p, std::uint32_t x, std::uint32_t y, std::array<int, 4> want) {
    const std::uint8_t* c = p.at(x, y);
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(c[i]) - want[i]) > 1) return false;
    return true;
}

TEST(UiPass, ALinearColourRectIsEncodedIntoTheSrgbTarget) {
    const auto result = test::run_isolated([] {
        // Left half: linear (0.2, 0.5, 1.0); the right half keeps the black clear.
        auto px = test::render_offscreen(kSide, kSide, [](ui::UiRenderer& ui) {
            ui.rect({0.2f, 0.5f, 1.0f, 1.0f}, 0.0f, 0.0f, kSide / 2.0f, kSide);
        });
        if (!px) return px.error();
        std::string failures;
        if (!px->ui_pass) failures += "flush recorded no pass\n";
        // sRGB encoding: 0.2 -> 124, 0.5 -> 188, 1.0 -> 255.
        if (!near(*px, 1, 4, {124, 188, 255, 255})) failures += "drawn pixel " + pixel_text(*px, 1, 4) + "\n";
        if (!near(*px, 6, 4, {0, 0, 0, 255})) failures += "clear pixel " + pixel_text(*px, 6, 4) + "\n";
        if (px->gpu_errors) failures += "the device reported errors\n";
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

TEST(UiPass, HalfTransparentColourBlendsOverThePicture) {
    const auto result = test::run_isolated([] {
        // Linear white at alpha 0.5 over linear black gives linear 0.5, encoded as 188.
        auto px = test::render_offscreen(kSide, kSide, [](ui::UiRenderer& ui) {
            ui.rect({1.0f, 1.0f, 1.0f, 0.5f}, 0.0f, 0.0f, kSide, kSide);
        });
        if (!px) return px.error();
        return near(*px, 3, 3, {188, 188, 188, 255}) ? std::string() : "blended pixel " + pixel_text(*px, 3, 3);
    });
    EXPECT_TRUE(result.passed) << result.report;
}

TEST(UiPass, AFrameWithoutDrawingRecordsNoPassAndLeavesTheTarget) {
    const auto result = test::run_isolated([] {
        // An icon of a sheet that was never loaded draws nothing either.
        auto px = test::render_offscreen(kSide, kSide, [](ui::UiRenderer& ui) { ui.item_icon(500, 0.0f, 0.0f, kSide); },
                                         {1.0, 0.0, 0.0, 1.0});
        if (!px) return px.error();
        std::string failures;
        if (px->ui_pass) failures += "a pass was recorded\n";
        for (std::uint32_t y = 0; y < kSide; ++y)
            for (std::uint32_t x = 0; x < kSide; ++x)
                if (!near(*px, x, y, {255, 0, 0, 255})) failures += "pixel " + pixel_text(*px, x, y) + "\n";
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
