// ASCII case rules for names and command words: only 'A'..'Z' fold, every other byte (including
// the bytes of non-ASCII characters) compares as it is.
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

}  // namespace ov::ascii
