// ASCII text rules shared by readers of names, commands and configuration: only 'A'..'Z' fold,
// only the six C whitespace bytes count as space; every other byte (including the bytes of
// non-ASCII characters) is itself.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace ov::ascii {

constexpr char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string to_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = to_lower(c);
    return out;
}

/// Same length and equal bytes after folding 'A'..'Z'.
constexpr bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return to_lower(x) == to_lower(y); });
}

/// Space, tab, line feed, carriage return, vertical tab, form feed.
constexpr bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

/// The text without leading and trailing ASCII whitespace.
constexpr std::string_view trim(std::string_view s) {
    while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
    return s;
}

/// Empty or only ASCII whitespace.
constexpr bool blank(std::string_view s) { return trim(s).empty(); }

}  // namespace ov::ascii
