/*
 * Gives the height of an actor's server position above its model's feet (size × 0.2 × the race's
 * factor) and a per-race fallback for unusable sizes. The factor comes from a table ordered by
 * race, with a default for unlisted races.
 */
#include "game/appearance_origin.hpp"

#include <cmath>

namespace ov::appearance {
namespace {

struct FactorRow {
    std::uint32_t race;
    float factor;
};

// Origin factors by race; every race without a row uses kDefaultFactor.
constexpr float kDefaultFactor = 3.125f;
// Each listed race overrides kDefaultFactor; the lookup stops at the first matching row.
constexpr FactorRow kFactors[] = {
    {8, 0.7f},     {14, 1.2f},    {46, 1.0f},    {49, 9.0f},    {63, 1.75f},   {66, 1.0f},    {90, 0.5f},
    {147, 4.0f},   {158, 7.0f},   {175, 1.75f},  {183, 0.6f},   {187, 0.5f},   {190, 0.5f},   {216, 1.4f},
    {323, 5.0f},   {415, 1.0f},   {430, 0.5f},   {432, 1.9f},   {435, 0.93f},  {436, 0.577f}, {437, 0.527f},
    {438, 0.776f}, {439, 1.536f}, {440, 0.938f}, {441, 0.816f}, {450, 0.938f}, {451, 0.816f}, {452, 0.776f},
    {459, 1.0f},   {462, 1.5f},   {468, 1.0f},   {479, 0.8f},   {530, 1.2f},   {547, 0.5f},   {548, 0.5f},
    {549, 0.5f},   {604, 1.2f},   {653, 5.9f},   {658, 4.0f},   {663, 5.0f},   {664, 4.0f},   {668, 5.0f},
    {669, 7.0f},   {686, 2.0f},   {687, 2.0f},   {703, 9.0f},
};

// Linear scan of kFactors; an unlisted race gets 3.125, so race 1 at size 6 sits 6 × 0.2 × 3.125 =
// 3.75 above its feet.
float origin_factor(std::uint32_t race) {
    for (const FactorRow& row : kFactors)
        if (row.race == race) return row.factor;
    return kDefaultFactor;
}

}  // namespace

OriginOffset server_origin_offset(std::uint32_t race, float size) {
    const float factor = origin_factor(race);
    return {size * 0.2f * factor, factor};
}

float race_default_size(std::uint32_t race) {
    switch (race) {
        case 2:
            return 7.0f;
        case 3:
            return 6.0f;
        case 4:
            return 5.0f;
        case 5:
            return 6.0f;
        case 6:
            return 5.0f;
        case 7:
            return 5.5f;
        case 8:
            return 4.0f;
        case 9:
            return 8.0f;
        case 10:
            return 9.0f;
        case 11:
            return 3.5f;
        case 12:
            return 3.0f;
        case 130:
            return 7.0f;
        case 330:
            return 5.0f;
        default:
            return 6.0f;
    }
}

// Zero, negative, infinite or NaN sizes, and sizes of 1000 or more, take the race default; race 2
// with size -1 becomes 7.
float usable_size(std::uint32_t race, float size) {
    return std::isfinite(size) && size > 0.0f && size < 1000.0f ? size : race_default_size(race);
}

}  // namespace ov::appearance
