// The creation sub-mode of character select: the name being typed, the identity choices (race,
// class, gender, deity, starting city), the classic appearance (the 3D preview and the face) and
// the starting attributes with their free points, plus the way back and the create button.
//
// It draws the draft the application holds and reports one step of it; the catalogue's rules
// (what may follow what, what a draft may spend) stay with the draft, which refuses what it
// cannot do.
#pragma once

#include <string_view>

#include "ui/roster_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::creation {
struct Draft;
}

namespace ov::screens {

/// Below this surface height the creation screen packs its rows closer and drops its notes.
inline constexpr float kCreationCompactBelow = 650.0f;

/// The creation screen on a w x h surface with the typed name and the draft. While waiting it
/// chooses nothing.
RosterAction character_creation(ui::UiRenderer& ui, std::string_view typed_name, const creation::Draft& draft,
                                bool waiting, float w, float h);

}  // namespace ov::screens
