/*
 * This draws the ability picker as a two-column grid of buttons, one per entry of
 * hotbar::ability_table. Each button is labelled with the player's skill value from the profile.
 * The first control pressed returns its UiAction at once: a row assigns its skill, "Clear slot"
 * assigns none, and "Cancel" returns to the actions tab of the slot via actions_tab_of_ability.
 */
#include "windows/ability_picker.hpp"

#include <string>

#include "game/profile.hpp"
#include "settings/character_actions.hpp"
#include "ui/window_kit.hpp"

namespace ov::screens {

using namespace palette;

namespace {

// The skill value a row shows: "?" before the profile came.
std::string skill_value(const profile::Profile* p, std::uint32_t skill) {
    // A skill index beyond the profile's list reads as 0 rather than going out of range.
    if (!p) return "?";
    return std::to_string(skill < p->skills.size() ? p->skills[skill] : 0);
}

}  // namespace

// Slots 0..5 map to tab 2 and all higher slots to tab 0. This mirrors actions_tab_buttons, where
// Abilities lists slots 0..5 and Combat lists slots 6..9.
std::uint64_t actions_tab_of_ability(std::uint64_t slot) { return slot < 6 ? 2 : 0; }

std::optional<UiAction> ability_picker(ui::UiRenderer& ui, const AbilityPickerView& v) {
    const WindowBox b = WindowBox::centred(570, 452, v.w, v.h);
    window(ui, "Assign ability " + std::to_string(v.slot + 1), b.x, b.y, b.w, b.h);
    ui.text(kMuted, "Supported skills \xC2\xB7 current server skill value shown in parentheses", b.x + 20, b.y + 37,
            12);
    const auto table = hotbar::ability_table();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const hotbar::Ability& a = table[i];
        // Columns are 268 apart and rows 32. For example, i = 5 lands in column 1, row 2: (b.x +
        // 288, b.y + 128).
        const float x = b.x + 20 + static_cast<float>(i % 2) * 268;
        const float y = b.y + 64 + static_cast<float>(i / 2) * 32;
        const std::string label = std::string(a.name) + " (" + skill_value(v.profile, a.skill) + ")";
        // Returning on the first press leaves the rows after it undrawn for this frame.
        if (button(ui, label, false, x, y, 258, 28)) return UiAction::AssignAbility{a.skill};
    }
    ui.text(kMuted, "A zero value does not confirm class or level eligibility.", b.x + 20, b.y + 365, 12);
    ui.text(kMuted, "Assigning a button never grants a skill or bypasses server checks.", b.x + 20, b.y + 383, 12);
    if (button(ui, "Clear slot", false, b.x + 20, b.y + 411, 160, 28)) return UiAction::AssignAbility{std::nullopt};
    if (button(ui, "Cancel", false, b.x + 390, b.y + 411, 160, 28))
        return UiAction::ShowActionsTab{actions_tab_of_ability(v.slot)};
    return std::nullopt;
}

}  // namespace ov::screens
