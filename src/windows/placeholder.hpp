// The frame of a window whose contents are still to come: the standard window with its title and
// close box and one muted line saying so. The window stage draws it for every code whose window
// is not built yet, so each code opens something visible and closes like any other window; the
// engineer who builds the window replaces the code's entry in the stage's table.
#pragma once

#include <optional>
#include <string_view>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}

namespace ov::screens {

struct PlaceholderView {
    std::string_view title;
    float width = 420, height = 300;  ///< the window's own size, as its layout will have it
    float w = 1, h = 1;               ///< the surface
};

/// Close when the close box took the click.
std::optional<UiAction> placeholder_window(ui::UiRenderer& ui, const PlaceholderView& v);

}  // namespace ov::screens
