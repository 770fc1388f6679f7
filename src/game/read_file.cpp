/*
 * Reads a whole file into a string with POSIX calls. `Fd` closes the descriptor on every return
 * path. The size bound is checked against `fstat` before reading, then again as each chunk
 * arrives.
 */
#include "game/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ov::read_file {
namespace {

// Owns the descriptor and closes it when the scope ends, unless open failed.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Must be called right after the failing call, before anything else can change `errno`.
Error system_error() { return fail(std::strerror(errno)); }

}  // namespace

Result<std::string> whole(const std::string& path, std::uint64_t max_bytes, const std::string& too_big_text) {
    // `O_CLOEXEC` keeps the descriptor from passing into programs started by exec.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (f.fd < 0) return system_error();
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return system_error();
    auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > max_bytes) return fail(too_big_text);

    std::string out;
    // The reported size is only a hint; the loop reads until end of file whatever the actual
    // length.
    out.reserve(static_cast<std::size_t>(size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(f.fd, buf, sizeof buf);
        if (n < 0) {
            // A read interrupted by a signal is retried.
            if (errno == EINTR) continue;
            return system_error();
        }
        if (n == 0) break;
        // A file that grows while it is read is still held to the bound.
        if (out.size() + static_cast<std::size_t>(n) > max_bytes) return fail(too_big_text);
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace ov::read_file
