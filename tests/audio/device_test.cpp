// The engine on a real output through the window library's drivers: "dummy" (a device that
// discards), "disk" (a device that writes the mixed stream to a file, read back here) and a
// driver that does not exist (no device: muted).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

#include "engine_fixture.hpp"
#include "support/log_capture.hpp"
#include "support/scoped_env.hpp"

namespace ov::audio {
namespace {

using DeviceOutput = test_support::EngineFixture;

std::vector<float> read_floats(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

TEST_F(DeviceOutput, TheDummyDriverOpensAndPlays) {
    test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    write_clip("beep", 8000);
    test::LogCapture log("ov_client::audio::imp");
    imp::Audio audio(imp::Options{dir.path(), &clock});
    EXPECT_FALSE(audio.muted());
    audio.play("beep", 1.0f);
    EXPECT_EQ(log.lines().at(0).rfind("info: audio: output device ready, sounds dir \"", 0), 0u);
}

TEST_F(DeviceOutput, TheDiskDriverRecordsTheMixedOutput) {
    const auto recording = dir.path() / "out.raw";
    test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    test::ScopedEnv file("SDL_DISKAUDIOFILE", recording.c_str());
    test::ScopedEnv delay("SDL_DISKAUDIODELAY", "2");  // about ten times real time
    // 4800 frames rising 1, 2, 3 ... so the recording shows order and completeness.
    std::vector<std::int16_t> ramp(4800);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(i + 1);
    write_file("sounds/ramp.wav", demo::wav_file(test_support::kRate, 1, ramp));
    {
        imp::Audio audio(imp::Options{dir.path(), &clock});
        ASSERT_FALSE(audio.muted());
        ASSERT_EQ(audio.output_rate(), test_support::kRate);
        audio.set_levels(100.0f, 100.0f, 100.0f, 100.0f);
        audio.play("ramp", 1.0f);
        // The device writes on its own thread: wait (bounded) until the clip has played out.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (audio.live_channels() > 0 && std::chrono::steady_clock::now() < give_up)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(audio.live_channels(), 0u);
    }
    const std::vector<float> out = read_floats(recording);
    std::size_t first = 0;
    while (first < out.size() && out[first] == 0.0f) ++first;
    ASSERT_LT(first + ramp.size() * 2, out.size());
    ASSERT_EQ(first % 2, 0u);  // starts on a left sample
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        ASSERT_EQ(out[first + 2 * i], ramp[i] / 32768.0f) << i;
        ASSERT_EQ(out[first + 2 * i + 1], ramp[i] / 32768.0f) << i;
    }
    EXPECT_EQ(out[first + ramp.size() * 2], 0.0f);
}

TEST_F(DeviceOutput, NoDriverMeansMutedWithOneWarning) {
    test::ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    test::LogCapture log("ov_client::audio::imp");
    imp::Audio audio(imp::Options{dir.path(), &clock});
    EXPECT_TRUE(audio.muted());
    audio.play("beep", 1.0f);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("warning: audio: no output device (", 0), 0u) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find("); muted"), std::string::npos) << log.lines()[0];
}

}  // namespace
}  // namespace ov::audio
