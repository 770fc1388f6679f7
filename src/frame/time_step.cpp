#include "frame/time_step.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace ov::frame {

TimeStep step_time(Clock::time_point& previous, Clock::time_point now, std::optional<float>& world_clock) {
    // A clock that went backwards gives a zero step rather than a negative one.
    const auto elapsed = std::max(now - previous, Clock::duration::zero());
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - whole);
    TimeStep step;
    step.raw = static_cast<float>(static_cast<double>(whole.count()) + static_cast<double>(nanos.count()) / 1e9);
    step.clamped = std::min(step.raw, kMaxStep);
    previous = now;
    if (world_clock) {
        // The raw time, not the limited one: the game day keeps pace with real time after a stall.
        float m = std::fmod(*world_clock + step.raw / kSecondsPerGameMinute, 1440.0f);
        if (!(m >= 0.0f && m < 1440.0f)) m = 0.0f;
        *world_clock = m;
    }
    return step;
}

}  // namespace ov::frame
