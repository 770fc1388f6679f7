// Child processes for tests that drive a whole program or a scripted server.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ov::test {

/// Changes to the test's own environment for one child: a value sets, nullopt removes.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

struct ChildResult {
    int exit_code = -1;  ///< -1 when the child was killed by a signal or timed out
    std::string output;  ///< everything written to stdout and stderr, by it and its descendants
};

/// Runs `program` with `args` (not including the program name) and collects its output
/// until every process holding the output open has ended, then its exit status. A child
/// still running after `limit` is killed.
ChildResult run_child(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const EnvChanges& env = {}, std::chrono::seconds limit = std::chrono::seconds(120));

/// A long-running child (a server): started with its stdout on a pipe, stopped with SIGTERM
/// when destroyed.
class BackgroundChild {
public:
    BackgroundChild(const std::filesystem::path& program, const std::vector<std::string>& args);
    ~BackgroundChild();
    BackgroundChild(const BackgroundChild&) = delete;
    BackgroundChild& operator=(const BackgroundChild&) = delete;

    bool started() const { return pid_ > 0; }
    /// The next line of its output without the newline; empty at end of output.
    std::string read_line();

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

}  // namespace ov::test
