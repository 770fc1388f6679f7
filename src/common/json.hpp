// JSON reading for loaders: no exceptions, duplicate keys reported, floats written short.
// Include only from loader/writer .cpp files: nlohmann/json is a heavy header.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace ov::json {

using Json = nlohmann::ordered_json;

struct Parsed {
    Json value;
    /// The first key met twice inside one object (the later value is kept), if any.
    std::optional<std::string> duplicate_key;
};

/// Parses a whole text; a syntax error gives an error text with the byte position.
Result<Parsed> parse(std::string_view text);

/// The shortest text that reads back as the same f32 ("0.3", not "0.30000001192092896").
std::string f32_text(float value);

/// Typed access that never throws: the value when `j` holds that type (numbers convert
/// when they fit exactly for integers), else nullopt.
std::optional<float> get_f32(const Json& j);
std::optional<double> get_f64(const Json& j);
std::optional<std::int64_t> get_i64(const Json& j);
std::optional<bool> get_bool(const Json& j);
std::optional<std::string> get_string(const Json& j);

}  // namespace ov::json
