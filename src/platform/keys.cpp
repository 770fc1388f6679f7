/*
 * Maps SDL scancodes to the one-byte key codes of keys.hpp. A lookup table sized by
 * SDL_NUM_SCANCODES is built at compile time from kScancodes by resolving each standard name
 * through from_name. from_scancode then reads that table after a range check. Scancodes with no
 * pair, and any outside the table, give kUnidentified (255).
 */
#include "platform/keys.hpp"

#include <SDL2/SDL_scancode.h>

#include <utility>

namespace ov::keys {
namespace {

// The window library's scancode for each standard key it knows; every other scancode is 255.
constexpr std::pair<SDL_Scancode, std::string_view> kScancodes[] = {
    {SDL_SCANCODE_GRAVE, "Backquote"}, {SDL_SCANCODE_BACKSLASH, "Backslash"},
    {SDL_SCANCODE_LEFTBRACKET, "BracketLeft"}, {SDL_SCANCODE_RIGHTBRACKET, "BracketRight"},
    {SDL_SCANCODE_COMMA, "Comma"},
    {SDL_SCANCODE_0, "Digit0"}, {SDL_SCANCODE_1, "Digit1"}, {SDL_SCANCODE_2, "Digit2"}, {SDL_SCANCODE_3, "Digit3"},
    {SDL_SCANCODE_4, "Digit4"}, {SDL_SCANCODE_5, "Digit5"}, {SDL_SCANCODE_6, "Digit6"}, {SDL_SCANCODE_7, "Digit7"},
    {SDL_SCANCODE_8, "Digit8"}, {SDL_SCANCODE_9, "Digit9"},
    {SDL_SCANCODE_EQUALS, "Equal"}, {SDL_SCANCODE_NONUSBACKSLASH, "IntlBackslash"},
    {SDL_SCANCODE_INTERNATIONAL1, "IntlRo"}, {SDL_SCANCODE_INTERNATIONAL3, "IntlYen"},
    {SDL_SCANCODE_A, "KeyA"}, {SDL_SCANCODE_B, "KeyB"}, {SDL_SCANCODE_C, "KeyC"}, {SDL_SCANCODE_D, "KeyD"},
    {SDL_SCANCODE_E, "KeyE"}, {SDL_SCANCODE_F, "KeyF"}, {SDL_SCANCODE_G, "KeyG"}, {SDL_SCANCODE_H, "KeyH"},
    {SDL_SCANCODE_I, "KeyI"}, {SDL_SCANCODE_J, "KeyJ"}, {SDL_SCANCODE_K, "KeyK"}, {SDL_SCANCODE_L, "KeyL"},
    {SDL_SCANCODE_M, "KeyM"}, {SDL_SCANCODE_N, "KeyN"}, {SDL_SCANCODE_O, "KeyO"}, {SDL_SCANCODE_P, "KeyP"},
    {SDL_SCANCODE_Q, "KeyQ"}, {SDL_SCANCODE_R, "KeyR"}, {SDL_SCANCODE_S, "KeyS"}, {SDL_SCANCODE_T, "KeyT"},
    {SDL_SCANCODE_U, "KeyU"}, {SDL_SCANCODE_V, "KeyV"}, {SDL_SCANCODE_W, "KeyW"}, {SDL_SCANCODE_X, "KeyX"},
    {SDL_SCANCODE_Y, "KeyY"}, {SDL_SCANCODE_Z, "KeyZ"},
    {SDL_SCANCODE_MINUS, "Minus"}, {SDL_SCANCODE_PERIOD, "Period"}, {SDL_SCANCODE_APOSTROPHE, "Quote"},
    {SDL_SCANCODE_SEMICOLON, "Semicolon"}, {SDL_SCANCODE_SLASH, "Slash"},
    {SDL_SCANCODE_LALT, "AltLeft"}, {SDL_SCANCODE_RALT, "AltRight"}, {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_CAPSLOCK, "CapsLock"}, {SDL_SCANCODE_APPLICATION, "ContextMenu"},
    {SDL_SCANCODE_LCTRL, "ControlLeft"}, {SDL_SCANCODE_RCTRL, "ControlRight"}, {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_LGUI, "SuperLeft"}, {SDL_SCANCODE_RGUI, "SuperRight"}, {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
    {SDL_SCANCODE_RSHIFT, "ShiftRight"}, {SDL_SCANCODE_SPACE, "Space"}, {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_INTERNATIONAL4, "Convert"}, {SDL_SCANCODE_INTERNATIONAL2, "KanaMode"},
    {SDL_SCANCODE_LANG1, "Lang1"}, {SDL_SCANCODE_LANG2, "Lang2"}, {SDL_SCANCODE_LANG3, "Lang3"},
    {SDL_SCANCODE_LANG4, "Lang4"}, {SDL_SCANCODE_LANG5, "Lang5"}, {SDL_SCANCODE_INTERNATIONAL5, "NonConvert"},
    {SDL_SCANCODE_DELETE, "Delete"}, {SDL_SCANCODE_END, "End"}, {SDL_SCANCODE_HELP, "Help"},
    {SDL_SCANCODE_HOME, "Home"}, {SDL_SCANCODE_INSERT, "Insert"}, {SDL_SCANCODE_PAGEDOWN, "PageDown"},
    {SDL_SCANCODE_PAGEUP, "PageUp"},
    {SDL_SCANCODE_DOWN, "ArrowDown"}, {SDL_SCANCODE_LEFT, "ArrowLeft"}, {SDL_SCANCODE_RIGHT, "ArrowRight"},
    {SDL_SCANCODE_UP, "ArrowUp"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
    {SDL_SCANCODE_KP_0, "Numpad0"}, {SDL_SCANCODE_KP_1, "Numpad1"}, {SDL_SCANCODE_KP_2, "Numpad2"},
    {SDL_SCANCODE_KP_3, "Numpad3"}, {SDL_SCANCODE_KP_4, "Numpad4"}, {SDL_SCANCODE_KP_5, "Numpad5"},
    {SDL_SCANCODE_KP_6, "Numpad6"}, {SDL_SCANCODE_KP_7, "Numpad7"}, {SDL_SCANCODE_KP_8, "Numpad8"},
    {SDL_SCANCODE_KP_9, "Numpad9"},
    {SDL_SCANCODE_KP_PLUS, "NumpadAdd"}, {SDL_SCANCODE_KP_BACKSPACE, "NumpadBackspace"},
    {SDL_SCANCODE_KP_CLEAR, "NumpadClear"}, {SDL_SCANCODE_KP_CLEARENTRY, "NumpadClearEntry"},
    {SDL_SCANCODE_KP_COMMA, "NumpadComma"}, {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
    {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"}, {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
    {SDL_SCANCODE_KP_EQUALS, "NumpadEqual"}, {SDL_SCANCODE_KP_HASH, "NumpadHash"},
    {SDL_SCANCODE_KP_MEMADD, "NumpadMemoryAdd"}, {SDL_SCANCODE_KP_MEMCLEAR, "NumpadMemoryClear"},
    {SDL_SCANCODE_KP_MEMRECALL, "NumpadMemoryRecall"}, {SDL_SCANCODE_KP_MEMSTORE, "NumpadMemoryStore"},
    {SDL_SCANCODE_KP_MEMSUBTRACT, "NumpadMemorySubtract"}, {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
    {SDL_SCANCODE_KP_LEFTPAREN, "NumpadParenLeft"}, {SDL_SCANCODE_KP_RIGHTPAREN, "NumpadParenRight"},
    {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
    {SDL_SCANCODE_ESCAPE, "Escape"}, {SDL_SCANCODE_PRINTSCREEN, "PrintScreen"},
    {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"}, {SDL_SCANCODE_PAUSE, "Pause"},
    {SDL_SCANCODE_AC_BACK, "BrowserBack"}, {SDL_SCANCODE_AC_BOOKMARKS, "BrowserFavorites"},
    {SDL_SCANCODE_AC_FORWARD, "BrowserForward"}, {SDL_SCANCODE_AC_HOME, "BrowserHome"},
    {SDL_SCANCODE_AC_REFRESH, "BrowserRefresh"}, {SDL_SCANCODE_AC_SEARCH, "BrowserSearch"},
    {SDL_SCANCODE_AC_STOP, "BrowserStop"}, {SDL_SCANCODE_EJECT, "Eject"},
    {SDL_SCANCODE_COMPUTER, "LaunchApp1"}, {SDL_SCANCODE_CALCULATOR, "LaunchApp2"},
    {SDL_SCANCODE_MAIL, "LaunchMail"}, {SDL_SCANCODE_AUDIOPLAY, "MediaPlayPause"},
    {SDL_SCANCODE_MEDIASELECT, "MediaSelect"}, {SDL_SCANCODE_AUDIOSTOP, "MediaStop"},
    {SDL_SCANCODE_AUDIONEXT, "MediaTrackNext"}, {SDL_SCANCODE_AUDIOPREV, "MediaTrackPrevious"},
    {SDL_SCANCODE_POWER, "Power"}, {SDL_SCANCODE_SLEEP, "Sleep"},
    {SDL_SCANCODE_VOLUMEDOWN, "AudioVolumeDown"}, {SDL_SCANCODE_MUTE, "AudioVolumeMute"},
    {SDL_SCANCODE_VOLUMEUP, "AudioVolumeUp"},
    {SDL_SCANCODE_AGAIN, "Again"}, {SDL_SCANCODE_COPY, "Copy"}, {SDL_SCANCODE_CUT, "Cut"},
    {SDL_SCANCODE_FIND, "Find"}, {SDL_SCANCODE_EXECUTE, "Open"}, {SDL_SCANCODE_PASTE, "Paste"},
    {SDL_SCANCODE_MENU, "Props"}, {SDL_SCANCODE_SELECT, "Select"}, {SDL_SCANCODE_UNDO, "Undo"},
    {SDL_SCANCODE_STOP, "Abort"},
    {SDL_SCANCODE_F1, "F1"}, {SDL_SCANCODE_F2, "F2"}, {SDL_SCANCODE_F3, "F3"}, {SDL_SCANCODE_F4, "F4"},
    {SDL_SCANCODE_F5, "F5"}, {SDL_SCANCODE_F6, "F6"}, {SDL_SCANCODE_F7, "F7"}, {SDL_SCANCODE_F8, "F8"},
    {SDL_SCANCODE_F9, "F9"}, {SDL_SCANCODE_F10, "F10"}, {SDL_SCANCODE_F11, "F11"}, {SDL_SCANCODE_F12, "F12"},
    {SDL_SCANCODE_F13, "F13"}, {SDL_SCANCODE_F14, "F14"}, {SDL_SCANCODE_F15, "F15"}, {SDL_SCANCODE_F16, "F16"},
    {SDL_SCANCODE_F17, "F17"}, {SDL_SCANCODE_F18, "F18"}, {SDL_SCANCODE_F19, "F19"}, {SDL_SCANCODE_F20, "F20"},
    {SDL_SCANCODE_F21, "F21"}, {SDL_SCANCODE_F22, "F22"}, {SDL_SCANCODE_F23, "F23"}, {SDL_SCANCODE_F24, "F24"},
};

// Scancode -> key code, built once at compile time; a name missing from the standard table is a
// compile error rather than a silently dead key.
constexpr std::array<Code, SDL_NUM_SCANCODES> build_table() {
    // Filled with 255 first, so every scancode without a pair below stays unidentified.
    std::array<Code, SDL_NUM_SCANCODES> t{};
    t.fill(kUnidentified);
    // Pairs are applied in order, so if a scancode appeared twice its last name would win.
    for (const auto& [sc, n] : kScancodes) {
        // A linear search over the 194 names, paid only at compile time; for example "KeyA"
        // resolves to 19, so SDL_SCANCODE_A maps to 19.
        auto code = from_name(n);
        // Reaching a throw during constant evaluation makes kTable's initializer not a constant
        // expression, which is what turns an unknown name into a build failure.
        if (!code) throw "scancode table names a key outside the standard list";
        // Every SDL_Scancode value is below SDL_NUM_SCANCODES, so the index stays inside the
        // table.
        t[static_cast<std::size_t>(sc)] = *code;
    }
    return t;
}
// Computed by the compiler; no start-up work or initialisation order is involved.
constexpr std::array<Code, SDL_NUM_SCANCODES> kTable = build_table();

}  // namespace

// Accepts a plain int so callers can pass raw event fields; negative values and values at or past
// SDL_NUM_SCANCODES give 255. Codes with no pair here, such as Fn, NumpadStar or F25, are never
// returned.
Code from_scancode(int scancode) {
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return kUnidentified;
    return kTable[static_cast<std::size_t>(scancode)];
}

}  // namespace ov::keys
