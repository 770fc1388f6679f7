/*
 * Reads little-endian RIFF/WAVE bytes into a Clip of signed 16-bit samples, and provides small
 * string helpers for asset names and log text. parse_wav walks the chunk list from byte 12. It
 * keeps the fields of the last complete "fmt " chunk and the span of the last "data" chunk, then
 * converts that span to samples. The helpers share no state with the reader.
 */
#include "audio/clip.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ov::audio {
namespace {

constexpr std::size_t kMaxAssetName = 64;

// Callers in this file keep every byte read, up to at + 1 or at + 3, inside the span.
std::uint16_t u16_at(std::span<const std::uint8_t> b, std::uint64_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t u32_at(std::span<const std::uint8_t> b, std::uint64_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

bool tag_at(std::span<const std::uint8_t> b, std::uint64_t at, const char (&tag)[5]) {
    return std::memcmp(b.data() + at, tag, 4) == 0;
}

}  // namespace

std::optional<imp::Clip> parse_wav(std::span<const std::uint8_t> bytes) {
    const std::uint64_t size = bytes.size();
    // 20 bytes is the 12-byte RIFF/WAVE header plus one 8-byte chunk header.
    if (size < 20 || !tag_at(bytes, 0, "RIFF") || !tag_at(bytes, 8, "WAVE")) return std::nullopt;

    // These stand when no "fmt " chunk fits in the file, so a file with only a "data" chunk
    // decodes as 16-bit mono at 22050 Hz.
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 16;
    std::optional<std::span<const std::uint8_t>> data;

    // 64-bit offsets: offset + 8 + size + pad cannot wrap, whatever the 32-bit size says.
    std::uint64_t offset = 12;
    while (offset + 8 <= size) {
        const std::uint64_t chunk_size = u32_at(bytes, offset + 4);
        const std::uint64_t body = offset + 8;
        if (tag_at(bytes, offset, "fmt ")) {
            if (offset + 24 <= size) {
                channels = std::max<std::uint16_t>(u16_at(bytes, body + 2), 1);
                rate = u32_at(bytes, body + 4);
                // Any rate up to 8000, 0 included, becomes 8000, so a parsed clip never has a zero
                // rate.
                if (rate < 8001) rate = 8000;
                bits = u16_at(bytes, body + 14);
            }
        } else if (tag_at(bytes, offset, "data")) {
            // A cut-short data chunk keeps what is present: chunk_size 1000 at body 44 in a
            // 500-byte file gives a 456-byte span.
            const std::uint64_t end = std::min(body + chunk_size, size);
            data = bytes.subspan(body, end - body);
        }
        // An odd chunk is followed by one pad byte, so a 5-byte chunk at offset 12 moves the walk
        // to 12 + 8 + 5 + 1 = 26. A size that runs past the file ends the loop.
        offset = body + chunk_size + (chunk_size & 1);
    }
    if (!data) return std::nullopt;

    imp::Clip clip;
    clip.sample_rate = rate;
    clip.channels = channels;
    if (bits == 8) {
        clip.samples.reserve(data->size());
        // Unsigned 8-bit samples map onto the 16-bit range: 0 gives -32768, 128 gives 0 and 255
        // gives 32512.
        for (std::uint8_t b : *data) clip.samples.push_back(static_cast<std::int16_t>((b - 128) * 256));
    } else if (bits == 16) {
        clip.samples.reserve(data->size() / 2);
        for (std::size_t i = 0; i + 1 < data->size(); i += 2)
            clip.samples.push_back(static_cast<std::int16_t>(u16_at(*data, i)));
    } else {
        return std::nullopt;
    }
    if (clip.samples.empty()) return std::nullopt;
    return clip;
}

bool is_safe_asset_name(std::string_view name) {
    if (name.empty() || name.size() > kMaxAssetName) return false;
    return std::all_of(name.begin(), name.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_';
    });
}

std::string ascii_lower(std::string_view name) {
    std::string out(name);
    for (char& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return out;
}

std::string log_quoted(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        // Only quote, backslash, bytes below 0x20 and 0x7f are escaped, a tab becoming \x09. Bytes
        // of 0x80 and above pass through as they are.
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (byte < 0x20 || byte == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", byte);
            out += buf;
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

}  // namespace ov::audio
