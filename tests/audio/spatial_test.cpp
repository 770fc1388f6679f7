// Stereo gains of positional sounds and the adapter that applies them on the output thread.
#include "audio/spatial.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "audio/clip.hpp"

namespace ov::audio::spatial {
namespace {

// The listener sits away from the origin, so gains worked out from absolute positions instead of
// offsets would show up; forward is +x and right is -z, so offset(kRight, -5) is five units to the
// left.
constexpr Vec3 kListener{10.0f, 1.0f, -4.0f};
constexpr Vec3 kForward{1.0f, 0.0f, 0.0f};
constexpr Vec3 kRight{0.0f, 0.0f, -1.0f};

// Point `by` units from the listener along dir; a negative `by` goes the other way, and the left
// and behind cases are built that way.
Vec3 offset(Vec3 dir, float by) {
    return {kListener[0] + dir[0] * by, kListener[1] + dir[1] * by, kListener[2] + dir[2] * by};
}

// Each case fixes both ears with minimum distance 3, maximum 100 and volume 1. A source fully to
// one side puts all its gain in that ear, so right at 5 gives 0.6 and 0. One straight ahead splits
// 1.0 evenly, and one behind splits 0.75 evenly.
TEST(PositionGains, PanFollowsTheEars) {
    struct Case {
        const char* where;
        Vec3 source;
        float left, right;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        // Beyond the minimum distance 3 the gain falls as 3 / d.
        {"right at 5", offset(kRight, 5.0f), 0.0f, 0.6f},
        {"left at 5", offset(kRight, -5.0f), 0.6f, 0.0f},
        {"ahead within the minimum distance", offset(kForward, 2.0f), 0.5f, 0.5f},
        {"behind within the minimum distance", offset(kForward, -2.0f), 0.375f, 0.375f},
        {"at the listener", kListener, 0.5f, 0.5f},
        {"beyond the maximum distance", offset(kForward, 100.5f), 0.0f, 0.0f},
        {"not finite", {inf, 0.0f, 0.0f}, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // After the source and listener come forward, right, minimum distance, maximum distance
        // and volume.
        const auto [l, r] = provider_position_gains(c.source, kListener, kForward, kRight, 3.0f, 100.0f, 1.0f);
        EXPECT_NEAR(l, c.left, 1e-6) << c.where;
        EXPECT_NEAR(r, c.right, 1e-6) << c.where;
    }
}

TEST(PositionGains, VolumeCurveAndRefusedInputs) {
    // At volume 0.5 the centred 0.5 per ear is scaled by 0.5^(5/3), which is about 0.315, so each
    // ear gets about 0.157.
    const auto [l, r] = provider_position_gains(kListener, kListener, kForward, kRight, 3.0f, 100.0f, 0.5f);
    EXPECT_NEAR(l, 0.5 * std::pow(0.5, 5.0 / 3.0), 1e-6);
    EXPECT_EQ(l, r);
    // A source at the listener counts as straight ahead on +x: behind when forward points to -x.
    const auto behind = provider_position_gains(kListener, kListener, {-1.0f, 0.0f, 0.0f}, kRight, 3.0f, 100.0f, 1.0f);
    EXPECT_NEAR(behind.first, 0.375f, 1e-6);
    // Volumes above 1 count as 1; negative volume or distance refuse.
    EXPECT_NEAR(provider_position_gains(kListener, kListener, kForward, kRight, 3.0f, 100.0f, 4.0f).first, 0.5f, 1e-6);
    EXPECT_EQ(provider_position_gains(kListener, kListener, kForward, kRight, 3.0f, 100.0f, -0.1f).first, 0.0f);
    EXPECT_EQ(provider_position_gains(kListener, kListener, kForward, kRight, 3.0f, -1.0f, 1.0f).first, 0.0f);
    // A minimum distance of 0 falls off from 0.0001.
    const auto far = provider_position_gains(offset(kForward, 10.0f), kListener, kForward, kRight, 0.0f, 100.0f, 1.0f);
    // The floor of 0.0001 gives 0.0001 / 10 = 1e-5 at distance 10. The sum of both ears is checked
    // because a source straight ahead splits it evenly.
    EXPECT_NEAR(far.first + far.second, 0.0001 / 10.0, 1e-9);
}

// Only the round trip is checked: a fresh cell reads as silence in both ears, and a store reads
// back unchanged.
TEST(GainCell, KeepsBothGainsInOneWord) {
    GainCell cell;
    EXPECT_EQ(cell.load(), (std::pair{0.0f, 0.0f}));
    cell.store(0.25f, 0.75f);
    EXPECT_EQ(cell.load(), (std::pair{0.25f, 0.75f}));
}

// A mono 8000 Hz source that yields 1.0, 0.75, 0.5 and 0.25 and then nothing, so each output value
// can be traced to its input.
class Countdown final : public Source {
public:
    std::uint16_t channels() const override { return 1; }
    std::uint32_t sample_rate() const override { return 8000; }
    std::size_t read(std::span<float> out) override {
        std::size_t n = 0;
        while (n < out.size() && left_ > 0) out[n++] = static_cast<float>(left_--) / 4.0f;
        return n;
    }

private:
    int left_ = 4;
};

// The adapter writes each mono sample twice, times the left and right gains, and returns the count
// of floats written. Six floats take three samples, so 0.75 becomes 0.375 and 1.5. The last
// sample, 0.25, comes back as two floats, and then the read returns 0.
TEST(MonoStereo, SpreadsEachMonoSampleByTheCellsGains) {
    auto cell = std::make_shared<GainCell>();
    cell->store(0.5f, 2.0f);
    MonoStereo stereo(std::make_unique<Countdown>(), cell);
    EXPECT_EQ(stereo.channels(), 2);
    EXPECT_EQ(stereo.sample_rate(), 8000u);
    // The -9 fill makes any slot the adapter leaves unwritten stand out.
    std::vector<float> out(6, -9.0f);
    ASSERT_EQ(stereo.read(out), 6u);
    EXPECT_EQ(out, (std::vector<float>{0.5f, 2.0f, 0.375f, 1.5f, 0.25f, 1.0f}));
    ASSERT_EQ(stereo.read(out), 2u);
    EXPECT_EQ(out[0], 0.125f);
    EXPECT_EQ(out[1], 0.5f);
    EXPECT_EQ(stereo.read(out), 0u);
}

}  // namespace
}  // namespace ov::audio::spatial
