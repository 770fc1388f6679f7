/*
 * Launches test helper programs as child processes with posix_spawnp and captures their standard
 * output through a pipe. run_child runs a program to completion under a time limit, collecting
 * stdout and stderr together and recording the exit code. BackgroundChild keeps a program running
 * beside the test, reads its stdout one line at a time, and signals and reaps it when destroyed.
 * Both build argv and the environment through the same start helper.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace ov::test {
namespace {

// Copies the parent's environment into a sorted map, then applies each change: one with a value
// sets the variable, one without removes it. Entries lacking '=' are dropped.
std::vector<std::string> merged_environment(const EnvChanges& changes) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string item = *e;
        auto eq = item.find('=');
        if (eq != std::string::npos) env[item.substr(0, eq)] = item.substr(eq + 1);
    }
    for (const auto& [name, value] : changes) {
        if (value)
            env[name] = *value;
        else
            env.erase(name);
    }
    std::vector<std::string> out;
    for (const auto& [name, value] : env) out.push_back(name + "=" + value);
    return out;
}

// The pointers refer to the strings' own buffers, so items must outlive the result and not be
// resized; the trailing nullptr ends the array as posix_spawn requires.
std::vector<char*> pointers(std::vector<std::string>& items) {
    std::vector<char*> out;
    for (auto& s : items) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Starts the child with stdout (and stderr too when `merge_stderr`) on a new pipe; returns
// the pid and the pipe's read end.
std::pair<pid_t, int> start(const std::filesystem::path& program, const std::vector<std::string>& args,
                            const EnvChanges& env, bool merge_stderr) {
    int fds[2];
    // O_CLOEXEC keeps stray pipe ends out of the child; dup2 onto stdout clears the flag on the
    // copy it creates.
    if (::pipe2(fds, O_CLOEXEC) != 0) return {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    if (merge_stderr) posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    std::vector<std::string> argv_text{program.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    auto argv = pointers(argv_text);
    auto env_text = merged_environment(env);
    auto envp = pointers(env_text);
    pid_t pid = -1;
    const int err = ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    // The parent then closes its write end, so reads hit end of file once the child stops writing.
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (err != 0) {
        ::close(fds[0]);
        return {-1, -1};
    }
    return {pid, fds[0]};
}

}  // namespace

ChildResult run_child(const std::filesystem::path& program, const std::vector<std::string>& args, const EnvChanges& env,
                      std::chrono::seconds limit) {
    ChildResult result;
    auto [pid, out] = start(program, args, env, true);
    if (pid < 0) {
        result.output = "cannot start " + program.string();
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool timed_out = false;
    char buf[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timed_out = true;
            break;
        }
        pollfd p{out, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        // A poll timeout loops back so the deadline check above ends the run.
        if (ready <= 0) continue;
        const ssize_t n = ::read(out, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes means the child closed its output.
        if (n <= 0) break;
        result.output.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out);
    if (timed_out) {
        ::kill(pid, SIGKILL);
        result.output += "\n[timed out]\n";
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // exit_code is set only for a normal exit within the limit; a kill or signal leaves the
    // default.
    if (!timed_out && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    return result;
}

BackgroundChild::BackgroundChild(const std::filesystem::path& program, const std::vector<std::string>& args) {
    // No environment changes, and stderr is not captured.
    std::tie(pid_, out_) = start(program, args, {}, false);
}

BackgroundChild::~BackgroundChild() {
    if (out_ >= 0) ::close(out_);
    // Waits for exit after SIGTERM, so this blocks if the child ignores the signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

// Reads one byte at a time, so nothing past the newline is consumed; returns a partial line on end
// of file or error, and an empty one if the start failed.
std::string BackgroundChild::read_line() {
    std::string line;
    char c = 0;
    while (out_ >= 0) {
        const ssize_t n = ::read(out_, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') break;
        line += c;
    }
    return line;
}

}  // namespace ov::test
