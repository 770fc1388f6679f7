#include "game/json_members.hpp"

#include <string>
#include <vector>

#include "common/json.hpp"

namespace ov::json_members {
namespace {

using Json = Value;

class Reader {
public:
    Reader(const Visit& visit, const json::Tracker& tracker) : visit_(visit), tracker_(tracker) {}

    std::string error;

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool v) { return put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return put(Json(v)); }
    bool number_float(Json::number_float_t v, const std::string&) { return put(Json(v)); }
    bool string(std::string& v) { return put(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return stop("unexpected binary value"); }

    bool start_object(std::size_t) {
        if (!top_open_) {
            top_open_ = true;
            return true;
        }
        return open(Json::object());
    }

    bool key(std::string& k) {
        if (stack_.empty()) {
            member_key_ = k;
            return true;
        }
        // A key given twice in a record is an error; deeper, as in any object read as a map, the
        // later value replaces the earlier.
        if (stack_.size() == 1 && stack_.back()->contains(k))
            return stop("duplicate key \"" + k + "\" in member \"" + member_key_ + "\"");
        slot_ = &(*stack_.back())[k];
        return true;
    }

    bool end_object() {
        if (stack_.empty()) return true;  // the top-level object
        return close();
    }

    bool start_array(std::size_t) {
        if (!top_open_) return stop("the top level is not an object");
        return open(Json::array());
    }

    bool end_array() { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        if (error.empty()) error = tracker_.syntax_error(position, ex);
        return false;
    }

private:
    /// A finished scalar: the member's whole value, or an element of the open container.
    bool put(Json v) {
        if (!top_open_) return stop("the top level is not an object");
        if (stack_.empty()) {
            member_ = std::move(v);
            return emit();
        }
        place(std::move(v));
        return true;
    }

    bool open(Json container) {
        // The top-level object is one level.
        if (stack_.size() + 1 >= json::kMaxDepth)
            return stop("nesting deeper than " + std::to_string(json::kMaxDepth) + " levels");
        if (stack_.empty()) {
            member_ = std::move(container);
            stack_.push_back(&member_);
        } else {
            stack_.push_back(place(std::move(container)));
        }
        return true;
    }

    bool close() {
        stack_.pop_back();
        return stack_.empty() ? emit() : true;
    }

    Json* place(Json v) {
        Json& parent = *stack_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(v));
            return &parent.back();
        }
        *slot_ = std::move(v);
        return slot_;
    }

    bool emit() {
        auto r = visit_(member_key_, std::move(member_));
        member_ = Json();
        return r ? true : stop(r.error());
    }

    /// Ends the reading with `text`, placed at where the parser stands.
    bool stop(std::string text) {
        if (error.empty()) error = std::move(text) + tracker_.here();
        return false;
    }

    const Visit& visit_;
    const json::Tracker& tracker_;
    bool top_open_ = false;
    std::string member_key_;
    Json member_;
    std::vector<Json*> stack_;  // open containers of the current member
    Json* slot_ = nullptr;      // where the next object value goes
};

}  // namespace

Result<void> read(std::string_view text, const Visit& visit) {
    json::Tracker tracker(text);
    Reader reader(visit, tracker);
    if (!tracker.run(reader)) return fail(reader.error.empty() ? "invalid JSON" + tracker.here() : reader.error);
    return {};
}

}  // namespace ov::json_members
