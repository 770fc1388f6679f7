/*
 * Tests the Keybinds record. get and slot_mut give index access to its kCount named bindings.
 * defaults() and wasd() differ in a fixed set of slots. migrate_legacy either turns an old
 * single-key layout into the defaults or empties newer bindings whose chords an earlier slot
 * already uses. legacy() writes the old layout into the first 22 slots so migration cases can
 * start from it.
 */
#include "settings/keybinds.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace ov::settings {
namespace {

// The old single-key layout in indices 0..21 (crouch "Z" as the load's fix sets it).
Keybinds legacy() {
    Keybinds k;
    const char* old[] = {"W", "S", "A", "D", "Q", "E", "Shift", "I",   "B", "V", "C",
                         "G", "K", "T", "L", "M", "Y", "X",     "Tab", "R", "F", "Z"};
    // slot_mut gives a pointer into the record for each index, so this fills the old bindings in
    // slot order.
    for (std::size_t i = 0; i < std::size(old); ++i) *k.slot_mut(i) = old[i];
    return k;
}

TEST(Keybinds, IndexAccessStopsAtTheLastBinding) {
    Keybinds k = Keybinds::defaults();
    EXPECT_EQ(k.get(0), "Up");
    // Index 29, the options binding, is the last slot.
    EXPECT_EQ(k.get(29), "Alt+O");
    // Past the end, get returns an empty string and slot_mut returns null.
    EXPECT_EQ(k.get(30), "");
    EXPECT_EQ(k.slot_mut(30), nullptr);
    *k.slot_mut(21) = "Ctrl+Z";
    EXPECT_EQ(k.crouch, "Ctrl+Z");
    // For every index, get and slot_mut refer to the same string.
    for (std::size_t i = 0; i < Keybinds::kCount; ++i) EXPECT_EQ(&k.get(i), k.slot_mut(i)) << Keybinds::kNames[i];
}

TEST(Keybinds, WasdDiffersFromTheDefaultsInSevenBindings) {
    const Keybinds d = Keybinds::defaults();
    const Keybinds w = Keybinds::wasd();
    std::vector<std::size_t> differ;
    for (std::size_t i = 0; i < Keybinds::kCount; ++i) {
        if (d.get(i) != w.get(i)) differ.push_back(i);
    }
    // WASD moves the four movement keys and swaps crouch, consider and sit; every other slot
    // matches the defaults.
    EXPECT_EQ(differ, (std::vector<std::size_t>{0, 1, 2, 3, 21, 26, 27}));
    EXPECT_EQ(w.forward + w.back + w.turn_left + w.turn_right + w.crouch + w.consider + w.sit, "WSADCAlt+CX");
}

TEST(Keybinds, LegacyMigration) {
    struct Case {
        const char* name;
        std::function<Keybinds()> before;
        std::function<void(Keybinds&)> expect;  // applied to `before`
    };
    // An exact old layout becomes the defaults, whatever the newer slots hold. Otherwise a binding
    // is emptied when an earlier slot already uses its chord: attack "Q" after strafe_left "Q",
    // consider "C" after charsheet "C", and jump "Space" after autorun "Space". Empty strings
    // never clash. A binding equal only to a later one stays, and the later one is emptied
    // instead.
    const Case cases[] = {
        {"old layout, whatever the newer bindings",
         [] {
             Keybinds k = legacy();
             k.jump = "Q";
             k.options = "Tab";
             return k;
         },
         [](Keybinds& k) { k = Keybinds::defaults(); }},
        {"old layout with a lower-case letter is not recognised",
         [] {
             Keybinds k = legacy();
             k.forward = "w";
             k.attack = "Q";
             k.hail = "H";
             return k;
         },
         [](Keybinds& k) { k.attack = ""; }},
        {"newer actions lose chords that older ones use",
         [] {
             Keybinds k = Keybinds::defaults();
             k.strafe_left = "Q";
             k.charsheet = "C";
             return k;
         },
         [](Keybinds& k) {
             k.attack = "";
             k.consider = "";
         }},
        {"a newer action clashing with an earlier newer one",
         [] {
             Keybinds k = Keybinds::defaults();
             k.autorun = "Space";
             return k;
         },
         [](Keybinds& k) { k.jump = ""; }},
        {"empty bindings never clash, nor one equal only to a later binding",
         [] {
             Keybinds k = Keybinds::defaults();
             k.hail = "";
             k.sit = "";
             k.autorun = "U";
             return k;
         },
         [](Keybinds& k) { k.use_center = ""; }},
        {"the defaults stay", [] { return Keybinds::defaults(); }, [](Keybinds&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // before() runs twice so the migrated record and the expected one start out equal.
        Keybinds got = c.before();
        got.migrate_legacy();
        Keybinds want = c.before();
        c.expect(want);
        EXPECT_EQ(got, want);
    }
}

}  // namespace
}  // namespace ov::settings
