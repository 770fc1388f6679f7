// Running and making socials: the frame step says a running social's next line, with its
// %-codes standing for the target and the pet of that moment, through the command interpreter
// exactly as if typed; a social button starts its social (or, when it has no lines, opens it
// for editing); "/stopsocial" ends it; "/hotbutton" makes a one-line social and hands it to the
// pointer for placing on the hot bar.
#pragma once

#include <cstdint>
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

inline constexpr const char* kCancelled = "Social cancelled.";
inline constexpr const char* kSocialsFull = "All social slots are occupied.";
inline constexpr const char* kPlaceHotbutton = "Click a hotbar slot to place the new social. Escape cancels placement.";

}  // namespace ov::social_actions
