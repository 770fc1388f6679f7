// Text rules shared by the client's own data files: the strict number rule of their ids and
// fields, and white-space trimming.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov::text_rules {

/// ASCII digits with one optional leading "+": no "-", no white space, no overflow, at least
/// one digit.
std::optional<std::uint32_t> parse_u32(std::string_view s);

/// ASCII digits with one optional leading "+" or "-": no white space, no overflow.
std::optional<std::int32_t> parse_i32(std::string_view s);

/// True when `s` is well-formed UTF-8 (`utf8::valid` for text).
bool valid_utf8(std::string_view s);

/// `s` without the Unicode white space at both ends (ASCII space, tab, line breaks, and the
/// wider White_Space set such as U+00A0 and U+3000). `s` must be valid UTF-8.
std::string_view trim(std::string_view s);

}  // namespace ov::text_rules
