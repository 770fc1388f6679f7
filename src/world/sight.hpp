// Segment and moving-sphere tests against single triangles, used by the sight, camera and
// first-person eye queries of ZoneMesh and by the brightness probes.
#pragma once

#include <array>
#include <optional>

namespace ov::zone {

/// Two-sided segment/triangle test: the parameter t in (1e-5, 1] along start + t d where the
/// segment meets triangle (a, b, c), or nothing.
std::optional<float> segment_triangle_hit(const std::array<float, 3>& start, const std::array<float, 3>& d,
                                          const std::array<float, 3>& a, const std::array<float, 3>& b,
                                          const std::array<float, 3>& c);

/// First contact t in [0, 1] of a sphere of radius r whose centre moves from start to
/// start + d with triangle (a, b, c) (face, vertices and edges), or nothing.
std::optional<float> swept_eye_triangle_hit(const std::array<float, 3>& start, const std::array<float, 3>& d,
                                            const std::array<float, 3>& a, const std::array<float, 3>& b,
                                            const std::array<float, 3>& c, float r);

}  // namespace ov::zone
