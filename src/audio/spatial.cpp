/*
 * Computes left/right gains for a positional sound and carries them to the output thread. The main
 * thread derives a pair with provider_position_gains and stores it in a GainCell. MonoStereo::read
 * loads that cell for each mono sample of its inner source and writes the scaled pair.
 */
#include "audio/spatial.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace ov::audio::spatial {
namespace {

using D3 = std::array<double, 3>;

D3 widen(Vec3 v) { return {v[0], v[1], v[2]}; }
double dot(D3 a, D3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
bool finite(Vec3 v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

}  // namespace

std::pair<float, float> provider_position_gains(Vec3 source, Vec3 listener, Vec3 forward, Vec3 right,
                                                float min_distance, float max_distance, float volume) {
    if (!finite(source) || !finite(listener) || !finite(forward) || !finite(right) || !std::isfinite(min_distance) ||
        !std::isfinite(max_distance) || !std::isfinite(volume) || max_distance < 0.0f || volume < 0.0f)
        return {0.0f, 0.0f};

    const D3 s = widen(source), l = widen(listener);
    const D3 delta{s[0] - l[0], s[1] - l[1], s[2] - l[2]};
    const double d = std::sqrt(dot(delta, delta));
    if (d > max_distance) return {0.0f, 0.0f};

    const double m = std::max(static_cast<double>(min_distance), 0.0001);
    double g = std::pow(std::min(static_cast<double>(volume), 1.0), 5.0 / 3.0);
    // Volume above 1 counts as 1. Beyond the minimum distance the gain falls as m / d: volume 1,
    // minimum 2 and distance 8 give 0.25.
    if (d > m + 0.0001) g = m * g / d;

    const D3 u = d > 0.0 ? D3{delta[0] / d, delta[1] / d, delta[2] / d} : D3{1.0, 0.0, 0.0};
    // With a unit right vector, pan is the angle from the right axis over pi: straight right gives
    // 0 (all right ear), straight ahead 0.5 and straight left 1. A source at the listener pans to
    // the centre.
    const double pan = d >= 0.0001 ? std::acos(std::clamp(dot(u, widen(right)), -1.0, 1.0)) / std::numbers::pi : 0.5;
    if (static_cast<float>(dot(u, widen(forward))) < 0.0f) g *= 0.75;
    return {static_cast<float>(pan * g), static_cast<float>((1.0 - pan) * g)};
}

void GainCell::store(float left, float right) {
    const std::uint64_t bits =
        std::bit_cast<std::uint32_t>(left) | (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(right)) << 32);
    // Relaxed order keeps the word whole, but orders no other memory with it.
    bits_.store(bits, std::memory_order_relaxed);
}

std::pair<float, float> GainCell::load() const {
    const std::uint64_t bits = bits_.load(std::memory_order_relaxed);
    return {std::bit_cast<float>(static_cast<std::uint32_t>(bits)),
            std::bit_cast<float>(static_cast<std::uint32_t>(bits >> 32))};
}

MonoStereo::MonoStereo(std::unique_ptr<Source> inner, std::shared_ptr<const GainCell> gains)
    : inner_(std::move(inner)), gains_(std::move(gains)) {}

std::uint32_t MonoStereo::sample_rate() const { return inner_->sample_rate(); }

std::size_t MonoStereo::read(std::span<float> out) {
    const std::size_t mono = inner_->read(out.first(out.size() / 2));
    // Spread in place from the back: slot 2i and 2i+1 never hold an unread mono sample.
    for (std::size_t i = mono; i-- > 0;) {
        const float s = out[i];
        // Loading per sample lets a gain update take effect in the middle of a block.
        const auto [left, right] = gains_->load();
        out[2 * i] = left * s;
        out[2 * i + 1] = right * s;
    }
    return mono * 2;
}

}  // namespace ov::audio::spatial
