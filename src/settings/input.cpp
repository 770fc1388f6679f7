/*
 * Turns key codes into labels and chord strings, and derives the movement and jump flags from the
 * set of held keys. `event` updates the held set, latches jump when a press matches the jump
 * binding, stops autorun on forward or back, and then `refresh` recomputes every flag from the
 * held keys and the current modifiers. `consume_jump` drops the latch once the jump is used.
 */
#include "settings/input.hpp"

#include <array>
#include <utility>

#include "settings/keybinds.hpp"

namespace ov::input {
namespace {

// Every key with a label; any other key has none.
constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
    {"Backquote", "`"},
    {"Backslash", "\\"},
    {"BracketLeft", "["},
    {"BracketRight", "]"},
    {"Digit0", "0"},
    {"Digit1", "1"},
    {"Digit2", "2"},
    {"Digit3", "3"},
    {"Digit4", "4"},
    {"Digit5", "5"},
    {"Digit6", "6"},
    {"Digit7", "7"},
    {"Digit8", "8"},
    {"Digit9", "9"},
    {"Equal", "="},
    {"Minus", "-"},
    {"Slash", "/"},
    {"KeyA", "A"},
    {"KeyB", "B"},
    {"KeyC", "C"},
    {"KeyD", "D"},
    {"KeyE", "E"},
    {"KeyF", "F"},
    {"KeyG", "G"},
    {"KeyH", "H"},
    {"KeyI", "I"},
    {"KeyJ", "J"},
    {"KeyK", "K"},
    {"KeyL", "L"},
    {"KeyM", "M"},
    {"KeyN", "N"},
    {"KeyO", "O"},
    {"KeyP", "P"},
    {"KeyQ", "Q"},
    {"KeyR", "R"},
    {"KeyS", "S"},
    {"KeyT", "T"},
    {"KeyU", "U"},
    {"KeyV", "V"},
    {"KeyW", "W"},
    {"KeyX", "X"},
    {"KeyY", "Y"},
    {"KeyZ", "Z"},
    {"ShiftLeft", "Shift"},
    {"ShiftRight", "Shift"},
    {"Space", "Space"},
    {"Tab", "Tab"},
    {"Delete", "Delete"},
    {"End", "End"},
    {"Home", "Home"},
    {"Insert", "Insert"},
    {"PageDown", "PageDown"},
    {"PageUp", "PageUp"},
    {"ArrowDown", "Down"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"ArrowUp", "Up"},
    {"NumLock", "NumLock"},
    {"ScrollLock", "ScrollLock"},
    {"Numpad0", "Num0"},
    {"Numpad1", "Num1"},
    {"Numpad2", "Num2"},
    {"Numpad3", "Num3"},
    {"Numpad4", "Num4"},
    {"Numpad5", "Num5"},
    {"Numpad6", "Num6"},
    {"Numpad7", "Num7"},
    {"Numpad8", "Num8"},
    {"Numpad9", "Num9"},
    {"F1", "F1"},
    {"F2", "F2"},
    {"F3", "F3"},
    {"F4", "F4"},
    {"F5", "F5"},
    {"F6", "F6"},
    {"F7", "F7"},
    {"F8", "F8"},
    {"F9", "F9"},
    {"F10", "F10"},
    {"F12", "F12"},
};

// A movement flag: its binding, and two keys that also work while no modifier at all is down.
struct Movement {
    // The `Keys` flag that `refresh` writes for this movement.
    bool Keys::*flag;
    std::string settings::Keybinds::*binding;
    // Empty for the strafes; `any_held_matches` skips the fallback when the first entry is empty.
    std::string_view fallback[2];
};

constexpr Movement kMovements[] = {
    {&Keys::forward, &settings::Keybinds::forward, {"ArrowUp", "Numpad8"}},
    {&Keys::back, &settings::Keybinds::back, {"ArrowDown", "Numpad2"}},
    {&Keys::turn_left, &settings::Keybinds::turn_left, {"ArrowLeft", "Numpad4"}},
    {&Keys::turn_right, &settings::Keybinds::turn_right, {"ArrowRight", "Numpad6"}},
    {&Keys::strafe_left, &settings::Keybinds::strafe_left, {}},
    {&Keys::strafe_right, &settings::Keybinds::strafe_right, {}},
};

// An empty binding never matches, and neither does a key without a label, whose chord is empty.
bool chord_is(std::string_view code, Modifiers mods, const std::string& binding) {
    return !binding.empty() && chord(code, mods) == binding;
}

// The current modifiers are applied to every held key, not the ones down when that key was
// pressed, so pressing Ctrl can stop a movement whose key is still held.
bool any_held_matches(const Keys& keys, const std::string& binding, const std::string_view (&fallback)[2],
                      Modifiers mods) {
    for (const auto& code : keys.held_keys) {
        const bool by_fallback = !mods.any() && !fallback[0].empty() && (code == fallback[0] || code == fallback[1]);
        if (by_fallback || chord_is(code, mods, binding)) return true;
    }
    return false;
}

}  // namespace

std::string_view label(std::string_view code) {
    for (const auto& [key, text] : kLabels) {
        if (key == code) return text;
    }
    return {};
}

// Example: KeyW with Control and Shift gives "Ctrl+Shift+W"; a Shift key with Shift down gives
// plain "Shift".
std::string chord(std::string_view code, Modifiers mods) {
    const std::string_view name = label(code);
    if (name.empty()) return {};
    std::string out;
    if (mods.control) out += "Ctrl+";
    if (mods.alt) out += "Alt+";
    if (mods.shift && name != "Shift") out += "Shift+";
    out += name;
    return out;
}

void Keys::event(std::string_view code, bool pressed, const settings::Keybinds& binds, Modifiers mods) {
    if (pressed) {
        held_keys.emplace(code);
        // The latch keeps `jump` true after the key is released, so a press that ends before the
        // jump is consumed still counts.
        if (chord_is(code, mods, binds.jump)) jump_latch = true;
        // Forward and back stop autorun whatever the modifiers; a release never does.
        const bool forward_key = code == "ArrowUp" || code == "Numpad8" || chord_is(code, mods, binds.forward);
        const bool back_key = code == "ArrowDown" || code == "Numpad2" || chord_is(code, mods, binds.back);
        if (forward_key || back_key) autorun = false;
    } else if (auto it = held_keys.find(code); it != held_keys.end()) {
        held_keys.erase(it);
    }
    refresh(binds, mods);
}

void Keys::refresh(const settings::Keybinds& binds, Modifiers mods) {
    for (const auto& m : kMovements) this->*m.flag = any_held_matches(*this, binds.*m.binding, m.fallback, mods);
    constexpr std::string_view none[2] = {};
    // Jump has no fallback keys, so only its binding or the latch sets it.
    jump = jump_latch || any_held_matches(*this, binds.jump, none, mods);
}

void Keys::consume_jump(const settings::Keybinds& binds, Modifiers mods) {
    jump_latch = false;
    refresh(binds, mods);
}

bool Keys::held(std::string_view code) const { return held_keys.find(code) != held_keys.end(); }

// Everything except the `run` toggle returns to its default, including held keys, autorun and the
// jump latch.
void Keys::clear() {
    const bool keep_run = run;
    *this = Keys{};
    run = keep_run;
}

// Clears again on each call while loading and returns the flag, so the caller can skip input for
// that frame.
bool Keys::block_while_loading(bool loading) {
    if (loading) clear();
    return loading;
}

}  // namespace ov::input
