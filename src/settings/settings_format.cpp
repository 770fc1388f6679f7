// Reading and writing the settings text.
//
// One table per record type lists its members in file order with their readers and writers, so
// the key order of the file, the array form of a record and the writer cannot drift apart.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <vector>

#include "common/json.hpp"
#include "settings/character_actions.hpp"
#include "settings/settings_internal.hpp"

namespace ov::settings::detail {
namespace {

using json::Json;

// ---- parsing --------------------------------------------------------------------------------

// A repeated key only spoils the objects the reader actually visits, not a value it skips; the
// parse remembers which objects hold one.
std::optional<json::Parsed> parse_document(std::string_view text) {
    // A byte-order mark is not JSON text.
    if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
    auto parsed = json::parse(text);
    if (!parsed) return std::nullopt;
    return std::move(parsed).value();
}

// ---- typed values ----------------------------------------------------------------------------

struct Reader;

// Every reader and writer is declared here so the templates below find each of them.
bool read_value(float& out, const Json& j, const Reader&);
bool read_value(bool& out, const Json& j, const Reader&);
bool read_value(std::uint32_t& out, const Json& j, const Reader&);
bool read_value(std::string& out, const Json& j, const Reader&);
bool read_value(Keybinds& out, const Json& j, const Reader& r);
bool read_value(std::array<camera_cycle::Preset, 2>& out, const Json& j, const Reader& r);
bool read_value(std::uint64_t& out, const Json& j, const Reader&);
bool read_value(std::array<std::string, 5>& out, const Json& j, const Reader& r);
bool read_value(hotbar::Social& out, const Json& j, const Reader& r);
bool read_value(std::vector<hotbar::Social>& out, const Json& j, const Reader& r);
bool read_value(std::optional<hotbar::Button>& out, const Json& j, const Reader& r);
bool read_value(std::vector<std::optional<hotbar::Button>>& out, const Json& j, const Reader& r);
template <std::size_t N>
bool read_value(std::array<std::optional<std::uint32_t>, N>& out, const Json& j, const Reader& r);
bool read_value(hotbar::CharacterActions& out, const Json& j, const Reader& r);
bool read_value(std::map<std::string, hotbar::CharacterActions>& out, const Json& j, const Reader& r);
bool read_value(std::uint8_t& out, const Json& j, const Reader&);
bool read_value(tracking::Sort& out, const Json& j, const Reader&);
bool read_value(tracking::Players& out, const Json& j, const Reader&);
bool read_value(tracking::Options& out, const Json& j, const Reader& r);
template <class V>
bool read_value(std::map<std::string, V>& out, const Json& j, const Reader& r);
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
Json write_value(std::uint64_t v);
Json write_value(const std::array<std::string, 5>& lines);
Result<Json> write_value(const std::vector<hotbar::Social>& socials);
Json write_value(const std::vector<std::optional<hotbar::Button>>& slots);
template <std::size_t N>
Json write_value(const std::array<std::optional<std::uint32_t>, N>& ids);
Result<Json> write_value(const std::map<std::string, hotbar::CharacterActions>& map);

struct Reader {
    const json::Parsed& doc;

    bool repeats_at(const Json& object) const { return doc.repeats_in(object); }
};

// Appends a member whose key the object does not have yet (the keys of a std::map), without the
// ordered object's search of its members: a map of many entries is written in linear time.
void append_member(Json& object, const std::string& key, Json value) {
    object.get_ref<Json::object_t&>().emplace_back(key, std::move(value));
}

// An f32 member takes any JSON number that stays finite as an f32; 1e39 would become infinity.
bool read_value(float& out, const Json& j, const Reader&) {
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

bool read_value(bool& out, const Json& j, const Reader&) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
    return true;
}

// A non-negative integer that fits 32 bits; 1.0 is a float and does not count.
bool read_value(std::uint32_t& out, const Json& j, const Reader&) {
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

bool read_value(std::uint8_t& out, const Json& j, const Reader& r) {
    std::uint32_t v = 0;
    if (!read_value(v, j, r) || v > 0xFF) return false;
    out = static_cast<std::uint8_t>(v);
    return true;
}

// Variants by their exact (case-sensitive) names.
bool read_value(tracking::Sort& out, const Json& j, const Reader&) {
    if (!j.is_string()) return false;
    auto v = tracking::sort_named(j.get_ref<const std::string&>());
    if (v) out = *v;
    return v.has_value();
}

bool read_value(tracking::Players& out, const Json& j, const Reader&) {
    if (!j.is_string()) return false;
    auto v = tracking::players_named(j.get_ref<const std::string&>());
    if (v) out = *v;
    return v.has_value();
}

bool read_value(std::string& out, const Json& j, const Reader&) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
    return true;
}

std::string compact(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

template <class V>
bool read_value(std::map<std::string, V>& out, const Json& j, const Reader& r) {
    if (!j.is_object() || r.repeats_at(j)) return false;
    std::map<std::string, V> result;
    for (const auto& [key, value] : j.items()) {
        if (!read_value(result[key], value, r)) return false;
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

// ---- records ---------------------------------------------------------------------------------

template <class T>
struct Field {
    const char* name;
    std::function<bool(T&, const Json&, const Reader&)> read;
    std::function<Result<Json>(const T&)> write;
};

template <class T, class M>
Field<T> field(const char* name, M T::*member) {
    return {name, [member](T& record, const Json& j, const Reader& r) { return read_value(record.*member, j, r); },
            [member](const T& record) -> Result<Json> { return write_value(record.*member); }};
}

// Reads an object (unknown keys skipped, missing keys left as they are) or an array of the values
// in member order (missing trailing values left as they are, extra values an error). With
// `need_all` every member must be given.
template <class T>
bool read_record(T& out, const std::vector<Field<T>>& fields, const Json& j, const Reader& r, bool need_all) {
    T record = out;
    std::vector<bool> seen(fields.size(), false);
    if (j.is_object()) {
        if (r.repeats_at(j)) return false;
        for (const auto& [key, value] : j.items()) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (key != fields[i].name) continue;
                if (!fields[i].read(record, value, r)) return false;
                seen[i] = true;
                break;
            }
        }
    } else if (j.is_array()) {
        if (j.size() > fields.size()) return false;
        for (std::size_t i = 0; i < j.size(); ++i) {
            if (!fields[i].read(record, j[i], r)) return false;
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

bool read_value(tracking::Options& out, const Json& j, const Reader& r) {
    return read_record(out, tracking_fields(), j, r, /*need_all=*/false);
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

bool read_value(Keybinds& out, const Json& j, const Reader& r) {
    return read_record(out, keybind_fields(), j, r, /*need_all=*/false);
}

Result<Json> write_value(const Keybinds& v) { return write_record(v, keybind_fields()); }

// ---- per-character hot-bar records -------------------------------------------------------------

// A non-negative integer; 1.0 is a float and does not count.
bool read_value(std::uint64_t& out, const Json& j, const Reader&) {
    if (j.is_number_unsigned()) {
        out = j.get<std::uint64_t>();
        return true;
    }
    if (j.is_number_integer() && j.get<std::int64_t>() == 0) {  // "-0"
        out = 0;
        return true;
    }
    return false;
}

// Exactly five lines of text.
bool read_value(std::array<std::string, 5>& out, const Json& j, const Reader& r) {
    if (!j.is_array() || j.size() != out.size()) return false;
    std::array<std::string, 5> lines;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!read_value(lines[i], j[i], r)) return false;
    out = std::move(lines);
    return true;
}

const std::vector<Field<hotbar::Social>>& social_fields() {
    static const std::vector<Field<hotbar::Social>> fields = {field("name", &hotbar::Social::name),
                                                              field("lines", &hotbar::Social::lines)};
    return fields;
}

bool read_value(hotbar::Social& out, const Json& j, const Reader& r) {
    out = hotbar::Social{};
    return read_record(out, social_fields(), j, r, /*need_all=*/false);
}

// Lists of any length are read whole, but only the entries the repair at load keeps are stored:
// a list of a million "{}" must not become a million records in memory.
template <class T>
bool read_list(std::vector<T>& out, const Json& j, const Reader& r, std::size_t keep) {
    if (!j.is_array()) return false;
    std::vector<T> items;
    items.reserve(std::min(j.size(), keep));
    T scratch{};
    for (const Json& e : j) {
        T& into = items.size() < keep ? items.emplace_back() : scratch;
        if (!read_value(into, e, r)) return false;
    }
    out = std::move(items);
    return true;
}

bool read_value(std::vector<hotbar::Social>& out, const Json& j, const Reader& r) {
    return read_list(out, j, r, hotbar::CharacterActions::kSocials);
}

// null, or an object with exactly one member: the kind's name and its payload.
bool read_value(std::optional<hotbar::Button>& out, const Json& j, const Reader& r) {
    if (j.is_null()) {
        out.reset();
        return true;
    }
    if (!j.is_object() || j.size() != 1 || r.repeats_at(j)) return false;
    const auto kind = hotbar::kind_of(j.begin().key());
    std::uint64_t value = 0;
    if (!kind || !read_value(value, j.begin().value(), r)) return false;
    const bool u32_payload = *kind == hotbar::ButtonKind::Item || *kind == hotbar::ButtonKind::Discipline;
    if (u32_payload && value > std::numeric_limits<std::uint32_t>::max()) return false;
    out = hotbar::Button{*kind, value};
    return true;
}

bool read_value(std::vector<std::optional<hotbar::Button>>& out, const Json& j, const Reader& r) {
    return read_list(out, j, r, hotbar::CharacterActions::kSlots);
}

// Exactly N entries, each null or a u32.
template <std::size_t N>
bool read_value(std::array<std::optional<std::uint32_t>, N>& out, const Json& j, const Reader& r) {
    if (!j.is_array() || j.size() != N) return false;
    std::array<std::optional<std::uint32_t>, N> ids{};
    for (std::size_t i = 0; i < N; ++i) {
        if (j[i].is_null()) continue;
        std::uint32_t id = 0;
        if (!read_value(id, j[i], r)) return false;
        ids[i] = id;
    }
    out = ids;
    return true;
}

const std::vector<Field<hotbar::CharacterActions>>& character_actions_fields() {
    using C = hotbar::CharacterActions;
    static const std::vector<Field<C>> fields = {
        field("page", &C::page),       field("social_page", &C::social_page), field("slots", &C::slots),
        field("socials", &C::socials), field("abilities", &C::abilities),     field("disciplines", &C::disciplines),
    };
    return fields;
}

// A missing member takes the default record's value.
bool read_value(hotbar::CharacterActions& out, const Json& j, const Reader& r) {
    out = hotbar::CharacterActions::defaults();
    return read_record(out, character_actions_fields(), j, r, /*need_all=*/false);
}

// Every record takes a few tens of kilobytes once repaired, whatever its text: the count is
// bounded so that a file of many tiny records cannot take memory without limit. Players keep a
// few dozen characters at most.
constexpr std::size_t kMaxCharacterRecords = 1000;

bool read_value(std::map<std::string, hotbar::CharacterActions>& out, const Json& j, const Reader& r) {
    if (!j.is_object() || j.size() > kMaxCharacterRecords || r.repeats_at(j)) return false;
    std::map<std::string, hotbar::CharacterActions> result;
    for (const auto& [key, value] : j.items())
        if (!read_value(result[key], value, r)) return false;
    out = std::move(result);
    return true;
}

Json write_value(std::uint64_t v) { return v; }

Json write_value(const std::array<std::string, 5>& lines) {
    Json array = Json::array();
    for (const auto& l : lines) array.push_back(l);
    return array;
}

Result<Json> write_value(const std::vector<hotbar::Social>& socials) {
    Json array = Json::array();
    for (const auto& social : socials) {
        auto value = write_record(social, social_fields());
        if (!value) return value;
        array.push_back(std::move(*value));
    }
    return array;
}

Json write_value(const std::vector<std::optional<hotbar::Button>>& slots) {
    Json array = Json::array();
    for (const auto& slot : slots) {
        if (!slot) {
            array.push_back(nullptr);
            continue;
        }
        Json button = Json::object();
        button[std::string(hotbar::kind_name(slot->kind))] = slot->value;
        array.push_back(std::move(button));
    }
    return array;
}

template <std::size_t N>
Json write_value(const std::array<std::optional<std::uint32_t>, N>& ids) {
    Json array = Json::array();
    for (const auto& id : ids) array.push_back(id ? Json(*id) : Json(nullptr));
    return array;
}

Result<Json> write_value(const std::map<std::string, hotbar::CharacterActions>& map) {
    Json object = Json::object();
    for (const auto& [key, record] : map) {  // std::map iterates in byte order
        auto value = write_record(record, character_actions_fields());
        if (!value) return value;
        append_member(object, key, std::move(*value));
    }
    return object;
}

// Exactly two presets, each with all five members.
bool read_value(std::array<camera_cycle::Preset, 2>& out, const Json& j, const Reader& r) {
    if (!j.is_array() || j.size() != out.size()) return false;
    std::array<camera_cycle::Preset, 2> presets = out;
    for (std::size_t i = 0; i < presets.size(); ++i) {
        if (!read_record(presets[i], preset_fields(), j[i], r, /*need_all=*/true)) return false;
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
    for (const auto& [key, value] : map) append_member(object, key, value);  // std::map iterates in byte order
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
    if (read_record(record, settings_fields(), top, Reader{*doc}, /*need_all=*/false)) out.record = std::move(record);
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
