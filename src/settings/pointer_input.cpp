/*
 * Carries out the PointerInput changes that touch several fields. A modifier change derives the
 * movement flags again through Keys::refresh, because bindings are matched as chords that include
 * the modifiers.
 */
#include "settings/pointer_input.hpp"

#include <algorithm>
#include <cmath>

#include "settings/keybinds.hpp"

namespace ov::input {

void PointerInput::set_modifiers(std::uint32_t bits, const settings::Keybinds& binds) {
    modifier_bits = bits;
    keys.refresh(binds, modifiers());
}

void PointerInput::cancel() {
    left_held = false;
    right_held = false;
    left_press.over_world = false;
    right_press.over_world = false;
    world_click.kind = ClickKind::None;
    hot_press.reset();
    hot_drag.reset();
    mouse_look = false;
}

void PointerInput::add_wheel(float lines) {
    if (!std::isfinite(lines)) return;
    // The sum is clamped, so a long burst of scrolling stays bounded; 32760 + 10 gives 32767.
    wheel_lines = std::clamp(lines + wheel_lines, -kWheelLinesLimit, kWheelLinesLimit);
}

void PointerInput::focus_lost() {
    cancel();
    // Runs after cancel, so no modifier counts as down from here on.
    modifier_bits = 0;
}

}  // namespace ov::input
