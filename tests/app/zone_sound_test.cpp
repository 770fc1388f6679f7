// The zone's sounds through the application: the connecting overlay's way back to the login
// screen silences the zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "app/state.hpp"
#include "audio/audio.hpp"
#include "net/connect.hpp"
#include "sound_files.hpp"
#include "support/temp_dir.hpp"
#include "ui/ui.hpp"

namespace ov {
namespace {

using K = connect::Phase::Kind;

// A folder with the clip "hum" (a steady mono tone) and the music of "dunmere2".
void write_sounds(const std::filesystem::path& root) {
    std::filesystem::create_directories(root / "sounds");
    std::filesystem::create_directories(root / "music");
    const std::vector<std::int16_t> hum(4800, 8000);
    std::ofstream(root / "sounds" / "hum.wav", std::ios::binary) << demo::wav_file(48000, 1, hum);
    const std::vector<float> music(48000 / 4 * 2, 0.25f);
    auto ogg = demo::ogg_vorbis_file(48000, 2, music);
    ASSERT_TRUE(ogg) << ogg.error();
    std::ofstream(root / "music" / "dunmere2.ogg", std::ios::binary) << *ogg;
}

void add_ambient(audio::imp::Audio& a, const std::string& line, bool two_d) {
    const auto instance = audio::parse_ambient_instance(line, two_d, false);
    ASSERT_TRUE(instance) << line;
    a.add_ambient(*instance, audio::AmbientMode::Always);
}

TEST(ZoneSound, BackToLoginFromTheOverlayStopsTheZonesAmbienceAndMusic) {
    test::TempDir dir("back-to-login");
    write_sounds(dir.path());
    struct Case {
        const char* what;
        app::Phase phase;
        bool asset_failure;  ///< else the connection failed on its own
    };
    const Case cases[] = {
        {"a zone whose files cannot be used, found in world", app::Phase::InWorld, true},
        {"a connection that failed on its way to the world", app::Phase::CharacterSelect, false},
    };
    for (const Case& c : cases) {
        ManualClock clock;
        app::State s;
        auto ui = ui::UiRenderer::create_cpu_only();
        ASSERT_TRUE(ui) << ui.error();
        s.interface.renderer = std::move(*ui);
        s.size = {1280, 720};
        s.audio = audio::imp::Audio(audio::imp::Options{dir.path(), &clock, &audio::open_manual_output});
        s.audio.set_levels(100.0f, 100.0f, 100.0f, 100.0f);
        add_ambient(s.audio, "0,0,0,0,hum,hum,0,0,0,1,1,0,0", true);
        s.audio.play_music("dunmere2");
        s.audio.update_listener({0.0f, 0.0f, 0.0f}, 0.0f);
        ASSERT_EQ(s.audio.live_channels(), 2u) << c.what;
        s.session.zone.loaded_name = "dunmere2";

        s.front_door.phase = c.phase;
        s.front_door.connection = std::make_unique<connect::Connection>(connect::Config{}, clock);
        if (c.asset_failure) {
            s.front_door.connection->phase = K::InWorld;
            s.front_door.failure_progress = connect::Progress::asset_failure("dunmere2", "missing");
        } else {
            s.front_door.connection->phase = connect::Phase::failed("[E-L1] The login server did not answer.");
        }
        for (const auto click : {std::optional<std::array<float, 2>>{}, std::optional{std::array{700.0f, 460.0f}}}) {
            s.interface.renderer->begin(1280, 720);
            s.interface.renderer->pointer().left_click = click;
            s.draw_interface(*s.interface.renderer);
        }

        EXPECT_EQ(s.phase(), app::Phase::Login) << c.what;
        EXPECT_FALSE(s.front_door.connection) << c.what;
        EXPECT_TRUE(s.session.zone.loaded_name.empty()) << c.what << ": the same zone loads anew next time";
        EXPECT_TRUE(s.audio.emitters().empty()) << c.what;
        EXPECT_FALSE(s.audio.music_volume()) << c.what;
        EXPECT_TRUE(s.audio.music_name().empty()) << c.what;
        std::vector<float> out(600);
        s.audio.pull(out);
        EXPECT_EQ(s.audio.live_channels(), 0u) << c.what;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; })) << c.what;
    }
}

}  // namespace
}  // namespace ov
