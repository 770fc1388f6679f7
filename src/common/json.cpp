#include "common/json.hpp"

#include <charconv>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "common/convert.hpp"

namespace ov::json {

Position position_of(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    Position p;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++p.line;
            line_start = i + 1;
        }
    }
    p.column = offset - line_start + 1;
    return p;
}

std::string at(std::string_view text, std::size_t offset) {
    const Position p = position_of(text, offset);
    return " at line " + std::to_string(p.line) + " column " + std::to_string(p.column);
}

std::string detail::reason(const nlohmann::detail::exception& ex) {
    // "[json.exception.parse_error.101] parse error at line 1, column 5: syntax error ...":
    // the position is given again, in this program's words, by the caller.
    std::string_view s = ex.what();
    if (const auto column = s.find("column "); column != std::string_view::npos) {
        if (const auto colon = s.find(": ", column); colon != std::string_view::npos)
            return std::string(s.substr(colon + 2));
    }
    if (s.starts_with("[json.exception.")) {
        if (const auto close = s.find("] "); close != std::string_view::npos) return std::string(s.substr(close + 2));
    }
    return std::string(s);
}

bool Parsed::repeats_in(const Json& object) const {
    if (objects_with_repeats.empty() || !object.is_object()) return false;
    return objects_with_repeats.contains(object.get_ptr<const Json::object_t*>());
}

bool Parsed::repeats_within(const Json& j) const {
    if (objects_with_repeats.empty()) return false;
    if (repeats_in(j)) return true;
    if (j.is_object() || j.is_array())
        for (const auto& child : j)
            if (repeats_within(child)) return true;
    return false;
}

namespace {

/// Builds the document event by event. An object's members are gathered in a plain vector and
/// moved into the object once it closes: the ordered object's own insert searches its members
/// one by one, and its vector copies every member (deeply) each time it grows, since its keys
/// are const. Repeated keys are found through a sorted index of an object's keys, built once
/// the object grows past a few members.
class DomBuilder {
public:
    DomBuilder(Parsed& out, const Tracker& tracker) : out_(out), tracker_(tracker), frames_(kMaxDepth) {}

    std::string error;

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
    bool string(std::string& v) { return put(Json(std::move(v))); }
    bool binary(Json::binary_t& v) { return put(Json::binary(std::move(v))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_array() { return close(); }

    bool end_object() {
        Frame& f = frames_[depth_ - 1];
        auto& members = *f.container->get_ptr<Json::object_t*>();
        members.reserve(f.members.size());
        for (auto& [k, v] : f.members) members.emplace_back(std::move(k), std::move(v));
        return close();
    }

    bool key(std::string& k) {
        Frame& f = frames_[depth_ - 1];
        if (auto existing = f.find(k)) {
            // As a plain parse does: the later value replaces the earlier one in its place.
            if (!out_.duplicate_key) out_.duplicate_key = k;
            out_.objects_with_repeats.insert(f.container->get_ptr<const Json::object_t*>());
            slot_ = &f.members[*existing].second;
            *slot_ = nullptr;
            return true;
        }
        f.members.emplace_back(std::move(k), nullptr);
        f.added();
        slot_ = &f.members.back().second;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        if (error.empty()) error = tracker_.syntax_error(position, ex);
        return false;
    }

private:
    using Members = std::vector<std::pair<std::string, Json>>;

    // Objects up to this size find a repeated key by a plain scan; larger ones keep an index.
    static constexpr std::size_t kScanLimit = 16;

    struct ByKey {
        using is_transparent = void;
        const Members* members;
        const std::string& key(std::size_t i) const { return (*members)[i].first; }
        bool operator()(std::size_t a, std::size_t b) const { return key(a) < key(b); }
        bool operator()(std::size_t a, std::string_view b) const { return key(a) < b; }
        bool operator()(std::string_view a, std::size_t b) const { return a < key(b); }
    };

    /// One open container. Frames are kept (never destroyed between containers) so the members
    /// vector of each level keeps its capacity, and the index may point at it.
    struct Frame {
        Json* container = nullptr;
        Members members;                                      // objects: the members so far
        std::unique_ptr<std::set<std::size_t, ByKey>> index;  // objects past kScanLimit only

        std::optional<std::size_t> find(std::string_view k) const {
            if (index) {
                auto it = index->find(k);
                return it == index->end() ? std::nullopt : std::optional(*it);
            }
            for (std::size_t i = 0; i < members.size(); ++i)
                if (members[i].first == k) return i;
            return std::nullopt;
        }
        void added() {
            if (index) {
                index->insert(members.size() - 1);
            } else if (members.size() > kScanLimit) {
                index = std::make_unique<std::set<std::size_t, ByKey>>(ByKey{&members});
                for (std::size_t i = 0; i < members.size(); ++i) index->insert(i);
            }
        }
    };

    /// Places a finished value: the document, the next element of an array, or the member
    /// whose key came last. Returns where it now lives.
    Json* place(Json&& v) {
        if (depth_ == 0) {
            out_.value = std::move(v);
            return &out_.value;
        }
        Json& parent = *frames_[depth_ - 1].container;
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        *slot_ = std::move(v);
        return slot_;
    }

    bool put(Json&& v) {
        place(std::move(v));
        return true;
    }

    bool open(Json&& container) {
        if (depth_ >= kMaxDepth) {
            if (error.empty()) error = "nesting deeper than " + std::to_string(kMaxDepth) + " levels" + tracker_.here();
            return false;
        }
        Json* at = place(std::move(container));
        Frame& f = frames_[depth_++];
        f.container = at;
        f.members.clear();
        f.index.reset();
        return true;
    }

    bool close() {
        --depth_;
        return true;
    }

    Parsed& out_;
    const Tracker& tracker_;
    std::vector<Frame> frames_;  // sized once: a frame's address never changes
    std::size_t depth_ = 0;
    Json* slot_ = nullptr;
};

}  // namespace

Result<Parsed> parse(std::string_view text) {
    Parsed out;
    Tracker tracker(text);
    DomBuilder builder(out, tracker);
    if (!tracker.run(builder)) return fail(builder.error.empty() ? "invalid JSON" + tracker.here() : builder.error);
    return out;
}

bool nesting_within(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return true;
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
    return narrow_f32(j.get<double>());
}

std::optional<double> get_f64(const Json& j) {
    if (!j.is_number()) return std::nullopt;
    return j.get<double>();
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
