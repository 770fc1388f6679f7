/*
 * Pure functions with no shared state: the race test gates the swimming animation, while the actor
 * matrix and the held-item pair are built straight from their arguments.
 */
#include "render/appearance.hpp"

#include <cmath>

namespace ov::appearance {
namespace {

// Action codes of the two swimming animations.
constexpr std::uint8_t kSwimAction = 25;
constexpr std::uint8_t kSwimSelectedAction = 37;
// The head is taken to be under water when the surface lies above this share of the height.
constexpr float kHeadShare = 0.6f;

}  // namespace

bool is_player_race(std::uint32_t race) {
    return (race >= 1 && race <= 12) || race == 128 || race == 130 || race == 330;
}

std::array<float, 16> source_actor_transform(const std::array<float, 3>& position, float angle, float size) {
    // The scale is 0.2 per unit of size, so a size of 5 gives s = 1 and leaves only rotation, the
    // z flip and translation.
    const float s = 0.2f * size;
    const float c = std::cos(angle);
    const float n = std::sin(angle);
    return {s * c,       0.0f,        s * n,       0.0f,  //
            0.0f,        s,           0.0f,        0.0f,  //
            s * n,       0.0f,        -s * c,      0.0f,  //
            position[0], position[1], position[2], 1.0f};
}

std::array<HeldItem, 2> held_items(const std::array<std::uint32_t, 9>& materials) {
    return {HeldItem{"r_point", materials[7]}, HeldItem{"l_point", materials[8]}};
}

std::optional<std::uint8_t> water_action(std::uint32_t race, bool exempt, bool selector, float origin, float height,
                                         std::optional<float> water_surface) {
    if (exempt || !is_player_race(race)) return std::nullopt;
    if (!std::isfinite(height) || height <= 0.0f) return std::nullopt;
    if (!water_surface || !std::isfinite(*water_surface)) return std::nullopt;
    // The negated comparison makes a NaN origin yield nothing as well. For example, with origin 10
    // and height 2 the threshold is 11.2: a surface at 11.3 swims, a surface at 11.2 does not.
    if (!(*water_surface > origin + kHeadShare * height)) return std::nullopt;
    return selector ? kSwimSelectedAction : kSwimAction;
}

}  // namespace ov::appearance
