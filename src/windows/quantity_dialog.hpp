// The quantity dialog: how many items to take from a stack, by typing, by the slider, or with
// "-" and "+". Drawn over everything while the quantity prompt exists; the frame dims the surface
// under it and applies what it returns at once.
#pragma once

#include <optional>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::stack_quantity {
struct Request;
}

namespace ov::screens {

struct QuantityView {
    const stack_quantity::Request& prompt;
    bool left_held = false;  ///< the left button is down (a slider drag follows the pointer)
    float pointer_x = 0;
    float w = 1, h = 1;
};

/// 360 x 226, centred, titled "Quantity". QuantityTyped from "-" and "+", QuantitySlider from the
/// slider, QuantityAccept (only while the typed amount is valid), QuantityCancel from "X" and
/// "Cancel".
std::optional<UiAction> stack_quantity_window(ui::UiRenderer& ui, const QuantityView& v);

}  // namespace ov::screens
