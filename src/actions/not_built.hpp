// The entry points of actions whose modules are not built yet. A caller (a command word, the
// use of a target) names the entry point it will call; until its module lands, the call is one
// debug line, and the engineer who builds the action replaces the line with the call.
#pragma once

#include <string_view>

namespace ov::actions {

/// One debug line: "action: {entry} not built" (target ov_client::actions).
void not_built(std::string_view entry);

}  // namespace ov::actions
