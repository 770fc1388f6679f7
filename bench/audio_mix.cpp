// Mixing cost of the audio engine: 32 ambience voices (16 placed in stereo, 16 zone-wide, all
// from 22050 Hz clips converted to the 48000 Hz output) plus the zone music decoded from Ogg
// Vorbis, for one second of output pulled in device-sized blocks. The CPU time per iteration is
// the CPU milliseconds one second of audio costs the output thread.
#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <string>

#include "audio/audio.hpp"
#include "sound_files.hpp"
#include "support/temp_dir.hpp"

namespace {

constexpr std::size_t kVoices = 32;
constexpr std::size_t kBlockFrames = 1024;  // what the device asks for per callback

void write(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void write_assets(const std::filesystem::path& root) {
    write(root / "sounds" / "drone.wav", ov::demo::wav_file(22050, 1, ov::demo::tone(22050, 2.0, 180.0, 220.0, 0.1)));
    std::vector<float> music(22050 * 10 * 2);
    for (std::size_t i = 0; i < music.size() / 2; ++i) {
        const double t = static_cast<double>(i) / 22050.0;
        music[2 * i] = static_cast<float>(0.2 * std::sin(2.0 * std::numbers::pi * 220.0 * t));
        music[2 * i + 1] = static_cast<float>(0.2 * std::sin(2.0 * std::numbers::pi * 330.0 * t));
    }
    write(root / "music" / "bench.ogg", ov::demo::ogg_vorbis_file(22050, 2, music, 0.4f).value());
}

void BM_Mix32VoicesAndMusic(benchmark::State& state) {
    ov::test::TempDir dir("ov-bench-audio");
    write_assets(dir.path());
    ov::ManualClock clock;
    ov::audio::imp::Audio audio(ov::audio::imp::Options{dir.path(), &clock, &ov::audio::open_manual_output});
    audio.set_levels(100.0f, 100.0f, 100.0f, 100.0f);
    audio.play_music("bench");
    for (std::size_t i = 0; i < kVoices; ++i) {
        const float angle = static_cast<float>(i) * 0.4f;
        const std::string pos =
            std::to_string(20.0f * std::cos(angle)) + ",0," + std::to_string(20.0f * std::sin(angle));
        const std::string line = i % 2 == 0 ? pos + ",60,drone,0,0,0.8,5" : pos + ",0,drone,drone,0,0,0,0.3,0.3,0,0";
        audio.add_ambient(*ov::audio::parse_ambient_instance(line, i % 2 == 1, false), ov::audio::AmbientMode::Always);
    }
    audio.update_listener({0.0f, 0.0f, 0.0f}, 0.0f);
    if (audio.live_channels() != kVoices + 1) state.SkipWithError("voices or music did not start");

    std::vector<float> block(kBlockFrames * 2);
    const std::size_t blocks = (audio.output_rate() + kBlockFrames - 1) / kBlockFrames;
    for (auto _ : state) {
        for (std::size_t b = 0; b < blocks; ++b) {
            audio.pull(block);
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.counters["voices"] = static_cast<double>(kVoices);
    state.counters["audio_seconds_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix32VoicesAndMusic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
