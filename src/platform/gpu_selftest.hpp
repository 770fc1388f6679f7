// Run-time check that our GPU header agrees with the library binary: every callback kind
// delivers its user data, limits and compat chains are written where we expect, errors arrive
// through the error callback and error scopes, and an offscreen render pass reads back the
// right pixels. A mismatch shows up here as a failed check instead of a black window.
#pragma once

#include <string>
#include <vector>

namespace ov::gpu {

struct SelfTestReport {
    std::string adapter;                ///< the chosen adapter's description
    std::vector<std::string> failures;  ///< one line per failed check; empty when all passed
    int checks = 0;                     ///< how many checks ran
    bool ok() const { return failures.empty() && checks > 0; }
};

/// Runs every check headless (no window). Never throws; a check that cannot run is a failure.
SelfTestReport run_self_test();

}  // namespace ov::gpu
