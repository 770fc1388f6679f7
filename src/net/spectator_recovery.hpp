// When a failed observer connection is tried again: a back-off of 30 s doubling per attempt up
// to 300 s, forgotten after a minute of uninterrupted health or when observing stops.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace ov::spectator_recovery {

/// Time since a fixed start of the caller's monotonic clock.
using Time = std::chrono::nanoseconds;

inline constexpr std::chrono::seconds kBaseBackoff{30};
inline constexpr std::chrono::seconds kMaxBackoff{300};
inline constexpr std::chrono::seconds kHealthyReset{60};

struct Recovery {
    std::optional<Time> retry_at;
    std::optional<Time> healthy_since;
    std::uint32_t attempts = 0;

    /// Once per frame. True when the failed connection should be dropped and entered again now.
    bool tick(Time now, bool spectating, bool failed, bool healthy);

    /// The wait before the next retry after `attempts` retries.
    static std::chrono::seconds backoff(std::uint32_t attempts);
};

}  // namespace ov::spectator_recovery
