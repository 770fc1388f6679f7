// Child processes for tests that run a program: start with arguments and extra environment,
// capture stderr, wait with a time-out, and kill on drop. Also a private X server (Xvfb) on a
// free display for tests that need a window.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ov::test {

class Process {
public:
    /// Starts `program` with `args` (not including argv[0]); `env` entries ("NAME=value") are added
    /// to (or replace in) the current environment, and names in `unset` are removed. Stdout and
    /// stderr go into files read by `stdout_text()` and `stderr_text()`.
    Process(const std::filesystem::path& program, const std::vector<std::string>& args,
            const std::vector<std::string>& env = {}, const std::vector<std::string>& unset = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    /// The exit status once the process ended within `timeout`; nullopt on time-out or when it was
    /// ended by a signal (then `signalled()` tells which).
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();
    /// Asks the process to end (SIGTERM), as a desktop's session does, and waits up to `timeout`
    /// for it as `wait` does; one still running then is killed when this is dropped.
    std::optional<int> terminate(std::chrono::milliseconds timeout);
    int signalled() const { return signal_; }
    std::string stderr_text() const;
    std::string stdout_text() const;

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int signal_ = 0;
    std::filesystem::path stderr_path_;
    std::filesystem::path stdout_path_;
};

/// A private X server on the first free display; stopped when dropped.
class Xvfb {
public:
    Xvfb(int width = 1600, int height = 900);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool ok() const { return display_ >= 0; }
    /// ":N"
    std::string display() const { return ":" + std::to_string(display_); }

private:
    pid_t pid_ = -1;
    int display_ = -1;
};

}  // namespace ov::test
