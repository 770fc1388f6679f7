/*
 * Tests chord labels and the movement-key state. chord() turns a key code and modifiers into a
 * label such as "Ctrl+R". Modifiers::from_bits reads the window layer's bitmask. Keys::event and
 * Keys::refresh set movement flags by matching the chords of the held keys against a Keybinds
 * record, with arrow and numpad fallbacks. The fixture drives one default Keybinds and one Keys
 * through press and release, while table cases build a fresh Keys per row. Autorun cancelling, the
 * jump latch cleared by consume_jump, and the resets done by block_while_loading and clear are
 * covered too.
 */
#include "settings/input.hpp"

#include <gtest/gtest.h>

#include "settings/keybinds.hpp"

namespace ov::input {
namespace {

// Named modifier sets for the tables below; kNone has every flag false.
constexpr Modifiers kNone{};
constexpr Modifiers kShift{.shift = true};
constexpr Modifiers kCtrl{.control = true};
constexpr Modifiers kAlt{.alt = true};
constexpr Modifiers kSuper{.super = true};

TEST(Chord, LabelsAndModifierPrefixes) {
    struct Case {
        const char* code;
        Modifiers mods;
        const char* chord;
    };
    // The rows fix the order of prefixes as Ctrl, then Alt, then Shift, whatever fields are set. A
    // Shift key pressed with Shift held is just "Shift", and Super never shows in a label, so KeyW
    // under Control and Super is "Ctrl+W". Codes match exactly, so "Key" and "keya" give nothing.
    const Case cases[] = {
        {"KeyR", kCtrl, "Ctrl+R"},
        {"KeyO", kAlt, "Alt+O"},
        {"F1", {.shift = true, .control = true, .alt = true}, "Ctrl+Alt+Shift+F1"},
        {"ShiftLeft", kShift, "Shift"},
        {"ShiftRight", {.shift = true, .control = true}, "Ctrl+Shift"},
        {"Numpad8", kNone, "Num8"},
        {"KeyW", {.control = true, .super = true}, "Ctrl+W"},
        {"Digit0", kShift, "Shift+0"},
        {"Backslash", kNone, "\\"},
        {"Backquote", kAlt, "Alt+`"},
        {"ArrowUp", kShift, "Shift+Up"},
        {"Space", kNone, "Space"},
        {"PageDown", kNone, "PageDown"},
        {"NumLock", kNone, "NumLock"},
        {"F10", kNone, "F10"},
        {"F12", kNone, "F12"},
        // Keys without a label give no chord, whatever the modifiers.
        {"Escape", kNone, ""},
        {"Enter", kCtrl, ""},
        {"F11", kNone, ""},
        {"F13", kNone, ""},
        {"ControlLeft", kCtrl, ""},
        {"AltLeft", kAlt, ""},
        {"Comma", kNone, ""},
        {"NumpadEnter", kNone, ""},
        {"NumpadAdd", kNone, ""},
        {"Key", kNone, ""},
        {"keya", kNone, ""},
    };
    // The key code goes into the failure message so a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(chord(c.code, c.mods), c.chord) << c.code;
}

TEST(Chord, ModifierBitsOfTheWindowLayer) {
    // These three bits together set shift, alt and super but not control.
    const Modifiers m = Modifiers::from_bits(0x4 | 0x100 | 0x800);
    EXPECT_TRUE(m.shift && m.alt && m.super && !m.control);
    // 0x20 alone sets control.
    EXPECT_TRUE(Modifiers::from_bits(0x20).control);
    // The bits on this line set no flag at all, so any() is false.
    EXPECT_FALSE(Modifiers::from_bits(0x1 | 0x2 | 0x1000).any());
}

// Shared fixture: the default bindings and one Keys that every press and release in a test acts
// on.
struct KeysTest : ::testing::Test {
    settings::Keybinds binds = settings::Keybinds::defaults();
    Keys keys;

    // Both helpers pass the chosen modifiers with each event; the default is no modifier.
    void press(const char* code, Modifiers mods = {}) { keys.event(code, true, binds, mods); }
    void release(const char* code, Modifiers mods = {}) { keys.event(code, false, binds, mods); }
};

TEST_F(KeysTest, ArrowMovesUntilAModifierTurnsItIntoAnotherChord) {
    press("ArrowUp");
    EXPECT_TRUE(keys.forward);
    // Refresh re-reads the held keys under new modifiers without a new key event.
    keys.refresh(binds, kShift);  // chord "Shift+Up", and the arrow fallback needs no modifier
    EXPECT_FALSE(keys.forward);
    // Dropping Shift brings forward back with no new press, because refresh derives the flags
    // again from keys still held.
    keys.refresh(binds, kNone);
    EXPECT_TRUE(keys.forward);
    release("ArrowUp");
    EXPECT_FALSE(keys.forward);
    // The release also removes the key from held_keys, so a later refresh has nothing left to act
    // on.
    EXPECT_TRUE(keys.held_keys.empty());
}

TEST_F(KeysTest, FlagsFollowBindingsAndFallbacks) {
    struct Case {
        const char* name;
        settings::Keybinds binds;
        const char* code;
        Modifiers mods;
        // Pointer to the Keys flag a row checks, read below as k.*c.flag.
        bool Keys::*flag;
        bool want;
    };
    const auto wasd = settings::Keybinds::wasd();
    auto with_strafe = settings::Keybinds::defaults();
    // Strafe left needs Shift with Q, while strafe right is bound to the bare "Shift" chord.
    with_strafe.strafe_left = "Shift+Q";
    with_strafe.strafe_right = "Shift";
    // The rows show several rules. A letter binding stops firing under Control. The arrow fallback
    // still works with the WASD layout. Super stops the fallback but not a binding of "Up", since
    // Super is left out of the chord. "Shift" matches either Shift key, but not with Control held.
    const Case cases[] = {
        {"numpad fallback", binds, "Numpad8", kNone, &Keys::forward, true},
        {"numpad back", binds, "Numpad2", kNone, &Keys::back, true},
        {"arrow turn", binds, "ArrowLeft", kNone, &Keys::turn_left, true},
        {"numpad turn", binds, "Numpad6", kNone, &Keys::turn_right, true},
        {"bound letter", wasd, "KeyW", kNone, &Keys::forward, true},
        {"bound letter under Control", wasd, "KeyW", kCtrl, &Keys::forward, false},
        {"arrow fallback with a WASD layout", wasd, "ArrowDown", kNone, &Keys::back, true},
        {"fallback stops while Super is down", wasd, "ArrowUp", kSuper, &Keys::forward, false},
        {"but a binding on the arrow does not", binds, "ArrowUp", kSuper, &Keys::forward, true},
        {"strafe by a Shift chord", with_strafe, "KeyQ", kShift, &Keys::strafe_left, true},
        {"strafe needs its modifier", with_strafe, "KeyQ", kNone, &Keys::strafe_left, false},
        {"Shift binding by the right key", with_strafe, "ShiftRight", kShift, &Keys::strafe_right, true},
        {"Shift binding not with Control",
         with_strafe,
         "ShiftLeft",
         {.shift = true, .control = true},
         &Keys::strafe_right,
         false},
        {"unbound strafe", binds, "KeyQ", kNone, &Keys::strafe_left, false},
        {"jump held", binds, "Space", kNone, &Keys::jump, true},
    };
    for (const auto& c : cases) {
        // A fresh Keys per row so no earlier press lingers; only the press is sent, never its
        // release.
        Keys k;
        k.event(c.code, true, c.binds, c.mods);
        EXPECT_EQ(k.*c.flag, c.want) << c.name;
    }
}

TEST_F(KeysTest, ControlAndSuperInAChord) {
    // Super is not part of the chord label, so Control with Super on W still matches "Ctrl+W".
    binds.forward = "Ctrl+W";
    press("KeyW", {.control = true, .super = true});
    EXPECT_TRUE(keys.forward);
}

TEST_F(KeysTest, ForwardOrBackPressesStopAutorunReleasesNever) {
    struct Case {
        const char* code;
        Modifiers mods;
        bool stops;
    };
    // Up and down arrows and numpad 8 and 2 stop autorun under any modifier. KeyW does not,
    // because the defaults bind forward to "Up", not W. ArrowLeft is a turn key and leaves autorun
    // alone.
    const Case cases[] = {
        {"ArrowDown", kAlt, true}, {"ArrowUp", kCtrl, true}, {"Numpad8", kNone, true},
        {"Numpad2", kShift, true}, {"KeyW", kNone, false},   {"Escape", kNone, false},
        {"Enter", kNone, false},   {"F11", kNone, false},    {"ArrowLeft", kNone, false},
    };
    for (const auto& c : cases) {
        Keys k;
        k.autorun = true;
        k.event(c.code, true, binds, c.mods);
        EXPECT_EQ(k.autorun, !c.stops) << c.code;
        // Autorun is set again so the release is tested on its own.
        k.autorun = true;
        k.event(c.code, false, binds, c.mods);
        EXPECT_TRUE(k.autorun) << c.code << " release";
    }
    // With forward unbound an unlabelled key (empty chord) must not count as a forward key.
    binds.forward = "";
    keys.autorun = true;
    press("Escape");
    EXPECT_TRUE(keys.autorun);
    // A bound forward key stops it too.
    binds.forward = "Ctrl+W";
    press("KeyW", kCtrl);
    EXPECT_FALSE(keys.autorun);
}

// One press and release between consumes keeps jump set through the latch. A second press before
// the consume adds no second jump, because one consume clears both jump and jump_latch.
TEST_F(KeysTest, AJumpPressLastsUntilConsumedAndDoesNotQueue) {
    press("Space");
    release("Space");
    EXPECT_TRUE(keys.jump);
    press("Space");
    release("Space");
    keys.consume_jump(binds, kNone);
    EXPECT_FALSE(keys.jump);
    EXPECT_FALSE(keys.jump_latch);

    // Held through the consume, the binding itself keeps jump on.
    press("Space");
    keys.consume_jump(binds, kNone);
    EXPECT_TRUE(keys.jump);
    release("Space");
    EXPECT_FALSE(keys.jump);

    // Space under Control is another chord: no jump.
    press("Space", kCtrl);
    // Nothing latches because the chord is "Ctrl+Space", not the "Space" the defaults bind to
    // jump.
    EXPECT_FALSE(keys.jump_latch);
}

TEST_F(KeysTest, ClearAndLoadingBlockKeepTheRunToggle) {
    keys.run = false;
    keys.autorun = true;
    press("ArrowLeft");
    press("Space");
    // Passed false, the call blocks nothing and returns false, so every flag and held key stays as
    // it was.
    EXPECT_FALSE(keys.block_while_loading(false));
    EXPECT_TRUE(keys.turn_left && keys.jump && keys.held("ArrowLeft") && keys.autorun);

    // Passed true, it returns true and clears the held keys, the movement and jump flags and
    // autorun. Run stays false, so the run toggle is not reset.
    EXPECT_TRUE(keys.block_while_loading(true));
    EXPECT_TRUE(keys.held_keys.empty());
    EXPECT_FALSE(keys.turn_left || keys.jump || keys.jump_latch || keys.autorun);
    EXPECT_FALSE(keys.run);

    // A key still down after the reset moves nothing until pressed again; its release is harmless.
    keys.refresh(binds, kNone);
    EXPECT_FALSE(keys.turn_left);
    release("ArrowLeft");
    EXPECT_FALSE(keys.held("ArrowLeft"));

    Keys fresh;
    // A new Keys starts with run on, and clear() leaves run as it was set.
    EXPECT_TRUE(fresh.run);
    fresh.run = true;
    fresh.clear();
    EXPECT_TRUE(fresh.run);
}

}  // namespace
}  // namespace ov::input
