// Typographic marks the windows write in their texts.
#pragma once

#include <string_view>

namespace ov::screens {

/// An em dash (U+2014): a separator in titles and lines, and the mark of a value not known.
inline constexpr std::string_view kDash = "\xE2\x80\x94";

}  // namespace ov::screens
