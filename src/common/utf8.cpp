#include "common/utf8.hpp"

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
        if (i + n >= b.size()) { ok = false; return n; }
        const std::uint8_t t = b[i + n];
        const std::uint8_t l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
        if (t < l || t > h) { ok = false; return n; }
        ++n;
    }
    return n;
}

}  // namespace

std::string lossy(std::span<const std::uint8_t> bytes) {
    std::string out;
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
