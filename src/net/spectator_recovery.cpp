/*
 * Paces retries of a failed observer connection: called each frame, tick() sets a back-off
 * deadline on the first failed frame and returns true once that deadline passes.
 */
#include "net/spectator_recovery.hpp"

#include <algorithm>
#include <limits>

namespace ov::spectator_recovery {

std::chrono::seconds Recovery::backoff(std::uint32_t attempts) {
    // Capped at four doublings so the shift cannot overflow: attempts 0 to 3 give 30, 60, 120 and
    // 240 s, and 4 or more give 480 s, cut to 300.
    const std::uint32_t doublings = std::min<std::uint32_t>(attempts, 4);
    return std::min(kBaseBackoff * (1 << doublings), std::chrono::seconds(kMaxBackoff));
}

bool Recovery::tick(Time now, bool spectating, bool failed, bool healthy) {
    if (!spectating) {
        retry_at.reset();
        healthy_since.reset();
        attempts = 0;
        return false;
    }
    if (healthy) {
        retry_at.reset();
        if (!healthy_since) {
            healthy_since = now;
            return false;
        }
        if (now >= *healthy_since &&
            std::chrono::duration_cast<std::chrono::seconds>(now - *healthy_since) >= kHealthyReset)
            attempts = 0;
        return false;
    }
    healthy_since.reset();
    if (!failed) {
        retry_at.reset();
        return false;
    }
    if (!retry_at) {
        retry_at = now + backoff(attempts);
        return false;
    }
    if (now < *retry_at) return false;
    retry_at.reset();
    // Stops at the maximum rather than wrapping, so the back-off stays at its cap.
    if (attempts < std::numeric_limits<std::uint32_t>::max()) ++attempts;
    return true;
}

}  // namespace ov::spectator_recovery
