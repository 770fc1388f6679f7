// The zone's sounds through the application: the connecting overlay's way back to the login
// screen silences the zone, and a positional ambience source is heard on the side of the
// screen it is drawn on, read back from the mixed output the audio device records.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>

#include "app/state.hpp"
#include "audio/audio.hpp"
#include "net/connect.hpp"
#include "sound_files.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "ui/ui.hpp"
#include "world/collision_fixture.hpp"

namespace ov {
namespace {

using K = connect::Phase::Kind;

// A folder with the clip "hum" (a steady mono tone) and the music of "dunmere2".
void write_sounds(const std::filesystem::path& root) {
    // hum is 4800 mono samples at 48 kHz, a 0.1 s constant tone of 8000. The music is 48000 / 4 *
    // 2 = 24000 floats, 0.25 s of stereo at 0.25.
    std::filesystem::create_directories(root / "sounds");
    std::filesystem::create_directories(root / "music");
    const std::vector<std::int16_t> hum(4800, 8000);
    std::ofstream(root / "sounds" / "hum.wav", std::ios::binary) << demo::wav_file(48000, 1, hum);
    const std::vector<float> music(48000 / 4 * 2, 0.25f);
    auto ogg = demo::ogg_vorbis_file(48000, 2, music);
    // In a void helper, ASSERT only returns from the helper, so the calling test goes on after a
    // failure.
    ASSERT_TRUE(ogg) << ogg.error();
    std::ofstream(root / "music" / "dunmere2.ogg", std::ios::binary) << *ogg;
}

// Parses with the night flag false and adds the emitter in Always mode.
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
        // Each case builds its own clock, state and renderer, so nothing carries over from the
        // previous case.
        ManualClock clock;
        app::State s;
        auto ui = ui::UiRenderer::create_cpu_only();
        ASSERT_TRUE(ui) << ui.error();
        s.interface.renderer = std::move(*ui);
        s.size = {1280, 720};
        // The manual output plays only when pull is called, so the test decides when mixing
        // happens.
        s.audio = audio::imp::Audio(audio::imp::Options{dir.path(), &clock, &audio::open_manual_output});
        s.audio.set_levels(100.0f, 100.0f, 100.0f, 100.0f);
        add_ambient(s.audio, "0,0,0,0,hum,hum,0,0,0,1,1,0,0", true);
        s.audio.play_music("dunmere2");
        s.audio.update_listener({0.0f, 0.0f, 0.0f}, 0.0f);
        // The two live channels are the hum emitter's voice and the music.
        ASSERT_EQ(s.audio.live_channels(), 2u) << c.what;
        // Set so the test can check that returning to login clears it.
        s.session.zone.loaded_name = "dunmere2";

        s.front_door.phase = c.phase;
        s.front_door.connection = std::make_unique<connect::Connection>(connect::Config{}, clock);
        // The asset-failure case keeps an in-world connection under a failure progress; the other
        // case has a connection already failed with a login error.
        if (c.asset_failure) {
            s.front_door.connection->phase = K::InWorld;
            s.front_door.failure_progress = connect::Progress::asset_failure("dunmere2", "missing");
        } else {
            s.front_door.connection->phase = connect::Phase::failed("[E-L1] The login server did not answer.");
        }
        // The first frame draws the overlay with no click; the second clicks at (700, 460).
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
        // Pulling after the stop shows that no channel is left and the output is all zeros.
        s.audio.pull(out);
        EXPECT_EQ(s.audio.live_channels(), 0u) << c.what;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; })) << c.what;
    }
}

// Reads the whole file and keeps only whole floats; any trailing partial float is dropped.
std::vector<float> read_floats(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

// Where a point is drawn across the screen: -1 the left edge, 1 the right; none behind the eye.
std::optional<float> screen_x(const camera::Mat4& vp, const camera_placement::Vec3& p) {
    // Clip-space x and w of p for a column-major matrix, using elements 0, 4, 8, 12 and 3, 7, 11,
    // 15.
    const float x = vp[0] * p[0] + vp[4] * p[1] + vp[8] * p[2] + vp[12];
    const float w = vp[3] * p[0] + vp[7] * p[1] + vp[11] * p[2] + vp[15];
    // A w of zero or less, or NaN, means the point is at or behind the eye.
    if (!(w > 0.0f)) return std::nullopt;
    return x / w;
}

TEST(ZoneSound, APositionalSourceIsHeardOnTheSideOfTheScreenItIsDrawnOn) {
    test::TempDir dir("panning");
    write_sounds(dir.path());
    ManualClock clock;
    app::State s;
    s.clocks.start(&clock);
    s.size = {1280, 720};
    s.front_door.phase = app::Phase::InWorld;  // walking offline
    // Far from the origin, where the server's axis order and the files' part ways, on a floor.
    s.zone.terrain = zone::test::MeshBuilder().floor(-400, -400, 400, 400, 0.0f).build();
    s.movement.position = {120.0f, -80.0f, 0.0f};
    s.camera.player_heading = 0.7f;
    clock.advance(std::chrono::milliseconds(16));
    (void)s.render();
    // The one render records the world camera, whose matrix and eye are taken for the probe below.
    ASSERT_TRUE(s.camera.memory.last_world_camera);
    const camera::Mat4 vp = s.camera.memory.last_world_camera->view_projection;
    const camera_placement::Vec3 eye = s.camera.memory.last_world_camera->eye;

    // Round the eye at a distance of 10: the points drawn nearest the right and left edges and
    // nearest the middle of the screen, at the eye's height.
    struct Seen {
        float x;
        camera_placement::Vec3 at;
    };
    std::optional<Seen> right, left, middle;
    // Probes 360 points one degree apart on a circle of radius 10 around the eye, keeping the
    // eye's index-1 coordinate. It skips points behind the eye or more than 0.9 from the centre.
    for (int step = 0; step < 360; ++step) {
        const float a = static_cast<float>(step) * std::numbers::pi_v<float> / 180.0f;
        const camera_placement::Vec3 p{eye[0] + 10.0f * std::cos(a), eye[1], eye[2] + 10.0f * std::sin(a)};
        const auto x = screen_x(vp, p);
        if (!x || std::fabs(*x) > 0.9f) continue;
        if (!right || *x > right->x) right = Seen{*x, p};
        if (!left || *x < left->x) left = Seen{*x, p};
        if (!middle || std::fabs(*x) < std::fabs(middle->x)) middle = Seen{*x, p};
    }
    ASSERT_TRUE(right && left && middle);
    // The side cases only mean something if their points are drawn well past the centre, beyond
    // plus or minus 0.5.
    ASSERT_GT(right->x, 0.5f);
    ASSERT_LT(left->x, -0.5f);

    struct Case {
        const char* what;
        camera_placement::Vec3 at;
        int side;  ///< 1 louder on the right, -1 on the left, 0 even
    };
    const Case cases[] = {{"drawn on the right", right->at, 1},
                          {"drawn on the left", left->at, -1},
                          {"drawn in the middle", middle->at, 0}};
    for (const Case& c : cases) {
        const auto recording = dir.path() / (std::string(c.what) + ".raw");
        {
            // SDL's disk driver writes the mixed output to the recording file. The variables only
            // need to hold while the Audio is constructed, and are restored at the end of the
            // block.
            test::ScopedEnv driver("SDL_AUDIODRIVER", "disk");
            test::ScopedEnv file("SDL_DISKAUDIOFILE", recording.c_str());
            test::ScopedEnv delay("SDL_DISKAUDIODELAY", "2");
            s.audio = audio::imp::Audio(audio::imp::Options{dir.path(), &clock});
        }
        ASSERT_FALSE(s.audio.muted());
        s.audio.set_levels(100.0f, 100.0f, 100.0f, 100.0f);
        // A nine-field positional line at the probed point, with radius 50 and minimum distance 3,
        // in the form add_ambient parses with two_d false.
        add_ambient(s.audio, fmt::format("{}, {}, {}, 50, hum, 0, 0, 1, 3", c.at[0], c.at[1], c.at[2]), false);
        // Frames until the device has written half a second of the mix.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::error_code ec;
        while (std::chrono::steady_clock::now() < give_up &&
               std::filesystem::file_size(recording, ec) < s.audio.output_rate() * 2 * sizeof(float) / 2) {
            clock.advance(std::chrono::milliseconds(16));
            (void)s.render();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Replacing the engine with one that has no output closes the disk device before the
        // recording is read.
        s.audio = audio::imp::Audio(audio::imp::Options{.asset_root = dir.path(), .open_output = nullptr});

        double l = 0.0, r = 0.0;
        const std::vector<float> out = read_floats(recording);
        // The samples are interleaved, with left at even indices and right at odd ones.
        for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
            l += std::fabs(out[i]);
            r += std::fabs(out[i + 1]);
        }
        ASSERT_GT(l + r, 0.0) << c.what << ": nothing was heard";
        const double right_share = r / (l + r);
        // The right share is expected near 0.75 for a source on the right and 0.25 for one on the
        // left, within 0.15. A middle source must sit within 0.05 of 0.5.
        const double expected = c.side > 0 ? 0.75 : c.side < 0 ? 0.25 : 0.5;
        EXPECT_NEAR(right_share, expected, c.side == 0 ? 0.05 : 0.15) << c.what;
    }
}

}  // namespace
}  // namespace ov
