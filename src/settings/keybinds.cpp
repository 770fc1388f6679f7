/*
 * Defines the index tables that tie each binding slot to its member and to its settings-file name,
 * the two built-in layouts, indexed access, and the migration of unversioned settings files. get,
 * slot_mut and migrate_legacy reach members only through kMembers, so kMembers and kNames must
 * keep the index order the header documents. Migration either replaces an untouched legacy layout
 * wholesale or clears the chords of the newer actions that clash with older ones.
 */
#include "settings/keybinds.hpp"

namespace ov::settings {
namespace {

// Indices 22 and up did not exist in the old single-key layout.
constexpr std::size_t kLegacyCount = 22;

// The layout that settings files without "controls_version" were written with, recognised only
// when every one of its 22 bindings is exactly as shipped.
constexpr std::array<const char*, kLegacyCount> kLegacyLayout = {
    "W", "S", "A", "D", "Q", "E", "Shift", "I", "B", "V", "C", "G", "K", "T", "L", "M", "Y", "X", "Tab", "R", "F", "Z",
};

}  // namespace

const std::array<Keybinds::Member, Keybinds::kCount> Keybinds::kMembers = {
    &Keybinds::forward,      &Keybinds::back,     &Keybinds::turn_left, &Keybinds::turn_right, &Keybinds::strafe_left,
    &Keybinds::strafe_right, &Keybinds::run,      &Keybinds::inventory, &Keybinds::spellbook,  &Keybinds::merchant,
    &Keybinds::charsheet,    &Keybinds::loot,     &Keybinds::bank,      &Keybinds::trade,      &Keybinds::skills,
    &Keybinds::map,          &Keybinds::friends,  &Keybinds::item,      &Keybinds::target,     &Keybinds::clear_target,
    &Keybinds::first_person, &Keybinds::crouch,   &Keybinds::autorun,   &Keybinds::jump,       &Keybinds::attack,
    &Keybinds::hail,         &Keybinds::consider, &Keybinds::sit,       &Keybinds::use_center, &Keybinds::options,
};

const std::array<const char*, Keybinds::kCount> Keybinds::kNames = {
    "forward",   "back",     "turn_left", "turn_right",   "strafe_left",  "strafe_right", "run",     "inventory",
    "spellbook", "merchant", "charsheet", "loot",         "bank",         "trade",        "skills",  "map",
    "friends",   "item",     "target",    "clear_target", "first_person", "crouch",       "autorun", "jump",
    "attack",    "hail",     "consider",  "sit",          "use_center",   "options",
};

// Actions not assigned here (both strafes, merchant, charsheet, loot, bank, trade, item,
// clear_target) stay empty, which means unbound.
Keybinds Keybinds::defaults() {
    Keybinds k;
    k.forward = "Up";
    k.back = "Down";
    k.turn_left = "Left";
    k.turn_right = "Right";
    k.run = "Ctrl+R";
    k.inventory = "I";
    k.spellbook = "Ctrl+B";
    k.skills = "Ctrl+A";
    k.map = "M";
    k.friends = "Alt+F";
    k.target = "Tab";
    k.first_person = "F9";
    k.crouch = "D";
    k.autorun = "NumLock";
    k.jump = "Space";
    k.attack = "Q";
    k.hail = "H";
    k.consider = "C";
    k.sit = "Ctrl+S";
    k.use_center = "U";
    k.options = "Alt+O";
    return k;
}

// Starts from the defaults, so every action not listed keeps its default chord. Crouch and
// consider move because D and C would otherwise share a chord with turn_right and the new crouch.
Keybinds Keybinds::wasd() {
    Keybinds k = defaults();
    k.forward = "W";
    k.back = "S";
    k.turn_left = "A";
    k.turn_right = "D";
    k.crouch = "C";
    k.consider = "Alt+C";
    k.sit = "X";
    return k;
}

const std::string& Keybinds::get(std::size_t index) const {
    // A function-local static, so the returned reference stays valid after the call.
    static const std::string empty;
    return index < kCount ? this->*kMembers[index] : empty;
}

std::string* Keybinds::slot_mut(std::size_t index) { return index < kCount ? &(this->*kMembers[index]) : nullptr; }

void Keybinds::migrate_legacy() {
    bool legacy = true;
    // All 22 old slots must match exactly. One differing slot keeps the file's bindings and sends
    // it to the clash pass below.
    for (std::size_t i = 0; i < kLegacyCount; ++i) legacy = legacy && get(i) == kLegacyLayout[i];
    if (legacy) {
        *this = defaults();
        return;
    }
    // The newer actions came with default chords that an old file may already use for something
    // else; the older binding keeps its chord.
    for (std::size_t j = kLegacyCount; j < kCount; ++j) {
        std::string& binding = this->*kMembers[j];
        if (binding.empty()) continue;
        // Example: if inventory (7) holds "H" and hail (25) also holds "H", hail becomes unbound.
        // Because only lower indices are checked, between two newer actions the lower index also
        // keeps the chord.
        for (std::size_t i = 0; i < j; ++i) {
            if (get(i) == binding) {
                binding.clear();
                break;
            }
        }
    }
}

}  // namespace ov::settings
