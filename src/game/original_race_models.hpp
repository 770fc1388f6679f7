// The race-model table the program carries: which actor model code draws a protocol race and
// gender. The rows are a text file compiled into the program, parsed once on first use into a
// read-only ordered map whose codes point into that text. The actor code (`entity`) asks it for
// an exact (race, gender) key; its own per-race defaults for a miss are not part of this table.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

#include "common/result.hpp"

namespace ov::original_race_models {

/// (race id, gender 0 male / 1 female / 2 neuter).
using Key = std::pair<std::uint32_t, std::uint8_t>;
/// Ordered by race id, then gender; the codes are views into the parsed text.
using Map = std::map<Key, std::string_view>;

/// The table text as compiled into the program.
std::string_view stored_text();

/// Parses table text: lines end at "\n" (a "\r" before it is dropped); empty lines and lines
/// starting with "#" are comments; every other line is race, gender and code separated by
/// tabs. A defective row fails with "embedded race id", "embedded gender", "embedded model
/// code" or "assertion failed: fields.next().is_none()". A repeated key keeps the later row.
/// The codes view into `text`, which must outlive the map.
Result<Map> parse(std::string_view text);

/// The parsed stored table, built on the first call (safe against concurrent first calls) and
/// the same map afterwards. A defect in the stored text, which the tests rule out, is logged
/// as an error and leaves the map empty rather than ending the program.
const Map& registered();

/// The table's part of the model choice for a spawn: race 240 with gender 0 or 1 is "tpn";
/// race 71 with gender 1 is "huf"; otherwise the exact row; race 71 without a row is "qcm".
/// Nothing for any other miss (the caller's per-race defaults apply then).
std::optional<std::string_view> race_model(std::uint32_t race, std::uint8_t gender);

}  // namespace ov::original_race_models
