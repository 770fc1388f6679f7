// Reading a whole data file into memory, with an optional size bound checked before reading.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.hpp"

namespace ov::read_file {

/// The file's bytes. An error is the system's text ("No such file or directory"), or
/// `too_big_text` when the file is larger than `max_bytes` (then nothing is read).
Result<std::string> whole(const std::string& path, std::uint64_t max_bytes, const std::string& too_big_text);

}  // namespace ov::read_file
