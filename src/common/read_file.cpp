#include "common/read_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/prefault.hpp"

namespace ov::read_file {
namespace {

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

Error system_error(int err) { return fail(std::strerror(err)); }

template <class Buffer>
Result<Buffer> read_whole(const std::string& path, std::uint64_t max_bytes, const std::string& too_big_text) {
    // Non-blocking, so that opening a FIFO without a writer returns at once; the type is checked
    // before a byte is read.
    Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (f.fd < 0) return system_error(errno);
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) return system_error(errno);
    if (S_ISDIR(st.st_mode)) return system_error(EISDIR);
    if (!S_ISREG(st.st_mode)) return fail(kNotRegular);
    auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > max_bytes) return fail(too_big_text);

    Buffer out;
    out.reserve(static_cast<std::size_t>(size));
    memory::prefault(out.data(), out.capacity());
    out.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            // At the expected end: a probe tells whether the file grew, without moving what was
            // read. A grown file is read on, still held to the bound.
            char probe[4096];
            ssize_t n = ::read(f.fd, probe, sizeof probe);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return system_error(errno);
            if (n == 0) break;
            if (got + static_cast<std::size_t>(n) > max_bytes) return fail(too_big_text);
            out.resize(std::max<std::size_t>(got + static_cast<std::size_t>(n),
                                             std::min<std::uint64_t>(max_bytes, 2 * out.size() + 65536)));
            std::memcpy(out.data() + got, probe, static_cast<std::size_t>(n));
            got += static_cast<std::size_t>(n);
            continue;
        }
        ssize_t n = ::read(f.fd, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return system_error(errno);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    return out;
}

}  // namespace

Result<std::string> whole(const std::string& path, std::uint64_t max_bytes, const std::string& too_big_text) {
    return read_whole<std::string>(path, max_bytes, too_big_text);
}

Result<std::vector<std::uint8_t>> bytes(const std::string& path, std::uint64_t max_bytes,
                                        const std::string& too_big_text) {
    return read_whole<std::vector<std::uint8_t>>(path, max_bytes, too_big_text);
}

}  // namespace ov::read_file
