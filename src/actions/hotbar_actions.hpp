// Using the hot bar with the pointer and the keys: a press on a hot source (a hot-bar slot, a
// spell gem) that is released on the same source runs its button; a press held for 3 s or
// dragged 6 pixels carries the button, and the next press or release over a slot drops it there
// (storing a carried button, or exchanging two slots). An empty place, an empty slot clicked and
// an empty ability open the pickers that fill them. Every change to the record is saved.
#pragma once

#include <cstdint>
#include <optional>

#include "actions/host.hpp"
#include "settings/character_actions.hpp"

namespace ov::ui {
class UiRenderer;
}

namespace ov::hotbar_actions {

/// A press becomes a drag from this far, in pixels, or after this long, in seconds.
inline constexpr float kDragDistance = 6.0f;
inline constexpr double kDragSeconds = 3.0;

/// What the hot-bar actions read of the application besides the parts.
struct Context {
    double now_s = 0.0;          ///< client-clock seconds
    bool placed = false;         ///< the own spawn has been placed in the zone
    bool mouse_looking = false;  ///< State::mouse_looking
};

/// The hot-bar record of the character being played, made with the defaults when it has none.
hotbar::CharacterActions& character_record(actions::Parts& p);

/// Runs one button when the player may act (in world, placed, alive, connected with no zone
/// change pending, the options window closed); otherwise nothing, silently.
void activate_button(actions::Parts& p, const Context& c, const hotbar::CharacterActions& record,
                     const hotbar::Button& button);

/// Runs place 0..107 of the record: a slot's button, a combat slot's discipline.
void activate_hotbar(actions::Parts& p, const Context& c, hotbar::CharacterActions& record, std::uint64_t place);

/// A left press (`pressed`) or release from the window layer, the sources being the ones the
/// interface registered in the last frame; true when the hot bar took the event.
bool hotbar_pointer(actions::Parts& p, const Context& c, const ui::UiRenderer& ui, hotbar::CharacterActions& record,
                    bool pressed);

/// Drops the carried button on the slot under the pointer; nothing (the drag stays) when no slot
/// is there or the record refuses.
void drop_hotbar(actions::Parts& p, const ui::UiRenderer& ui, hotbar::CharacterActions& record);

/// A pending press becomes the drag once it has moved 6 pixels or lasted 3 seconds and carries a
/// button (an empty slot is never dragged).
void promote_drag(actions::Parts& p, double now_s);

/// Opens the hot-bar picker for place 0..107 (nothing for a higher one), dropping transient input.
void open_hotbar_picker(actions::Parts& p, std::uint64_t place);

/// Opens the ability picker for ability slot 0..9 (nothing for a higher one), dropping transient
/// input.
void edit_ability(actions::Parts& p, std::uint64_t slot);

/// The ability picker's choice for its slot (none empties it): stored and saved at once, then the
/// actions window shows the slot's tab. A failed save puts the record back and says why.
void assign_ability(actions::Parts& p, std::optional<std::uint32_t> skill);

inline constexpr const char* kCombatOnlyDisciplines = "Combat buttons accept only disciplines.";
inline constexpr const char* kCombatSwapRefused = "Combat buttons accept only disciplines; neither button was changed.";

}  // namespace ov::hotbar_actions
