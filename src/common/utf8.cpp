/*
 * Decodes and walks UTF-8 text. sequence checks one sequence at a time, rejecting overlongs,
 * surrogates and values above U+10FFFF, and on failure tells how many bytes to skip. step,
 * code_point, lossy and valid build on it. next and prev move by lead and continuation bytes
 * without checking, and trim decodes whole characters at both ends to strip white space.
 */
#include "common/utf8.hpp"

#include <algorithm>

namespace ov::utf8 {
namespace {

// Length of the well-formed sequence starting at i, or the length of the maximal invalid
// subpart (at least 1) with ok = false.
std::size_t sequence(std::span<const std::uint8_t> b, std::size_t i, bool& ok) {
    const std::uint8_t c = b[i];
    ok = true;
    if (c < 0x80) return 1;
    std::size_t need;
    std::uint8_t lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        ok = false;
        return 1;
    }
    std::size_t n = 1;
    for (std::size_t k = 0; k < need; ++k) {
        // Running out of bytes mid-sequence covers the bytes seen: E2 82 at the end returns 2, so
        // lossy writes one U+FFFD for both.
        if (i + n >= b.size()) {
            ok = false;
            return n;
        }
        const std::uint8_t t = b[i + n];
        const std::uint8_t l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
        // Only the first continuation byte has the tightened bounds. E0 80 fails here as an
        // overlong and returns 1, and the 80 is then examined on its own.
        if (t < l || t > h) {
            ok = false;
            return n;
        }
        ++n;
    }
    return n;
}

// The code point of a well-formed sequence of n bytes.
char32_t decode(const unsigned char* s, std::size_t n) {
    if (n == 1) return s[0];
    if (n > 4) return 0xFFFD;  // not well-formed; treated as a non-space character
    // 0x7F >> n keeps the lead's payload bits: 1F, 0F or 07. For C3 A9: 03 << 6 | 29 = 0xE9.
    char32_t c = s[0] & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (s[k] & 0x3F);
    return c;
}

// Judges by the lead byte alone, so a continuation byte counts as 2; trim caps it at the bytes
// left.
std::size_t sequence_length(unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

}  // namespace

bool is_space(char32_t c) {
    // The code points Unicode lists as White_Space.
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::size_t next(std::string_view text, std::size_t i) {
    if (i >= text.size()) return text.size();
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return i;
}

std::size_t prev(std::string_view text, std::size_t i) {
    if (i == 0) return 0;
    i = std::min(i, text.size()) - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    return i;
}

char32_t code_point(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0xFFFD;
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    bool ok;
    const std::size_t n = sequence(bytes, i, ok);
    return ok ? decode(reinterpret_cast<const unsigned char*>(text.data()) + i, n) : char32_t{0xFFFD};
}

char32_t step(std::string_view text, std::size_t& i) {
    if (i >= text.size()) {
        i = text.size();
        return 0xFFFD;
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    bool ok;
    const std::size_t n = sequence(bytes, i, ok);
    const char32_t c = ok ? decode(reinterpret_cast<const unsigned char*>(text.data()) + i, n) : char32_t{0xFFFD};
    // The advance is at least one byte even for ill-formed input, so a loop stepping while i <
    // size always ends.
    i += n;
    return c;
}

std::string_view trim(std::string_view text) {
    auto bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t begin = 0, end = text.size();
    // Example: E3 80 80 20 61 09 trims to "a", the leading bytes decoding to U+3000.
    while (begin < end) {
        const std::size_t n = std::min(sequence_length(bytes[begin]), end - begin);
        if (!is_space(decode(bytes + begin, n))) break;
        begin += n;
    }
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (bytes[start] & 0xC0) == 0x80) --start;
        if (!is_space(decode(bytes + start, end - start))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string lossy(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Only a reservation: each replacement takes three bytes, so a lone FF becomes EF BF BD.
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        bool ok;
        const std::size_t n = sequence(bytes, i, ok);
        if (ok) {
            out.append(reinterpret_cast<const char*>(bytes.data() + i), n);
        } else {
            out += "\xEF\xBF\xBD";
        }
        i += n;
    }
    return out;
}

bool valid(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        bool ok;
        i += sequence(bytes, i, ok);
        if (!ok) return false;
    }
    return true;
}

}  // namespace ov::utf8
