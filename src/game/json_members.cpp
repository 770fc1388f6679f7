#include "game/json_members.hpp"

#include <string>
#include <unordered_set>
#include <vector>

namespace ov::json_members {
namespace {

using Json = Value;

class Reader : public nlohmann::json_sax<Json> {
public:
    explicit Reader(const Visit& visit) : visit_(visit) {}

    std::string error;

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
    bool string(string_t& v) override { return put(Json(std::move(v))); }
    bool binary(binary_t&) override { return stop("unexpected binary value"); }

    bool start_object(std::size_t) override {
        if (!top_open_) {
            top_open_ = true;
            return true;
        }
        return open(Json::object());
    }

    bool key(string_t& k) override {
        if (stack_.empty()) {
            if (!top_keys_.insert(k).second) return stop("duplicate key \"" + k + "\"");
            member_key_ = k;
            return true;
        }
        if (stack_.back()->contains(k)) return stop("duplicate key \"" + k + "\" in member \"" + member_key_ + "\"");
        slot_ = &(*stack_.back())[k];
        return true;
    }

    bool end_object() override {
        if (stack_.empty()) return true;  // the top-level object
        return close();
    }

    bool start_array(std::size_t) override {
        if (!top_open_) return stop("the top level is not an object");
        return open(Json::array());
    }

    bool end_array() override { return close(); }

    bool parse_error(std::size_t pos, const std::string&, const nlohmann::detail::exception& ex) override {
        if (error.empty()) error = "invalid JSON at byte " + std::to_string(pos) + ": " + ex.what();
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

    bool stop(std::string text) {
        if (error.empty()) error = std::move(text);
        return false;
    }

    const Visit& visit_;
    bool top_open_ = false;
    std::unordered_set<std::string> top_keys_;
    std::string member_key_;
    Json member_;
    std::vector<Json*> stack_;  // open containers of the current member
    Json* slot_ = nullptr;      // where the next object value goes
};

}  // namespace

Result<void> read(std::string_view text, const Visit& visit) {
    Reader reader(visit);
    bool ok = Json::sax_parse(text.begin(), text.end(), &reader, nlohmann::detail::input_format_t::json, true);
    if (!ok) return fail(reader.error.empty() ? "invalid JSON" : reader.error);
    return {};
}

}  // namespace ov::json_members
