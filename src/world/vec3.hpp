// Small f32 vector helpers for the collision queries (three-component std::array points).
#pragma once

#include <array>
#include <cmath>

namespace ov::zone::v3 {

using V = std::array<float, 3>;

// Component-wise difference a - b, used for the segment directions in the collision queries.
inline V sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline V add(const V& a, const V& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline V scale(const V& a, float s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline float dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// Right-handed cross product: cross({1,0,0}, {0,1,0}) gives {0,0,1}.
inline V cross(const V& a, const V& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline float length(const V& a) { return std::sqrt(dot(a, a)); }
// False when any component is NaN or infinite, so the queries can reject such points before doing
// any arithmetic.
inline bool finite(const V& a) { return std::isfinite(a[0]) && std::isfinite(a[1]) && std::isfinite(a[2]); }

}  // namespace ov::zone::v3
