// Decimal floating-point text as the asset and configuration files write it: an optional sign,
// digits with an optional fraction and exponent, or "inf", "infinity" and "nan" in any case; the
// whole text is the number (no white space around it). Values beyond the f32 range round to
// infinity and tiny ones to zero, as a decimal reader does.
#pragma once

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "common/convert.hpp"

namespace ov {

/// The f32 the text spells, or nothing when it is not a decimal float.
inline std::optional<float> parse_f32(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    float v = 0.0f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // A plain cast of a double beyond the f32 range is undefined: narrow it by hand.
        double d = 0.0;
        std::from_chars(s.data(), s.data() + s.size(), d);
        if (auto f = narrow_f32(d)) return *f;
        constexpr float inf = std::numeric_limits<float>::infinity();
        return std::signbit(d) ? -inf : inf;
    }
    if (ec != std::errc{}) return std::nullopt;
    return v;
}

}  // namespace ov
