// Member-by-member reading of a large JSON object (the item and spell tables). Include only from
// loader .cpp files: it pulls in nlohmann/json.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace ov::json_members {

/// A member's value. Unlike `json::Json` its objects are sorted maps: a record's key order does
/// not matter, and lookups and inserts stay logarithmic for hostile files with huge objects.
using Value = nlohmann::json;

using Visit = std::function<Result<void>(const std::string& key, Value&& value)>;

/// Reads `text`, whose top level must be one JSON object, and hands each member to `visit` in
/// file order with its value built in full. Only one member's value is held at a time: building
/// the whole document would cost memory and, with the insertion-ordered `json::Json`, whose
/// objects find keys by linear search, time quadratic in the number of members. A top-level key
/// given again is handed over again: what a repeated member means is the caller's to decide.
///
/// Fails on invalid JSON, nesting deeper than json::kMaxDepth, a top level that is not an object,
/// a key given twice in a member's own object (a record; deeper, the later value replaces the
/// earlier), or the first error `visit` returns. Every error text ends with the line and column
/// where the reading stopped.
Result<void> read(std::string_view text, const Visit& visit);

}  // namespace ov::json_members
