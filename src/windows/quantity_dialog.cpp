/*
 * Draws the stack-quantity prompt: the item's name, the amount available, a slider, - and + around
 * the typed line, a hint or a warning, then Accept and Cancel. Everything reads the quantity
 * parsed from the prompt's line. Each control offers its action through take, which keeps the
 * first in drawing order; only the close box returns at once.
 */
#include "windows/quantity_dialog.hpp"

#include <algorithm>
#include <string>

#include "ui/stack_quantity.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

namespace {

constexpr float kTrackWidth = 316.0f;  // the slider track's width
constexpr ui::Color kQuantityField{0.045f, 0.05f, 0.065f, 1.0f};
constexpr ui::Color kTrackColor{0.1f, 0.1f, 0.13f, 0.92f};
constexpr ui::Color kWarning{1.0f, 0.5f, 0.4f, 1.0f};

}  // namespace

std::optional<UiAction> stack_quantity_window(ui::UiRenderer& ui, const QuantityView& v) {
    const stack_quantity::Request& p = v.prompt;
    const WindowBox box = WindowBox::centred(360, 226, v.w, v.h);
    const float x = box.x, y = box.y;
    if (window_with_close(ui, "Quantity", box)) return UiAction::QuantityCancel{};

    const std::optional<std::uint32_t> n = p.quantity();
    ui.text(kGold, fit_text(ui, p.name, 14, 328), x + 16, y + 42, 14);
    ui.text(kMuted, "Available: " + std::to_string(p.maximum), x + 16, y + 65, 12);

    // Slider.
    const float filled =
        n && p.maximum > 1 ? static_cast<float>(*n - 1) / static_cast<float>(p.maximum - 1) * kTrackWidth : 0.0f;
    ui.rect(kTrackColor, x + 22, y + 95, kTrackWidth, 6);
    ui.rect(kGold, x + 22, y + 95, filled, 6);
    // Once there is fill, the knob moves 4 pixels left so it centres on the fill's end; at zero it
    // starts at the track's left edge.
    ui.rect(kCream, x + 22 + filled - (filled > 0 ? 4 : 0), y + 90, 8, 16);

    std::optional<UiAction> result;
    auto take = [&result](UiAction a) {
        if (!result) result = std::move(a);
    };
    // The fraction is not clamped here, so a pointer left or right of the track gives a value
    // below 0 or above 1.
    const float fraction = (v.pointer_x - (x + 22)) / kTrackWidth;
    // A click on the track, widened by 5 pixels on each side, or a drag still held from an earlier
    // frame moves the slider.
    if (ui.clicked_in(x + 17, y + 85, 326, 30) || (v.left_held && p.slider_held))
        take(UiAction::QuantitySlider{fraction});

    // When the line does not parse, - and + count from 1.
    const std::uint32_t current = n.value_or(1);
    // At 1 the minus button stays at 1.
    if (button(ui, "-", false, x + 22, y + 122, 36, 28))
        take(UiAction::QuantityTyped{std::max<std::uint32_t>(current - 1, 1)});
    ui.panel(kQuantityField, kGold, x + 68, y + 122, 224, 28);
    ui.text(kCream, p.line.visible(18), x + 77, y + 128, 14);
    // The plus button stops at the maximum.
    if (button(ui, "+", false, x + 302, y + 122, 36, 28))
        take(UiAction::QuantityTyped{std::min(current + 1, p.maximum)});

    if (n)
        ui.text(kMuted, "Type an amount. Enter accepts; Escape cancels.", x + 22, y + 158, 12);
    else
        ui.text(kWarning, "Enter a number from 1 to " + std::to_string(p.maximum) + ".", x + 22, y + 158, 12);

    // Accept is drawn only when the line parses to a valid amount.
    if (n && button(ui, "Accept", false, x + 22, y + 185, 145, 28)) take(UiAction::QuantityAccept{});
    if (button(ui, "Cancel", false, x + 193, y + 185, 145, 28)) take(UiAction::QuantityCancel{});
    return result;
}

}  // namespace ov::screens
