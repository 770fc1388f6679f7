// The environment stage of the frame (stage 3, after the camera): the sky for the zone and the
// time of day, the classic underwater fog with its eligibility checks, the source-lighting
// refresh (world and per-actor colours from the zone's encoded environment, the player's vision
// and the baked brightness under each actor), the frame's fog colour and range, and the smoothed
// frame rate. The breath meter runs in the same stage (frame/breath_stage.hpp).
//
// `Environment` is the part of the application that owns what these steps keep between frames
// and what start-up read for them (the sky, the reference lighting, the radii sources).
// `EnvironmentInputs` is what the stage reads of the rest of the application in one frame; the
// application fills it from its parts, and tests fill it by hand.
//
// Features that depend on many inputs report the first missing one as a fixed reason, logged as a
// warning only when it changes, and an info line once when the inputs become complete.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.hpp"
#include "frame/frame.hpp"
#include "game/character.hpp"
#include "net/breath_stats.hpp"
#include "world/environment.hpp"
#include "world/fog.hpp"
#include "world/light_sources.hpp"

struct WGPUQueueImpl;

namespace spdlog {
class logger;
}
namespace ov::sky {
class Sky;
}
namespace ov::gpu {
struct Context;
}
namespace ov::shadow {
class Sun;
}
namespace ov::zone {
class ZoneMesh;
}

namespace ov::frame {

using Vec3 = std::array<float, 3>;

/// One reason a feature is suspended, kept across frames so that it is logged once per change.
struct Suspension {
    std::optional<std::string> reason;

    /// "{feature} suspended: {why}" as a warning when `why` differs from the stored reason.
    void suspend(spdlog::logger& log, std::string_view feature, std::string_view why);
    /// `ready_line` at info level when a reason was stored; the reason is cleared.
    void resume(spdlog::logger& log, std::string_view ready_line);
};

/// One of the zone's four fog entries (by quarter of the day). The defaults are the table's
/// before the first zone environment replaces it.
struct ZoneFog {
    std::array<std::uint8_t, 3> color{92, 143, 214};
    float start = 1000.0f;
    float end = 4800.0f;
};

/// The player's actor in the table.
struct OwnActor {
    std::uint16_t spawn_id = 0;
    std::uint32_t race = 0;
    std::uint8_t gender = 0;
    float height = 6.0f;  ///< the actor height rule's value
};

/// An item worn in slots 0..21, as the checks read it.
struct WornItem {
    std::uint32_t slot = 0;
    bool container = false;
    std::optional<breath::ItemStats> stats;  ///< absent until its breath stats are decoded
};

/// An actor of the table as the lighting refresh reads it.
struct ActorSample {
    std::uint16_t spawn_id = 0;
    std::uint32_t race = 0;
    std::uint8_t gender = 0;
    Vec3 position{};  ///< render axes: the drawn position when there is one, else the stored one
};

/// What the player's state offers the checks this frame.
struct PlayerInputs {
    bool placed = false;     ///< the own actor was placed in the current zone
    bool observing = false;  ///< an observed character or an observed-group file is configured
    bool dead = false;
    const character::State* character = nullptr;  ///< profile, buffs and their tables
    std::optional<OwnActor> own;
    bool inventory_complete = false;
    std::span<const WornItem> worn;  ///< slots 0..21 in slot order
    Vec3 position{};                 ///< the simulated position, render axes
    float origin_offset = 0.0f;      ///< the model origin's height above it

    /// Where the player's brightness is sampled: the position raised by the origin offset.
    Vec3 centre() const { return {position[0], position[1] + origin_offset, position[2]}; }
    const profile::Profile* profile() const { return character && character->profile ? &*character->profile : nullptr; }
};

/// The swimming diagnostics of the first-person view, once a second at debug level on the
/// geometry target.
struct WaterMotion {
    bool active = false;            ///< swimming now
    Vec3 body{}, head{};            ///< the points that decide "in water" and meet ceilings, render axes
    float pitch = 0.0f;             ///< the swim pitch the camera gives (0.22 less the stored pitch)
    Vec3 velocity{};                ///< the own actor's velocity as the server sent it
    std::uint32_t skill = 0;        ///< the profile's swimming skill
    std::array<float, 2> speeds{};  ///< the own actor's run and walk speeds
};

/// What the stage reads of the application in one frame.
struct EnvironmentInputs {
    std::string_view zone;      ///< the current zone's short name
    std::uint8_t sky_type = 0;  ///< the zone's time type
    std::array<ZoneFog, 4> zone_fog{};
    std::optional<float> world_clock;      ///< minute of the game day
    std::optional<std::uint32_t> weather;  ///< 0 clear, 49 rain, 2 snow
    float brightness = 1.0f;               ///< the `brightness` setting
    bool fog_setting = true;               ///< the `fog` setting
    const zone::ZoneMesh* zone_mesh = nullptr;
    PlayerInputs player;
    std::span<const ActorSample> actors;  ///< the whole actor table, the own actor included
    const breath::SpellEffects* spell_effects = nullptr;
    std::filesystem::path chars_dir;                  ///< character models
    std::optional<std::filesystem::path> zone_chars;  ///< the zone's own "chars" folder
    WGPUQueueImpl* queue = nullptr;                   ///< with a GPU: the sky's uploads and the sun's colours
    shadow::Sun* sun = nullptr;
    /// In world in first person, not observing, with classic swimming on.
    std::optional<WaterMotion> water_motion;
};

/// The classic underwater fog's state between frames.
struct WaterFogState {
    Suspension suspension;
    std::optional<fog::Brightness> brightness;                  ///< the player's eased surroundings
    std::optional<std::pair<Vec3, std::uint32_t>> last_sample;  ///< point and time of the last query
};

/// The source lighting's state. `ready` and `actor_colors` hold for one frame.
struct SourceLighting {
    bool ready = false;
    std::map<std::uint16_t, environment::Colors> actor_colors;  ///< by spawn id
    std::optional<environment::EncodedEnvironment> encoded;     ///< of the last successful refresh
    std::map<std::uint16_t, std::optional<environment::ActorState>> actor_states;
    /// Bounding radius per (race, gender), filled on first use, failed look-ups included.
    std::map<std::pair<std::uint32_t, std::uint8_t>, std::optional<float>> radius_cache;
    Suspension suspension;
};

/// The default sun colours while the source lighting is suspended.
inline constexpr Vec3 kDefaultAmbient{0.45f, 0.45f, 0.45f};
inline constexpr Vec3 kDefaultDirectional{0.55f, 0.55f, 0.55f};

/// What the refresh tells the sun.
struct SunColours {
    enum class Kind : std::uint8_t { Untouched, World, Default } kind = Kind::Untouched;
    environment::Colors world;  ///< with `World`
};

/// What start-up hands the environment, read from the process environment by the application.
struct EnvironmentOptions {
    std::filesystem::path assets;                   ///< the asset root (its actor bounds catalogue)
    std::filesystem::path sky_dir;                  ///< OV_SKY_DIR unchanged when set, else the assets' "sky"
    std::optional<std::string> actor_bounds;        ///< OV_ACTOR_BOUNDS
    std::optional<std::string> reference_lighting;  ///< REFERENCE_LIGHTING
    bool classic_water_fog = true;                  ///< OV_CLASSIC_WATER_FOG: on when unset or exactly "1"
};

/// What the HUD shows while the head is under water.
struct BreathMeter {
    std::uint32_t air = 0;
    std::uint32_t maximum = 0;

    bool operator==(const BreathMeter&) const = default;
};

/// The classic breath meter's state between frames (frame/breath_stage.hpp runs it).
struct BreathState {
    Suspension suspension;
    std::optional<BreathMeter> meter;  ///< cleared at the start of every step
};

class Environment {
public:
    /// Start-up, in this order: the sky (only with a GPU; its failure is logged and the run goes
    /// on without one), the source skeleton radii (only when named), the actor bounds catalogue,
    /// the reference lighting override. `now_seconds` starts the stars' clock.
    static Environment load(const EnvironmentOptions& options, const gpu::Context* gpu, double now_seconds);

    Environment();
    Environment(Environment&&) noexcept;
    Environment& operator=(Environment&&) noexcept;
    ~Environment();

    // ---- Read once at start-up --------------------------------------------------------------
    std::unique_ptr<sky::Sky> sky;                             ///< absent for the run when its assets failed to load
    std::optional<lighting::ReferenceEnvironment> reference;   ///< REFERENCE_LIGHTING
    std::optional<std::map<std::string, float>> source_radii;  ///< OV_ACTOR_BOUNDS
    std::optional<environment::BoundsCatalog> bounds;          ///< the assets' actor bounds
    lighting::ReferenceTrace reference_trace;
    bool classic_water_fog = true;  ///< the classic underwater fog is computed at all

    // ---- Kept between frames ----------------------------------------------------------------
    WaterFogState water;
    SourceLighting lighting;
    BreathState breath;
    float fps = 0.0f;  ///< smoothed frame rate, 0 until the first frame

    /// The sky's zone and whether it is drawn: a zone change (not drawn until the zone
    /// environment says so) or the zone environment (drawn when its sky flag is set and the
    /// name is not empty).
    void set_sky_zone(std::string_view zone, bool enabled);
    /// Whether the sky is drawn this frame: in world, without the reference override, with a sky.
    bool sky_shown(bool in_world) const { return in_world && !reference && sky != nullptr; }
    /// The reference override's toward-sun direction, when it is set.
    std::optional<Vec3> reference_sun() const;
    /// The direction toward the sun or moon while the source lighting is ready this frame: from
    /// the zone's day fraction (the world clock's minute, 720 while unknown).
    std::optional<Vec3> source_sun(std::string_view zone, std::uint8_t sky_type,
                                   std::optional<float> world_clock) const;
    /// The sky's ambient colour of this frame (none without a sky).
    std::optional<environment::Rgb8> sky_ambient() const;
    std::optional<environment::Rgb8> sky_fog() const;
};

/// Quarter of the day of the world clock's minute (0..3), 2 while it is unknown.
std::size_t quarter_of_day(std::optional<float> world_clock);

/// The frame's fog: the underwater fog, else the sky's colour, else the zone fog of the quarter;
/// the range of the underwater fog, else the quarter's range kept within 1 .. far plane; colour
/// bytes / 255 times the brightness setting.
Fog frame_fog(const std::optional<fog::WaterFog>& water, const std::optional<std::array<std::uint8_t, 3>>& sky_color,
              const ZoneFog& zone_fog, float far_plane, float brightness, bool enabled);

/// The smoothed frame rate after a frame of `raw_seconds`.
float smoothed_fps(float stored, float raw_seconds);

/// Whether the whole second of `now_ms` differs from that of the frame before (taken as
/// 1000 / max(fps, 1) ms earlier, never below 0): once-a-second diagnostics.
bool second_changed(std::uint32_t now_ms, float fps);

/// The classic underwater fog of this frame, or why there is none (logged once per change); the
/// brightness state is dropped with every suspension. `eye` is the camera's position.
std::optional<fog::WaterFog> source_water_fog(Environment& env, const EnvironmentInputs& in, const Vec3& eye,
                                              std::uint32_t now_ms, const std::optional<environment::Rgb8>& ambient);

/// The source-lighting refresh: the world's and every actor's colours, or the reason why not
/// (logged once per change) with the default colours. Does nothing under the reference override.
SunColours refresh_source_lighting(Environment& env, const EnvironmentInputs& in, bool in_world, std::uint32_t now_ms);

/// Hands the refresh's colours to the sun (nothing without one).
void apply_sun_colours(const SunColours& colours, shadow::Sun* sun, WGPUQueueImpl* queue);

/// 3. Environment: sky, underwater fog, source lighting, fog and frame rate into `f` and `env`.
void prepare_environment(FrameContext& f, Environment& env, const EnvironmentInputs& in);

}  // namespace ov::frame
