// Ambience emitters driven frame by frame on a manual clock, with what they play read back from
// the mixed output.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

#include "engine_fixture.hpp"
#include "support/log_capture.hpp"

namespace ov::audio {
namespace {

using namespace std::chrono_literals;

constexpr spatial::Vec3 kOrigin{0.0f, 0.0f, 0.0f};

class Ambience : public test_support::EngineFixture {
protected:
    void SetUp() override {
        write_clip("hum", 8000);
        write_clip("day", 1000);
        write_clip("night", 2000);
        write_clip("always", 4000);
        write_clip("stereo", 8000, 64, 2);
        audio = make_engine();
        audio->set_levels(100.0f, 100.0f, 100.0f, 100.0f);
    }
    void add(const char* line, bool two_d, AmbientMode mode = AmbientMode::Always, bool night = false) {
        const auto inst = parse_ambient_instance(line, two_d, night);
        ASSERT_TRUE(inst) << line;
        audio->add_ambient(*inst, mode);
    }
    std::size_t voices(std::size_t emitter) const { return audio->emitters().at(emitter).voices.size(); }
    float voice_volume(std::size_t emitter, std::size_t voice = 0) const {
        return audio->emitters().at(emitter).voices.at(voice).channel.volume();
    }
    /// One frame: the listener update, then `frames` of output, returning the last frame.
    std::pair<float, float> frame(spatial::Vec3 listener = kOrigin, float heading = 0.0f, std::size_t frames = 300) {
        audio->update_listener(listener, heading);
        const auto out = pull(*audio, frames);
        return {out[out.size() - 2], out.back()};
    }

    std::unique_ptr<imp::Audio> audio;
};

TEST_F(Ambience, AContinuousEmitterKeepsExactlyOneVoiceInRange) {
    add("0,0,0,0,hum,hum,0,0,0,0.5,0.5,0,0", true);  // heard everywhere
    const auto [l, r] = frame();
    EXPECT_EQ(voices(0), 1u);
    EXPECT_FLOAT_EQ(l, s(8000) * 0.5f);
    EXPECT_FLOAT_EQ(r, s(8000) * 0.5f);
    frame();
    EXPECT_EQ(voices(0), 1u);
    audio->set_levels(50.0f, 100.0f, 100.0f, 50.0f);  // master × ambient, on the next update
    EXPECT_FLOAT_EQ(frame().first, s(8000) * 0.5f * 0.25f);
}

TEST_F(Ambience, DayNightAndAlwaysEmittersFollowTheClock) {
    add("0,0,0,0,day,day,0,0,0,1,1,0,0", true, AmbientMode::Day);
    add("0,0,0,0,night,night,0,0,0,1,1,0,0", true, AmbientMode::Night);
    add("0,0,0,0,always,always,0,0,0,1,1,0,0", true, AmbientMode::Always);
    test::LogCapture log("ov_client::audio::imp");

    EXPECT_FLOAT_EQ(frame().first, s(4000));  // unknown time: only "always"
    audio->update_world_time(true, 600.0f);
    EXPECT_FLOAT_EQ(frame().first, s(1000) + s(4000));
    audio->update_world_time(true, 1080.0f);
    EXPECT_FLOAT_EQ(frame().first, s(2000) + s(4000));  // the day voice ends at once: no fade-out
    EXPECT_EQ(voices(0), 0u);
    audio->update_world_time(false, 600.0f);
    EXPECT_FLOAT_EQ(frame().first, s(4000));
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"info: audio: ambience clock -> day", "info: audio: ambience clock -> night",
                                        "info: audio: ambience clock -> unknown"}));
}

TEST_F(Ambience, LeavingTheRadiusFadesLinearly) {
    add("0,0,0,10,hum,hum,0,0,0,1,1,0,0,0,2000,2000", true);
    EXPECT_FLOAT_EQ(frame().first, s(8000));
    const spatial::Vec3 away{20.0f, 0.0f, 0.0f};
    frame(away);
    EXPECT_FLOAT_EQ(voice_volume(0), 1.0f);
    clock.advance(1000ms);
    EXPECT_FLOAT_EQ(frame(away).first, s(8000) * 0.5f);
    clock.advance(500ms);
    frame(away);
    EXPECT_FLOAT_EQ(voice_volume(0), 0.25f);
    // Back in range while fading: a new voice starts beside the fading one.
    frame();
    EXPECT_EQ(voices(0), 2u);
    EXPECT_FLOAT_EQ(voice_volume(0, 1), 1.0f);
    clock.advance(500ms);
    frame();
    EXPECT_EQ(voices(0), 1u);  // the fade has run its 2 s
    EXPECT_FLOAT_EQ(frame().first, s(8000));
}

TEST_F(Ambience, WithoutAFadeOutLeavingStopsTheVoiceOnTheNextFrame) {
    add("0,0,0,10,hum,hum,0,0,0,1,1,0,0", true);
    frame();
    EXPECT_EQ(frame({20.0f, 0.0f, 0.0f}), (std::pair{0.0f, 0.0f}));
    EXPECT_EQ(voices(0), 0u);
}

TEST_F(Ambience, RepeatingEmittersSoundWhenTheirTimeHasPassed) {
    add("0,0,0,50,hum,2000,0,1,3", false);
    frame();
    EXPECT_EQ(audio->emitters()[0].due_ms, 2000u);
    EXPECT_EQ(voices(0), 0u);
    clock.advance(2000ms);
    frame();
    EXPECT_EQ(voices(0), 0u);  // due is not yet earlier than now
    clock.advance(1ms);
    frame({}, 0.0f, 10);
    frame({}, 0.0f, 10);  // the same millisecond twice
    EXPECT_EQ(voices(0), 1u);
    EXPECT_EQ(audio->emitters()[0].due_ms, 4001u);
    frame({}, 0.0f, 100);  // the 64-frame clip plays once and ends
    EXPECT_EQ(frame(), (std::pair{0.0f, 0.0f}));
    EXPECT_EQ(voices(0), 0u);

    // Out of range when due: the old due time is kept and the sound comes on return.
    clock.advance(3000ms);
    frame({500.0f, 0.0f, 0.0f});
    EXPECT_EQ(voices(0), 0u);
    EXPECT_EQ(audio->emitters()[0].due_ms, 4001u);
    frame();
    EXPECT_EQ(voices(0), 1u);
    EXPECT_EQ(audio->emitters()[0].due_ms, 5001u + 2000u);
}

TEST_F(Ambience, RepeatVarianceDrawsFromTheGenerator) {
    add("0,0,0,50,hum,2000,1000,1,3", false);
    frame();
    // base 2500 + the first draw, 41, mod 1000.
    EXPECT_EQ(audio->emitters()[0].due_ms, 2541u);
    EXPECT_NE(audio->generator_seed(), 1u);
}

TEST_F(Ambience, PositionalVoicesAreHeardInTheNearerEar) {
    // Five to the listener's right (heading 0: right is -z); minimum distance 3 gives 3/5.
    add("0,0,-5,500,hum,0,0,1,3", false);
    auto [l, r] = frame();
    EXPECT_FLOAT_EQ(l, 0.0f);
    EXPECT_FLOAT_EQ(r, s(8000) * 0.6f);
    std::tie(l, r) = frame(kOrigin, std::numbers::pi_v<float>);  // turned round: now on the left
    EXPECT_NEAR(l, s(8000) * 0.6f, 1e-6);
    EXPECT_NEAR(r, 0.0f, 1e-6);
    std::tie(l, r) = frame(kOrigin, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(l, 0.0f);
    EXPECT_EQ(r, 0.0f);
    // Radius 500 is heard only within 100.
    frame({0.0f, 0.0f, 96.0f});
    EXPECT_EQ(voices(0), 0u);
    frame({0.0f, 0.0f, 94.0f});
    EXPECT_EQ(voices(0), 1u);
}

TEST_F(Ambience, AroundVoicesArePlacedAtRandomNearTheListener) {
    add("0,0,0,0,hum,hum,0,0,0,1,1,3,50", true);
    const spatial::Vec3 listener{10.0f, 2.0f, -3.0f};
    frame(listener);
    ASSERT_EQ(voices(0), 1u);
    const auto& own = audio->emitters()[0].voices[0].position;
    ASSERT_TRUE(own);
    // Draws 41 (angle, degrees) and 18467 (distance share): 200 × 0.8467 at 41°.
    const double dist = 200.0 * 8467 * 0.0001;
    const double angle = 41.0 * std::numbers::pi / 180.0;
    EXPECT_NEAR((*own)[0], 10.0 + dist * std::sin(angle), 1e-3);
    EXPECT_EQ((*own)[1], 2.0f);
    EXPECT_NEAR((*own)[2], -3.0 + dist * std::cos(angle), 1e-3);

    add("0,0,0,0,hum,hum,0,0,0,1,1,3,-150", true);
    const std::uint32_t seed = audio->generator_seed();
    frame(listener);
    EXPECT_FALSE(audio->emitters()[1].voices.at(0).position);  // at the emitter, no draw
    EXPECT_EQ(audio->generator_seed(), seed);
}

TEST_F(Ambience, LegacyEmittersFadeWithDistance) {
    add("0,0,0,10,hum,hum,0,0,0,1,1", true);
    EXPECT_FLOAT_EQ(frame({5.0f, 0.0f, 0.0f}).first, s(8000) * 0.25f);
}

TEST_F(Ambience, PositionalClipsMustBeMono) {
    test::LogCapture log("ov_client::audio::imp");
    add("0,0,0,10,stereo,0,0,1,3", false);
    add("0,0,0,0,stereo,stereo,0,0,0,1,1,0,0", true);  // non-positional stereo is fine
    add("0,0,0,0,missing,missing,0,0,0,1,1,0,0", true);
    EXPECT_EQ(audio->emitters().size(), 1u);
    EXPECT_EQ(log.lines(), std::vector<std::string>{"warning: audio: positional clip stereo is not mono; skipped"});
}

TEST_F(Ambience, StopZoneSilencesTheZoneButNotTheMusicOrTheClock) {
    write_clip("steprun2", 100);
    write_clip("waterlp", 100);
    write_music("zone_a");
    add("0,0,0,0,hum,hum,0,0,0,1,1,0,0", true);
    add("0,0,0,50,hum,2000,1000,1,3", false);
    audio->update_world_time(true, 600.0f);
    audio->play_music("zone_a");
    audio->set_moving(true, true);
    audio->set_in_water(true);
    clock.advance(5000ms);
    frame();
    const std::uint32_t seed = audio->generator_seed();

    audio->stop_zone();
    EXPECT_TRUE(audio->emitters().empty());
    EXPECT_FALSE(audio->footstep_volume());
    EXPECT_FALSE(audio->underwater_volume());
    EXPECT_FALSE(audio->in_water());
    EXPECT_EQ(audio->zone_ms(), 0u);
    EXPECT_TRUE(audio->music_volume());
    EXPECT_EQ(audio->day_night(), DayNight::Day);
    EXPECT_EQ(audio->generator_seed(), seed);
    pull(*audio, 300);
    EXPECT_EQ(audio->live_channels(), 1u);  // the music
}

}  // namespace
}  // namespace ov::audio
