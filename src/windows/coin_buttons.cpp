/*
 * Draws the coin amount buttons and checks whether a coin transfer fits within the coin count
 * limit.
 */
#include "windows/coin_buttons.hpp"

#include "game/coins.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

bool coin_button(ui::UiRenderer& ui, std::string_view label, bool enabled, float x, float y, float w, float h) {
    const bool hover = hovered(ui, x, y, w, h);
    if (enabled) {
        const ui::Color fill = hover ? ui::Color{0.36f, 0.30f, 0.14f, 1.0f} : ui::Color{0.24f, 0.20f, 0.10f, 1.0f};
        ui.panel(fill, palette::kGold, x, y, w, h);
    } else {
        ui.panel(hover ? window_colors::kButtonHover : window_colors::kButtonIdle, window_colors::kButtonEdge, x, y, w,
                 h);
    }
    ui.text_centered(enabled ? palette::kGold : palette::kCream, label, x + w / 2.0f, y + h / 2.0f - 7.0f, 14.0f);
    // The click is tested even when the button is disabled, but a disabled button always reports
    // false.
    return ui.clicked_in(x, y, w, h) && enabled;
}

bool coin_move_fits(std::uint32_t amount, std::uint32_t source, std::uint32_t destination) {
    // amount is checked against kMaxCount first, so kMaxCount - amount cannot wrap; example: a
    // destination at kMaxCount - 5 accepts at most 5.
    return amount > 0 && amount <= coins::kMaxCount && source >= amount && destination <= coins::kMaxCount - amount;
}

}  // namespace ov::screens
