// Per-actor placement rules of the actor models: how high the server position lies above a
// model's origin, the model matrix of an actor, the held-item attachment points and the
// animation forced on player races in deep water. Pure functions of their arguments. The
// appearance cache key lives with the actor code (game/appearance_key.hpp), the origin offset
// below the actor motion (game/appearance_origin.hpp); texture variant names live in
// render/appearance_textures.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "game/appearance_origin.hpp"

namespace ov::appearance {

/// Races whose actors are drawn from the player-race models: 1 to 12, 128, 130 and 330.
bool is_player_race(std::uint32_t race);

/// The model matrix of an actor (column-major): rotation about y by `angle` radians, a flip of
/// z, a uniform scale of 0.2 x size and the translation; its determinant is negative.
std::array<float, 16> source_actor_transform(const std::array<float, 3>& position, float angle, float size);

struct HeldItem {
    std::string_view mount;  ///< "r_point" or "l_point"
    std::uint32_t material = 0;
    bool operator==(const HeldItem&) const = default;
};

/// The primary (slot 7, "r_point") and secondary (slot 8, "l_point") held items, in that order.
std::array<HeldItem, 2> held_items(const std::array<std::uint32_t, 9>& materials);

/// The swimming animation code (37 with the selector set, else 25) of a player-race actor whose
/// head is under water: the water surface lies strictly above origin + 0.6 x height. Nothing
/// when exempt, for other races, for a height that is not finite and positive, or without a
/// finite water surface.
std::optional<std::uint8_t> water_action(std::uint32_t race, bool exempt, bool selector, float origin, float height,
                                         std::optional<float> water_surface);

}  // namespace ov::appearance
