// The actions window (window 18): the character's actions in four tabs (Combat: ability slots
// 7..10; Socials: twelve socials a page over ten pages; Abilities: ability slots 1..6; Main: the
// first nine built-in actions). Every entry is a hot source, so the hot bar's pointer runs it on a
// click and carries it on a drag; a right click on a social or an ability opens its editor.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "settings/character_actions.hpp"
#include "ui/ui_action.hpp"

namespace ov::ui {
class UiRenderer;
}

namespace ov::screens {

struct ActionsView {
    std::uint64_t tab = 0;  ///< 0 Combat, 1 Socials, 2 Abilities, 3 Main; another shows Combat's entries
    const hotbar::CharacterActions* record = nullptr;
    float w = 1, h = 1;
};

/// The entries of a tab, in drawing order (two columns).
std::vector<hotbar::Button> actions_tab_buttons(std::uint64_t tab, std::uint64_t social_page);

/// 420 x 355, centred, titled "Actions".
std::optional<UiAction> actions_window(ui::UiRenderer& ui, const ActionsView& v);

}  // namespace ov::screens
