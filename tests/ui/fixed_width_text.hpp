// A text measure for tests of wrapping and scrolling: ten pixels per character (code point), so
// widths read as character counts.
#pragma once

#include <cstddef>
#include <string_view>

#include "common/utf8.hpp"

namespace ov::test {

inline float ten_per_char(std::string_view s) {
    float w = 0;
    for (std::size_t i = 0; i < s.size(); i = ov::utf8::next(s, i)) w += 10.0f;
    return w;
}

}  // namespace ov::test
