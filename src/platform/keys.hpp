// Physical keys, named by the code values of the W3C UI Events keyboard standard ("KeyA",
// "ArrowUp", "Numpad8"). Between the window layer and the game a key travels as one byte: its
// index in `kKeyNames`, which lists the codes in the order of the standard's tables; 255 is a key
// the window system cannot identify. Labels for bindings and chords are the settings' business;
// this header only names the keys and maps the window library's scancodes onto them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ov::keys {

using Code = std::uint8_t;
inline constexpr Code kUnidentified = 255;

inline constexpr std::array<std::string_view, 194> kKeyNames = {
    // Writing system keys.
    "Backquote", "Backslash", "BracketLeft", "BracketRight", "Comma",                                    // 0
    "Digit0", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9",  // 5
    "Equal", "IntlBackslash", "IntlRo", "IntlYen",                                                       // 15
    "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI", "KeyJ", "KeyK", "KeyL",      // 19
    "KeyM", "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX",      // 31
    "KeyY", "KeyZ", "Minus", "Period", "Quote", "Semicolon", "Slash",                                    // 43
    // Functional keys.
    "AltLeft", "AltRight", "Backspace", "CapsLock", "ContextMenu", "ControlLeft", "ControlRight",  // 50
    "Enter", "SuperLeft", "SuperRight", "ShiftLeft", "ShiftRight", "Space", "Tab",                 // 57
    "Convert", "KanaMode", "Lang1", "Lang2", "Lang3", "Lang4", "Lang5", "NonConvert",              // 64
    // Control pad and arrow pad.
    "Delete", "End", "Help", "Home", "Insert", "PageDown", "PageUp",  // 72
    "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp",                // 79
    // Numpad.
    "NumLock", "Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4", "Numpad5", "Numpad6", "Numpad7",  // 83
    "Numpad8", "Numpad9", "NumpadAdd", "NumpadBackspace", "NumpadClear", "NumpadClearEntry",            // 92
    "NumpadComma", "NumpadDecimal", "NumpadDivide", "NumpadEnter", "NumpadEqual", "NumpadHash",         // 98
    "NumpadMemoryAdd", "NumpadMemoryClear", "NumpadMemoryRecall", "NumpadMemoryStore",                  // 104
    "NumpadMemorySubtract", "NumpadMultiply", "NumpadParenLeft", "NumpadParenRight", "NumpadStar",      // 108
    "NumpadSubtract",                                                                                   // 113
    // Function section.
    "Escape", "Fn", "FnLock", "PrintScreen", "ScrollLock", "Pause",  // 114
    // Media keys.
    "BrowserBack", "BrowserFavorites", "BrowserForward", "BrowserHome", "BrowserRefresh",           // 120
    "BrowserSearch", "BrowserStop", "Eject", "LaunchApp1", "LaunchApp2", "LaunchMail",              // 125
    "MediaPlayPause", "MediaSelect", "MediaStop", "MediaTrackNext", "MediaTrackPrevious", "Power",  // 131
    "Sleep", "AudioVolumeDown", "AudioVolumeMute", "AudioVolumeUp", "WakeUp",                       // 137
    // Legacy and non-standard keys.
    "Meta", "Hyper", "Turbo", "Abort", "Resume", "Suspend", "Again", "Copy", "Cut", "Find", "Open",  // 142
    "Paste", "Props", "Select", "Undo", "Hiragana", "Katakana",                                      // 153
    // F1 .. F35.
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12", "F13", "F14", "F15",    // 159
    "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24", "F25", "F26", "F27", "F28", "F29",  // 174
    "F30", "F31", "F32", "F33", "F34", "F35",                                                          // 188
};

/// The standard's name of a key code; empty for 255 and for codes past the table.
constexpr std::string_view name(Code code) { return code < kKeyNames.size() ? kKeyNames[code] : std::string_view{}; }

/// The key code of a standard name, if the table has it.
constexpr std::optional<Code> from_name(std::string_view n) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i)
        if (kKeyNames[i] == n) return static_cast<Code>(i);
    return std::nullopt;
}

// The keys the window event handler tests by code.
inline constexpr Code kEnter = 57;
inline constexpr Code kTab = 63;
inline constexpr Code kArrowDown = 79;
inline constexpr Code kArrowLeft = 80;
inline constexpr Code kArrowRight = 81;
inline constexpr Code kArrowUp = 82;
inline constexpr Code kNumpadEnter = 101;
inline constexpr Code kEscape = 114;
inline constexpr Code kF11 = 169;

/// The key code of one of the window library's USB-HID scancodes; 255 for a scancode without a
/// standard key.
Code from_scancode(int scancode);

}  // namespace ov::keys
