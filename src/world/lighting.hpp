// Point lights as the renderers upload them, and the choice of the three lights that light one
// draw or one actor. Reading the zone's light file and the carried-light rules build on these.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace ov::lighting {

/// 32 bytes, uploaded unchanged: position, radius (0 or less marks an empty slot), colour RGB
/// in encoded units and a fourth float the shaders do not read.
struct PointLight {
    std::array<float, 3> position{0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    std::array<float, 3> color{0.0f, 0.0f, 0.0f};
    float extra = 0.0f;

    bool operator==(const PointLight&) const = default;
};
static_assert(sizeof(PointLight) == 32, "lighting::PointLight is uploaded as 32-byte records");

/// The three lights of one draw or actor, best first; empty slots are all zero (96 bytes).
struct SelectedLights {
    std::array<PointLight, 3> lights{};

    bool operator==(const SelectedLights&) const = default;
};
static_assert(sizeof(SelectedLights) == 96, "lighting::SelectedLights is uploaded as 96-byte records");

/// How strongly a light reaches `point`: its brightest channel (red counted from 0) times its
/// radius squared over the squared distance (at least 0.0001).
float light_score(const PointLight& light, const std::array<float, 3>& point);

/// The three lights with the highest scores at `point`, in descending order. Lights whose score
/// is zero, infinite or not a number are skipped; a later light with an equal score never
/// displaces an earlier one.
SelectedLights select_three(std::span<const PointLight> lights, const std::array<float, 3>& point);

/// The level of a light-source type 0..15, by which two types are ranked (types above 15 rank
/// 0): 0 1 2 3 6 7 8 9 10 3 7 9 4 5 4 5.
std::uint8_t light_level(std::uint8_t type);

/// The light an actor of light-source type 1..15 carries at `position` (render axes, y up)
/// facing `heading` (512 units a turn): 4 units above and 2 ahead, with the type's radius and
/// colour. An unknown type or a value that is not finite gives none.
std::optional<PointLight> equipment_light(std::uint8_t type, const std::array<float, 3>& position, float heading);

}  // namespace ov::lighting
