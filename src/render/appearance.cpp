#include "render/appearance.hpp"

#include <cmath>

namespace ov::appearance {
namespace {

struct FactorRow {
    std::uint32_t race;
    float factor;
};

// Origin factors by race; every race without a row uses kDefaultFactor.
constexpr float kDefaultFactor = 3.125f;
constexpr FactorRow kFactors[] = {
    {8, 0.7f},     {14, 1.2f},    {46, 1.0f},    {49, 9.0f},    {63, 1.75f},   {66, 1.0f},    {90, 0.5f},
    {147, 4.0f},   {158, 7.0f},   {175, 1.75f},  {183, 0.6f},   {187, 0.5f},   {190, 0.5f},   {216, 1.4f},
    {323, 5.0f},   {415, 1.0f},   {430, 0.5f},   {432, 1.9f},   {435, 0.93f},  {436, 0.577f}, {437, 0.527f},
    {438, 0.776f}, {439, 1.536f}, {440, 0.938f}, {441, 0.816f}, {450, 0.938f}, {451, 0.816f}, {452, 0.776f},
    {459, 1.0f},   {462, 1.5f},   {468, 1.0f},   {479, 0.8f},   {530, 1.2f},   {547, 0.5f},   {548, 0.5f},
    {549, 0.5f},   {604, 1.2f},   {653, 5.9f},   {658, 4.0f},   {663, 5.0f},   {664, 4.0f},   {668, 5.0f},
    {669, 7.0f},   {686, 2.0f},   {687, 2.0f},   {703, 9.0f},
};

float origin_factor(std::uint32_t race) {
    for (const FactorRow& row : kFactors)
        if (row.race == race) return row.factor;
    return kDefaultFactor;
}

// Action codes of the two swimming animations.
constexpr std::uint8_t kSwimAction = 25;
constexpr std::uint8_t kSwimSelectedAction = 37;
// The head is taken to be under water when the surface lies above this share of the height.
constexpr float kHeadShare = 0.6f;

}  // namespace

bool is_player_race(std::uint32_t race) {
    return (race >= 1 && race <= 12) || race == 128 || race == 130 || race == 330;
}

OriginOffset server_origin_offset(std::uint32_t race, float size) {
    const float factor = origin_factor(race);
    return {size * 0.2f * factor, factor};
}

std::array<float, 16> source_actor_transform(const std::array<float, 3>& position, float angle, float size) {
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
    if (!(*water_surface > origin + kHeadShare * height)) return std::nullopt;
    return selector ? kSwimSelectedAction : kSwimAction;
}

}  // namespace ov::appearance
