// Reading a whole local file into memory, bounded. Every file the program reads is asset or user
// data that may be hostile or damaged: only regular files are read (a FIFO or a device would block
// or never end), and a size bound is checked before and while reading.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace ov::read_file {

/// The file's bytes. An error is the system's text ("No such file or directory", "Is a
/// directory"), "not a regular file" for a FIFO, socket or device, or `too_big_text` when the
/// file is larger than `max_bytes` (then nothing is read).
Result<std::string> whole(const std::string& path, std::uint64_t max_bytes, const std::string& too_big_text);

/// The same as bytes.
Result<std::vector<std::uint8_t>> bytes(const std::string& path, std::uint64_t max_bytes,
                                        const std::string& too_big_text);

/// The error text for a path that exists but is no regular file.
inline constexpr const char* kNotRegular = "not a regular file";

}  // namespace ov::read_file
