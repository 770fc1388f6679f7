#include "game/text_rules.hpp"

#include <charconv>
#include <limits>
#include <span>
#include <type_traits>

#include "common/utf8.hpp"

namespace ov::text_rules {
namespace {

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

template <class T>
std::optional<T> parse_digits(std::string_view digits, bool negative) {
    if (!all_digits(digits)) return std::nullopt;
    // Parse the magnitude in 64 bits, then range-check, so "-2147483648" fits an i32.
    std::uint64_t v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    if (negative) {
        if constexpr (std::is_signed_v<T>) {
            constexpr auto limit = static_cast<std::uint64_t>(std::numeric_limits<T>::max()) + 1;
            if (v > limit) return std::nullopt;
            return static_cast<T>(-static_cast<std::int64_t>(v));
        }
        return std::nullopt;
    }
    if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return std::nullopt;
    return static_cast<T>(v);
}

/// Length of the white-space character at the start of s, 0 when there is none.
std::size_t space_prefix(std::string_view s) {
    if (s.empty()) return 0;
    auto b = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    unsigned char c = b(0);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && (b(1) == 0x85 || b(1) == 0xA0)) return 2;                      // U+0085, U+00A0
    if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3;                        // U+1680
    if (c == 0xE2 && b(1) == 0x80) {                                                // U+2000..200A, 2028, 2029, 202F
        unsigned t = b(2);
        if ((t >= 0x80 && t <= 0x8A) || t == 0xA8 || t == 0xA9 || t == 0xAF) return 3;
    }
    if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3;                        // U+205F
    if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3;                        // U+3000
    return 0;
}

/// Length of the white-space character that ends s, 0 when there is none.
std::size_t space_suffix(std::string_view s) {
    for (std::size_t n = 1; n <= 3 && n <= s.size(); ++n)
        if (space_prefix(s.substr(s.size() - n)) == n) return n;
    return 0;
}

}  // namespace

std::optional<std::uint32_t> parse_u32(std::string_view s) {
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    return parse_digits<std::uint32_t>(s, false);
}

std::optional<std::int32_t> parse_i32(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    return parse_digits<std::int32_t>(s, negative);
}

bool valid_utf8(std::string_view s) {
    return utf8::valid(std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
}

std::string_view trim(std::string_view s) {
    while (std::size_t n = space_prefix(s)) s.remove_prefix(n);
    while (std::size_t n = space_suffix(s)) s.remove_suffix(n);
    return s;
}

}  // namespace ov::text_rules
