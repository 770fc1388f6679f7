#include "game/text_rules.hpp"

#include <cstdint>
#include <span>

#include "common/utf8.hpp"

namespace ov::text_rules {
namespace {

/// Length of the white-space character at the start of s, 0 when there is none.
std::size_t space_prefix(std::string_view s) {
    if (s.empty()) return 0;
    auto b = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    unsigned char c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;  // U+0085, U+00A0
    if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;    // U+1680
    if (c == 0xE2 && b(1) == 0x80) {                            // U+2000..200A, 2028, 2029, 202F
        unsigned t = b(2);
        if ((t >= 0x80 && t <= 0x8A) || t == 0xA8 || t == 0xA9 || t == 0xAF) return 3;
    }
    if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;  // U+205F
    if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;  // U+3000
    return 0;
}

/// Length of the white-space character that ends s, 0 when there is none.
std::size_t space_suffix(std::string_view s) {
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n)
        if (space_prefix(s.substr(s.size() - n)) == n) return n;
    return 0;
}

}  // namespace

bool valid_utf8(std::string_view s) {
    return utf8::valid(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

std::string_view trim(std::string_view s) {
    while (std::size_t n = space_prefix(s)) s.remove_prefix(n);
    while (std::size_t n = space_suffix(s)) s.remove_suffix(n);
    return s;
}

}  // namespace ov::text_rules
