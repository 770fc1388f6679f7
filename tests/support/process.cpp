/*
 * Runs child processes for tests with posix_spawn, sending stdout and stderr to temporary files
 * under /tmp that are read back by path. The child gets the current environment with some entries
 * replaced, added or removed. wait() polls with WNOHANG until a deadline, and running() also
 * polls; once either reaps the child, reaped_ stops any further waitpid. The destructor kills and
 * reaps a child that was never reaped, then deletes the files. Xvfb starts an X server with
 * -displayfd on a pipe and blocks until it reports its display number.
 */
#include "support/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <thread>

#include "common/read_file.hpp"

// The process's own environment, copied into each child's environment by merged_env.
extern char** environ;

namespace ov::test {
namespace {

// How often a waiting test looks at its child; these are real processes, so real time.
constexpr std::chrono::milliseconds kPoll{20};

// Drops every inherited entry whose name matches an extra entry's name or an unset name, then
// appends the extras. Example: HOME=/h and PATH=/p with extra {"HOME=/x"} and unset {"PATH"} give
// {"HOME=/x"}.
std::vector<std::string> merged_env(const std::vector<std::string>& extra, const std::vector<std::string>& unset) {
    std::vector<std::string> out;
    // Text before the first '='; an entry with no '=' is its own name.
    auto name_of = [](const std::string& kv) { return kv.substr(0, kv.find('=')); };
    for (char** e = environ; *e; ++e) {
        std::string kv = *e;
        std::string name = name_of(kv);
        bool drop = false;
        for (const auto& x : extra) drop = drop || name_of(x) == name;
        for (const auto& u : unset) drop = drop || u == name;
        if (!drop) out.push_back(kv);
    }
    out.insert(out.end(), extra.begin(), extra.end());
    return out;
}

}  // namespace

Process::Process(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env, const std::vector<std::string>& unset) {
    // mkstemp fills in the XXXXXX in place and opens the file. If it fails, pid_ stays -1 and
    // started() is false.
    char tmpl[] = "/tmp/ov_proc_stderr_XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0) return;
    stderr_path_ = tmpl;
    char out_tmpl[] = "/tmp/ov_proc_stdout_XXXXXX";
    int out_fd = mkstemp(out_tmpl);
    // stderr_path_ is already set here, so the destructor still removes that file.
    if (out_fd < 0) {
        close(fd);
        return;
    }
    stdout_path_ = out_tmpl;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out_fd, 1);
    posix_spawn_file_actions_adddup2(&fa, fd, 2);
    // argv[0] is the program path. posix_spawn does no PATH search, so the path must name the file
    // itself.
    std::vector<std::string> argv_s{program.string()};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers point into argv_s and env_s, which must stay alive until posix_spawn returns.
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_s = merged_env(env, unset);
    std::vector<char*> envp;
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    // On failure pid_ stays -1, and the destructor still removes both temporary files.
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&fa);
    // The parent closes its copies. The child writes through its dup2'd 1 and 2, and the output is
    // later read by path.
    close(fd);
    close(out_fd);
}

// The SIGKILL is followed by a blocking waitpid so no zombie is left. The error_code keeps remove
// from throwing.
Process::~Process() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!stderr_path_.empty()) std::filesystem::remove(stderr_path_, ec);
    if (!stdout_path_.empty()) std::filesystem::remove(stdout_path_, ec);
}

// Checks once per kPoll. A normal exit returns its status; death by a signal records signal_ and
// returns nullopt. After the child is reaped, every later call returns nullopt.
std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
    if (pid_ <= 0) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!reaped_) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
            return std::nullopt;
        }
        // The deadline is tested after the check, so even a zero timeout looks at the child once.
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(kPoll);
    }
    return std::nullopt;
}

std::optional<int> Process::terminate(std::chrono::milliseconds timeout) {
    if (pid_ <= 0 || reaped_) return std::nullopt;
    kill(pid_, SIGTERM);
    return wait(timeout);
}

// If this call reaps the child, its exit status is discarded; a later wait() returns nullopt
// because reaped_ is set.
bool Process::running() {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        reaped_ = true;
        if (WIFSIGNALED(status)) signal_ = WTERMSIG(status);
        return false;
    }
    return true;
}

namespace {
// Tests poll a running child's output many times a second: one read of the file's size, not a
// stream copy (which takes tens of nanoseconds a byte).
std::string file_text(const std::filesystem::path& path) {
    // A file that cannot be read gives an empty string rather than an error.
    auto text = read_file::whole(path.string(), UINT64_MAX, "too big");
    return text ? std::move(*text) : std::string();
}
}  // namespace

std::string Process::stderr_text() const { return file_text(stderr_path_); }

std::string Process::stdout_text() const { return file_text(stdout_path_); }

Xvfb::Xvfb(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // Close the read end before the write end moves to descriptor 3 (the read end may be 3).
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 3);
    // With the defaults this is "1600x900x24".
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
                                     // Without this the server resets when its last client leaves, and a
                                     // client connecting during the reset is refused.
                                     "-noreset"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp looks up Xvfb on PATH.
    int rc = posix_spawnp(&pid, "Xvfb", &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // Closing the parent's write end lets the read below see end-of-file if Xvfb exits without
    // writing.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return;
    }
    pid_ = pid;
    // Xvfb writes the display number it chose once it accepts connections.
    std::string digits;
    // The loop blocks until a newline or end-of-file. If Xvfb dies first, digits stays empty,
    // display_ stays -1 and ok() is false.
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') digits += c;
    close(fds[0]);
    // For example, "1" gives display_ 1 and display() ":1".
    if (!digits.empty()) display_ = std::stoi(digits);
}

// SIGTERM, then a blocking wait, so the server is gone before the destructor returns.
Xvfb::~Xvfb() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace ov::test
