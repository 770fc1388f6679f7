// Stereo placement of positional sounds: the left/right gain model, the gain cell that the
// main thread writes and the output thread reads, and the adapter that applies it to a mono
// source sample by sample.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "audio/mixer.hpp"

namespace ov::audio::spatial {

using Vec3 = std::array<float, 3>;

/// Left and right gains of a source at `source` heard at `listener` facing `forward`, with
/// `right` pointing to the listener's right ear: volume^(5/3), falling off as min_distance / d
/// beyond the minimum distance, nothing beyond `max_distance`, three quarters behind the
/// listener. A source straight to the right is all in the right ear. (0, 0) for any input that
/// is not finite, a negative maximum distance or a negative volume.
std::pair<float, float> provider_position_gains(Vec3 source, Vec3 listener, Vec3 forward, Vec3 right,
                                                float min_distance, float max_distance, float volume);

/// Both gains of one positional voice in one 64-bit word (left in the low half), so a sample
/// never mixes the left gain of one update with the right gain of another.
class GainCell {
public:
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the gain cell must not lock");

    void store(float left, float right);
    std::pair<float, float> load() const;

private:
    std::atomic<std::uint64_t> bits_{0};
};

/// Turns a mono source into stereo: each mono sample s becomes left × s, right × s with both
/// gains read once from the cell. Ends when the inner source ends.
class MonoStereo final : public Source {
public:
    MonoStereo(std::unique_ptr<Source> inner, std::shared_ptr<const GainCell> gains);

    std::uint16_t channels() const override { return 2; }
    std::uint32_t sample_rate() const override;
    std::size_t read(std::span<float> out) override;

private:
    std::unique_ptr<Source> inner_;
    std::shared_ptr<const GainCell> gains_;
};

}  // namespace ov::audio::spatial
