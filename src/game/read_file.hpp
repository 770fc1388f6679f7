// Reading a whole data file into memory, with an optional size bound checked before reading.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.hpp"

namespace ov::read_file {

/// No bound on the size.
inline constexpr std::uint64_t kUnbounded = UINT64_MAX;

/// The file's bytes. An error is the system's text ("No such file or directory"), or
/// `too_big_text` when the file is larger than `max_bytes` (then nothing is read).
Result<std::string> whole(const std::string& path, std::uint64_t max_bytes = kUnbounded,
                          const std::string& too_big_text = "file exceeds size bound");

}  // namespace ov::read_file
