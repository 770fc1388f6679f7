// The mixer: channels, queues, volumes, rate conversion and the channel cap.
#include "audio/mixer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "audio/clip.hpp"

namespace ov::audio {
namespace {

std::shared_ptr<const imp::Clip> clip(std::uint32_t rate, std::uint16_t channels, std::vector<std::int16_t> samples) {
    return std::make_shared<const imp::Clip>(imp::Clip{rate, channels, std::move(samples)});
}

std::vector<float> pull(Mixer& mixer, std::size_t frames) {
    std::vector<float> out(frames * 2);
    mixer.mix(out);
    return out;
}

TEST(Mixer, PlaysAClipSampleForSampleAtTheOutputRate) {
    // The constructor argument is the output rate; a clip at that rate plays one source frame per
    // output frame.
    Mixer mixer(8000);
    auto ch = mixer.create_channel();
    ASSERT_TRUE(ch);
    ch->set_volume(0.5f);
    ch->append(clip_once(clip(8000, 1, {16384, -8192, 32767})));
    EXPECT_FALSE(ch->finished());
    const auto out = pull(mixer, 4);
    // Mono goes to both sides: 16384 / 32768 × 0.5 = 0.25, and the fourth frame is silence once
    // the three samples are used.
    EXPECT_EQ(out, (std::vector<float>{0.25f, 0.25f, -0.125f, -0.125f, 0.5f * 32767 / 32768.0f, 0.5f * 32767 / 32768.0f,
                                       0.0f, 0.0f}));
    EXPECT_TRUE(ch->finished());
}

TEST(Mixer, StereoFramesKeepTheirSidesAndExtraChannelsAreDropped) {
    Mixer mixer(8000);
    auto a = mixer.create_channel();
    a->append(clip_once(clip(8000, 2, {8192, -8192})));
    auto b = mixer.create_channel();
    b->append(clip_once(clip(8000, 3, {0, 8192, 16384})));
    // a gives 0.25 and -0.25; b keeps its first two samples, 0 and 0.25, and drops the third, so
    // left is 0.25 and right is -0.25 + 0.25 = 0.
    EXPECT_EQ(pull(mixer, 1), (std::vector<float>{0.25f, 0.0f}));
}

TEST(Mixer, ConvertsRatesByInterpolation) {
    Mixer mixer(16000);
    auto ch = mixer.create_channel();
    ch->append(clip_once(clip(8000, 1, {0, 16384, 0})));
    // Doubling the rate puts one interpolated frame between each pair of source samples: 0, 0.25,
    // 0.5, 0.25, 0, then silence.
    const auto out = pull(mixer, 8);
    const std::vector<float> left{out[0], out[2], out[4], out[6], out[8], out[10], out[12]};
    EXPECT_EQ(left, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.25f, 0.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(ch->finished());
}

TEST(Mixer, QueuedSourcesFollowOneAnotherAndLoopsNeverEnd) {
    Mixer mixer(8000);
    auto ch = mixer.create_channel();
    ch->append(clip_once(clip(8000, 1, {8192})));
    ch->append(clip_looped(clip(8000, 1, {16384, -16384})));
    const auto out = pull(mixer, 5);
    // One frame of 0.25 from the one-shot source, then the two-sample loop repeats without end.
    EXPECT_EQ(out, (std::vector<float>{0.25f, 0.25f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f}));
    EXPECT_FALSE(ch->finished());
    ch->stop();
    EXPECT_TRUE(ch->finished());
    EXPECT_EQ(pull(mixer, 1), (std::vector<float>{0.0f, 0.0f}));
}

TEST(Mixer, SumsChannelsAndLimitsTheOutput) {
    Mixer mixer(8000);
    auto a = mixer.create_channel();
    auto b = mixer.create_channel();
    a->append(clip_looped(clip(8000, 1, {24576})));
    b->append(clip_looped(clip(8000, 1, {24576})));
    // 0.75 + 0.75 = 1.5 is limited to 1.
    EXPECT_EQ(pull(mixer, 1), (std::vector<float>{1.0f, 1.0f}));
    b->set_volume(std::numeric_limits<float>::quiet_NaN());
    // A NaN volume is stored as 0, so only a's 0.75 remains.
    EXPECT_EQ(b->volume(), 0.0f);
    EXPECT_EQ(pull(mixer, 1), (std::vector<float>{0.75f, 0.75f}));
}

TEST(Mixer, DetachedChannelsPlayOutAndAreThenForgotten) {
    Mixer mixer(8000);
    {
        auto ch = mixer.create_channel();
        ch->append(clip_once(clip(8000, 1, {8192, 8192})));
        // detach consumes the handle and leaves the channel to the mixer.
        std::move(*ch).detach();
    }
    EXPECT_EQ(pull(mixer, 1)[0], 0.25f);  // still playing without a handle
    EXPECT_EQ(mixer.live_channels(), 1u);
    pull(mixer, 4);
    // Once the two-frame clip has played out within these pulls, the mixer no longer counts the
    // channel.
    EXPECT_EQ(mixer.live_channels(), 0u);
    {
        auto dropped = mixer.create_channel();
        dropped->append(clip_looped(clip(8000, 1, {8192})));
    }
    EXPECT_EQ(pull(mixer, 1)[0], 0.0f);  // dropping a handle stops its channel
}

TEST(Mixer, RefusesChannelsBeyondTheCap) {
    Mixer mixer(8000);
    std::vector<Channel> held;
    // Fills every slot up to kMaxChannels with held handles.
    for (std::size_t i = 0; i < Mixer::kMaxChannels; ++i) held.push_back(std::move(*mixer.create_channel()));
    EXPECT_FALSE(mixer.create_channel());
    held.pop_back();  // dropped, so stopped and no longer counted against the cap
    EXPECT_TRUE(mixer.create_channel());
    // Detached channels that have played out make room too.
    std::move(held.back()).detach();
    // The channel detached just above had nothing queued, so it counts as played out and its slot
    // is free again.
    held.pop_back();
    EXPECT_TRUE(mixer.create_channel());
}

}  // namespace
}  // namespace ov::audio
