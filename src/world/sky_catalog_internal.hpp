// The sky catalogue's readers of single manifest values, shared by the loader and its tests.
// Every number in the catalogue is a JSON string holding a decimal number.
#pragma once

#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/result.hpp"

namespace ov::sky {

/// The string under `key` of the object `value`; "missing sky field {key}" when `value` is not
/// an object, lacks the key, or holds no string there.
Result<std::string> field(const json::Json& value, std::string_view key);

/// `field`, read as a decimal f32 (no white space around it); the parser's own text when it is
/// not one, "nonfinite sky {key}" when it is infinite or not a number.
Result<float> number(const json::Json& value, std::string_view key);

/// root["sections"]["{kind}-{name}"] with the key in ASCII lower case, after `name` passed
/// `identifier`; "missing sky section {key}" otherwise.
Result<const json::Json*> section(const json::Json& root, std::string_view kind, std::string_view name);

}  // namespace ov::sky
