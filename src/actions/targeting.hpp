// The player's current target and the small actions around it. Every change of target the client
// makes goes through select_control_target, which asks the server first when connected and keeps
// the previous other target for the key that swaps back to it. Around the target: hailing,
// considering, the context use of the target, targeting group members and the nearest visible
// actor, and clicking the nearest door.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "actions/host.hpp"

namespace ov::zone {
class ZoneMesh;
}

namespace ov::targeting {

/// Opcodes of the consider request and the door click.
inline constexpr std::uint16_t kConsiderOpcode = 0x65ca;
inline constexpr std::uint16_t kDoorClickOpcode = 0x043b;
/// Doors and the nearest-target keys reach this far, in world units.
inline constexpr float kDoorReach = 100.0f;
inline constexpr float kNearestReach = 200.0f;

/// Targets the actor `id` when the actor table has it, else nobody. When connected the server is
/// asked first; when the connection refuses, the target stays as it was. A target that was
/// another actor becomes the previous other target.
void select_control_target(actions::Parts& p, std::optional<std::uint16_t> id);

/// The target key: back to the previous other target when the player targets themself (nobody
/// without one), else the player.
void swap_self_target(actions::Parts& p);

/// Clears the target here and, when connected, on the server.
void clear_target(actions::Parts& p);

/// Says "Hail, {name}" to the target on the say channel (through the interpreter), or "Hail"
/// without a target with a name.
void hail_target(actions::Parts& p);

/// Asks the server to consider the target (nothing without a connection or a target).
void consider_target(actions::Parts& p);

/// The use of the target: a corpse is looted, a player inspected, a banker opens the bank (when
/// near), a merchant its shop, any other NPC is considered. Nothing without a target in the table.
void interact_target(actions::Parts& p);

/// F1..F6: the player (slot 0) or the n-th group member; pressed again on the same actor, their
/// pet. Nothing for an empty slot or a member not living in the zone.
void target_party_slot(actions::Parts& p, std::uint8_t slot);

/// What the nearest-target keys see: the camera of the last drawn frame (render axes: a server
/// position x, y, z is drawn at y, z, x), the player's drawn ground position (server axes) and the
/// zone's terrain for the line of sight.
struct Sight {
    std::array<float, 16> view_projection{};  ///< column-major
    std::array<float, 3> eye{};               ///< render axes
    std::array<float, 3> player{};            ///< server axes
    const zone::ZoneMesh* terrain = nullptr;  ///< nothing blocks the view without one
};

/// The nearest living NPC (`npc`) or other player within 200 units that is on screen (no far
/// plane) and not hidden behind the terrain from the eye; equal distances go to the lower spawn
/// id. Nothing changes without a candidate; none without a camera.
std::optional<std::uint16_t> nearest_visible(const actions::Parts& p, const Sight& sight, bool npc);

/// Targets `nearest_visible`, when there is one.
void target_nearest_visible(actions::Parts& p, const std::optional<Sight>& sight, bool npc);

/// The nearest clickable door closer than 100 units to `player` (server axes), the earlier in the
/// list on equal distances; index into the zone's door list.
std::optional<std::size_t> nearest_door(const actions::Parts& p, const std::array<float, 3>& player);

/// Clicks the nearest door within reach (the server is asked to move it), or says that none is.
void click_nearest_door(actions::Parts& p, const std::array<float, 3>& player);

inline constexpr const char* kNoDoor = "There is no door within reach.";
inline constexpr const char* kBankerTooFar = "You are too far from the banker.";

}  // namespace ov::targeting
