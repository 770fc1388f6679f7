/*
 * Supplies the real clock: one function-local SteadyClock, built on first call, reading
 * std::chrono::steady_clock.
 */
#include "common/clock.hpp"

namespace ov {
namespace {
class SteadyClock final : public Clock {
public:
    time_point now() const override { return std::chrono::steady_clock::now(); }
};
}  // namespace

const Clock& Clock::steady() {
    static const SteadyClock clock;
    return clock;
}

}  // namespace ov
