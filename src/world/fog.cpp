/*
 * Eases a sampled ground brightness over time, turns the zone's fog colour and a water colour into
 * the underwater fog's bytes, and reads a JSON file of skeleton radii. `Brightness::make` starts a
 * value at rest, and each `advance` first moves `current` toward `target` in proportion to the
 * elapsed time, then steps `displayed` by at most 0.01 toward `current`. `water` and
 * `source_radii` keep no state; only `source_radii` touches the file system.
 */
#include "world/fog.hpp"

#include <algorithm>
#include <cmath>

#include "common/convert.hpp"
#include "common/json.hpp"
#include "common/read_file.hpp"

namespace ov::fog {
namespace {

bool in_unit_range(float v) { return v >= 0.0f && v <= 1.0f; }
// Levels below 0.1 are refused, so an eased brightness never reaches zero.
bool valid_level(float v) { return v >= 0.1f && v <= 1.0f; }  // NaN fails both

// 1/255 as an f32, multiplied in double and rounded back.
constexpr double kInv255 = 0.003921568859368563;
// 1/3 as an f32.
constexpr double kThird = 0.3333333432674408;

}  // namespace

std::optional<Brightness> Brightness::make(std::uint32_t time_ms, float value) {
    if (!valid_level(value)) return std::nullopt;
    // All three values start equal, so the first `advance` with no new target has no gap to close.
    return Brightness{value, value, value, time_ms};
}

// Example: current 1.0, target 0.5 and 100 ms elapsed give f = 0.4, so current becomes 0.8 and
// displayed drops from 1.0 to 0.99. An invalid target returns before `time` is touched, so the
// state stays as it was.
std::optional<float> Brightness::advance(std::uint32_t time_ms, std::optional<float> new_target) {
    if (new_target) {
        if (!valid_level(*new_target)) return std::nullopt;
        target = *new_target;
    }
    // Unsigned subtraction: a last time of 4294967290 and a now of 10 give 16 ms.
    const double elapsed = static_cast<double>(time_ms - time);  // wraps with the clock
    time = time_ms;
    const double f = elapsed * 0.004;
    if (f >= 1.0)
        current = target;
    else
        current = static_cast<float>(current + f * (static_cast<double>(target) - current));
    // Because `displayed` moves at most 0.01 per call, a drop from 1.0 to 0.5 needs 50 advances,
    // even when `current` snaps in one.
    if (current > displayed)
        displayed = std::isnan(current) ? displayed + 0.01f : std::min(displayed + 0.01f, current);
    else
        displayed = std::isnan(current) ? displayed - 0.01f : std::max(displayed - 0.01f, current);
    return displayed;
}

// Example: with mix 0.5, the frame's 0.08 water colour and a zone fog of red 255, the red term is
// about trunc(240) * 0.5 * 0.387 ≈ 46. With a black zone fog every channel stays below 2, so each
// comes out as 1.
std::optional<WaterFog> water(float m, std::uint32_t zone_fog, const std::array<float, 3>& w) {
    if (!in_unit_range(m) || !in_unit_range(w[0]) || !in_unit_range(w[1]) || !in_unit_range(w[2])) return std::nullopt;
    std::array<float, 3> z{};
    for (int c = 0; c < 3; ++c) {
        // Channel c is the byte in bits 8c..8c+7, scaled by the f32 value of 1/255; the zone
        // colour is then raised to at least the water colour.
        const auto fc = static_cast<float>(static_cast<double>((zone_fog >> (8 * c)) & 0xFF) * kInv255);
        z[c] = std::max(fc, w[c]);
    }
    // Floating-point addition depends on its order: the sum is green, then blue, then red.
    // Changing that order can change the last bit of the result.
    const auto lz = static_cast<float>((static_cast<double>(z[1]) + z[2] + z[0]) * kThird);
    std::array<float, 3> wm{};
    for (int c = 0; c < 3; ++c) wm[c] = w[c] * (1.0f - m);
    const double lw = (static_cast<double>(wm[1]) + wm[2] + wm[0]) * kThird;

    // Per-channel gains of the classic underwater tint: a green-blue cast.
    constexpr double kGain[3] = {240.0, 570.0, 370.0};
    WaterFog out;
    for (int c = 0; c < 3; ++c) {
        const double zk = std::trunc(static_cast<double>(z[c]) * kGain[c]);
        const std::int32_t a = saturate_cast<std::int32_t>(zk * m * lz);
        const double wk = std::trunc(static_cast<double>(wm[c]) * kGain[c]);
        const std::int32_t b = saturate_cast<std::int32_t>(wk * lw);
        std::int32_t v = std::max(a, b);
        // Both 0 and 1 come out as 1, so no channel of the fog is ever zero.
        if (v < 2) v = 1;
        if (v > 255) v = 255;
        out.rgb[c] = static_cast<std::uint8_t>(v);
    }
    return out;
}

// Any single bad entry fails the whole file: its name must end in "_HS_DEF", and its radius must
// be finite, greater than 0 and at most 1000. An empty radii object fails as well.
Result<std::map<std::string, float>> source_radii(const std::string& path) {
    auto text = read_file::whole(path, kMaxRadiiBytes, "actor bounds receipt exceeds limit");
    if (!text) return fail(text.error());
    auto parsed = json::parse(*text);
    if (!parsed) return fail(parsed.error());
    const json::Json& root = parsed->value;
    if (!root.is_object()) return fail("invalid original actor bounds");
    const auto radii = root.find("source_skeleton_radii");
    if (radii == root.end() || !radii->is_object() || radii->empty()) return fail("invalid original actor bounds");

    std::map<std::string, float> out;
    for (auto it = radii->begin(); it != radii->end(); ++it) {
        const std::string& name = it.key();
        const auto radius = json::get_f32(it.value());
        if (name.size() < 7 || !name.ends_with("_HS_DEF") || !radius || !std::isfinite(*radius) || !(*radius > 0.0f) ||
            *radius > 1000.0f)
            return fail("invalid original actor bounds");
        out[name] = *radius;
    }
    return out;
}

}  // namespace ov::fog
