// Combining in a tradeskill bag or an open world container, and closing the world container.
// Nothing changes locally: the server's item messages and its combine result do that. A combine
// or close that cannot be queued is dropped without a word.
//
// Messages: the combine (0x0b40: u32 container number, the bag's slot or 1000 for the world
// container) and the world container close (0x6937: the open record echoed, 92 bytes).
#pragma once

#include <array>
#include <cstdint>

#include "actions/host.hpp"

namespace ov::db {
struct Db;
}

namespace ov::container_actions {

/// What the container actions read of the application besides the parts.
struct Context {
    const db::Db* db = nullptr;       ///< none without game data (refusals then name their number)
    std::array<float, 3> position{};  ///< the player's position as the server counts it
};

/// Combines in the bag open at `slot`.
void combine_bag(actions::Parts& p, const Context& c, std::uint32_t slot);
/// Combines in the open world container (container number 1000, whatever the object).
void combine_world(actions::Parts& p, const Context& c);
/// Asks the server to close the open world container, once; it stays shown until the answer.
void close_world_container(actions::Parts& p);

inline constexpr const char* kBagRefused = "This container or its contents cannot be combined here; no request sent.";
inline constexpr const char* kWorldRefused = "These contents cannot be combined here; no request sent.";

}  // namespace ov::container_actions
