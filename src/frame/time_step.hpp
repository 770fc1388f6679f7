// The time step at the start of every frame: the elapsed time since the previous frame, limited
// for the simulation, and the game-day clock advanced by it.
#pragma once

#include <optional>

#include "common/clock.hpp"

namespace ov::frame {

/// The longest step the simulation takes in one frame, whatever the stall.
inline constexpr float kMaxStep = 0.1f;
/// Real seconds per game minute; a game day (1440 minutes) lasts 72 real minutes.
inline constexpr float kSecondsPerGameMinute = 3.0f;

struct TimeStep {
    float raw = 0.0f;      ///< seconds since the previous frame
    float clamped = 0.0f;  ///< min(raw, kMaxStep)
};

/// Measures the step from `previous` to `now` and moves `previous` to `now`; advances a known
/// world clock (minute of the game day, kept in 0..1440) by the raw time.
TimeStep step_time(Clock::time_point& previous, Clock::time_point now, std::optional<float>& world_clock);

}  // namespace ov::frame
