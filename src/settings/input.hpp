// Keyboard state for world movement, and the chord text that key bindings are stored and matched
// as ("Ctrl+R", "Alt+O", "Num8").
//
// Keys are physical positions named by their W3C UI Events code values ("KeyA", "Digit1",
// "ArrowUp", "Numpad8", "ShiftLeft"); the window layer translates its own key identities into
// these names and never passes a key it cannot identify. This module knows nothing of the window.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace ov::settings {
struct Keybinds;
}

namespace ov::input {

/// The modifier keys down at one moment. A chord uses Control, Alt and Shift; Super adds nothing
/// to a chord but still counts as "a modifier is down".
struct Modifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool super = false;

    bool any() const { return shift || control || alt || super; }

    /// Bits of the window layer's modifier state.
    static constexpr std::uint32_t kShiftBit = 0x4;
    static constexpr std::uint32_t kControlBit = 0x20;
    static constexpr std::uint32_t kAltBit = 0x100;
    static constexpr std::uint32_t kSuperBit = 0x800;
    static Modifiers from_bits(std::uint32_t bits) {
        return {(bits & kShiftBit) != 0, (bits & kControlBit) != 0, (bits & kAltBit) != 0, (bits & kSuperBit) != 0};
    }
};

/// The fixed label of a key ("A", "Num8", "Up", "Shift"), or the empty text for a key that has
/// none (Escape, Enter, F11, the Control and Alt keys ...) and so can be neither bound nor matched.
std::string_view label(std::string_view code);

/// The chord text of a key under a modifier state: "Ctrl+", "Alt+", "Shift+" in that order, then
/// the label ("Shift" itself takes no "Shift+"). Empty when the key has no label.
std::string chord(std::string_view code, Modifiers mods);

/// The held keys and the movement flags derived from them and from the bindings.
///
/// The seven derived flags (forward .. strafe_right, jump) are recomputed on every key event,
/// modifier change and consume_jump; run and autorun are toggles the key dispatcher sets.
struct Keys {
    std::set<std::string, std::less<>> held_keys;
    bool forward = false;
    bool back = false;
    bool turn_left = false;
    bool turn_right = false;
    bool strafe_left = false;
    bool strafe_right = false;
    bool run = true;          ///< run instead of walk; a toggle
    bool jump = false;        ///< the jump binding is held, or a press is still pending
    bool autorun = false;     ///< keep moving forward; a toggle, cleared by a forward or back press
    bool jump_latch = false;  ///< a jump press not yet consumed by the movement step

    /// One key press or release, then a refresh. A forward or back press stops autorun.
    void event(std::string_view code, bool pressed, const settings::Keybinds& binds, Modifiers mods);
    /// Recomputes the derived flags (also called when only the modifiers changed).
    void refresh(const settings::Keybinds& binds, Modifiers mods);
    /// The movement step started the jump: the pending press is used up.
    void consume_jump(const settings::Keybinds& binds, Modifiers mods);
    /// Whether a key is down (for the camera keys, which have no bindings).
    bool held(std::string_view code) const;
    /// Back to no keys and no movement; `run` keeps its value. A key still down after this no
    /// longer moves the player until it is pressed again.
    void clear();
    /// clear() and true while loading; otherwise nothing and false.
    bool block_while_loading(bool loading);
};

}  // namespace ov::input
