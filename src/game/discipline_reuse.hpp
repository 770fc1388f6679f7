// Discipline reuse: when each of the 20 discipline reuse groups may be used again, in
// client-clock milliseconds (0 = ready). Only the server's reuse messages start a group's timer;
// the client keeps none of its own after a use.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ov::discipline {

inline constexpr std::size_t kReuseGroups = 20;

struct Reuse {
    std::array<std::uint64_t, kReuseGroups> ready_ms{};

    void reset() { ready_ms = {}; }
    /// The server's reuse message: group `group` is ready `seconds` from `now` (saturating).
    /// False, changing nothing, for group 20 and above.
    bool start(std::uint32_t group, std::uint32_t seconds, std::uint64_t now) {
        if (group >= kReuseGroups) return false;
        const std::uint64_t wait = std::uint64_t{seconds} * 1000;
        ready_ms[group] = wait > UINT64_MAX - now ? UINT64_MAX : now + wait;
        return true;
    }
};

}  // namespace ov::discipline
