// Demo sounds: the interface, movement and water clips ("sounds/*.wav"), the start-up zone's
// music ("music/dunmere2.ogg") and its ambience instance files, all generated tones.
//
// Ambience of dunmere2: a gong struck now and then near the middle of the floor (positional),
// birds by day and crickets by night everywhere, and a far chime placed at random around the
// listener.
#include <cmath>
#include <numbers>
#include <vector>

#include "generator.hpp"
#include "sound_files.hpp"

namespace ov::demo {
namespace {

constexpr std::uint32_t kClipRate = 22050;
constexpr std::uint32_t kMusicRate = 22050;

using Samples = std::vector<std::int16_t>;

/// Copies `part` into `into` from frame `at`, mixing with what is there.
void overlay(Samples& into, const Samples& part, std::size_t at) {
    if (into.size() < at + part.size()) into.resize(at + part.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
        const int sum = into[at + i] + part[i];
        into[at + i] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
    }
}

Samples seconds_of_silence(double s) { return Samples(static_cast<std::size_t>(s * kClipRate)); }

/// A struck tone that dies away.
Samples decaying(double seconds, double hz, double amplitude, double decay_per_second) {
    Samples out = tone(kClipRate, seconds, hz, hz, amplitude);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(out[i] * std::exp(-decay_per_second * i / kClipRate));
    return out;
}

Samples footsteps() {
    Samples loop = seconds_of_silence(0.6);
    const Samples step = decaying(0.09, 70.0, 0.7, 30.0);
    overlay(loop, step, 0);
    overlay(loop, step, static_cast<std::size_t>(0.3 * kClipRate));
    return loop;
}

Samples chirps(double hz, int count, double gap) {
    Samples out;
    for (int i = 0; i < count; ++i)
        overlay(out, tone(kClipRate, 0.06, hz, hz * 1.3, 0.35), static_cast<std::size_t>(i * gap * kClipRate));
    overlay(out, seconds_of_silence(0.1), out.size());
    return out;
}

/// A slow arpeggio of A minor, C major, F major and E major, one chord every two seconds.
std::vector<float> music_loop() {
    constexpr double kChords[4][3] = {
        {220.0, 261.63, 329.63}, {261.63, 329.63, 392.0}, {174.61, 220.0, 261.63}, {164.81, 207.65, 246.94}};
    constexpr double kSeconds = 8.0;
    const auto frames = static_cast<std::size_t>(kSeconds * kMusicRate);
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kMusicRate;
        const int chord = static_cast<int>(t / 2.0) % 4;
        const double in_note = std::fmod(t, 0.5);
        const int note = static_cast<int>(std::fmod(t, 2.0) / 0.5) % 3;
        const double hz = kChords[chord][note];
        const double env = std::exp(-3.0 * in_note) * std::min(1.0, in_note * 200.0);
        const double pad = 0.08 * std::sin(2.0 * std::numbers::pi * kChords[chord][0] / 2.0 * t);
        const double lead = 0.25 * env * std::sin(2.0 * std::numbers::pi * hz * t);
        out[2 * i] = static_cast<float>(pad + lead * (note == 1 ? 0.6 : 1.0));
        out[2 * i + 1] = static_cast<float>(pad + lead * (note == 2 ? 0.6 : 1.0));
    }
    return out;
}

// x, y, z, radius, clip, delay, variance, volume, minimum distance, type, fade-out
constexpr const char* kSound3d =
    "# positional ambience: x, y, z, radius, clip, repeat ms, variance ms, volume, min distance, 2, fade-out ms\n"
    "0, 2, 40, 90, amb_gong, 6000, 3000, 0.8, 10, 2, 0\n";

// x, y, z, radius, day clip, night clip, day repeat, night repeat, variance, day volume,
// night volume, type, day payload, night payload, day fade-out, night fade-out
constexpr const char* kSound2d =
    "# zone-wide ambience by day and night\n"
    "0, 0, 0, 0, amb_birds, amb_crickets, 0, 0, 0, 0.5, 0.4, 0, 0, 0, 1500, 1500\n"
    "0, 0, 0, 0, amb_chime, amb_chime, 9000, 9000, 4000, 0.5, 0.5, 3, 40\n";

Result<void> write_sounds(const Context& ctx) {
    const auto sounds = ctx.assets / "sounds";
    struct ClipFile {
        const char* name;
        Samples samples;
    };
    const ClipFile clips[] = {
        {"button_1", tone(kClipRate, 0.04, 1800.0, 1400.0, 0.4)},
        {"steprun2", footsteps()},
        {"jumpland", decaying(0.18, 90.0, 0.8, 18.0)},
        {"jumpm_1", tone(kClipRate, 0.2, 260.0, 420.0, 0.4)},
        {"jumpf_1", tone(kClipRate, 0.2, 420.0, 700.0, 0.4)},
        {"waterin", tone(kClipRate, 0.35, 900.0, 180.0, 0.5)},
        {"waterout", tone(kClipRate, 0.35, 180.0, 900.0, 0.5)},
        {"watundlp", tone(kClipRate, 1.0, 85.0, 85.0, 0.5)},
        {"amb_gong", decaying(2.0, 196.0, 0.6, 2.0)},
        {"amb_birds", chirps(2600.0, 3, 0.12)},
        {"amb_crickets", chirps(4200.0, 6, 0.07)},
        {"amb_chime", decaying(1.2, 880.0, 0.4, 3.0)},
    };
    for (const auto& c : clips)
        if (auto r = write_file(sounds / (std::string(c.name) + ".wav"), wav_file(kClipRate, 1, c.samples)); !r)
            return r;

    const std::vector<float> music = music_loop();
    auto ogg = ogg_vorbis_file(kMusicRate, 2, music, 0.1f);
    if (!ogg) return fail(ogg.error());
    if (auto r = write_file(ctx.assets / "music" / "dunmere2.ogg", *ogg); !r) return r;

    const auto zone = ctx.assets / "zones" / "dunmere2";
    if (auto r = write_file(zone / "sound3d_instances.txt", kSound3d); !r) return r;
    return write_file(zone / "sound2d_instances.txt", kSound2d);
}

const Register register_sounds("sounds", write_sounds);

}  // namespace
}  // namespace ov::demo
