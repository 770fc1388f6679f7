#include "common/json.hpp"

#include <charconv>
#include <cmath>
#include <set>
#include <vector>

namespace ov::json {

Result<Parsed> parse(std::string_view text) {
    Parsed out;
    std::vector<std::set<std::string>> keys;  // one set per open object
    auto cb = [&](int /*depth*/, nlohmann::json::parse_event_t event, Json& parsed) {
        using E = nlohmann::json::parse_event_t;
        if (event == E::object_start) {
            keys.emplace_back();
        } else if (event == E::object_end) {
            if (!keys.empty()) keys.pop_back();
        } else if (event == E::key && !keys.empty()) {
            const auto& k = parsed.get_ref<const std::string&>();
            if (!keys.back().insert(k).second && !out.duplicate_key) out.duplicate_key = k;
        }
        return true;
    };
    Json value = Json::parse(text.begin(), text.end(), cb, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        // Re-run with the SAX interface to get the position of the error.
        struct Sax : nlohmann::json_sax<Json> {
            std::string message;
            bool null() override { return true; }
            bool boolean(bool) override { return true; }
            bool number_integer(number_integer_t) override { return true; }
            bool number_unsigned(number_unsigned_t) override { return true; }
            bool number_float(number_float_t, const string_t&) override { return true; }
            bool string(string_t&) override { return true; }
            bool binary(binary_t&) override { return true; }
            bool start_object(std::size_t) override { return true; }
            bool key(string_t&) override { return true; }
            bool end_object() override { return true; }
            bool start_array(std::size_t) override { return true; }
            bool end_array() override { return true; }
            bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception& ex) override {
                message = "byte " + std::to_string(pos) + ": " + ex.what();
                return false;
            }
        } sax;
        Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true);
        return fail("invalid JSON at " + (sax.message.empty() ? std::string("end") : sax.message));
    }
    out.value = std::move(value);
    return out;
}

std::string f32_text(float value) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    std::string s(buf, ec == std::errc{} ? end : buf);
    // Keep it a JSON number that reads back as a float-typed value ("1" -> "1.0").
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

std::optional<float> get_f32(const Json& j) {
    if (!j.is_number()) return std::nullopt;
    return static_cast<float>(j.get<double>());
}

std::optional<double> get_f64(const Json& j) {
    if (!j.is_number()) return std::nullopt;
    return j.get<double>();
}

std::optional<std::int64_t> get_i64(const Json& j) {
    if (j.is_number_integer()) {
        if (j.is_number_unsigned() && j.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return std::nullopt;
        return j.get<std::int64_t>();
    }
    return std::nullopt;
}

std::optional<bool> get_bool(const Json& j) {
    if (!j.is_boolean()) return std::nullopt;
    return j.get<bool>();
}

std::optional<std::string> get_string(const Json& j) {
    if (!j.is_string()) return std::nullopt;
    return j.get<std::string>();
}

}  // namespace ov::json
