// Text helpers of the client's own data files: UTF-8 checking of text and white-space trimming.
// (Their numbers follow `parse_decimal` of common/decimal.hpp.)
#pragma once

#include <string_view>

namespace ov::text_rules {

/// True when `s` is well-formed UTF-8 (`utf8::valid` for text).
bool valid_utf8(std::string_view s);

/// `s` without the Unicode white space at both ends (ASCII space, tab, line breaks, and the
/// wider White_Space set such as U+00A0 and U+3000). `s` must be valid UTF-8.
std::string_view trim(std::string_view s);

}  // namespace ov::text_rules
