/*
 * Holds the tables for light-source types, turns a type into a rank or a carried light, and scores
 * lights at a point to keep the best three. `select_three` calls `light_score` for each light;
 * `light_level` and `equipment_light` each read only their own table, and no state is shared
 * between calls.
 */
#include "world/lighting.hpp"

#include <algorithm>
#include <cmath>

namespace ov::lighting {

namespace {

constexpr std::array<std::uint8_t, 16> kLightLevels{0, 1, 2, 3, 6, 7, 8, 9, 10, 3, 7, 9, 4, 5, 4, 5};

struct EquipmentLightRow {
    float radius;
    std::array<float, 3> color;
};

// Radius and colour of light-source types 1..15: candles and lanterns warm, glowing stones cold,
// the last four tinted.
constexpr std::array<EquipmentLightRow, 15> kEquipmentLights{{
    {25, {0.996f, 0.9412f, 0.6274f}},
    {100, {0.996f, 0.9412f, 0.6274f}},
    {100, {0.4f, 0.996f, 0.996f}},
    {150, {0.996f, 0.9412f, 0.6274f}},
    {150, {0.4f, 0.996f, 0.996f}},
    {200, {0.996f, 0.9412f, 0.6274f}},
    {200, {0.4f, 0.996f, 0.996f}},
    {400, {0.996f, 0.9412f, 0.6274f}},
    {100, {0.4f, 0.996f, 0.996f}},
    {150, {0.4f, 0.996f, 0.996f}},
    {200, {0.4f, 0.996f, 0.996f}},
    {150, {0.5f, 0.26f, 0.0f}},
    {150, {0.16f, 0.2f, 0.5f}},
    {150, {0.5f, 0.26f, 0.0f}},
    {150, {0.16f, 0.2f, 0.5f}},
}};

}  // namespace

// The bound check makes types 16 and up rank 0.
std::uint8_t light_level(std::uint8_t type) { return type < kLightLevels.size() ? kLightLevels[type] : 0; }

std::optional<PointLight> equipment_light(std::uint8_t type, const std::array<float, 3>& position, float heading) {
    // The row is type - 1, so type 0 and types above 15 give none.
    if (type < 1 || type > kEquipmentLights.size()) return std::nullopt;
    if (!std::isfinite(position[0]) || !std::isfinite(position[1]) || !std::isfinite(position[2]) ||
        !std::isfinite(heading))
        return std::nullopt;
    float h = std::fmod(heading, 512.0f);
    // fmod keeps the sign of the heading, so -128 becomes 384 and h lies in [0, 512).
    if (h < 0.0f) h += 512.0f;
    // 6.28, not 2 pi: the light's place ahead of the holder keeps the original rounding.
    const float theta = h * 6.28f / 512.0f;
    const EquipmentLightRow& row = kEquipmentLights[type - 1];
    PointLight light;
    // Heading 128 gives theta 1.57, so the light sits about 2 units along +z: offset (0.0008, 4,
    // 2).
    light.position = {position[0] + 2.0f * std::cos(theta), position[1] + 4.0f, position[2] + 2.0f * std::sin(theta)};
    light.radius = row.radius;
    light.color = row.color;
    return light;
}

float light_score(const PointLight& light, const std::array<float, 3>& point) {
    const float dx = light.position[0] - point[0];
    const float dy = light.position[1] - point[1];
    const float dz = light.position[2] - point[2];
    // The floor keeps a point on the light itself from dividing by zero.
    const float d2 = std::max(dx * dx + dy * dy + dz * dz, 0.0001f);
    // Only red is clamped at 0; colour (0.5, 0.26, 0), radius 150, 10 units away gives 0.5 * 22500
    // / 100 = 112.5.
    const float brightest = std::max({std::max(light.color[0], 0.0f), light.color[1], light.color[2]});
    return brightest * light.radius * light.radius / d2;
}

SelectedLights select_three(std::span<const PointLight> lights, const std::array<float, 3>& point) {
    struct Scored {
        float score;
        const PointLight* light;
    };
    std::array<Scored, 3> best{};
    std::size_t count = 0;
    for (const auto& light : lights) {
        const float score = light_score(light, point);
        // NaN fails the first test as well as the last.
        if (!(score != 0.0f) || !std::isfinite(score)) continue;
        // Insert after every kept entry of equal or higher score, so earlier lights win ties.
        std::size_t at = count;
        while (at > 0 && best[at - 1].score < score) --at;
        if (at >= best.size()) continue;
        // Moves the entries from `at` down one place; with three kept, the third falls off.
        for (std::size_t i = std::min(count, best.size() - 1); i > at; --i) best[i] = best[i - 1];
        best[at] = {score, &light};
        count = std::min(count + 1, best.size());
    }
    SelectedLights out;
    // Slots past count keep their default, all zero.
    for (std::size_t i = 0; i < count; ++i) out.lights[i] = *best[i].light;
    return out;
}

}  // namespace ov::lighting
