// Zone ambience: the instance-file line format, the emitters built from it and their voices,
// the day/night clock and the random generator that schedules and places ambient sounds. The
// engine (audio/audio.hpp) owns the emitters and drives them once per frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "audio/mixer.hpp"
#include "audio/spatial.hpp"

namespace ov::audio {

/// Repeat timing of an emitter, milliseconds: each new due time is base + (r mod variance)
/// after the frame that set it.
struct Repeat {
    std::int32_t base = 0;
    std::int32_t variance = 0;
    bool operator==(const Repeat&) const = default;
};

/// Emitter kinds.
inline constexpr std::uint8_t kAmbientLegacy = 0;      ///< 2D legacy line: fades with distance
inline constexpr std::uint8_t kAmbientEverywhere = 1;  ///< 2D type "0": the same volume in range
inline constexpr std::uint8_t kAmbientPositional = 2;  ///< every 3D line: placed at its position
inline constexpr std::uint8_t kAmbientAround = 3;      ///< 2D type "3": placed at random near the listener

/// One line of an instance file read with one set of columns.
struct AmbientInstance {
    std::string_view clip;  ///< a view into the line's text
    std::uint8_t kind = kAmbientLegacy;
    std::int32_t payload = 0;  ///< minimum distance (kind 2) or placement spread (kind 3)
    spatial::Vec3 position{};
    float radius = 0.0f;  ///< above 0
    float volume = 0.0f;  ///< 0..1
    std::int32_t fade_out_ms = 0;
    std::optional<Repeat> repeat;
    bool operator==(const AmbientInstance&) const = default;
};

/// Reads one line of "sound3d_instances.txt" (`two_d` false) or "sound2d_instances.txt"
/// (`two_d` true, `night` choosing the night columns). Blank, comment and invalid lines give
/// none.
std::optional<AmbientInstance> parse_ambient_instance(std::string_view line, bool two_d, bool night);

/// When an emitter may sound (the file's numbering).
enum class AmbientMode : std::uint8_t { Day = 0, Night = 1, Always = 2 };

enum class DayNight : std::uint8_t { Day, Night, Unknown };

/// Night from minute 1080 to before 240; unknown when the time is not known or the minute is
/// not within 0..1440.
DayNight day_night_at(bool known, float minute);

/// The 32-bit linear congruential generator of ambient scheduling and placement.
struct Lcg {
    std::uint32_t seed = 1;
    std::uint32_t next();  ///< 0..32767
};

namespace imp {

struct Clip;
struct Emitter;

/// A linear fade to silence, on the zone clock.
struct Fade {
    std::uint64_t start_ms = 0;
    std::uint64_t duration_ms = 0;
    float start_volume = 0.0f;
};

/// What a voice update needs of the listener and the levels.
struct Listener {
    spatial::Vec3 position{};
    float heading = 0.0f;  ///< radians
    float gain = 0.0f;     ///< master × ambient
};

/// One playing sound of an emitter.
struct AmbientVoice {
    std::optional<Fade> fade;
    std::optional<spatial::Vec3> position;  ///< its own place (kind 3), else the emitter's
    Channel channel;
    std::shared_ptr<spatial::GainCell> gains;  ///< positional kinds only

    /// The volume this voice plays at now: the emitter's, or the fade's share of its start.
    float current_volume(std::uint64_t now_ms, float emitter_volume) const;
    void update(std::uint64_t now_ms, const Emitter& emitter, const Listener& listener);
};

struct Emitter {
    std::optional<std::uint64_t> due_ms;  ///< next sound of a repeating emitter, on the zone clock
    std::optional<Repeat> repeat;         ///< none: continuous
    std::vector<AmbientVoice> voices;
    std::uint8_t kind = kAmbientLegacy;
    std::int32_t payload = 0;
    std::shared_ptr<const Clip> clip;  ///< shared by every voice
    spatial::Vec3 position{};
    float radius = 0.0f;
    float volume = 0.0f;
    std::int32_t fade_out_ms = 0;
    AmbientMode mode = AmbientMode::Always;

    /// Whether the listener is within the emitter's effective radius.
    bool in_range(spatial::Vec3 listener) const;
};

}  // namespace imp
}  // namespace ov::audio
