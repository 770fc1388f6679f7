// Reading and writing the settings text.
//
// One table per record type lists its members in file order with their readers and writers, so
// the key order of the file, the array form of a record and the writer cannot drift apart.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "common/json.hpp"
#include "settings/settings_internal.hpp"

namespace ov::settings::detail {
namespace {

using json::Json;

// ---- parsing with the positions of repeated keys ---------------------------------------------

// Objects are named by their path from the top ("" for the top level, "/keybinds",
// "/camera_custom/0"); a repeated key only spoils the objects the reader actually visits, not a
// value it skips.
struct Document {
    Json value;
    std::set<std::string> objects_with_repeats;
};

std::string path_segment(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

std::optional<Document> parse_document(std::string_view text) {
    // A byte-order mark is not JSON text.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;

    struct Frame {
        bool is_object;
        std::string path;
        std::set<std::string> keys;
        std::string key;        // the member being read (objects)
        std::size_t index = 0;  // the element being read (arrays)
    };
    Document doc;
    std::vector<Frame> frames;
    bool too_deep = false;

    auto child_path = [&]() -> std::string {
        if (frames.empty()) return "";
        const Frame& f = frames.back();
        return f.path + "/" + (f.is_object ? path_segment(f.key) : std::to_string(f.index));
    };
    auto element_done = [&]() {
        if (!frames.empty() && !frames.back().is_object) ++frames.back().index;
    };

    using Event = nlohmann::json::parse_event_t;
    auto callback = [&](int depth, Event event, Json& parsed) {
        if (too_deep) return false;
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                if (depth >= kMaxDepth) {
                    too_deep = true;
                    return false;
                }
                frames.push_back(Frame{event == Event::object_start, child_path(), {}, {}, 0});
                break;
            case Event::object_end:
            case Event::array_end:
                if (!frames.empty()) frames.pop_back();
                element_done();
                break;
            case Event::key:
                if (!frames.empty()) {
                    Frame& f = frames.back();
                    f.key = parsed.get_ref<const std::string&>();
                    if (!f.keys.insert(f.key).second) doc.objects_with_repeats.insert(f.path);
                }
                break;
            case Event::value:
                element_done();
                break;
        }
        return true;
    };
    Json value = Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false);
    if (too_deep || value.is_discarded()) return std::nullopt;
    doc.value = std::move(value);
    return doc;
}

// ---- typed values ----------------------------------------------------------------------------

struct Reader;

// Every reader and writer is declared here so the templates below find each of them.
bool read_value(float& out, const Json& j, const Reader&, const std::string&);
bool read_value(bool& out, const Json& j, const Reader&, const std::string&);
bool read_value(std::uint32_t& out, const Json& j, const Reader&, const std::string&);
bool read_value(std::string& out, const Json& j, const Reader&, const std::string&);
bool read_value(JsonText& out, const Json& j, const Reader& r, const std::string& path);
bool read_value(Keybinds& out, const Json& j, const Reader& r, const std::string& path);
bool read_value(std::array<camera_cycle::Preset, 2>& out, const Json& j, const Reader& r, const std::string& path);
bool read_value(std::uint8_t& out, const Json& j, const Reader&, const std::string&);
bool read_value(tracking::Sort& out, const Json& j, const Reader&, const std::string&);
bool read_value(tracking::Players& out, const Json& j, const Reader&, const std::string&);
bool read_value(tracking::Options& out, const Json& j, const Reader& r, const std::string& path);
template <class V>
bool read_value(std::map<std::string, V>& out, const Json& j, const Reader& r, const std::string& path);
Json write_value(float v);
Json write_value(bool v);
Json write_value(std::uint32_t v);
Json write_value(const std::string& v);
Result<Json> write_value(const Keybinds& v);
Result<Json> write_value(const std::array<camera_cycle::Preset, 2>& presets);
Json write_value(std::uint8_t v);
Json write_value(tracking::Sort v);
Json write_value(tracking::Players v);
Result<Json> write_value(const tracking::Options& v);
Result<Json> write_value(const std::map<std::string, std::string>& map);
Result<Json> write_value(const std::map<std::string, JsonText>& map);

struct Reader {
    const Document& doc;

    bool repeats_at(const std::string& path) const { return doc.objects_with_repeats.contains(path); }
    bool repeats_within(const std::string& path) const {
        auto it = doc.objects_with_repeats.lower_bound(path);
        return it != doc.objects_with_repeats.end() && (*it == path || it->starts_with(path + "/"));
    }
};

// An f32 member takes any JSON number that stays finite as an f32; 1e39 would become infinity.
bool read_value(float& out, const Json& j, const Reader&, const std::string&) {
    if (!j.is_number()) return false;
    const double d = j.get<double>();
    constexpr double max = std::numeric_limits<float>::max();
    // Above max plus half its unit in the last place an f32 rounds to infinity.
    constexpr double limit = max + 0x1p103;
    if (!std::isfinite(d) || std::fabs(d) >= limit) return false;
    out = std::fabs(d) <= max ? static_cast<float>(d)
          : d > 0             ? std::numeric_limits<float>::max()
                              : std::numeric_limits<float>::lowest();
    return true;
}

bool read_value(bool& out, const Json& j, const Reader&, const std::string&) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

// A non-negative integer that fits 32 bits; 1.0 is a float and does not count.
bool read_value(std::uint32_t& out, const Json& j, const Reader&, const std::string&) {
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > std::numeric_limits<std::uint32_t>::max()) return false;
        out = static_cast<std::uint32_t>(v);
        return true;
    }
    if (j.is_number_integer() && j.get<std::int64_t>() == 0) {  // "-0"
        out = 0;
        return true;
    }
    return false;
}

bool read_value(std::uint8_t& out, const Json& j, const Reader& r, const std::string& path) {
    std::uint32_t v = 0;
    if (!read_value(v, j, r, path) || v > 0xFF) return false;
    out = static_cast<std::uint8_t>(v);
    return true;
}

// Variants by their exact (case-sensitive) names.
bool read_value(tracking::Sort& out, const Json& j, const Reader&, const std::string&) {
    if (!j.is_string()) return false;
    auto v = tracking::sort_named(j.get_ref<const std::string&>());
    if (v) out = *v;
    return v.has_value();
}

bool read_value(tracking::Players& out, const Json& j, const Reader&, const std::string&) {
    if (!j.is_string()) return false;
    auto v = tracking::players_named(j.get_ref<const std::string&>());
    if (v) out = *v;
    return v.has_value();
}

bool read_value(std::string& out, const Json& j, const Reader&, const std::string&) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

std::string compact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

bool read_value(JsonText& out, const Json& j, const Reader& r, const std::string& path) {
    if (r.repeats_within(path)) return false;
    out.text = compact(j);
    return true;
}

template <class V>
bool read_value(std::map<std::string, V>& out, const Json& j, const Reader& r, const std::string& path) {
    if (!j.is_object() || r.repeats_at(path)) return false;
    std::map<std::string, V> result;
    for (const auto& [key, value] : j.items()) {
        if (!read_value(result[key], value, r, path + "/" + path_segment(key))) return false;
    }
    out = std::move(result);
    return true;
}

Json write_value(float v) { return static_cast<double>(v); }
Json write_value(bool v) { return v; }
Json write_value(std::uint32_t v) { return v; }
Json write_value(const std::string& v) { return v; }
Json write_value(std::uint8_t v) { return v; }
Json write_value(tracking::Sort v) { return std::string(tracking::name(v)); }
Json write_value(tracking::Players v) { return std::string(tracking::name(v)); }

Result<Json> write_json_text(const JsonText& v) {
    Json j = Json::parse(v.text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return fail("invalid data: a kept record is not JSON");
    return j;
}

// ---- records ---------------------------------------------------------------------------------

template <class T>
struct Field {
    const char* name;
    std::function<bool(T&, const Json&, const Reader&, const std::string&)> read;
    std::function<Result<Json>(const T&)> write;
};

template <class T, class M>
Field<T> field(const char* name, M T::*member) {
    return {name,
            [member](T& record, const Json& j, const Reader& r, const std::string& path) {
                return read_value(record.*member, j, r, path);
            },
            [member](const T& record) -> Result<Json> { return write_value(record.*member); }};
}

// Reads an object (unknown keys skipped, missing keys left as they are) or an array of the values
// in member order (missing trailing values left as they are, extra values an error). With
// `need_all` every member must be given.
template <class T>
bool read_record(T& out, const std::vector<Field<T>>& fields, const Json& j, const Reader& r, const std::string& path,
                 bool need_all) {
    T record = out;
    std::vector<bool> seen(fields.size(), false);
    if (j.is_object()) {
        if (r.repeats_at(path)) return false;
        for (const auto& [key, value] : j.items()) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (key != fields[i].name) continue;
                if (!fields[i].read(record, value, r, path + "/" + path_segment(key))) return false;
                seen[i] = true;
                break;
            }
        }
    } else if (j.is_array()) {
        if (j.size() > fields.size()) return false;
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!fields[i].read(record, j[i], r, path + "/" + std::to_string(i))) return false;
            seen[i] = true;
        }
    } else {
        return false;
    }
    if (need_all) {
        for (bool s : seen) {
            if (!s) return false;
        }
    }
    out = std::move(record);
    return true;
}

template <class T>
Result<Json> write_record(const T& record, const std::vector<Field<T>>& fields) {
    Json object = Json::object();
    for (const auto& f : fields) {
        auto value = f.write(record);
        if (!value) return fail(value.error());
        object[f.name] = std::move(*value);
    }
    return object;
}

const std::vector<Field<camera_cycle::Preset>>& preset_fields() {
    using camera_cycle::Preset;
    static const std::vector<Field<Preset>> fields = {
        field("distance", &Preset::distance),     field("elevation", &Preset::elevation),
        field("bearing", &Preset::bearing),       field("pitch", &Preset::pitch),
        field("auto_pitch", &Preset::auto_pitch),
    };
    return fields;
}

const std::vector<Field<tracking::Options>>& tracking_fields() {
    using tracking::Options;
    static const std::vector<Field<Options>> fields = {
        field("sort", &Options::sort),
        field("players", &Options::players),
        field("hidden_colors", &Options::hidden_colors),
    };
    return fields;
}

bool read_value(tracking::Options& out, const Json& j, const Reader& r, const std::string& path) {
    return read_record(out, tracking_fields(), j, r, path, /*need_all=*/false);
}

Result<Json> write_value(const tracking::Options& v) { return write_record(v, tracking_fields()); }

const std::vector<Field<Keybinds>>& keybind_fields() {
    static const std::vector<Field<Keybinds>> fields = [] {
        std::vector<Field<Keybinds>> out;
        for (std::size_t i = 0; i < Keybinds::kCount; ++i)
            out.push_back(field(Keybinds::kNames[i], Keybinds::kMembers[i]));
        return out;
    }();
    return fields;
}

bool read_value(Keybinds& out, const Json& j, const Reader& r, const std::string& path) {
    return read_record(out, keybind_fields(), j, r, path, /*need_all=*/false);
}

Result<Json> write_value(const Keybinds& v) { return write_record(v, keybind_fields()); }

// Exactly two presets, each with all five members.
bool read_value(std::array<camera_cycle::Preset, 2>& out, const Json& j, const Reader& r, const std::string& path) {
    if (!j.is_array() || j.size() != out.size()) return false;
    std::array<camera_cycle::Preset, 2> presets = out;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        if (!read_record(presets[i], preset_fields(), j[i], r, path + "/" + std::to_string(i), /*need_all=*/true))
            return false;
    }
    out = presets;
    return true;
}

// A non-finite value (which only code could put there) is written as that preset's default, so
// the file never holds null and always reads back.
Result<Json> write_value(const std::array<camera_cycle::Preset, 2>& presets) {
    const auto defaults = Settings::default_presets();
    Json array = Json::array();
    for (std::size_t i = 0; i < presets.size(); ++i) {
        camera_cycle::Preset p = presets[i];
        for (auto member : {&camera_cycle::Preset::distance, &camera_cycle::Preset::elevation,
                            &camera_cycle::Preset::bearing, &camera_cycle::Preset::pitch}) {
            if (!std::isfinite(p.*member)) p.*member = defaults[i].*member;
        }
        auto value = write_record(p, preset_fields());
        if (!value) return value;
        array.push_back(std::move(*value));
    }
    return array;
}

Result<Json> write_value(const std::map<std::string, std::string>& map) {
    Json object = Json::object();
    for (const auto& [key, value] : map) object[key] = value;  // std::map iterates in byte order
    return object;
}

Result<Json> write_value(const std::map<std::string, JsonText>& map) {
    Json object = Json::object();
    for (const auto& [key, value] : map) {
        auto j = write_json_text(value);
        if (!j) return j;
        object[key] = std::move(*j);
    }
    return object;
}

// A float member that is not finite (only code could make one) is written as its default.
Field<Settings> f32_field(const char* name, float Settings::*member) {
    Field<Settings> f = field(name, member);
    f.write = [member](const Settings& record) -> Result<Json> {
        const float v = record.*member;
        return write_value(std::isfinite(v) ? v : Settings{}.*member);
    };
    return f;
}

const std::vector<Field<Settings>>& settings_fields() {
    using S = Settings;
    static const std::vector<Field<S>> fields = {
        f32_field("fov_deg", &S::fov_deg),
        field("vantrel_framing", &S::vantrel_framing),
        f32_field("draw_distance", &S::draw_distance),
        f32_field("brightness", &S::brightness),
        f32_field("max_fps", &S::max_fps),
        f32_field("res_index", &S::res_index),
        field("target_ring", &S::target_ring),
        field("fullscreen", &S::fullscreen),
        field("fog", &S::fog),
        field("vsync", &S::vsync),
        field("msaa", &S::msaa),
        f32_field("msaa_level", &S::msaa_level),
        f32_field("quality", &S::quality),
        field("shadows", &S::shadows),
        field("ssao", &S::ssao),
        field("postfx", &S::postfx),
        f32_field("bloom", &S::bloom),
        f32_field("saturation", &S::saturation),
        f32_field("render_scale", &S::render_scale),
        f32_field("cam_distance", &S::cam_distance),
        field("camera_custom", &S::camera_custom),
        f32_field("mouse_sens", &S::mouse_sens),
        field("invert_pitch", &S::invert_pitch),
        f32_field("walk_speed", &S::walk_speed),
        f32_field("run_speed", &S::run_speed),
        field("run_mode", &S::run_mode),
        field("controls_version", &S::controls_version),
        f32_field("master_vol", &S::master_vol),
        f32_field("music_vol", &S::music_vol),
        f32_field("sfx_vol", &S::sfx_vol),
        f32_field("ambient_vol", &S::ambient_vol),
        f32_field("ui_scale", &S::ui_scale),
        field("show_radar", &S::show_radar),
        field("show_fps", &S::show_fps),
        field("show_pc_names", &S::show_pc_names),
        field("show_npc_names", &S::show_npc_names),
        field("inspection_notes", &S::inspection_notes),
        field("character_actions", &S::character_actions),
        field("tracking_options", &S::tracking_options),
        field("keybinds", &S::keybinds),
    };
    return fields;
}

// ---- pretty printing -------------------------------------------------------------------------

// Numbers that are exactly f32 values are written in the shortest form that reads back as the
// same f32 (3.2, not 3.200000047683716); other numbers as the JSON library writes them.
void print(const Json& j, int level, std::string& out) {
    const auto indent = [&](int n) { out.append(static_cast<std::size_t>(n) * 2, ' '); };
    switch (j.type()) {
        case Json::value_t::object:
        case Json::value_t::array: {
            const bool object = j.is_object();
            if (j.empty()) {
                out += object ? "{}" : "[]";
                return;
            }
            out += object ? "{\n" : "[\n";
            std::size_t i = 0;
            for (auto it = j.begin(); it != j.end(); ++it, ++i) {
                indent(level + 1);
                if (object) {
                    out += compact(Json(it.key()));
                    out += ": ";
                }
                print(*it, level + 1, out);
                out += i + 1 < j.size() ? ",\n" : "\n";
            }
            indent(level);
            out += object ? '}' : ']';
            return;
        }
        case Json::value_t::number_float: {
            const double d = j.get<double>();
            const float f = static_cast<float>(d);
            if (std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max() && static_cast<double>(f) == d) {
                out += json::f32_text(f);
                return;
            }
            out += compact(j);
            return;
        }
        default:
            out += compact(j);
            return;
    }
}

}  // namespace

Parsed parse_text(std::string_view text) {
    Parsed out;
    auto doc = parse_document(text);
    if (!doc) return out;
    out.is_json = true;
    const Json& top = doc->value;
    if (top.is_object()) {
        out.has_controls_version = top.contains("controls_version");
        if (auto it = top.find("keybinds"); it != top.end() && it->is_object())
            out.keybinds_object_lacks_crouch = !it->contains("crouch");
    }
    Settings record;
    if (read_record(record, settings_fields(), top, Reader{*doc}, "", /*need_all=*/false))
        out.record = std::move(record);
    return out;
}

Result<std::string> write_text(const Settings& record) {
    auto j = write_record(record, settings_fields());
    if (!j) return fail(j.error());
    std::string out;
    print(*j, 0, out);
    return out;
}

}  // namespace ov::settings::detail
