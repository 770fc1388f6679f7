// What the options window does with the keyboard and with its own clicks: moving through the
// tabs and the rows of a tab, stepping the selected row, starting the capture of a key binding.
// The capture itself (the next key becomes the binding) is the key dispatch's; the window's
// drawing is the game windows'. Changes live in the settings until the window closes.
//
// A change of the camera-distance row moves the wheel camera too, unless observing; the camera
// is the application's, so these functions only report such a change.
#pragma once

#include <cstdint>

#include "platform/keys.hpp"
#include "ui/options_action.hpp"

namespace ov::settings {
struct Settings;
}
namespace ov::ui {
struct Interface;
}

namespace ov::options_input {

/// A key press in the open options window (no binding being captured, not the options key).
/// Physical keys whatever the bindings: Down or S and Up or W move through the tab's positions
/// (wrapping), Left or A and Right or D step the selected row (tabs 0..3), Enter or NumpadEnter
/// starts the capture of the selected binding (tab 4), Tab goes to the next tab. True when the
/// camera-distance row changed.
bool on_key(ui::Interface& ui, settings::Settings& settings, keys::Code code);

/// The next tab (the first after the last) at its first position.
void next_tab(ui::Interface& ui);

/// A tab chosen with the pointer: its first position, no drag, no capture.
void choose_tab(ui::Interface& ui, std::uint8_t tab);
/// A position of the current tab chosen with the pointer; on the bindings tab the capture of that
/// binding starts. Positions past the tab are ignored.
void choose_row(ui::Interface& ui, std::uint8_t position);
/// A click on the toggle of the current tab's position: it flips and becomes the selected row.
void click_toggle(ui::Interface& ui, settings::Settings& settings, std::uint8_t position);
/// A drag of the slider of the current tab's position to `fraction`: the row is set from it,
/// remembered as dragged and selected. True when it is the camera-distance row.
bool drag_slider(ui::Interface& ui, settings::Settings& settings, std::uint8_t position, float fraction);
/// A preset button: every binding replaced by the defaults (0) or the WASD layout (1), no capture.
void use_key_preset(ui::Interface& ui, settings::Settings& settings, std::uint8_t preset);

/// What the caller still owes after a click or drag of the window.
struct AfterPointer {
    bool camera_distance = false;    ///< the camera-distance row changed: move the wheel camera
    bool bindings_replaced = false;  ///< a preset replaced the bindings: drop transient input, save now
};
/// Applies what the options window returned this frame (through the helpers above). Toggles and
/// sliders change the live settings only: they are saved when the window closes.
AfterPointer apply(ui::Interface& ui, settings::Settings& settings, const screens::OptionsAction& action);

}  // namespace ov::options_input
