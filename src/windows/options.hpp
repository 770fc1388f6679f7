// The options window: the settings panel with its five tabs (Display, Camera, Audio, Interface:
// rows of sliders and toggles; Controls: the 30 key bindings and two preset buttons) over a
// dimmed surface. Drawn in every phase while the options window is open, over the phase's
// screens and the world's interface; the frame applies what it returns in the same frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "ui/options_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::settings {
struct Settings;
}

namespace ov::screens {

struct OptionsView {
    const settings::Settings& settings;    ///< row values and key bindings, read only
    std::uint8_t tab = 0;                  ///< 0..4; 4 is Controls
    std::size_t selected = 0;              ///< a position in the tab's rows, or a binding slot on Controls
    std::optional<std::size_t> rebinding;  ///< the binding slot waiting for a key
    float pointer_x = 0, pointer_y = 0;    ///< where the pointer is (slider fraction, hovering)
    float w = 1, h = 1;                    ///< the surface
    bool button_held = false;              ///< the left button is down
    std::optional<std::uint8_t> dragging;  ///< the row id whose slider is being dragged
};

/// The window's rectangle on a surface of w x h: at most 680 x 600, 12 pixels inside each edge,
/// centred.
struct OptionsLayout {
    float x0 = 0, y0 = 0, w = 0, h = 0;
    float top = 0, bottom = 0;  ///< the content area's vertical bounds
    float tab_w = 0;            ///< the pitch of the tabs (each drawn 6 narrower)

    static OptionsLayout of(float surface_w, float surface_h);
    /// The pitch of `rows` setting rows: the content height shared out, within 21..44.
    float row_pitch(std::size_t rows) const;
    /// The pitch of the bindings' two columns of 15, at most 22.
    float binding_pitch() const;
    /// The top-left of a binding slot's text (its highlight starts 6 left and 3 up).
    std::pair<float, float> binding_origin(std::size_t slot) const;
    float binding_column_w() const { return (w - 56) / 2; }
};

/// The dim (not a window of its own), then the window titled "Options". At most one action per
/// frame: the first click taken in drawing order (tabs, rows, buttons), or the dragged slider
/// following the pointer.
OptionsAction options(ui::UiRenderer& ui, const OptionsView& v);

}  // namespace ov::screens
