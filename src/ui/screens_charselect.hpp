// Character select: the roster of the account's characters on the chosen world with the
// selected one's details and its 3D preview (the image "char:preview" the frame's preview pass
// renders), the buttons around them, and the modal prompt that confirms a deletion. While the
// creation sub-mode is open the roster hands the whole screen to the creation screen
// (screens_creation.hpp).
//
// Like every screen they change nothing: each returns the one action the user chose (or none),
// which the frame applies through the front-door actions in the same frame.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "net/character_list.hpp"
#include "ui/roster_action.hpp"

namespace ov::ui {
class UiRenderer;
}
namespace ov::creation {
struct Draft;
}

namespace ov::screens {

/// What the roster shows, as the frame hands it over.
struct RosterView {
    std::span<const character_select::Character> roster;
    std::size_t selected = 0;  ///< the highlighted row; may lie beyond the roster
    /// In the roster, the name of the character the preview shows (the details appear only for a
    /// selected row of that name); in creation, the name being typed.
    std::string_view preview_name;
    bool creation_open = false;
    const creation::Draft& draft;
    bool waiting = false;        ///< a creation or deletion waits for the server's answer
    bool preview_model = false;  ///< the preview has a model to show
    bool rotation = false;       ///< the preview turns by itself
};

/// At most this many rows are listed (and created): the list record's slots the client reads.
inline constexpr std::size_t kRosterRows = 8;

/// The row pitch of the roster on a surface `h` pixels high: 62 when there is room, down to 30.
float roster_row_pitch(float h);

/// The roster screen on a w x h surface, or the creation screen in its place while creation is
/// open. Nothing is chosen while waiting.
RosterAction charselect_roster(ui::UiRenderer& ui, const RosterView& view, float w, float h);

/// The modal delete confirmation over the whole surface (it begins a window covering it, so the
/// roster beneath takes no click in the following frames). Cancel or confirm, or none.
RosterAction character_delete_confirm(ui::UiRenderer& ui, const character_select::DeletePrompt& prompt, bool waiting,
                                      float w, float h);

}  // namespace ov::screens
