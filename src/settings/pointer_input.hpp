// What the player's hands are doing right now: the modifier keys and the keyboard state derived
// from them, the pointer with the clicks that wait for the next frame, the presses that may still
// become clicks in the world, the wheel and the capture flags.
//
// The window event handler writes it; the interface renderer reads and takes the clicks of the
// one `Pointer` here (it is bound to the renderer for each frame, never copied); the frame reads
// the world click and the wheel. This module knows nothing of windows, the interface or the world.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "settings/character_actions.hpp"
#include "settings/input.hpp"

namespace ov::input {

/// The pointer as the interface sees it: its position and the clicks not yet taken by a widget.
/// A click lives until the end of the next presented frame, taken or not.
struct Pointer {
    std::array<float, 2> position{};
    std::optional<std::array<float, 2>> left_click;
    std::optional<std::array<float, 2>> right_click;

    void clear_clicks() {
        left_click.reset();
        right_click.reset();
    }
};

/// A press that may turn into a click in the world.
struct Press {
    bool over_world = false;
    std::array<float, 2> position{};
    double distance = 0.0;  ///< pixels dragged since the press; infinite once it can no longer click
};

enum class ClickKind : std::uint8_t { Left = 0, Right = 1, None = 2 };

/// A click in the world waiting for the frame to pick what is under it.
struct WorldClick {
    std::array<float, 2> position{};
    ClickKind kind = ClickKind::None;
};

/// A left press on a hot-bar source that is not yet a click or a drag.
struct HotPress {
    hotbar::Source source;
    std::array<float, 2> position{};
    double at_s = 0.0;  ///< client-clock seconds
};

/// The wheel's accumulated lines stay within this magnitude.
inline constexpr float kWheelLinesLimit = 32767.0f;

struct PointerInput {
    std::uint32_t modifier_bits = 0;  ///< the window layer's modifier state
    Keys keys;                        ///< held keys and the movement flags derived from them
    Pointer pointer;                  ///< the one pointer, shared with the interface renderer
    bool cursor_captured = false;     ///< the pointer is hidden and held (mouse look)
    bool mouse_look = false;          ///< mouse look is toggled on
    bool left_held = false;
    bool right_held = false;
    Press left_press;
    Press right_press;
    WorldClick world_click;
    std::optional<HotPress> hot_press;       ///< a press on a hot-bar source
    std::optional<hotbar::Source> hot_drag;  ///< the button being carried
    float wheel_lines = 0.0f;                ///< kept within +-kWheelLinesLimit

    Modifiers modifiers() const { return Modifiers::from_bits(modifier_bits); }

    /// A modifier change: the movement flags depend on the modifiers, so they are derived again.
    void set_modifiers(std::uint32_t bits, const settings::Keybinds& binds);

    /// Drops every press and held button, the hot-bar press and drag, the pending world click and
    /// mouse look (capture follows on the next sync). Interface clicks are not touched.
    void cancel();

    /// Adds wheel steps, in lines; a step that is not finite is ignored.
    void add_wheel(float lines);

    /// The window lost the keyboard: no press goes on and no modifier counts as down.
    void focus_lost();
};

}  // namespace ov::input
