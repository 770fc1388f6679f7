// Time source that tests can replace: every timer in the client reads "now" through a Clock
// so that time-outs and resends are tested without sleeping.
#pragma once

#include <chrono>

namespace ov {

class Clock {
public:
    using time_point = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;

    virtual ~Clock() = default;
    virtual time_point now() const = 0;

    /// The process-wide real clock.
    static const Clock& steady();
};

/// A clock that moves only when told to.
class ManualClock final : public Clock {
public:
    time_point now() const override { return now_; }
    void advance(duration d) { now_ += d; }
    void set(time_point t) { now_ = t; }

private:
    time_point now_{std::chrono::seconds(1000)};
};

}  // namespace ov
