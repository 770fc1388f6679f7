// An engine over a temporary asset folder, a manual clock and an output that the test pulls,
// so what the engine plays is read back sample by sample without a device or real time.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio.hpp"
#include "common/clock.hpp"
#include "sound_files.hpp"
#include "support/temp_dir.hpp"

namespace ov::audio::test_support {

/// The manual output mixes at this rate; clips written at it play back sample for sample.
inline constexpr std::uint32_t kRate = 48000;

class EngineFixture : public ::testing::Test {
protected:
    void write_file(const std::filesystem::path& rel, const std::string& bytes) {
        const auto path = dir.path() / rel;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    /// A clip of `frames` equal samples `value` (mono, or interleaved stereo).
    void write_clip(const std::string& name, std::int16_t value, std::size_t frames = 64, std::uint16_t channels = 1) {
        const std::vector<std::int16_t> samples(frames * channels, value);
        write_file(std::filesystem::path("sounds") / (name + ".wav"), demo::wav_file(kRate, channels, samples));
    }
    void write_music(const std::string& zone) {
        std::vector<float> samples(kRate / 4 * 2, 0.25f);
        auto ogg = demo::ogg_vorbis_file(kRate, 2, samples);
        ASSERT_TRUE(ogg) << ogg.error();
        write_file(std::filesystem::path("music") / (zone + ".ogg"), *ogg);
    }
    std::unique_ptr<imp::Audio> make_engine(OutputOpener opener = &open_manual_output) {
        return std::make_unique<imp::Audio>(imp::Options{dir.path(), &clock, opener});
    }
    /// The next `frames` of mixed output, interleaved left/right.
    static std::vector<float> pull(imp::Audio& audio, std::size_t frames) {
        std::vector<float> out(frames * 2);
        audio.pull(out);
        return out;
    }
    /// A clip's 16-bit sample as it reaches the mixed output at full levels.
    static constexpr float s(std::int16_t v) { return static_cast<float>(v) / 32768.0f; }

    test::TempDir dir{"ov-audio"};
    ManualClock clock;
};

}  // namespace ov::audio::test_support
