#include "frame/camera_state.hpp"

#include <algorithm>
#include <cmath>

namespace ov::camera_state {

float orbit_pitch(bool invert, float pitch, float delta, float scale) {
    const float d = delta * scale;
    return std::clamp(invert ? pitch - d : pitch + d, -0.6f, 1.35f);
}

float wheel_orbit_pitch(bool invert, float pitch, float delta, float scale) {
    if (!std::isfinite(pitch) || !std::isfinite(delta) || !std::isfinite(scale)) return pitch;
    float d = delta * scale;
    if (invert) d = -d;
    const float v = std::clamp(0.22f - pitch - d, -1.4726216f, 0.7853982f);
    return 0.22f - v;
}

}  // namespace ov::camera_state
