/*
 * Runs a test body in a forked child and passes its report back through a pipe. The child writes
 * the report and exits 1 when it is non-empty. The parent reads until end of file, then reaps the
 * child and judges by its exit status.
 */
#include "support/isolated.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace ov::test {

IsolatedResult run_isolated(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {false, std::string("pipe: ") + std::strerror(errno)};
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return {false, std::string("fork: ") + std::strerror(errno)};
    }
    if (pid == 0) {
        close(fds[0]);
        const std::string text = body();
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        _exit(text.empty() ? 0 : 1);
    }
    close(fds[1]);
    IsolatedResult result;
    char buf[512];
    // End of file comes only once every write end is closed; the parent closed its own above, so
    // this ends when the child exits.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) result.report.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return {false, result.report + "\nwaitpid failed"};
    // A death by signal is noted in the report, and passed stays false because the child did not
    // exit normally.
    if (WIFSIGNALED(status)) result.report += "\nchild killed by signal " + std::to_string(WTERMSIG(status));
    result.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

}  // namespace ov::test
