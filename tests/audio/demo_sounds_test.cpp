// The demo content's sounds, music and ambience files are all usable by the engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "audio/audio.hpp"
#include "support/log_capture.hpp"
#include "support/temp_dir.hpp"

namespace ov::audio {
namespace {

std::vector<std::string> lines_of(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(DemoSounds, EveryClipMusicAndAmbienceLineIsUsable) {
    // OV_DEMO_CONTENT_TOOL is a path fixed at build time; the tool writes the demo content into
    // the temporary folder, with both paths single-quoted for the shell and its output discarded.
    const std::filesystem::path tool = OV_DEMO_CONTENT_TOOL;
    test::TempDir dir("ov-demo-sounds");
    const std::string cmd = "'" + tool.string() + "' '" + dir.path().string() + "' > /dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    // The capture starts before the engine is built, so warnings from construction and loading
    // reach the check further down.
    test::LogCapture log("ov_client::audio::imp");
    ManualClock clock;
    imp::Audio audio(imp::Options{dir.path(), &clock, &open_manual_output});
    for (const char* name :
         {"button_1", "steprun2", "jumpland", "jumpm_1", "jumpf_1", "waterin", "waterout", "watundlp"})
        EXPECT_TRUE(audio.clip(name)) << name;
    audio.play_music("dunmere2");
    EXPECT_TRUE(audio.music_volume());

    const auto zone = dir.path() / "zones" / "dunmere2";
    std::size_t added = 0;
    for (const auto& line : lines_of(zone / "sound3d_instances.txt")) {
        // Blank and '#' lines are skipped here because the parser refuses them.
        if (line.empty() || line[0] == '#') continue;
        const auto inst = parse_ambient_instance(line, false, false);
        ASSERT_TRUE(inst) << line;
        audio.add_ambient(*inst, AmbientMode::Always);
        ++added;
    }
    for (const auto& line : lines_of(zone / "sound2d_instances.txt")) {
        if (line.empty() || line[0] == '#') continue;
        const auto day = parse_ambient_instance(line, true, false);
        const auto night = parse_ambient_instance(line, true, true);
        ASSERT_TRUE(day && night) << line;
        // Equal day and night readings become one always-on emitter, others a day emitter plus a
        // night emitter, so added counts emitters rather than lines.
        if (*day == *night) {
            audio.add_ambient(*day, AmbientMode::Always);
            ++added;
        } else {
            audio.add_ambient(*day, AmbientMode::Day);
            audio.add_ambient(*night, AmbientMode::Night);
            added += 2;
        }
    }
    EXPECT_EQ(audio.emitters().size(), added);
    EXPECT_GE(added, 3u);
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("warning"), std::string::npos) << line;

    // A second of the demo zone by day sounds, and never clips.
    audio.update_world_time(true, 600.0f);
    // Twice output_rate floats hold one second of interleaved left/right frames; the time 600 lies
    // between 240 and 1080, which the clock reads as day.
    std::vector<float> out(audio.output_rate() * 2);
    audio.update_listener({0.0f, 2.0f, 40.0f}, 0.0f);
    audio.pull(out);
    float peak = 0.0f;
    for (float v : out) peak = std::max(peak, std::abs(v));
    // Sound must reach the output, yet its peak must stay below 1, the level the mixer limits its
    // sum to.
    EXPECT_GT(peak, 0.01f);
    EXPECT_LT(peak, 1.0f);
}

}  // namespace
}  // namespace ov::audio
