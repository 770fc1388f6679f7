// Running and making socials: the frame step says a running social's next line, with its
// %-codes standing for the target and the pet of that moment, through the command interpreter
// exactly as if typed; a social button starts its social (or, when it has no lines, opens it
// for editing); "/stopsocial" ends it; "/hotbutton" makes a one-line social and hands it to the
// pointer for placing on the hot bar. The social editor opens on a copy of one social, takes the
// keys while it is open, and saving it checks the social, stores it (with its button on the
// hot-bar place it was opened for) and writes the settings file at once.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "actions/host.hpp"
#include "settings/character_actions.hpp"

namespace ov::social_actions {

/// The frame step's share while in world and alive: the running social's next due line, if
/// any, expanded and said.
void tick(actions::Parts& p, double now_s);

/// Starts social `index` of the record at `now_s`; a refusal (another runs, a line does not
/// compile) is a chat line. A social whose five lines are blank opens in the social editor.
void run(actions::Parts& p, const hotbar::CharacterActions& record, std::uint64_t index, double now_s);

/// "/stopsocial": the runner stops and the chat log says so.
void stop(actions::Parts& p);

/// "/hotbutton name /command": the social goes to the first empty social of the record, the
/// settings are saved, and the pointer carries its button to a hot-bar slot.
void hotbutton(actions::Parts& p, std::string_view argument);

/// Opens the social editor on social `index` of the current record (nothing for an index beyond
/// its socials); `place` is the hot-bar place that gets the social's button on saving. Transient
/// input is dropped and the chat line closed.
void edit_social(actions::Parts& p, std::uint64_t index, std::optional<std::uint64_t> place);

/// The hot-bar picker's "Create / Edit Social" for `place`: the social of a slot holding a social
/// button, else the first empty social; with the place bound either way. All socials taken: a
/// chat line, and nothing opens.
void edit_place_social(actions::Parts& p, std::uint64_t place);

/// Saves the open social editor: a blank name or a social that does not compile is the editor's
/// error; otherwise the social is stored (and its button on the bound place) and the settings
/// written; a failed write is the editor's error and it stays open.
void save_social(actions::Parts& p);

/// Closes the social editor without saving.
void close_social_editor(actions::Parts& p);

/// The open editor takes the key (releases too, which do nothing); false when none is open.
bool social_editor_key(actions::Parts& p, const actions::KeyEvent& key);

inline constexpr const char* kNeedsName = "Give the social a button name.";
inline constexpr const char* kAllSocialsTaken =
    "All 120 social slots are occupied. Edit an existing social in Actions.";
inline constexpr const char* kCancelled = "Social cancelled.";
inline constexpr const char* kSocialsFull = "All social slots are occupied.";
inline constexpr const char* kPlaceHotbutton = "Click a hotbar slot to place the new social. Escape cancels placement.";

}  // namespace ov::social_actions
