// The player's current target as the keyboard and the actions change it. Every change the
// client makes goes through select_control_target, which asks the server first when connected
// and keeps the previous other target for the key that swaps back to it.
#pragma once

#include <cstdint>
#include <optional>

#include "actions/host.hpp"

namespace ov::targeting {

/// Targets the actor `id` when the actor table has it, else nobody. When connected the server is
/// asked first; when the connection refuses, the target stays as it was. A target that was
/// another actor becomes the previous other target.
void select_control_target(actions::Parts& p, std::optional<std::uint16_t> id);

/// The target key: back to the previous other target when the player targets themself (nobody
/// without one), else the player.
void swap_self_target(actions::Parts& p);

/// Clears the target here and, when connected, on the server.
void clear_target(actions::Parts& p);

}  // namespace ov::targeting
