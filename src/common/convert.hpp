// Checked numeric conversions. A plain cast of a NaN or out-of-range float to an integer is
// undefined behaviour in C++; every such conversion in the code base goes through here.
#pragma once

#include <cmath>
#include <concepts>
#include <limits>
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

}  // namespace ov
