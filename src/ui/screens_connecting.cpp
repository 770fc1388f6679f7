/*
 * Draws one frame of the connection overlay from a `connect::Progress`. It paints an opaque
 * backdrop, then a centred panel whose height follows the wrapped failure text, then one of two
 * views. The failure view shows the label, the error lines, Retry and Back to login buttons and a
 * code footer. The running view shows a ten-step bar, an optional character-data bar and a waiting
 * notice. Clicks are resolved by the widgets while they draw, so the returned choice reflects this
 * frame's click only.
 */
#include "ui/screens_connecting.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/screens_widgets.hpp"
#include "ui/ui.hpp"

namespace ov::screens {

using namespace palette;

namespace {

// Alpha 1, so the full-surface rect drawn with it hides whatever the layer held before; it also
// fills the bar frames.
constexpr ui::Color kConnectingBackdrop{0.02f, 0.02f, 0.03f, 1.0f};
constexpr ui::Color kBarFrame = kBronze;
constexpr ui::Color kTrack{0.1f, 0.1f, 0.13f, 0.92f};

}  // namespace

ConnectChoice connecting(ui::UiRenderer& ui, const connect::Progress& progress, std::string_view build_id, float w,
                         float h) {
    ui.rect(kConnectingBackdrop, 0.0f, 0.0f, w, h);
    // The panel is 560 wide on wide surfaces and keeps 30 pixels each side on narrow ones: w =
    // 1280 gives 560, w = 400 gives 340.
    const float c = std::min(w - 60.0f, 560.0f);

    // The panel grows with the error text: 22 pixels a line beyond four lines.
    std::vector<std::string> lines;
    // Lines are wrapped only on failure, 64 pixels narrower than the panel, so a running
    // connection keeps `lines` empty and the 320 minimum.
    if (progress.failed)
        lines = wrap(ui, progress.failure ? std::string_view(*progress.failure) : "Unknown error.", 15.0f, c - 64.0f);
    // Worked: 3 lines give 290, raised to 320; 6 lines give 132 + 224 = 356.
    const float panel_h = std::max(22.0f * static_cast<float>(lines.size()) + 224.0f, 320.0f);
    const float x0 = (w - c) / 2.0f, y0 = (h - panel_h) / 2.0f;
    const float cx = x0 + c / 2.0f;

    // The gold outer frame extends 5 pixels beyond the inner panel on every side.
    ui.panel({0.1f, 0.09f, 0.05f, 0.98f}, kGold, x0 - 5.0f, y0 - 5.0f, c + 10.0f, panel_h + 10.0f);
    ui.panel({0.04f, 0.05f, 0.08f, 0.98f}, kDimEdge, x0, y0, c, panel_h);
    serif_centered(ui, kGold, "Entering Tirvalen", cx, y0 + 24.0f, 26.0f);
    // The rule is 90 pixels narrower than the panel and centred on cx, leaving 45 pixels at each
    // end.
    const float half = (c - 90.0f) / 2.0f;
    gold_rule(ui, cx - half, y0 + 62.0f, c - 90.0f);

    if (progress.failed) {
        serif_centered(ui, {0.882f, 0.29f, 0.247f, 1.0f}, progress.label, cx, y0 + 84.0f, 22.0f);
        for (std::size_t i = 0; i < lines.size(); ++i)
            ui.text_centered(kCream, lines[i], cx, y0 + 124.0f + 22.0f * static_cast<float>(i), 15.0f);
        // Retry is tested first, then Back; at most one takes the click.
        const float by = y0 + panel_h - 72.0f;
        // Stays None unless one of the two buttons below takes this frame's click.
        ConnectChoice choice = ConnectChoice::None;
        if (button(ui, "Retry", true, cx - 170.0f, by, 160.0f, 40.0f)) choice = ConnectChoice::Retry;
        if (button(ui, "Back to login", false, cx + 10.0f, by, 160.0f, 40.0f)) choice = ConnectChoice::BackToLogin;
        // On failure the diagnostic sits 26 pixels above the panel bottom; the running view places
        // it at 30.
        if (progress.diagnostic) ui.text_centered(kMuted, *progress.diagnostic, cx, y0 + panel_h - 26.0f, 11.0f);
        // The footer pairs the failure code with the build id, 12 pixels above the panel bottom.
        ui.text_centered(kMuted, fmt::format("{} \xC2\xB7 build {}", progress.code, build_id), cx, y0 + panel_h - 12.0f,
                         11.0f);
        // Returning here skips the step counter and both bars.
        return choice;
    }

    serif_centered(ui, kCream, progress.label, cx, y0 + 86.0f, 22.0f);
    // The counter is fixed at ten steps.
    ui.text_centered(kMuted, fmt::format("Step {} of {}", std::max<int>(progress.stage, 1), 10), cx, y0 + 118.0f,
                     13.0f);
    // The bar shows the raw stage: stage 0 is an empty bar under "Step 1 of 10".
    ui.panel(kConnectingBackdrop, kBarFrame, x0 + 38.0f, y0 + 142.0f, c - 76.0f, 20.0f);
    // The fill fraction is the stage over ten: stage 4 fills 0.4 of the track.
    ui.bar(kTrack, kGold, x0 + 40.0f, y0 + 144.0f, c - 80.0f, 16.0f, static_cast<float>(progress.stage) / 10.0f);

    // Rows below the step bar start here and move down as blocks are drawn.
    float y = y0 + 180.0f;
    if (progress.fragment) {
        const auto [received, expected] = *progress.fragment;
        // An expected size of 0 yields an empty bar and 0% instead of a division by zero; 3000 of
        // 12000 bytes gives 0.25, shown as 25%.
        const double f = expected == 0 ? 0.0 : static_cast<double>(received) / static_cast<double>(expected);
        ui.panel(kConnectingBackdrop, kBarFrame, x0 + 38.0f, y - 2.0f, c - 76.0f, 16.0f);
        ui.bar(kTrack, {0.529f, 0.808f, 0.922f, 1.0f}, x0 + 40.0f, y, c - 80.0f, 12.0f, static_cast<float>(f));
        ui.text_centered(kMuted, fmt::format("character data  {} / {} bytes  ({:.0f}%)", received, expected, 100.0 * f),
                         cx, y + 18.0f, 12.0f);
        // Moves the waiting notice below the 42-pixel character-data block.
        y += 42.0f;
    }
    // The notice appears only once four seconds have passed, with the seconds rounded to whole
    // numbers.
    if (progress.seconds >= 4.0f)
        ui.text_centered({0.85f, 0.7f, 0.3f, 1.0f},
                         fmt::format("waiting for a response\xE2\x80\xA6 {:.0f}s", progress.seconds), cx, y, 13.0f);
    if (progress.diagnostic) ui.text_centered(kMuted, *progress.diagnostic, cx, y0 + panel_h - 30.0f, 11.0f);
    ui.text_centered(kMuted, fmt::format("build {}", build_id), cx, y0 + panel_h - 12.0f, 11.0f);
    // The running view has no buttons, so it always reports None.
    return ConnectChoice::None;
}

}  // namespace ov::screens
