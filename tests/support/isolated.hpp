// Runs a piece of a test in a forked child process.
//
// GPU work goes through here: the GPU driver's worker threads leave two small allocations behind
// whose call stacks end inside the sanitizer runtime's thread start, so no leak suppression can
// name them. The child ends with _exit, which skips the leak check; memory errors in the child
// still fail the test (the child dies), and every other test keeps its leak check.
#pragma once

#include <functional>
#include <string>

namespace ov::test {

struct IsolatedResult {
    bool passed = false;  ///< the child ended normally and reported no failure
    std::string report;   ///< what the child wrote, or how it died
};

/// Runs `body` in a child; it returns the empty text when everything held, else what failed.
IsolatedResult run_isolated(const std::function<std::string()>& body);

}  // namespace ov::test
