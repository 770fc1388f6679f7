// The pieces that turn the terrain brightness under an actor (ZoneMesh::source_actor_brightness)
// into lighting and fog: the eased brightness value, the classic underwater fog colour, and the
// optional file of source skeleton radii that sizes the player's brightness probes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "common/result.hpp"

namespace ov::fog {

/// A brightness that follows its latest sample smoothly: `current` closes the gap to the target
/// within 250 ms, and the value handed out moves toward it by at most 0.01 per advance.
struct Brightness {
    float current = 1.0f;
    float target = 1.0f;  ///< the latest sample, 0.1..1
    float displayed = 1.0f;
    std::uint32_t time = 0;  ///< milliseconds of the last advance (the caller's clock)

    /// A value in 0.1..1 (finite); nothing otherwise.
    static std::optional<Brightness> make(std::uint32_t time_ms, float value);

    /// Moves on to `time_ms` (a wrapped clock still gives the small elapsed time), first taking
    /// `new_target` when given. An invalid target changes nothing and gives nothing.
    std::optional<float> advance(std::uint32_t time_ms, std::optional<float> new_target);
};

/// The classic underwater fog.
struct WaterFog {
    std::array<std::uint8_t, 3> rgb{};
    float start = 0.0f;
    float end = 300.0f;

    bool operator==(const WaterFog&) const = default;
};

/// The water colour the frame passes to `water`.
inline constexpr std::array<float, 3> kWaterColor{0.08f, 0.08f, 0.08f};

/// The underwater fog for a mix (the player's eased brightness), the zone's fog colour (red in
/// bits 0..7, green 8..15, blue 16..23) and a water colour; nothing unless the mix and the water
/// colour lie within 0..1.
std::optional<WaterFog> water(float mix, std::uint32_t zone_fog, const std::array<float, 3>& water_color);

/// Files of radii above this size are refused without being parsed.
inline constexpr std::uint64_t kMaxRadiiBytes = 1024 * 1024;

/// Skeleton name ("..._HS_DEF") to radius, from the file `OV_ACTOR_BOUNDS` names:
/// {"source_skeleton_radii": {name: radius}}. Errors: the reader's text, "actor bounds receipt
/// exceeds limit", "invalid original actor bounds".
Result<std::map<std::string, float>> source_radii(const std::string& path);

}  // namespace ov::fog
