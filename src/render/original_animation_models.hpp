// The animation-donor table the program carries: for a model code whose file has a skeleton but
// no clips, the code of the model whose clips it plays. A text file compiled into the program,
// parsed once on first use into a read-only map whose codes point into that text. Donors are
// not followed further (a donor's own donor is never consulted).
#pragma once

#include <map>
#include <optional>
#include <string_view>

#include "common/result.hpp"

namespace ov::original_animation_models {

/// Source code to donor code, views into the parsed text.
using Map = std::map<std::string_view, std::string_view>;

/// The table text as compiled into the program.
std::string_view stored_text();

/// Parses table text: lines end at "\n" (a "\r" before it is dropped); empty lines and lines
/// starting with "#" are comments; every other line is source, donor and return flag separated
/// by tabs. A row without its donor or flag fails with "animation donor" or "original flag", one
/// with a fourth field with "assertion failed: fields.next().is_none()". The codes view into
/// `text`.
Result<Map> parse(std::string_view text);

/// The parsed stored table, built on the first call (safe against concurrent first calls). A
/// defect in the stored text, which the tests rule out, is logged as an error and leaves the
/// map empty rather than ending the program.
const Map& registered();

/// The donor of a model code (exact look-up).
std::optional<std::string_view> donor(std::string_view model_code);

}  // namespace ov::original_animation_models
