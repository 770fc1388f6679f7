/*
 * Turns a scenario's JSON "characters" list into character_select::Character records. Each entry
 * is either a name or an object with a "name" plus field keys. Tables map each key to a
 * pointer-to-member, so one range-checked reader serves every field of a given width. Any bad
 * entry stops the parse with a message giving its 1-based place and showing the value through
 * shown_value.
 */
#include "support/scenario_characters.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "common/ascii.hpp"

namespace ov::test {

namespace {

// The list record's slots.
constexpr std::size_t kListSlots = 8;

using Character = character_select::Character;

// The keys of a character object past its name, by the field each fills.
constexpr std::pair<std::string_view, std::uint8_t Character::*> kBytes[] = {
    {"level", &Character::level}, {"class", &Character::class_id},         {"gender", &Character::gender},
    {"face", &Character::face},   {"hair_color", &Character::hair_color},  {"hair_style", &Character::hair_style},
    {"beard", &Character::beard}, {"beard_color", &Character::beard_color}};
// Same layout as kBytes, for the 32-bit fields; kNines is for the nine-element arrays.
constexpr std::pair<std::string_view, std::uint32_t Character::*> kWords[] = {
    {"race", &Character::race},
    {"deity", &Character::deity},
    {"primary_model", &Character::primary_model},
    {"secondary_model", &Character::secondary_model}};
constexpr std::pair<std::string_view, std::array<std::uint32_t, 9> Character::*> kNines[] = {
    {"equipment", &Character::equipment}, {"tints", &Character::tints}};

// Linear search by key. A missing key returns a null pointer-to-member of the table's type, which
// tests false.
template <class Table>
auto field_of(const Table& table, std::string_view key) -> decltype(std::begin(table)->second) {
    for (const auto& [name, field] : table)
        if (name == key) return field;
    return nullptr;
}

// Only unsigned JSON integers up to T's maximum pass, so negatives and fractions fail. For
// example, level 300 gives "\"level\" is a whole number 0..255, not 300". The unary + makes fmt
// print a uint8 maximum as a number.
template <class T>
Result<void> read_whole(const json::Json& x, std::string_view key, T& v) {
    if (!x.is_number_unsigned() || x.get<std::uint64_t>() > std::numeric_limits<T>::max())
        return fail(
            fmt::format("\"{}\" is a whole number 0..{}, not {}", key, +std::numeric_limits<T>::max(), shown_value(x)));
    v = static_cast<T>(x.get<std::uint64_t>());
    return {};
}

// One key of a character object past its name; the reason when it cannot be used.
Result<void> read_field(std::string_view key, const json::Json& x, Character& out) {
    // Keys are tried in this order: byte fields, word fields, the two eye colours, the
    // nine-element arrays, "zone", then unknown.
    if (const auto byte = field_of(kBytes, key)) return read_whole(x, key, out.*byte);
    if (const auto word = field_of(kWords, key)) return read_whole(x, key, out.*word);
    if (key == "eye_color" || key == "eye_color_2")
        return read_whole(x, key, out.eye_color[key == "eye_color" ? 0 : 1]);
    if (const auto nine = field_of(kNines, key)) {
        auto& v = out.*nine;
        const auto word = [](const json::Json& w) {
            return w.is_number_unsigned() && w.get<std::uint64_t>() <= 0xffffffffu;
        };
        // The value must be exactly nine elements, each 0..0xffffffff; anything else fails with
        // the value shown.
        if (!x.is_array() || x.size() != v.size() || !std::all_of(x.begin(), x.end(), word))
            return fail(fmt::format("\"{}\" is nine whole numbers 0..4294967295, not {}", key, shown_value(x)));
        for (std::size_t k = 0; k < v.size(); ++k) v[k] = static_cast<std::uint32_t>(x[k].get<std::uint64_t>());
        return {};
    }
    if (key == "zone")
        return fail(
            "\"zone\" is not a character's own: the list shows the zone the servers would enter it in now, by its id "
            "in \"zones\"");
    return fail("unknown key " + shown_value(json::Json(key)));
}

}  // namespace

Result<std::vector<character_select::Character>> read_characters(const json::Json& list) {
    if (!list.is_array()) return fail("\"characters\" is a list of names or objects, not " + shown_value(list));
    // The check is against the eight slots, e.g. nine entries fail before any entry is read.
    if (list.size() > kListSlots)
        return fail(
            fmt::format("\"characters\" lists {} characters: the character list holds {}", list.size(), kListSlots));
    std::vector<character_select::Character> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const json::Json& c = list[i];
        const std::size_t place = i + 1;
        // The name is either the entry itself when it is a string, or its string "name"; anything
        // else fails.
        const json::Json* name = c.is_string() ? &c : nullptr;
        if (c.is_object() && c.contains("name") && c["name"].is_string()) name = &c["name"];
        if (!name)
            return fail(fmt::format("character {} is a name, or an object with a \"name\": {}", place, shown_value(c)));
        character_select::Character listed;
        listed.name = name->get<std::string>();
        if (!character_select::valid_name(listed.name))
            return fail(
                fmt::format("character {}: the name {} is not 1 to 63 ASCII letters", place, shown_value(*name)));
        // Compared without regard to case against every earlier entry, e.g. "Bob" then "bob" fails
        // as character 2 naming character 1.
        for (std::size_t k = 0; k < out.size(); ++k)
            if (ascii::iequals(out[k].name, listed.name))
                return fail(fmt::format("character {}: the name {} is character {}'s when case is ignored", place,
                                        shown_value(*name), k + 1));
        if (c.is_object()) {
            // The first bad key ends the parse, and its reason is prefixed with the place and
            // name.
            for (const auto& [key, x] : c.items()) {
                if (key == "name") continue;
                if (auto read = read_field(key, x, listed); !read)
                    return fail(fmt::format("character {} ({}): {}", place, listed.name, read.error()));
            }
            // This runs after all keys, so eye_color_2 copies eye_color whatever order the keys
            // came in. A plain-name entry keeps Character's defaults.
            if (!c.contains("eye_color_2")) listed.eye_color[1] = listed.eye_color[0];
        }
        out.push_back(std::move(listed));
    }
    return out;
}

std::string shown_value(const json::Json& v) {
    // Compact dump with non-ASCII escaped, and invalid UTF-8 replaced so dumping cannot throw.
    std::string text = v.dump(-1, ' ', true, json::Json::error_handler_t::replace);
    // Longer text is cut to exactly 80 characters: 77 plus "...".
    if (text.size() > 80) text = text.substr(0, 77) + "...";
    return text;
}

}  // namespace ov::test
