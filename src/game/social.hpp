// The player's social state that chat and group messages change: who sent the last tell (the
// reply key answers them), the group's members and leader, a group invitation and a
// resurrection offer waiting for the player's command. These live across zone changes until
// replaced or used. The events are in social_events.hpp.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.hpp"

namespace ov::social {

/// A group has six members; a server naming more than this many is not followed further.
inline constexpr std::size_t kMaxGroupMembers = 64;

struct State {
    std::optional<std::string> last_tell_sender;
    std::vector<std::string> group_members;  ///< the other members' names
    std::string group_leader;
    std::optional<std::string> pending_invitation;  ///< who invited the player to a group
    std::optional<Bytes> pending_resurrection;      ///< the offer as received, sent back on accept
};

}  // namespace ov::social
