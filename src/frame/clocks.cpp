/*
 * Measures application time on a replaceable clock: start must run before step, since it sets the
 * start, previous-frame and session instants together. step then measures against the previous
 * frame and keeps the raw length, and the millisecond readers report negative spans as 0.
 */
#include "frame/clocks.hpp"

namespace ov::frame {

void Clocks::start(const Clock* with) {
    if (with) clock = with;
    started = clock->now();
    last_frame = started;
    session_started = started;
}

TimeStep Clocks::step() {
    const TimeStep s = step_time(last_frame, clock->now(), world_clock);
    last_frame_seconds = s.raw;
    return s;
}

double Clocks::seconds_since_start() const { return std::chrono::duration<double>(clock->now() - started).count(); }

std::uint64_t Clocks::milliseconds_since_start() const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock->now() - started).count();
    return elapsed > 0 ? static_cast<std::uint64_t>(elapsed) : 0;
}

std::uint32_t Clocks::milliseconds_since_session() const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock->now() - session_started).count();
    // The 64-bit count keeps only its low 32 bits, so this value wraps after about 49.7 days.
    return elapsed > 0 ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(elapsed)) : 0;
}

}  // namespace ov::frame
