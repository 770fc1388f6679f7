/*
 * Checks the key code table: code and standard name map to each other both ways, names are unique
 * and the unidentified code has none, and SDL scancodes translate to those names, with unknown or
 * out-of-range ones giving the unidentified code.
 */
#include "platform/keys.hpp"

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <set>

namespace {

using namespace ov;

TEST(Keys, CodesTheHandlerTestsHaveTheirStandardNames) {
    struct Case {
        keys::Code code;
        std::string_view name;
    };
    for (auto c :
         {Case{keys::kEnter, "Enter"}, Case{keys::kTab, "Tab"}, Case{keys::kArrowDown, "ArrowDown"},
          Case{keys::kArrowLeft, "ArrowLeft"}, Case{keys::kArrowRight, "ArrowRight"}, Case{keys::kArrowUp, "ArrowUp"},
          Case{keys::kNumpadEnter, "NumpadEnter"}, Case{keys::kEscape, "Escape"}, Case{keys::kF11, "F11"}}) {
        EXPECT_EQ(keys::name(c.code), c.name);
        // Checking both directions catches a name that leads back to a different code.
        EXPECT_EQ(keys::from_name(c.name), c.code);
    }
}

TEST(Keys, NamesAreUniqueAndUnidentifiedHasNone) {
    std::set<std::string_view> seen(keys::kKeyNames.begin(), keys::kKeyNames.end());
    EXPECT_EQ(seen.size(), keys::kKeyNames.size());
    // kUnidentified lies past the last index of the name table, and the next line expects it to
    // have the empty name.
    EXPECT_LT(keys::kKeyNames.size(), std::size_t{keys::kUnidentified});
    EXPECT_EQ(keys::name(keys::kUnidentified), "");
    EXPECT_EQ(keys::from_name("NoSuchKey"), std::nullopt);
}

TEST(Keys, ScancodesTranslateToStandardNames) {
    struct Case {
        int scancode;
        std::string_view name;
    };
    // Left and right Shift get distinct names, and keypad keys get Numpad names apart from their
    // main-keyboard twins, as keypad Enter against Return.
    for (auto c : {Case{SDL_SCANCODE_A, "KeyA"}, Case{SDL_SCANCODE_Z, "KeyZ"}, Case{SDL_SCANCODE_1, "Digit1"},
                   Case{SDL_SCANCODE_0, "Digit0"}, Case{SDL_SCANCODE_UP, "ArrowUp"}, Case{SDL_SCANCODE_KP_8, "Numpad8"},
                   Case{SDL_SCANCODE_KP_ENTER, "NumpadEnter"}, Case{SDL_SCANCODE_RETURN, "Enter"},
                   Case{SDL_SCANCODE_ESCAPE, "Escape"}, Case{SDL_SCANCODE_GRAVE, "Backquote"},
                   Case{SDL_SCANCODE_LSHIFT, "ShiftLeft"}, Case{SDL_SCANCODE_RSHIFT, "ShiftRight"},
                   Case{SDL_SCANCODE_F11, "F11"}, Case{SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
                   Case{SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"}}) {
        EXPECT_EQ(keys::name(keys::from_scancode(c.scancode)), c.name) << c.scancode;
    }
}

TEST(Keys, UnknownAndOutOfRangeScancodesAreUnidentified) {
    // SDL_NUM_SCANCODES is one past the last scancode; it, the unknown code, a negative value and
    // a much larger one must all give kUnidentified.
    for (int sc : {int(SDL_SCANCODE_UNKNOWN), -1, int(SDL_NUM_SCANCODES), 100000})
        EXPECT_EQ(keys::from_scancode(sc), keys::kUnidentified) << sc;
}

}  // namespace
