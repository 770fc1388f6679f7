// JSON reading for loaders: no exceptions, a fixed nesting bound, duplicate keys found in
// logarithmic time per member, error texts that name the line and column, floats written short.
// Include only from loader/writer .cpp files: nlohmann/json is a heavy header.
#pragma once

#include <cstddef>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "common/result.hpp"

namespace ov::json {

using Json = nlohmann::ordered_json;

/// Deepest nesting of arrays and objects any text may have. Real files nest a handful of levels;
/// the bound keeps every reader and writer that walks a value recursively far from the stack's
/// end, whatever a file holds.
inline constexpr std::size_t kMaxDepth = 128;

/// 1-based line and column (in bytes) of a byte offset in a text.
struct Position {
    std::size_t line = 1;
    std::size_t column = 1;
};
Position position_of(std::string_view text, std::size_t offset);
/// " at line {} column {}" for a byte offset of `text`, the suffix of every reader error.
std::string at(std::string_view text, std::size_t offset);

struct Parsed {
    Json value;
    /// The first key met twice inside one object (the later value is kept), if any.
    std::optional<std::string> duplicate_key;
    /// The objects in which a key appears twice, by the address of their member table (which
    /// stays where it is while the value lives, moves included).
    std::unordered_set<const Json::object_t*> objects_with_repeats;

    /// Whether `object` (a value inside `value`) has a repeated key.
    bool repeats_in(const Json& object) const;
    /// Whether `j` or any object nested in it has a repeated key.
    bool repeats_within(const Json& j) const;
};

/// Parses a whole text (only white space may follow the value). Errors: "invalid JSON: {}" with
/// the parser's reason, or "nesting deeper than 128 levels", each followed by `at`.
Result<Parsed> parse(std::string_view text);

/// Whether the arrays and objects of a JSON text nest at most `limit` deep; a quick scan that
/// does not check the syntax, for texts handed to readers that recurse (the glTF library).
bool nesting_within(std::string_view text, std::size_t limit = kMaxDepth);

namespace detail {

/// An input iterator over the text that records how far the parser has read.
struct TrackingIterator {
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    const char* at = nullptr;
    const char** next = nullptr;

    reference operator*() const { return *at; }
    TrackingIterator& operator++() {
        *next = ++at;
        return *this;
    }
    TrackingIterator operator++(int) {
        TrackingIterator old = *this;
        ++*this;
        return old;
    }
    bool operator==(const TrackingIterator& o) const { return at == o.at; }
    bool operator!=(const TrackingIterator& o) const { return at != o.at; }
};

/// The reason in a parser exception's text, without the library's prefix and position.
std::string reason(const nlohmann::detail::exception& ex);

}  // namespace detail

/// Streaming reading: runs a reader with nlohmann's event methods (null, boolean, ...,
/// parse_error) over a text and tells it where the parser stands, so its own errors can name
/// the line and column too.
class Tracker {
public:
    explicit Tracker(std::string_view text) : text_(text), next_(text.data()) {}

    std::string_view text() const { return text_; }
    /// The byte offset just past what the parser has read.
    std::size_t offset() const { return static_cast<std::size_t>(next_ - text_.data()); }
    /// `at` for the last byte the parser read.
    std::string here() const { return at(text_, offset() > 0 ? offset() - 1 : 0); }
    /// The text of a syntax error the parser reported at `position` (its count of bytes read).
    std::string syntax_error(std::size_t position, const nlohmann::detail::exception& ex) const {
        return "invalid JSON: " + detail::reason(ex) + at(text_, position > 0 ? position - 1 : 0);
    }

    /// Runs `reader` over the whole text; false when the text or the reader stopped it.
    template <class Reader>
    bool run(Reader& reader) {
        next_ = text_.data();
        detail::TrackingIterator first{text_.data(), &next_};
        detail::TrackingIterator last{text_.data() + text_.size(), &next_};
        return Json::sax_parse(first, last, &reader, nlohmann::detail::input_format_t::json, /*strict=*/true);
    }

private:
    std::string_view text_;
    const char* next_;
};

/// A value for an error text, cut to at most `limit` characters ("..." at the cut). Walks only as
/// much of the value as it shows, so a huge or deep value costs no more than a small one.
template <class BasicJson>
std::string shown(const BasicJson& v, std::size_t limit = 40);

/// The shortest text that reads back as the same f32 ("0.3", not "0.30000001192092896").
std::string f32_text(float value);

/// Typed access that never throws: the value when `j` holds that type (numbers convert
/// when they fit exactly for integers, and within the f32 range for f32), else nullopt.
std::optional<float> get_f32(const Json& j);
std::optional<double> get_f64(const Json& j);
std::optional<bool> get_bool(const Json& j);
std::optional<std::string> get_string(const Json& j);

// ---- implementation of shown ----

namespace detail {

template <class BasicJson>
bool append_shown(const BasicJson& v, std::string& out, std::size_t budget, std::size_t depth) {
    if (out.size() > budget) return false;
    if (depth > kMaxDepth) {
        out += "...";
        return false;
    }
    if (v.is_object() || v.is_array()) {
        const bool object = v.is_object();
        out += object ? '{' : '[';
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) out += ',';
            first = false;
            if (object) {
                append_shown(BasicJson(it.key().substr(0, budget)), out, budget, depth + 1);
                out += ':';
            }
            if (!append_shown(*it, out, budget, depth + 1)) return false;
        }
        out += object ? '}' : ']';
        return out.size() <= budget;
    }
    if (v.is_string()) {
        const auto& s = v.template get_ref<const typename BasicJson::string_t&>();
        out += BasicJson(s.substr(0, budget)).dump(-1, ' ', false, BasicJson::error_handler_t::replace);
    } else {
        out += v.dump(-1, ' ', false, BasicJson::error_handler_t::replace);
    }
    return out.size() <= budget;
}

}  // namespace detail

template <class BasicJson>
std::string shown(const BasicJson& v, std::size_t limit) {
    std::string s;
    detail::append_shown(v, s, limit, 0);
    if (s.size() <= limit) return s;
    return s.substr(0, limit > 3 ? limit - 3 : 0) + "...";
}

}  // namespace ov::json
