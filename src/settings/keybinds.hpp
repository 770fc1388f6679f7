// The 30 bindable actions of the client, each held as chord text ("W", "Ctrl+R", "Alt+O"),
// the empty text for an unbound action. The text is matched byte for byte against what
// input::chord makes of a key press; nothing checks that a text is one a key can produce, and
// two actions may share a chord. Index order (0..29) is the row order of the options screen.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace ov::settings {

struct Keybinds {
    std::string forward;       ///< 0: move forward while held
    std::string back;          ///< 1: move backward while held
    std::string turn_left;     ///< 2
    std::string turn_right;    ///< 3
    std::string strafe_left;   ///< 4: side-step left while held
    std::string strafe_right;  ///< 5
    std::string run;           ///< 6: toggle running and walking
    std::string inventory;     ///< 7
    std::string spellbook;     ///< 8
    std::string merchant;      ///< 9
    std::string charsheet;     ///< 10
    std::string loot;          ///< 11
    std::string bank;          ///< 12
    std::string trade;         ///< 13
    std::string skills;        ///< 14
    std::string map;           ///< 15
    std::string friends;       ///< 16
    std::string item;          ///< 17: inspect an item
    std::string target;        ///< 18: target, or swap to oneself
    std::string clear_target;  ///< 19
    std::string first_person;  ///< 20: cycle the camera views
    std::string crouch;        ///< 21
    std::string autorun;       ///< 22: first of the actions the old single-key layout lacked
    std::string jump;          ///< 23: jump, or swim up
    std::string attack;        ///< 24: toggle auto attack
    std::string hail;          ///< 25
    std::string consider;      ///< 26
    std::string sit;           ///< 27
    std::string use_center;    ///< 28: use what is at the centre of the screen
    std::string options;       ///< 29: options window

    static constexpr std::size_t kCount = 30;

    /// The member behind each index, for code that walks the bindings in order.
    using Member = std::string Keybinds::*;
    static const std::array<Member, kCount> kMembers;
    /// The member names, which are also the keys in the settings file.
    static const std::array<const char*, kCount> kNames;

    /// The default layout (arrow keys).
    static Keybinds defaults();
    /// The WASD layout: the defaults with movement on W/S/A/D, crouch "C", consider "Alt+C", sit "X".
    static Keybinds wasd();

    /// The binding at `index`, or the empty text past the last one.
    const std::string& get(std::size_t index) const;
    /// The binding at `index` for the caller to replace; null past the last one.
    std::string* slot_mut(std::size_t index);

    /// Brings the bindings of a settings file written before bindings were versioned up to date:
    /// the untouched old single-key layout becomes the defaults; otherwise an action the old layout
    /// did not have (indices 22..29) loses a chord that a lower index already uses.
    void migrate_legacy();

    bool operator==(const Keybinds&) const = default;
};

}  // namespace ov::settings
