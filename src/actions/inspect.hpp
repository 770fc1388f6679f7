// Inspecting a player: the server is asked what that player wears, and the inspect window opens
// at once with a waiting note until the answer comes (game/inspection keeps the answer for the
// player asked about only).
#pragma once

#include <cstdint>

#include "actions/host.hpp"

namespace ov::inspecting {

inline constexpr std::uint16_t kInspectOpcode = 0x775d;
inline constexpr const char* kWaiting = "Waiting for the server's inspection response.";

/// Without a connection nothing happens. Otherwise the request for `spawn_id` is sent; once it
/// is queued the player asked about becomes the one whose answer is awaited, the last answer is
/// forgotten, the message reads kWaiting and the inspect window opens. A refused send changes
/// nothing.
void request_inspection(actions::Parts& p, std::uint16_t spawn_id);

}  // namespace ov::inspecting
