/*
 * Loops on write until every byte is out, then syncs and closes the file. The errno of the first
 * failure is returned, and the descriptor is closed once on every path.
 */
#include "common/file_write.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace ov::file {

int write_all_and_close(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is saved first because close may overwrite it.
            const int err = errno;
            ::close(fd);
            return err;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    if (::close(fd) != 0) return errno;
    return 0;
}

}  // namespace ov::file
