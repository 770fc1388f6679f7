// Combining in a tradeskill bag or an open world container, closing the world container, and
// clicking a ground object (a dropped item, a forge) to open it. Nothing changes locally: the
// server's item messages, its combine result and its open answer do that. A combine, close or
// click that cannot be queued is dropped without a word.
//
// Messages: the combine (0x0b40: u32 container number, the bag's slot or 1000 for the world
// container), the world container close (0x6937: the open record echoed, 92 bytes) and the
// ground-object click (0x3bc2: u32 object id, u32 own spawn id).
#pragma once

#include <array>
#include <cstdint>

#include "actions/host.hpp"

namespace ov::db {
struct Db;
}
namespace ov::zone {
class ZoneMesh;
}
namespace ov::world_objects {
struct Scene;
}

namespace ov::container_actions {

/// What the container actions read of the application besides the parts.
struct Context {
    const db::Db* db = nullptr;       ///< none without game data (refusals then name their number)
    std::array<float, 3> position{};  ///< the player's position as the server counts it
};

/// What a ground-object click reads of the zone and the player besides the parts.
struct Reach {
    std::array<float, 3> position{};                ///< the player's model origin, server axes
    float origin_offset = 0.0f;                     ///< the eye's height above that origin
    const zone::ZoneMesh* terrain = nullptr;        ///< blocks the line of sight; none: nothing does
    const world_objects::Scene* objects = nullptr;  ///< the placed ground objects; none before one is
};

/// Combines in the bag open at `slot`.
void combine_bag(actions::Parts& p, const Context& c, std::uint32_t slot);
/// Combines in the open world container (container number 1000, whatever the object).
void combine_world(actions::Parts& p, const Context& c);
/// Asks the server to close the open world container, once; it stays shown until the answer.
void close_world_container(actions::Parts& p);

/// Clicks a ground object within 100 units of the eye and in sight of it, once at a time: in
/// world and alive, with no world container open or awaited and no combine waiting. The click
/// is remembered so that the server's open answer opens the container where it stands.
void click_world_object(actions::Parts& p, const Reach& r, std::uint32_t object_id);
/// /pickup: clicks the nearest placed ground object less than 100 units from the player (the
/// first scanned of equally near ones), or says there is none.
void click_nearest_object(actions::Parts& p, const Reach& r);

inline constexpr std::uint16_t kClickObjectOpcode = 0x3bc2;
inline constexpr const char* kNothingToPickUp = "There is nothing nearby to pick up.";
inline constexpr const char* kBagRefused = "This container or its contents cannot be combined here; no request sent.";
inline constexpr const char* kWorldRefused = "These contents cannot be combined here; no request sent.";

}  // namespace ov::container_actions
