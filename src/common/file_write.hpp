// Writing a whole buffer to a file the caller has opened: every byte (a short or interrupted
// write goes on), flushed to the storage device, then closed. The callers choose how the file
// is opened (fresh, private, never through a link); the writing and its error paths are here.
#pragma once

#include <cstdint>
#include <span>

namespace ov::file {

/// Writes `bytes` to `fd`, flushes it and closes it (the descriptor is closed on failure too).
/// Returns 0, or the errno of the step that failed.
int write_all_and_close(int fd, std::span<const std::uint8_t> bytes);

}  // namespace ov::file
