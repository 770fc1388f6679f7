#include "settings/ground_motion.hpp"

#include <algorithm>
#include <cmath>

namespace ov::ground_motion {

// A larger jump than this between two steps is a teleport, drawn at once.
constexpr float kMaxBlendedJump = 5.0f;
constexpr double kStepSeconds = 0.01;

std::array<float, 3> State::render_position(const std::array<float, 3>& current) const {
    if (!previous_position) return current;
    const auto& prev = *previous_position;
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(current[i] - prev[i]) <= kMaxBlendedJump)) return current;
    const float f = std::clamp(static_cast<float>(leftover / kStepSeconds), 0.0f, 1.0f);
    return {prev[0] + f * (current[0] - prev[0]), prev[1] + f * (current[1] - prev[1]),
            prev[2] + f * (current[2] - prev[2])};
}

}  // namespace ov::ground_motion
