// The ability picker (window 25): which of the sixteen abilities one ability slot holds, each
// shown with the player's current skill value, or none. Assigning checks nothing of class or
// training: the server does when the ability is used.
#pragma once

#include <cstdint>
#include <optional>

#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::profile {
struct Profile;
}

namespace ov::screens {

struct AbilityPickerView {
    std::uint64_t slot = 0;                     ///< the ability slot 0..9 being assigned
    const profile::Profile* profile = nullptr;  ///< the skill values; none before the profile came
    float w = 1, h = 1;
};

/// 570 x 452, centred, titled "Assign ability {}", without a close box: a row assigns its skill,
/// "Clear slot" assigns none, "Cancel" goes back to the actions window's tab of the slot.
std::optional<UiAction> ability_picker(ui::UiRenderer& ui, const AbilityPickerView& v);

/// The actions window's tab that shows ability slot `slot`: 2 (Abilities) for 0..5, else 0 (Combat).
std::uint64_t actions_tab_of_ability(std::uint64_t slot);

}  // namespace ov::screens
