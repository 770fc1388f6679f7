// Decoded sound clips and the WAV reader that makes them. The reader sees bytes only, so a
// clip file can be checked without an output device.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov::audio {

namespace imp {

/// A decoded clip: 16-bit samples interleaved by channel.
struct Clip {
    std::uint32_t sample_rate = 22050;
    std::uint16_t channels = 1;         ///< at least 1
    std::vector<std::int16_t> samples;  ///< never empty
};

}  // namespace imp

/// A RIFF/WAVE file of 8- or 16-bit PCM with any channel count. Chunks are walked with 64-bit
/// offsets, so a chunk size near 4 GiB ends the walk instead of wrapping back into the file.
/// A "data" chunk longer than the file is cut at the end; 0 channels read as 1; rates below
/// 8001 Hz play at 8000 Hz. No clip for a wrong header, no "data" chunk, another bit depth or
/// no samples.
std::optional<imp::Clip> parse_wav(std::span<const std::uint8_t> bytes);

/// Clip and music names become file names under the asset folders: like zone short names they
/// must be 1 to 64 characters of [a-z0-9_] after ASCII lower-casing, so no separator, "..",
/// NUL or empty name ever reaches a path.
bool is_safe_asset_name(std::string_view name);

/// The name with ASCII letters lower-cased (the form every cache key and file name uses).
std::string ascii_lower(std::string_view name);

/// The text in double quotes with quotes, backslashes and control bytes escaped: how names
/// and paths appear in log lines, so a hostile name cannot forge one.
std::string log_quoted(std::string_view text);

}  // namespace ov::audio
