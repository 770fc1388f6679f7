// Checked numeric conversions. A plain cast of a NaN or out-of-range float to an integer is
// undefined behaviour in C++; every such conversion in the code base goes through here.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>
#include <optional>
#include <utility>

namespace ov {

/// Float to integer, saturating at the target's range; NaN gives 0. Truncates toward zero.
template <std::integral To, std::floating_point From>
constexpr To saturate_cast(From v) {
    if (std::isnan(v)) return 0;
    constexpr auto lo = std::numeric_limits<To>::min();
    constexpr auto hi = std::numeric_limits<To>::max();
    if (v <= static_cast<From>(lo)) return lo;
    // static_cast<From>(hi) may round up to 2^N, which is already out of range.
    if (v >= static_cast<From>(hi)) return hi;
    return static_cast<To>(v);
}

/// Integer to integer, saturating at the target's range.
template <std::integral To, std::integral From>
constexpr To saturate_cast(From v) {
    if (std::cmp_less(v, std::numeric_limits<To>::min())) return std::numeric_limits<To>::min();
    if (std::cmp_greater(v, std::numeric_limits<To>::max())) return std::numeric_limits<To>::max();
    return static_cast<To>(v);
}

/// Float to integer after rounding to nearest (halves away from zero), saturating; NaN gives 0.
template <std::integral To, std::floating_point From>
constexpr To saturate_round(From v) {
    return saturate_cast<To>(std::round(v));
}

/// A double from a file as an f32, or nothing when it is not finite or lies outside the f32
/// range (a plain cast of such a value is undefined). Values just above the largest f32 that
/// round to it are taken, as a decimal reader would.
constexpr std::optional<float> narrow_f32(double v) {
    constexpr double max = std::numeric_limits<float>::max();
    // Half a unit in the last place above the largest f32: from here on rounding gives infinity.
    constexpr double limit = max + 0x1p103;
    if (!(v > -limit && v < limit)) return std::nullopt;  // also NaN
    if (v > max) return std::numeric_limits<float>::max();
    if (v < -max) return std::numeric_limits<float>::lowest();
    return static_cast<float>(v);
}

}  // namespace ov
