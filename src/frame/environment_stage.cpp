/*
 * Runs the frame's environment stage. prepare_environment derives a millisecond clock and the day
 * quarter, updates the sky when it is shown, tries the classic underwater fog, refreshes the
 * source lighting and hands its colours to the sun, then builds the frame fog and smooths the
 * frame rate. The underwater fog and the lighting refresh each run their checks in a lambda that
 * returns the first failing reason or null. A reason suspends the feature through its Suspension,
 * and null resumes it. Environment keeps what these steps need between frames: the brightness
 * easing and last sample for the fog, and per-actor states and a radius cache for the lighting.
 */
#include "frame/environment_stage.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>

#include "common/convert.hpp"
#include "common/json.hpp"
#include "common/log.hpp"
#include "frame/frame_log.hpp"
#include "game/entity_names.hpp"
#include "platform/gpu_context.hpp"
#include "render/scene.hpp"
#include "render/shadow.hpp"
#include "render/sky_renderer.hpp"
#include "world/asset_path.hpp"
#include "world/sky.hpp"
#include "world/zone_mesh.hpp"

namespace ov::frame {
namespace {

spdlog::logger& geometry_log() { return log::get("ov_client::geometry"); }

// The world-clock minute the sky and the quarter use while the server has not sent the time.
constexpr float kUnknownMinute = 720.0f;
// Weather kinds that make the sky stormy: rain and snow.
constexpr std::uint32_t kRain = 49, kSnow = 2;
// The only human model whose bounds and normal vision the underwater fog was verified with.
constexpr std::uint32_t kHumanRace = 1;
constexpr float kHumanHeight = 6.0f;
// The only zone the classic underwater fog has been verified in.
constexpr std::string_view kWaterFogZone = "dunmere2";
// A worn effect of this type with a spell changes vision; not verified yet.
constexpr std::uint32_t kWornEffectType = 2;
// worn_problem skips items in slots above this one, and it skips containers.
constexpr std::uint32_t kLastWornSlot = 21;
// The brightness under an actor is sampled again only after this long.
constexpr std::uint32_t kResampleMs = 1000;

std::string floats3(const Vec3& v) {
    return "[" + json::f32_text(v[0]) + ", " + json::f32_text(v[1]) + ", " + json::f32_text(v[2]) + "]";
}

std::string bytes3(const std::array<std::uint8_t, 3>& v) { return fmt::format("[{}, {}, {}]", v[0], v[1], v[2]); }

// Formats the encoded environment as a single debug value for the geometry log line.
std::string encoded_text(const environment::EncodedEnvironment& e) {
    return fmt::format("EncodedEnvironment {{ ambient: {}, special: {}, extra: {}, directional: {} }}",
                       bytes3(e.ambient), bytes3(e.special), bytes3(e.extra), bytes3(e.directional));
}

std::string water_fog_text(const std::optional<fog::WaterFog>& w) {
    if (!w) return "None";
    return fmt::format("Some(WaterFog {{ rgb: {}, start: {}, end: {} }})", bytes3(w->rgb), json::f32_text(w->start),
                       json::f32_text(w->end));
}

// The first worn slot (0..21, in slot order) whose item fails the worn checks, and which check.
enum class WornProblem : std::uint8_t { None, Undecoded, VisionEffect };
// The scan stops at the first item that fails. An item without decoded stats gives Undecoded even
// when a later item has a vision effect, and an empty span gives None.
WornProblem worn_problem(std::span<const WornItem> worn) {
    for (const WornItem& item : worn) {
        if (item.slot > kLastWornSlot || item.container) continue;
        if (!item.stats) return WornProblem::Undecoded;
        if (item.stats->worn_effect_type == kWornEffectType && item.stats->worn_effect > 0)
            return WornProblem::VisionEffect;
    }
    return WornProblem::None;
}

// Red goes in the low byte: {1, 2, 3} gives 1 + 2*256 + 3*65536 = 197121.
std::uint32_t packed(const environment::Rgb8& c) {
    return std::uint32_t(c[0]) | std::uint32_t(c[1]) << 8 | std::uint32_t(c[2]) << 16;
}

// A radius named in OV_ACTOR_BOUNDS wins. Otherwise the bounds catalogue measures the "hum" model
// path built from the character folder and the zone's own folder. The result is empty when neither
// source is available.
std::optional<float> human_radius(const Environment& env, const EnvironmentInputs& in) {
    if (env.source_radii)
        if (const auto it = env.source_radii->find("HUM_HS_DEF"); it != env.source_radii->end()) return it->second;
    if (!env.bounds) return std::nullopt;
    return env.bounds->radius(in.chars_dir.parent_path(),
                              asset_path::character_model_path(in.chars_dir, in.zone_chars, "hum"));
}

}  // namespace

// ---- Suspension -----------------------------------------------------------------------------

void Suspension::suspend(spdlog::logger& log, std::string_view feature, std::string_view why) {
    // A reason equal to the stored one stays silent, so a check that fails every frame warns only
    // once.
    if (reason != why) log.warn("{} suspended: {}", feature, why);
    reason = std::string(why);
}

void Suspension::resume(spdlog::logger& log, std::string_view ready_line) {
    // With no stored reason nothing is logged, so the ready line marks only the change from
    // suspended to ready.
    if (!reason) return;
    reason.reset();
    log.info("{}", ready_line);
}

// ---- Environment ----------------------------------------------------------------------------

Environment Environment::load(const EnvironmentOptions& options, const gpu::Context* gpu, double now_seconds) {
    // The steps run in a fixed order. A failed sky or failed radii leave their member empty and
    // the run goes on.
    Environment env;
    if (gpu) {
        auto sky = sky::Sky::load(options.sky_dir, *gpu, render::kSceneColorFormat, gpu->sample_count, now_seconds);
        if (sky) {
            env.sky = std::make_unique<sky::Sky>(std::move(*sky));
            app_log().info("sky: original-source dome and colour tracks loaded");
        } else {
            app_log().warn("sky source assets unavailable: {}", sky.error());
        }
    }
    if (options.actor_bounds) {
        auto radii = fog::source_radii(*options.actor_bounds);
        if (radii)
            env.source_radii = std::move(*radii);
        else
            app_log().warn("water fog source bounds unavailable: {}", radii.error());
    }
    // The bounds catalogue loads with or without a GPU.
    if (auto bounds = environment::BoundsCatalog::load_assets(options.assets))
        env.bounds = std::move(*bounds);
    else
        app_log().warn("source actor lighting metadata unavailable: {}", bounds.error());
    env.reference = lighting::reference_environment(options.reference_lighting);
    env.classic_water_fog = options.classic_water_fog;
    return env;
}

// These are defaulted here, where sky::Sky is complete, because the header only forward-declares
// it and unique_ptr needs the full type to destroy it.
Environment::Environment() = default;
Environment::Environment(Environment&&) noexcept = default;
Environment& Environment::operator=(Environment&&) noexcept = default;
Environment::~Environment() = default;

void Environment::set_sky_zone(std::string_view zone, bool enabled) {
    if (!sky) return;
    sky->set_zone(zone);
    // An empty zone name never enables the sky, whatever the zone environment's flag says.
    sky->state.enabled = enabled && !zone.empty();
}

std::optional<Vec3> Environment::reference_sun() const {
    if (!reference) return std::nullopt;
    return reference->toward_sun;
}

std::optional<Vec3> Environment::source_sun(std::string_view zone, std::uint8_t sky_type,
                                            std::optional<float> world_clock) const {
    // This holds only in frames whose lighting refresh succeeded, because each refresh first
    // resets ready.
    if (!lighting.ready) return std::nullopt;
    return environment::toward_light(sky::zone_day_fraction(zone, sky_type, world_clock.value_or(kUnknownMinute)));
}

std::optional<environment::Rgb8> Environment::sky_ambient() const { return sky ? sky->state.ambient : std::nullopt; }

std::optional<environment::Rgb8> Environment::sky_fog() const { return sky ? sky->state.fog : std::nullopt; }

// ---- Pure rules -----------------------------------------------------------------------------

std::size_t quarter_of_day(std::optional<float> world_clock) {
    if (!world_clock) return 2;
    // Each quarter spans 360 minutes, so minute 700 gives floor(1.94) = 1. The min keeps minute
    // 1440 and above at quarter 3.
    return std::min<std::size_t>(saturate_cast<std::size_t>(std::floor(*world_clock / 360.0f)), 3);
}

Fog frame_fog(const std::optional<fog::WaterFog>& water, const std::optional<std::array<std::uint8_t, 3>>& sky_color,
              const ZoneFog& zone_fog, float far_plane, float brightness, bool enabled) {
    // Colour priority: underwater fog, then the sky's colour, then the quarter's zone fog.
    const std::array<std::uint8_t, 3> bytes = water ? water->rgb : sky_color ? *sky_color : zone_fog.color;
    Fog out;
    // Byte 255 with brightness 0.5 gives 0.5.
    for (int c = 0; c < 3; ++c) out.color[c] = static_cast<float>(bytes[c]) / 255.0f * brightness;
    if (water) {
        out.start = water->start;
        out.end = water->end;
    } else {
        // A zone fog of start 0 and end 0 gives start 1 and end max(0, 2) = 2. A zone fog of
        // 1000..4800 with a far plane of 3000 gives 1000..3000.
        out.start = std::max(zone_fog.start, 1.0f);
        out.end = std::min(std::max(zone_fog.end, out.start + 1.0f), far_plane);
    }
    // The fog setting only switches fog on or off; the colour and range are computed either way.
    out.enabled = enabled;
    return out;
}

float smoothed_fps(float stored, float raw_seconds) {
    // A floor of 0.1 ms caps the instant rate at 10000.
    const float instant = 1.0f / std::max(raw_seconds, 0.0001f);
    // The negated test also catches NaN, so the first frame, with a stored rate of 0, takes the
    // instant rate as it is.
    if (!(stored > 0.0f)) return instant;
    // A stored rate of 60 and a 0.02 s frame (50 fps) give 60*0.92 + 50*0.08 = 59.2.
    return stored * 0.92f + instant * 0.08f;
}

bool second_changed(std::uint32_t now_ms, float fps) {
    // A rate below 1 counts as 1, which gives a frame length of 1000 ms.
    const auto frame_ms = saturate_cast<std::uint32_t>(1000.0f / std::max(fps, 1.0f));
    const std::uint32_t before = now_ms > frame_ms ? now_ms - frame_ms : 0;
    // At 50 fps the frame is 20 ms. A now_ms of 5010 gives before 4990, seconds 5 and 4, so true;
    // a now_ms of 5030 gives before 5010, both second 5, so false.
    return now_ms / 1000 != before / 1000;
}

// ---- Underwater fog -------------------------------------------------------------------------

std::optional<fog::WaterFog> source_water_fog(Environment& env, const EnvironmentInputs& in, const Vec3& eye,
                                              std::uint32_t now_ms, const std::optional<environment::Rgb8>& ambient) {
    WaterFogState& w = env.water;
    const PlayerInputs& p = in.player;
    std::optional<bool> wet;
    std::optional<fog::WaterFog> result;
    float radius = 0.0f;

    // Each reason is a string literal, so the returned pointer stays valid after the lambda ends.
    const char* reason = [&]() -> const char* {
        if (in.zone != kWaterFogZone) return "zone outside current acceptance scope";
        if (p.observing || p.dead) return "spectator/dead actor outside current acceptance scope";
        const profile::Profile* profile = p.profile();
        // A non-null profile implies a non-null character, which the buff check below
        // dereferences.
        if (!profile) return "waiting for profile";
        if (!p.own) return "waiting for player actor";
        // The height must match kHumanHeight within 0.001.
        if (profile->race != kHumanRace || p.own->race != kHumanRace || p.own->gender != 0 ||
            !(std::fabs(p.own->height - kHumanHeight) <= 0.001f))
            return "only original unscaled Human male bounds/normal vision verified";
        if (!p.inventory_complete) return "waiting for complete inventory";
        if (!p.character->buffs.empty()) return "buff vision/illusion acceptance pending";
        if (profile->innate[6] != environment::kNoInnate || profile->innate[13] != environment::kNoInnate)
            return "underwater infrared/ultraviolet acceptance pending";
        switch (worn_problem(p.worn)) {
            case WornProblem::Undecoded:
                return "incomplete worn item effects";
            case WornProblem::VisionEffect:
                return "worn effect vision acceptance pending";
            case WornProblem::None:
                break;
        }
        const auto r = human_radius(env, in);
        if (!r) return "original Human actor radius unavailable";
        radius = *r;
        if (!ambient) return "source sky ambient unavailable";

        // The ground is queried on the first sample, then only after the player moved and more
        // than a second passed: a player standing still costs no query.
        std::optional<float> queried;
        const Vec3 centre = p.centre();
        // A sample is due when there is no brightness or no previous sample yet, or when the
        // player has moved and more than kResampleMs has passed since the last query.
        const bool due = !w.brightness || !w.last_sample ||
                         (w.last_sample->first != centre && now_ms - w.last_sample->second > kResampleMs);
        if (due) {
            queried = in.zone_mesh ? in.zone_mesh->source_actor_brightness(centre, radius) : std::nullopt;
            if (!queried) return "source brightness query unavailable";
            w.last_sample = {centre, now_ms};
            // Only the first sample creates the easing. Later queries are handed to advance.
            if (!w.brightness) {
                w.brightness = fog::Brightness::make(now_ms, *queried);
                if (!w.brightness) return "invalid actor lighting";
            }
        }
        // advance runs every frame and receives a value only in frames that queried. In other
        // frames it gets nullopt.
        if (!w.brightness->advance(now_ms, queried)) return "invalid actor lighting transition";
        wet = in.zone_mesh ? in.zone_mesh->water_region_at(eye) : std::nullopt;
        if (!wet) return "authored camera medium unavailable";
        // With a dry camera the result stays empty, but the feature still counts as ready.
        if (*wet) {
            result = fog::water(w.brightness->displayed, packed(*ambient), fog::kWaterColor);
            if (!result) return "invalid fog inputs";
        }
        return nullptr;
    }();

    // Any reason drops the easing and the sample, so the next eligible frame queries at once and
    // starts a new easing.
    if (reason) {
        w.suspension.suspend(app_log(), "source water fog", reason);
        w.brightness.reset();
        w.last_sample.reset();
        return std::nullopt;
    }
    w.suspension.resume(app_log(), "source water fog: eligible inputs ready");
    // wet is set whenever the lambda returned null, so the dereference below holds.
    if (second_changed(now_ms, env.fps))
        geometry_log().debug(
            "source water fog: camera_wet={} ambient={} actor_brightness={:.9f} actor_center={} radius={:.9f} "
            "result={}",
            *wet, ambient ? "Some(" + bytes3(*ambient) + ")" : std::string("None"), w.brightness->displayed,
            floats3(p.centre()), radius, water_fog_text(result));
    return result;
}

// ---- Source lighting ------------------------------------------------------------------------

SunColours refresh_source_lighting(Environment& env, const EnvironmentInputs& in, bool in_world, std::uint32_t now_ms) {
    SourceLighting& s = env.lighting;
    // ready and actor_colors are cleared first, so a failing frame or a frame under the reference
    // override leaves them empty.
    s.ready = false;
    s.actor_colors.clear();
    // The reference override returns Untouched: the sun and the suspension are left as they were.
    if (env.reference) return {};

    const PlayerInputs& p = in.player;
    environment::Vision vision = environment::Vision::Normal;
    std::optional<float> observer;
    std::size_t missing_bounds = 0;
    std::optional<environment::EncodedEnvironment> encoded;
    environment::Colors world_colours;
    // Brightness recorded for this call, by spawn id.
    std::map<std::uint16_t, float> recorded;
    // This holds error text with no fixed literal. It outlives the lambda, so the c_str pointer
    // the lambda returns stays valid through suspend.
    std::string buff_error;

    const char* reason = [&]() -> const char* {
        if (!in_world || !p.placed) return "waiting for zone placement";
        if (p.observing || p.dead) return "observer/death lighting acceptance pending";
        const profile::Profile* profile = p.profile();
        if (!profile) return "waiting for player profile";
        if (!p.own) return "waiting for observer actor";
        if (p.own->race != profile->race) return "illusion vision acceptance pending";
        const character::State& ch = *p.character;
        if (!ch.buffs.empty()) {
            if (!in.spell_effects || in.spell_effects->by_spell.empty()) return "source vision spell table unavailable";
            auto v = environment::buff_vision(profile->innate[6], profile->innate[13], ch.buffs, ch.buff_levels,
                                              ch.buff_types, *in.spell_effects);
            if (!v) {
                buff_error = v.error();
                return buff_error.c_str();
            }
            vision = *v;
        } else {
            vision = environment::innate_vision(profile->innate[6], profile->innate[13]);
        }
        if (!p.inventory_complete) return "waiting for complete inventory";
        switch (worn_problem(p.worn)) {
            case WornProblem::Undecoded:
                return "incomplete worn effects";
            case WornProblem::VisionEffect:
                return "worn vision acceptance pending";
            case WornProblem::None:
                break;
        }
        // The parent of the character folder is the root that the bounds radius look-ups read
        // from.
        if (!in.chars_dir.has_parent_path()) return "invalid character assets root";

        // The brightness under every actor; states of actors that left are dropped.
        std::erase_if(s.actor_states, [&](const auto& entry) {
            return std::none_of(in.actors.begin(), in.actors.end(),
                                [&](const ActorSample& a) { return a.spawn_id == entry.first; });
        });
        for (const ActorSample& a : in.actors) {
            const auto key = std::pair{a.race, a.gender};
            // The cache stores failed look-ups as nullopt, so a model that cannot be measured is
            // looked up only once per (race, gender).
            auto cached = s.radius_cache.find(key);
            if (cached == s.radius_cache.end()) {
                std::optional<float> r;
                if (const auto code = entity::race_model(a.race, a.gender); code && env.bounds)
                    r = env.bounds->radius(in.chars_dir.parent_path(),
                                           asset_path::character_model_path(in.chars_dir, in.zone_chars, *code));
                cached = s.radius_cache.emplace(key, r).first;
            }
            // An actor with no radius, or a frame with no zone mesh, counts as missing bounds. A
            // failed sample further down is skipped without being counted.
            if (!cached->second || !in.zone_mesh) {
                ++missing_bounds;
                continue;
            }
            const bool own = a.spawn_id == p.own->spawn_id;
            // The own actor is sampled at its simulated centre, raised by the origin offset, not
            // at its table position.
            const Vec3 position = own ? p.centre() : a.position;
            // operator[] inserts an empty state the first time a spawn id is seen.
            const auto sample = environment::ActorState::sample(s.actor_states[a.spawn_id], position, now_ms,
                                                                *in.zone_mesh, *cached->second);
            if (!sample) continue;
            recorded[a.spawn_id] = sample->second;
            if (own) observer = sample->second;
        }
        if (!observer) return "observer source bounds unavailable";

        // Without a sky ambient, black is encoded.
        const auto sky_ambient = env.sky_ambient().value_or(environment::Rgb8{0, 0, 0});
        encoded =
            environment::encode_zone(in.sky_type, sky_ambient, env.sky_fog(), environment::floor(vision), *observer);
        if (!encoded) return "source sky lighting unavailable";
        world_colours = environment::world(*encoded);
        const shadow::EnvironmentColours check{glm::make_vec3(world_colours.ambient.data()),
                                               glm::make_vec3(world_colours.special.data()),
                                               glm::make_vec3(world_colours.directional.data())};
        if (auto accepted = shadow::check_environment(check); !accepted) {
            buff_error = accepted.error();
            return buff_error.c_str();
        }
        return nullptr;
    }();

    if (reason) {
        s.suspension.suspend(app_log(), "source environment", reason);
        return {SunColours::Kind::Default, {}};
    }
    // Colours go only to actors sampled in this call. An actor whose colour conversion fails gets
    // no entry.
    for (const auto& [id, b] : recorded)
        if (const auto c = environment::actor(*encoded, b)) s.actor_colors[id] = *c;
    s.ready = true;
    // encoded is kept only on success, so it still holds the last good refresh after later
    // failures.
    s.encoded = encoded;
    if (second_changed(now_ms, env.fps)) {
        // The lambda returned null, so the profile exists here.
        const profile::Profile& profile = *p.profile();
        geometry_log().debug(
            "source environment: zone={} time_type={} vision={} innate6={} innate13={} observer={:.9f} encoded={} "
            "actors={} missing_bounds={}",
            in.zone, in.sky_type, static_cast<int>(vision), profile.innate[6], profile.innate[13], *observer,
            encoded_text(*encoded), s.actor_colors.size(), missing_bounds);
    }
    s.suspension.resume(app_log(), "source environment: eligible inputs ready");
    return {SunColours::Kind::World, world_colours};
}

void apply_sun_colours(const SunColours& colours, shadow::Sun* sun, WGPUQueueImpl* queue) {
    // Without a sun or a queue nothing changes, not even the default colours.
    if (!sun || !queue) return;
    switch (colours.kind) {
        case SunColours::Kind::World:
            (void)sun->set_world_environment(queue, glm::make_vec3(colours.world.ambient.data()),
                                             glm::make_vec3(colours.world.special.data()),
                                             glm::make_vec3(colours.world.directional.data()));
            break;
        case SunColours::Kind::Default:
            (void)sun->set_environment(queue, glm::make_vec3(kDefaultAmbient.data()),
                                       glm::make_vec3(kDefaultDirectional.data()));
            break;
        case SunColours::Kind::Untouched:
            break;
    }
}

namespace {

// Once a second (the frame in which the whole second turns over), with the first-person eye
// line of the camera stage.
void log_water_motion(const FrameContext& f, const WaterMotion& w, const zone::ZoneMesh* mesh) {
    auto& logger = geometry_log();
    // Returns early when debug is off, so the wetness queries below cost nothing.
    if (!logger.should_log(spdlog::level::debug)) return;
    const double seconds = f.seconds_since_start;
    // The fraction of the current second is smaller than the frame's raw time only in the frame
    // that crossed a whole second. For example, 12.01 s with a raw time of 0.016 s logs; 12.5 s
    // does not.
    if (!(seconds - std::floor(seconds) < static_cast<double>(f.time.raw))) return;
    // Wetness counts only when the mesh reports true; an unknown region counts as dry.
    const auto wet = [mesh](const Vec3& p) { return mesh && mesh->water_region_at(p) == std::optional<bool>(true); };
    logger.debug(
        "water motion: enabled=true active={} body={} head={} pitch={:.6f} raw_velocity=[{}, {}, {}] skill={} "
        "speeds=({}, {})",
        w.active, wet(w.body), wet(w.head), w.pitch, w.velocity[0], w.velocity[1], w.velocity[2], w.skill, w.speeds[0],
        w.speeds[1]);
}

}  // namespace

// ---- The stage ------------------------------------------------------------------------------

void prepare_environment(FrameContext& f, Environment& env, const EnvironmentInputs& in) {
    // Milliseconds since start, truncated to 32 bits, so this clock wraps after about 49.7 days.
    const auto now_ms = static_cast<std::uint32_t>(saturate_cast<std::uint64_t>(f.seconds_since_start * 1000.0));
    const std::size_t quarter = quarter_of_day(in.world_clock);

    std::optional<std::array<std::uint8_t, 3>> sky_color;
    // The sky also needs a queue for its uploads, so without a GPU sky_color stays empty.
    if (env.sky_shown(f.in_world) && in.queue) {
        const float day = sky::zone_day_fraction(in.zone, in.sky_type, in.world_clock.value_or(kUnknownMinute));
        const bool storm = in.weather && (*in.weather == kRain || *in.weather == kSnow);
        sky_color = env.sky->update(in.queue, glm::make_mat4(f.view_projection.data()), glm::make_vec3(f.eye.data()),
                                    storm, day, f.time.raw, in.brightness, f.seconds_since_start);
    }

    std::optional<fog::WaterFog> water;
    // When this gate is false, the fog's suspension and easing are left as they were.
    if (!env.reference && env.classic_water_fog && f.in_world && in.player.placed)
        water = source_water_fog(env, in, f.eye, now_ms, env.sky_ambient());

    // The refresh runs every frame, even outside the world, where it suspends with "waiting for
    // zone placement".
    apply_sun_colours(refresh_source_lighting(env, in, f.in_world, now_ms), in.sun, in.queue);

    f.fog = frame_fog(water, sky_color, in.zone_fog[quarter], f.far_plane, in.brightness, in.fog_setting);
    if (f.in_world && in.water_motion) log_water_motion(f, *in.water_motion, in.zone_mesh);
    // The rate is updated last, so the second_changed checks earlier in this frame use the rate
    // from the frame before.
    env.fps = smoothed_fps(env.fps, f.time.raw);
}

}  // namespace ov::frame
