// The engine's levels, one-shot effects, loops, clip cache, music and muted mode, read back
// from the mixed output.
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/log.hpp"
#include "engine_fixture.hpp"
#include "support/log_capture.hpp"

namespace ov::audio {
namespace {

using test_support::EngineFixture;

using AudioEngine = EngineFixture;

TEST_F(AudioEngine, SetLevelsClampsPercentagesAndMovesTheMusicAtOnce) {
    write_music("zone_a");
    auto audio = make_engine();
    // The levels before any set_levels call.
    EXPECT_EQ(audio->levels().master, 0.8f);
    EXPECT_EQ(audio->levels().music, 0.6f);
    EXPECT_EQ(audio->levels().effects, 0.8f);
    EXPECT_EQ(audio->levels().ambient, 0.7f);
    audio->play_music("zone_a");
    ASSERT_TRUE(audio->music_volume());
    // Music volume is master times a fixed 0.85 times the music level: 0.8 × 0.85 × 0.6 = 0.408.
    EXPECT_FLOAT_EQ(*audio->music_volume(), 0.8f * 0.85f * 0.6f);

    // Arguments are percentages for master, music, effects and ambient: 120 clamps to 1, -5 to 0,
    // and 50 becomes 0.5.
    audio->set_levels(120.0f, -5.0f, 50.0f, 50.0f);
    EXPECT_EQ(audio->levels().master, 1.0f);
    EXPECT_EQ(audio->levels().music, 0.0f);
    EXPECT_EQ(audio->levels().effects, 0.5f);
    EXPECT_EQ(audio->levels().ambient, 0.5f);
    // The playing music follows the new music level without play_music being called again.
    EXPECT_EQ(audio->music_volume(), 0.0f);
}

TEST_F(AudioEngine, PlayAtFullLevelsReachesTheOutputUnchanged) {
    write_clip("beep", 8000, 4);
    auto audio = make_engine();
    audio->set_levels(100.0f, 100.0f, 100.0f, 100.0f);
    audio->play("Beep", 2.0f);  // gain 2 is limited to volume 1
    // Six frames from a four-frame clip give eight equal floats, left and right per frame, then
    // two frames of silence; "Beep" found the clip written as "beep".
    const auto out = pull(*audio, 6);
    EXPECT_EQ(out,
              (std::vector<float>{s(8000), s(8000), s(8000), s(8000), s(8000), s(8000), s(8000), s(8000), 0, 0, 0, 0}));
    // Each play is its own sound: two at once add up.
    audio->play("beep", 0.5f);
    audio->play("beep", 0.5f);
    // Index 6 is the left sample of the fourth frame; two plays at gain 0.5 sum to the same
    // s(8000) as one at full gain.
    EXPECT_FLOAT_EQ(pull(*audio, 4)[6], s(8000));
    audio->set_levels(0.0f, 100.0f, 100.0f, 100.0f);
    audio->play("beep", 1.0f);
    // Master at 0 silences a new effect even with effects still at 100.
    EXPECT_EQ(pull(*audio, 1)[0], 0.0f);
}

TEST_F(AudioEngine, AMovedEngineKeepsPlaying) {
    write_clip("steprun2", 8000);
    auto first = make_engine();
    first->set_levels(100.0f, 100.0f, 100.0f, 100.0f);
    first->set_moving(true, true);
    // The footstep loop started on the first engine keeps playing after the move and after the
    // moved-from engine is destroyed; at full levels its volume is the run factor 0.35.
    imp::Audio moved(std::move(*first));
    first.reset();
    EXPECT_FLOAT_EQ(pull(moved, 1)[0], s(8000) * 0.35f);

    // Assigned over a playing engine: the old one's loop stops, the new one's plays on.
    imp::Audio placeholder(imp::Options{dir.path(), &clock, nullptr});
    EXPECT_TRUE(placeholder.muted());
    auto other = make_engine();
    other->set_moving(true, true);
    moved = std::move(*other);
    other.reset();
    EXPECT_FALSE(moved.muted());
    // The other engine keeps default levels, so its loop is 0.35 × master 0.8 × effects 0.8.
    EXPECT_FLOAT_EQ(pull(moved, 1)[0], s(8000) * 0.35f * 0.8f * 0.8f);
    placeholder = std::move(moved);
    EXPECT_FLOAT_EQ(pull(placeholder, 1)[0], s(8000) * 0.35f * 0.8f * 0.8f);
}

TEST_F(AudioEngine, InterfaceSoundsUseTheButtonClip) {
    write_clip("button_1", 16384, 1);
    auto audio = make_engine();
    audio->click();
    // 16384 is 0.5 in the output; the click plays at gain 0.5, scaled by the default master and
    // effects levels of 0.8.
    EXPECT_FLOAT_EQ(pull(*audio, 1)[0], 0.5f * 0.5f * 0.8f * 0.8f);
    audio->close();
    // Index 1 is the right side of the next frame; close plays at gain 0.4.
    EXPECT_FLOAT_EQ(pull(*audio, 1)[1], 0.5f * 0.4f * 0.8f * 0.8f);
}

TEST_F(AudioEngine, ClipCacheSharesCaseVariantsAndRemembersMissingFiles) {
    write_clip("steprun2", 100);
    auto audio = make_engine();
    const auto a = audio->clip("StepRun2");
    ASSERT_TRUE(a);
    // Names differing only in case return the same shared clip.
    EXPECT_EQ(a, audio->clip("steprun2"));
    EXPECT_EQ(a->sample_rate, test_support::kRate);

    test::LogCapture capture("ov_client::audio::imp");
    ov::log::set_filter(ov::log::Filter::parse("debug"));
    // Debug logging is switched on so the missing-clip message is seen; the clip written
    // afterwards stays missing because the failed name is remembered under any case.
    EXPECT_FALSE(audio->clip("later"));
    write_clip("later", 100);
    EXPECT_FALSE(audio->clip("LATER"));  // not tried again
    ov::log::set_filter(ov::log::Filter::parse("info"));
    const std::string text = capture.text();
    // A single line: the second lookup does not log again.
    EXPECT_EQ(capture.lines().size(), 1u) << text;
    EXPECT_NE(text.find("audio: missing/bad clip \"" + (dir.path() / "sounds" / "later.wav").string() + "\""),
              std::string::npos)
        << text;
}

TEST_F(AudioEngine, NamesThatAreNotPlainFileNamesNeverReachAPath) {
    write_file("secret.wav", demo::wav_file(test_support::kRate, 1, std::vector<std::int16_t>(4, 100)));
    write_file("music/zone.ogg", "");
    auto audio = make_engine();
    // Parent references, absolute paths, backslashes and the empty name are refused, and so is a
    // name holding a NUL byte.
    for (const char* name : {"../secret", "..", "/tmp/x", "a\\b", ""}) EXPECT_FALSE(audio->clip(name)) << name;
    EXPECT_FALSE(audio->clip(std::string("secret\0x", 8)));
    audio->play_music("../music/zone");
    EXPECT_FALSE(audio->music_volume());
    // Nothing plays, yet the requested name is kept exactly as given.
    EXPECT_EQ(audio->music_name(), "../music/zone");
}

TEST_F(AudioEngine, OneMusicChannelPerZone) {
    write_music("zone_a");
    write_music("zone_b");
    auto audio = make_engine();
    test::LogCapture log("ov_client::audio::imp");
    audio->play_music("Zone_A");
    audio->play_music("zone_a");
    // Both spellings name one zone, so the second call keeps the single channel, the name is
    // stored lowercase and only one line is logged.
    EXPECT_EQ(audio->live_channels(), 1u);
    EXPECT_EQ(audio->music_name(), "zone_a");
    EXPECT_EQ(log.text(), "info: audio: music -> zone_a\n");
    const auto music = pull(*audio, 2000);
    // Index 1999 × 2 is the left sample of the last pulled frame: the 0.25 tone at 0.408 comes to
    // about 0.102.
    EXPECT_GT(std::abs(music[1999 * 2]), 0.05f);  // the decoded tone, at the music level

    // Another zone's music replaces the first: still one channel.
    audio->play_music("zone_b");
    EXPECT_EQ(audio->music_name(), "zone_b");
    EXPECT_TRUE(audio->music_volume());
    EXPECT_EQ(audio->live_channels(), 1u);

    // A zone without music stops the old one all the same.
    audio->play_music("zone_c");
    // zone_c has no file, so no music channel remains and the output is silent.
    EXPECT_FALSE(audio->music_volume());
    EXPECT_EQ(pull(*audio, 1)[0], 0.0f);
    audio->stop_music();
    // stop_music clears the remembered name as well.
    EXPECT_EQ(audio->music_name(), "");
}

TEST_F(AudioEngine, MusicAtLevelZeroIsRememberedAndTriedAgainLater) {
    write_music("zone_a");
    auto audio = make_engine();
    audio->set_levels(100.0f, 0.0f, 100.0f, 100.0f);
    audio->play_music("zone_a");
    EXPECT_EQ(audio->music_name(), "zone_a");
    // With the music level at 0 no channel is opened, but the name is kept for a later call.
    EXPECT_FALSE(audio->music_volume());
    audio->set_levels(100.0f, 50.0f, 100.0f, 100.0f);
    audio->play_music("zone_a");
    // Master is 1 here, so the volume is 0.85 × 0.5.
    EXPECT_FLOAT_EQ(audio->music_volume().value_or(-1.0f), 0.85f * 0.5f);
}

TEST_F(AudioEngine, UndecodableMusicIsAWarningAndNoChannel) {
    write_file("music/broken.ogg", "OggS but not really");
    auto audio = make_engine();
    test::LogCapture log("ov_client::audio::imp");
    audio->play_music("broken");
    EXPECT_FALSE(audio->music_volume());
    ASSERT_EQ(log.lines().size(), 1u);
    // The warning names the zone and goes on with the decoder's message.
    EXPECT_EQ(log.lines()[0].rfind("warning: audio: music decode failed for broken: ", 0), 0u) << log.lines()[0];
}

// An opener that reports failure; its text appears inside the warning.
Result<std::unique_ptr<OutputDevice>> no_device(Mixer&) { return fail("no card here"); }
// An opener that throws; the engine turns this into the panicked warning instead of letting it
// escape.
Result<std::unique_ptr<OutputDevice>> throwing_device(Mixer&) { throw std::runtime_error("driver fault"); }

TEST_F(AudioEngine, WithoutADeviceItRunsMutedAfterOneWarning) {
    write_clip("beep", 8000);
    write_clip("steprun2", 8000);
    write_music("zone_a");
    struct Case {
        OutputOpener opener;
        const char* warning;
    };
    for (const Case& c : {Case{&no_device, "warning: audio: no output device (no card here); muted"},
                          Case{&throwing_device, "warning: audio: device init panicked; muted"}}) {
        test::LogCapture log("ov_client::audio::imp");
        auto audio = make_engine(c.opener);
        EXPECT_TRUE(audio->muted());
        audio->play("beep", 1.0f);
        audio->set_moving(true, true);
        audio->set_in_water(true);
        audio->play_music("zone_a");
        audio->add_ambient(*parse_ambient_instance("0,0,0,5,beep,0,0,1,3", false, false), AmbientMode::Always);
        audio->update_listener({0, 0, 0}, 0.0f);
        audio->set_levels(50.0f, 50.0f, 50.0f, 50.0f);
        // Levels, the music name and the clip cache still work while muted, but no emitter, loop
        // or music channel is made and the output stays zero.
        EXPECT_EQ(audio->levels().master, 0.5f);   // bookkeeping still works
        EXPECT_EQ(audio->music_name(), "zone_a");  //
        EXPECT_TRUE(audio->clip("beep"));          //
        EXPECT_TRUE(audio->emitters().empty());
        EXPECT_FALSE(audio->footstep_volume());
        EXPECT_FALSE(audio->music_volume());
        EXPECT_FALSE(audio->in_water());
        EXPECT_EQ(pull(*audio, 1), (std::vector<float>{0.0f, 0.0f}));
        // Exactly one warning for the whole series of calls.
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.warning});
    }
}

TEST_F(AudioEngine, FootstepLoopFollowsMovementAndRunning) {
    auto audio = make_engine();
    audio->set_moving(true, true);
    EXPECT_FALSE(audio->footstep_volume());  // no clip: nothing, tried again next time
    write_clip("steprun2", 8000);
    audio = make_engine();
    audio->set_moving(true, true);
    // Running plays the loop at 0.35 and walking at 0.22, each times the default master and
    // effects levels of 0.8.
    EXPECT_FLOAT_EQ(audio->footstep_volume().value_or(-1.0f), 0.35f * 0.8f * 0.8f);
    audio->set_moving(true, false);
    EXPECT_FLOAT_EQ(audio->footstep_volume().value_or(-1.0f), 0.22f * 0.8f * 0.8f);
    audio->set_moving(false, true);
    EXPECT_EQ(audio->footstep_volume(), 0.0f);  // silent but kept
    // Stopping keeps the one channel alive at volume 0 instead of dropping it.
    EXPECT_EQ(audio->live_channels(), 1u);
    audio->set_levels(100.0f, 100.0f, 50.0f, 100.0f);
    audio->set_moving(true, true);
    // With master 1 and effects 0.5 the first frame is s(8000) × 0.35 × 0.5.
    EXPECT_FLOAT_EQ(pull(*audio, 1)[0], s(8000) * 0.35f * 0.5f);
}

TEST_F(AudioEngine, WaterSoundsPlayOncePerChangeAndTheLoopIsKept) {
    write_clip("waterin", 1000, 8);
    write_clip("waterout", 2000, 8);
    write_clip("waterlp", 4000, 8);
    auto audio = make_engine();
    audio->set_levels(100.0f, 100.0f, 100.0f, 100.0f);

    audio->set_in_water(true);
    EXPECT_TRUE(audio->in_water());
    EXPECT_FLOAT_EQ(audio->underwater_volume().value_or(-1.0f), 0.3f);
    // Entering water plays waterin at 0.6 alongside the loop at 0.3, so the first frame is their
    // sum.
    EXPECT_FLOAT_EQ(pull(*audio, 1)[0], s(1000) * 0.6f + s(4000) * 0.3f);
    // Pulls past the eight-frame clips so the next check hears only what follows.
    pull(*audio, 16);

    audio->set_in_water(false);
    EXPECT_EQ(audio->underwater_volume(), 0.0f);  // silenced, not dropped
    // Leaving water plays waterout at 0.6 while the loop sits at 0.
    EXPECT_FLOAT_EQ(pull(*audio, 1)[0], s(2000) * 0.6f);
    pull(*audio, 16);
    audio->set_in_water(false);
    EXPECT_EQ(pull(*audio, 1)[0], 0.0f);  // no second exit sound
    EXPECT_FALSE(audio->in_water());

    // The underwater loop prefers "watundlp".
    write_clip("watundlp", 3000, 8);
    audio = make_engine();
    audio->set_levels(100.0f, 100.0f, 100.0f, 100.0f);
    audio->set_in_water(false);
    // A first false with no prior true plays no exit sound.
    EXPECT_EQ(pull(*audio, 1)[0], 0.0f);
    audio->set_in_water(true);
    pull(*audio, 8);
    // After eight frames waterin has played out, leaving only the loop, now drawn from watundlp.
    EXPECT_FLOAT_EQ(pull(*audio, 1)[0], s(3000) * 0.3f);
}

}  // namespace
}  // namespace ov::audio
