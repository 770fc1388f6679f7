/*
 * Implements the audio engine: a heap-owned mixer pulled by an optional output device, a
 * lower-cased clip cache that also remembers missing files, the four levels, one-shot effects, the
 * footstep, underwater and music channels, and the zone's ambience emitters. Each public operation
 * runs its body inside guarded, so a thrown exception is logged and the operation dropped; most
 * return early when no device is open. For ambience, add_ambient runs after a zone load and
 * update_world_time and update_listener run each frame, the latter walking every emitter through
 * update_emitter, next_due and play_voice; stop_zone clears it. rng_ serves both scheduling and
 * placement, so call order decides which draws each emitter gets.
 */
#include "audio/audio.hpp"

#include <spdlog/logger.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <fstream>
#include <limits>
#include <numbers>

#include "audio/spatial.hpp"
#include "audio/vorbis.hpp"
#include "common/log.hpp"

namespace ov::audio::imp {
namespace {

// A clip is a few seconds of sound and a music file a few minutes; the caps bound the memory a
// damaged or hostile file can take.
constexpr std::uintmax_t kMaxClipBytes = 32u << 20;
constexpr std::uintmax_t kMaxMusicBytes = 64u << 20;

// Music plays at master × this × music: with the default levels 0.8 × 0.85 × 0.6 = 0.408.
constexpr float kMusicShare = 0.85f;
// Footstep volume is this × master × effects, e.g. 0.35 × 0.8 × 0.8 = 0.224 when running at the
// default levels.
constexpr float kRunStepVolume = 0.35f;
constexpr float kWalkStepVolume = 0.22f;
// The underwater loop uses the ambient level: 0.3 × 0.8 × 0.7 = 0.168 at the defaults.
constexpr float kUnderwaterVolume = 0.3f;
constexpr float kWaterSplashGain = 0.6f;

spdlog::logger& logger() { return log::get("ov_client::audio::imp"); }

// No audio failure ends the program: whatever an operation throws (a failed allocation, a
// library's exception) is logged and the operation is dropped.
template <class F>
void guarded(const char* what, F&& body) noexcept {
    // The function is noexcept, so the log calls are wrapped as well: an exception leaving it
    // would call std::terminate.
    try {
        body();
    } catch (const std::exception& e) {
        try {
            logger().error("audio: {} failed: {}", what, e.what());
        } catch (...) {
        }
    } catch (...) {
        try {
            logger().error("audio: {} failed", what);
        } catch (...) {
        }
    }
}

// Percent to 0..1: 150 gives 1, -20 gives 0, +infinity gives 1, and NaN or -infinity give 0.
float fraction(float percent) {
    const float f = percent / 100.0f;
    return std::isfinite(f) ? std::clamp(f, 0.0f, 1.0f) : (f > 0.0f ? 1.0f : 0.0f);
}

// The size is checked against the cap before the buffer is allocated; a missing or non-regular
// file, a size error or a read returning fewer bytes than that size gives none.
std::optional<std::vector<std::uint8_t>> read_capped(const std::filesystem::path& path, std::uintmax_t cap) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > cap) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
    return bytes;
}

// /proc/self/exe is a Linux path; when it cannot be read the relative "assets" is used, resolved
// from the working directory.
std::filesystem::path default_asset_root() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return "assets";
    return exe.parent_path() / "assets";
}

const char* day_night_name(DayNight state) {
    switch (state) {
        case DayNight::Day:
            return "day";
        case DayNight::Night:
            return "night";
        case DayNight::Unknown:
            break;
    }
    return "unknown";
}

bool finite(spatial::Vec3 v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

std::optional<float> volume_of(const std::optional<Channel>& channel) {
    if (!channel) return std::nullopt;
    return channel->volume();
}

}  // namespace

// A null clock in the options falls back to the steady clock; the zone clock starts after
// start-up, even when start-up failed inside guarded.
Audio::Audio(Options options)
    : mixer_(std::make_unique<Mixer>()), clock_(options.clock ? options.clock : &Clock::steady()) {
    guarded("start-up", [&] {
        const std::filesystem::path root = options.asset_root ? *options.asset_root : default_asset_root();
        sounds_dir_ = root / "sounds";
        music_dir_ = root / "music";
        if (options.open_output)
            open_output(options.open_output);
        else
            logger().debug("audio: no output requested; muted");
    });
    zone_start_ = clock_->now();
}

Audio::~Audio() = default;

Audio& Audio::operator=(Audio&& other) noexcept {
    // Without this early return the members cleared below would be gone before being moved from.
    if (this == &other) return *this;
    // Every channel handle goes before the device that pulls the mixer, and both before it.
    emitters_.clear();
    footsteps_.reset();
    underwater_.reset();
    music_.reset();
    output_.reset();
    mixer_ = std::move(other.mixer_);
    output_ = std::move(other.output_);
    sounds_dir_ = std::move(other.sounds_dir_);
    music_dir_ = std::move(other.music_dir_);
    clock_ = other.clock_;
    zone_start_ = other.zone_start_;
    clips_ = std::move(other.clips_);
    levels_ = other.levels_;
    emitters_ = std::move(other.emitters_);
    music_name_ = std::move(other.music_name_);
    footsteps_ = std::move(other.footsteps_);
    underwater_ = std::move(other.underwater_);
    music_ = std::move(other.music_);
    rng_ = other.rng_;
    in_water_ = other.in_water_;
    day_night_ = other.day_night_;
    return *this;
}

void Audio::open_output(OutputOpener opener) {
    try {
        // The opener receives the mixer it will pull; an error result or any exception leaves
        // output_ empty, which muted() then reports for the rest of the run.
        auto opened = opener(*mixer_);
        if (!opened) {
            logger().warn("audio: no output device ({}); muted", opened.error());
            return;
        }
        output_ = std::move(*opened);
        logger().info("audio: output device ready, sounds dir {}", log_quoted(sounds_dir_.string()));
    } catch (...) {
        output_.reset();
        logger().warn("audio: device init panicked; muted");
    }
}

void Audio::set_levels(float master, float music, float effects, float ambient) {
    guarded("set levels", [&] {
        // Only the music channel follows at once; footsteps, underwater and ambience read levels_
        // on their next call.
        levels_ = Levels{fraction(master), fraction(music), fraction(effects), fraction(ambient)};
        if (music_) music_->set_volume(levels_.master * kMusicShare * levels_.music);
    });
}

void Audio::play(std::string_view name, float gain) {
    guarded("play", [&] {
        // A master level of 0, or NaN that fails the comparison, plays nothing and loads no clip.
        if (!output_ || !(levels_.master > 0.0f)) return;
        auto found = clip(name);
        if (!found) return;
        auto channel = mixer_->create_channel();
        if (!channel) return;
        const float volume = gain * levels_.master * levels_.effects;
        channel->set_volume(std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f);
        channel->append(clip_once(std::move(found)));
        std::move(*channel).detach();
    });
}

void Audio::click() { play("button_1", 0.5f); }

void Audio::close() { play("button_1", 0.4f); }

void Audio::set_moving(bool moving, bool running) {
    guarded("footsteps", [&] {
        if (!output_) return;
        // The loop is built once at volume 0 and kept, later calls only changing its volume; a
        // missing clip is cached as null, so each retry costs just a map lookup.
        if (!footsteps_) {
            auto steps = clip("steprun2");
            if (!steps) return;
            auto channel = mixer_->create_channel();
            if (!channel) return;
            channel->set_volume(0.0f);
            channel->append(clip_looped(std::move(steps)));
            footsteps_ = std::move(channel);
        }
        const float step = moving ? (running ? kRunStepVolume : kWalkStepVolume) : 0.0f;
        footsteps_->set_volume(step * levels_.master * levels_.effects);
    });
}

void Audio::set_in_water(bool under) {
    guarded("water", [&] {
        if (!output_) return;
        // The splash plays only on a change of state, and in_water_ follows even when the splash
        // clip is missing.
        if (under != in_water_) {
            play(under ? "waterin" : "waterout", kWaterSplashGain);
            in_water_ = under;
        }
        if (!underwater_) {
            auto loop = clip("watundlp");
            if (!loop) loop = clip("waterlp");
            if (!loop) return;
            auto channel = mixer_->create_channel();
            if (!channel) return;
            channel->set_volume(0.0f);
            channel->append(clip_looped(std::move(loop)));
            underwater_ = std::move(channel);
        }
        underwater_->set_volume(under ? kUnderwaterVolume * levels_.master * levels_.ambient : 0.0f);
    });
}

void Audio::play_music(std::string_view zone) {
    guarded("music", [&] {
        std::string key = ascii_lower(zone);
        // Returns early only when the same zone already has a channel; if its music failed to
        // start, the next call for it reads and decodes the file again.
        if (key == music_name_ && music_) return;
        music_.reset();
        // The name is recorded before the checks below, so music_name() reports the zone even when
        // nothing plays; raising the music level later starts nothing, since set_levels only
        // adjusts an existing channel.
        music_name_ = key;
        if (!output_ || !(levels_.master > 0.0f) || !(levels_.music > 0.0f)) return;
        if (!is_safe_asset_name(key)) {
            logger().debug("audio: no music for zone {} (unusable name)", log_quoted(key));
            return;
        }
        const std::filesystem::path path = music_dir_ / (key + ".ogg");
        auto bytes = read_capped(path, kMaxMusicBytes);
        if (!bytes) {
            logger().debug("audio: no music for zone '{}' ({})", key, log_quoted(path.string()));
            return;
        }
        auto source = vorbis_looped(std::move(*bytes));
        if (!source) {
            logger().warn("audio: music decode failed for {}: {}", key, source.error());
            return;
        }
        auto channel = mixer_->create_channel();
        if (!channel) return;
        channel->set_volume(levels_.master * kMusicShare * levels_.music);
        channel->append(std::move(*source));
        music_ = std::move(channel);
        logger().info("audio: music -> {}", key);
    });
}

void Audio::stop_music() {
    guarded("stop music", [&] {
        music_.reset();
        music_name_.clear();
    });
}

std::shared_ptr<const Clip> Audio::clip(std::string_view name) {
    std::shared_ptr<const Clip> out;
    guarded("clip", [&] {
        std::string key = ascii_lower(name);
        if (auto it = clips_.find(key); it != clips_.end()) {
            out = it->second;
            return;
        }
        // Not cached: an unusable name never names a file, so there is nothing to remember.
        if (!is_safe_asset_name(key)) {
            logger().debug("audio: unusable clip name {}", log_quoted(key));
            return;
        }
        const std::filesystem::path path = sounds_dir_ / (key + ".wav");
        std::optional<Clip> parsed;
        if (auto bytes = read_capped(path, kMaxClipBytes)) parsed = parse_wav(*bytes);
        if (!parsed) {
            logger().debug("audio: missing/bad clip {}", log_quoted(path.string()));
            // A missing or unparsable file is cached as null so it is not read again, and callers
            // skip on the null result.
            clips_.emplace(std::move(key), nullptr);
            return;
        }
        out = std::make_shared<const Clip>(std::move(*parsed));
        clips_.emplace(std::move(key), out);
    });
    return out;
}

void Audio::add_ambient(const AmbientInstance& instance, AmbientMode mode) {
    guarded("add ambience", [&] {
        if (!output_) return;
        auto found = clip(instance.clip);
        if (!found) return;
        const bool positional = instance.kind == kAmbientPositional || instance.kind == kAmbientAround;
        // Positional kinds are later wrapped in a MonoStereo source, so a clip with other than one
        // channel is refused here.
        if (positional && found->channels != 1) {
            logger().warn("audio: positional clip {} is not mono; skipped", instance.clip);
            return;
        }
        // The emitter copies the instance's values and holds the clip itself, not the instance's
        // view into the line text.
        Emitter e;
        e.repeat = instance.repeat;
        e.kind = instance.kind;
        e.payload = instance.payload;
        e.clip = std::move(found);
        e.position = instance.position;
        e.radius = instance.radius;
        e.volume = instance.volume;
        e.fade_out_ms = instance.fade_out_ms;
        e.mode = mode;
        emitters_.push_back(std::move(e));
    });
}

void Audio::update_world_time(bool known, float minute) {
    guarded("world time", [&] {
        const DayNight state = day_night_at(known, minute);
        // Logs only on a change, so per-frame calls in the same state stay quiet.
        if (state == day_night_) return;
        logger().info("audio: ambience clock -> {}", day_night_name(state));
        day_night_ = state;
    });
}

void Audio::update_listener(spatial::Vec3 position, float heading) {
    guarded("ambience", [&] {
        // The listener gain is master × ambient read each frame, so level changes reach every
        // voice on the next update.
        const Listener listener{position, heading, levels_.master * levels_.ambient};
        const std::uint64_t now = zone_ms();
        if (!output_ || emitters_.empty()) return;
        for (Emitter& e : emitters_) update_emitter(e, now, listener);
    });
}

void Audio::update_emitter(Emitter& e, std::uint64_t now, const Listener& listener) {
    // While day_night_ is Unknown, day-only and night-only emitters stay inactive and only Always
    // emitters can sound.
    const bool active = e.in_range(listener.position) &&
                        (e.mode == AmbientMode::Always || (e.mode == AmbientMode::Day && day_night_ == DayNight::Day) ||
                         (e.mode == AmbientMode::Night && day_night_ == DayNight::Night));

    // A continuous sound fades out when it goes out of range or out of its time of day; a
    // repeating one plays its last sound to the end.
    if (!e.repeat && !active) {
        // Each unfaded voice starts fading from the emitter's clamped volume now; a negative fade
        // time becomes 0, which removes the voice in the erase just below on this same frame.
        const float start = std::isfinite(e.volume) ? std::clamp(e.volume, 0.0f, 1.0f) : 0.0f;
        const auto duration = static_cast<std::uint64_t>(std::max(e.fade_out_ms, 0));
        for (AmbientVoice& v : e.voices)
            if (!v.fade) v.fade = Fade{now, duration, start};
    }
    // Voices whose channel ended or whose fade ran its full duration go before any new voice is
    // started.
    std::erase_if(e.voices, [&](const AmbientVoice& v) {
        if (v.channel.finished()) return true;
        if (!v.fade) return false;
        const std::uint64_t elapsed = now > v.fade->start_ms ? now - v.fade->start_ms : 0;
        return elapsed >= v.fade->duration_ms;
    });

    if (e.repeat) {
        // The first update only schedules, so a repeating emitter never sounds on the frame it is
        // first seen.
        if (!e.due_ms) {
            e.due_ms = next_due(now, *e.repeat);
        } else if (active && *e.due_ms < now) {
            e.due_ms = next_due(now, *e.repeat);
            play_voice(e, now, listener);
        }
    } else if (active && std::all_of(e.voices.begin(), e.voices.end(), [](const auto& v) { return v.fade; })) {
        play_voice(e, now, listener);
    }
    for (AmbientVoice& v : e.voices) v.update(now, e, listener);
}

std::uint64_t Audio::next_due(std::uint64_t now, const Repeat& repeat) {
    // Example: base 1500 and variance 200 wait 1500 plus a draw mod 200, so 1500 to 1699 ms; a
    // zero variance draws nothing and leaves rng_ unchanged.
    std::uint64_t wait = static_cast<std::uint64_t>(std::max(repeat.base, 0));
    if (repeat.variance > 0) wait += rng_.next() % static_cast<std::uint32_t>(repeat.variance);
    return now > std::numeric_limits<std::uint64_t>::max() - wait ? std::numeric_limits<std::uint64_t>::max()
                                                                  : now + wait;
}

void Audio::play_voice(Emitter& e, std::uint64_t now, const Listener& listener) {
    auto channel = mixer_->create_channel();
    if (!channel) return;
    // Without a channel the voice is skipped; a repeating emitter has already moved its due time,
    // so that sound is lost.
    AmbientVoice voice{std::nullopt, std::nullopt, std::move(*channel), nullptr};
    if (e.kind == kAmbientAround) {
        // Spread is payload + 150, the first draw gives whole degrees 0..359 and the second a
        // share 0..0.9999: payload 50, r2 % 10000 = 5000 and r1 % 360 = 90 place the voice 100
        // units along +x from the listener, at its height.
        const std::int64_t spread = std::int64_t{e.payload} + 150;
        if (spread > 0) {
            const std::uint32_t r1 = rng_.next();
            const std::uint32_t r2 = rng_.next();
            const double dist = static_cast<double>(spread) * (r2 % 10000) * 0.0001;
            const double angle = (r1 % 360) * std::numbers::pi / 180.0;
            const spatial::Vec3 own{static_cast<float>(listener.position[0] + dist * std::sin(angle)),
                                    listener.position[1],
                                    static_cast<float>(listener.position[2] + dist * std::cos(angle))};
            // Both draws are taken even when the result is not finite; the voice then keeps the
            // emitter's position.
            if (finite(listener.position) && finite(own)) voice.position = own;
        }
    }
    const bool positional = e.kind == kAmbientPositional || e.kind == kAmbientAround;
    // The cell exists before the first update so that update stores its gains, and the same cell
    // feeds the MonoStereo source below.
    if (positional) voice.gains = std::make_shared<spatial::GainCell>();
    voice.update(now, e, listener);
    std::unique_ptr<Source> source = e.repeat ? clip_once(e.clip) : clip_looped(e.clip);
    if (positional) source = std::make_unique<spatial::MonoStereo>(std::move(source), voice.gains);
    voice.channel.append(std::move(source));
    e.voices.push_back(std::move(voice));
}

void Audio::stop_zone() {
    guarded("stop zone", [&] {
        // Music, day/night state, levels, the clip cache and rng_ are left as they are; zone_ms
        // counts from 0 again.
        emitters_.clear();
        footsteps_.reset();
        underwater_.reset();
        in_water_ = false;
        zone_start_ = clock_->now();
    });
}

void Audio::pull(std::span<float> out) {
    if (output_)
        mixer_->mix(out);
    else
        std::fill(out.begin(), out.end(), 0.0f);
}

std::uint32_t Audio::output_rate() const { return mixer_->rate(); }

std::optional<float> Audio::music_volume() const { return volume_of(music_); }
std::optional<float> Audio::footstep_volume() const { return volume_of(footsteps_); }
std::optional<float> Audio::underwater_volume() const { return volume_of(underwater_); }

std::size_t Audio::live_channels() const { return mixer_->live_channels(); }

std::uint64_t Audio::zone_ms() const {
    // A clock reading earlier than zone_start_ gives 0 rather than a negative count.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_->now() - zone_start_).count();
    return elapsed > 0 ? static_cast<std::uint64_t>(elapsed) : 0;
}

}  // namespace ov::audio::imp
