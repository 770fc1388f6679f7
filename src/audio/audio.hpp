// The client's one audio engine: interface and movement effects, the footstep and underwater
// loops, the zone music and the zone's ambience emitters, mixed by the engine's own mixer and
// played on the default output device. Without a device the engine is muted for the run (one
// warning) and every operation that would sound returns at once; no audio failure reaches the
// caller. All operations run on the main thread; the device pulls the mixer on its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/ambience.hpp"
#include "audio/clip.hpp"
#include "audio/mixer.hpp"
#include "audio/output.hpp"
#include "common/clock.hpp"

namespace ov::audio::imp {

/// The four volume levels as fractions 0..1.
struct Levels {
    float master = 0.8f;
    float music = 0.6f;
    float effects = 0.8f;
    float ambient = 0.7f;
};

struct Options {
    /// Holds "sounds" and "music"; none means the folder "assets" beside the executable (or
    /// the relative "assets" when the executable's folder is unknown).
    std::optional<std::filesystem::path> asset_root;
    const Clock* clock = &Clock::steady();  ///< the zone clock's time source
    /// Null opens nothing: the engine is muted without a warning (an application object built
    /// for tests, before start-up gives it its device).
    OutputOpener open_output = &open_default_output;
};

class Audio {
public:
    explicit Audio(Options options = {});
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;
    /// The mixer lives on the heap, so a moved engine keeps its device and channels.
    Audio(Audio&&) = default;
    /// Silences this engine (channels, then device, then mixer) and takes the other's place.
    Audio& operator=(Audio&& other) noexcept;

    // ---- Levels and effects ----------------------------------------------------------------
    /// Percentages, each divided by 100 and clamped to 0..1; a playing music channel follows at
    /// once, the loops and ambience on their next update.
    void set_levels(float master, float music, float effects, float ambient);
    /// One clip once, at gain × master × effects (limited to 1).
    void play(std::string_view name, float gain);
    void click();  ///< the interface click
    void close();  ///< the window-close sound
    /// The footstep loop: running or walking volume, silent (but kept) when still.
    void set_moving(bool moving, bool running);
    /// The water entry or exit sound when the state changes, and the underwater loop.
    void set_in_water(bool under);

    // ---- Music -----------------------------------------------------------------------------
    /// The zone's "<zone>.ogg" from the music folder, repeated without end. The same zone's
    /// music keeps playing; another zone's replaces it.
    void play_music(std::string_view zone);
    void stop_music();

    // ---- Ambience --------------------------------------------------------------------------
    /// Turns an instance into an emitter; nothing when muted or the clip is missing or unusable.
    void add_ambient(const AmbientInstance& instance, AmbientMode mode);
    /// Once per frame: ranges, day and night, repeats, fades and stereo placement of every
    /// emitter around the listener: the camera's eye in the instance files' frame (render axes,
    /// y up) and the heading it looks along, from +x toward +z.
    void update_listener(spatial::Vec3 position, float heading);
    /// Once per frame and at each zone load: the minute of the day, when known.
    void update_world_time(bool known, float minute);
    /// Silences the zone: every ambience voice and emitter, the footstep and underwater loops,
    /// and restarts the zone clock. The music, the day/night state and the generator stay.
    void stop_zone();

    // ---- Clips -----------------------------------------------------------------------------
    /// The cached clip "<name>.wav" of the sounds folder (names compared in lower case); null
    /// when missing, unreadable or not a safe name. A missing file is not tried again.
    std::shared_ptr<const Clip> clip(std::string_view name);

    // ---- Output ----------------------------------------------------------------------------
    /// Mixes interleaved stereo into `out` at the mixer's rate (silence when muted). For
    /// outputs opened with `open_manual_output`; a device pulls on its own.
    void pull(std::span<float> out);
    std::uint32_t output_rate() const;

    // ---- Observers -------------------------------------------------------------------------
    bool muted() const { return output_ == nullptr; }
    const Levels& levels() const { return levels_; }
    const std::string& music_name() const { return music_name_; }  ///< lower case; empty after stop_music
    std::optional<float> music_volume() const;                     ///< none without a music channel
    std::optional<float> footstep_volume() const;                  ///< none before the loop exists
    std::optional<float> underwater_volume() const;                ///< none before the loop exists
    bool in_water() const { return in_water_; }
    DayNight day_night() const { return day_night_; }
    const std::vector<Emitter>& emitters() const { return emitters_; }
    std::uint32_t generator_seed() const { return rng_.seed; }
    std::size_t live_channels() const;  ///< channels still playing, one-shots included
    std::uint64_t zone_ms() const;      ///< milliseconds since the zone clock started

private:
    void open_output(OutputOpener opener);
    void update_emitter(Emitter& emitter, std::uint64_t now, const Listener& listener);
    void play_voice(Emitter& emitter, std::uint64_t now, const Listener& listener);
    std::uint64_t next_due(std::uint64_t now, const Repeat& repeat);

    // The mixer outlives the device that pulls it and every channel handle below.
    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<OutputDevice> output_;  ///< none: muted for the run

    std::filesystem::path sounds_dir_;
    std::filesystem::path music_dir_;
    const Clock* clock_;
    Clock::time_point zone_start_;
    std::map<std::string, std::shared_ptr<const Clip>, std::less<>> clips_;  ///< null: missing
    Levels levels_;
    std::vector<Emitter> emitters_;
    std::string music_name_;
    std::optional<Channel> footsteps_;
    std::optional<Channel> underwater_;
    std::optional<Channel> music_;
    Lcg rng_;
    bool in_water_ = false;
    DayNight day_night_ = DayNight::Unknown;
};

}  // namespace ov::audio::imp
