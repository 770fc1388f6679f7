// The clocks of the application: the monotonic clock (a parameter, so tests pin it), the instant
// the application started (the animation and texture clock of every renderer counts from it),
// the previous frame's instant, the raw time of the last frame and the game-day clock.
#pragma once

#include <cstdint>
#include <optional>

#include "common/clock.hpp"
#include "frame/time_step.hpp"

namespace ov::frame {

struct Clocks {
    const Clock* clock = &Clock::steady();
    Clock::time_point started{};
    Clock::time_point last_frame{};
    /// The position history's clock: taken at start and again whenever a login starts.
    Clock::time_point session_started{};
    double last_frame_seconds = 0.0;  ///< the raw elapsed time of the last frame
    /// Minute of the game day (0 <= m < 1440) once the server has sent the time of day.
    std::optional<float> world_clock;

    /// Starts both instants now (on `clock`, when given).
    void start(const Clock* with = nullptr);
    /// The frame's time step: measured from the previous frame, which becomes now; the world
    /// clock advances by the raw time.
    TimeStep step();
    /// Seconds from `started` to now.
    double seconds_since_start() const;
    /// Whole milliseconds from `started` to now: the time of spell gem, discipline and tracking
    /// timers.
    std::uint64_t milliseconds_since_start() const;
    /// Whole milliseconds from `session_started` to now, truncated to 32 bits as the position
    /// history carries them.
    std::uint32_t milliseconds_since_session() const;
    /// A login starts: the position history counts from now.
    void restart_session() { session_started = clock->now(); }
    Clock::time_point now() const { return clock->now(); }
};

}  // namespace ov::frame
