/*
 * Maps an actor texture path to its skin, face, robe and armor-slot variants by rewriting fixed
 * positions of the file stem, and reads a material's ZVF skin table from its glTF extras. Stems
 * take two shapes: a nine-character part stem (three letters or digits, a two-letter part code,
 * four digits) and a seven-character robe stem ('clk' plus four digits). ZVF names instead carry
 * an '_sNN_' run anywhere in the file name. Each function returns nothing when a name fits none of
 * these shapes.
 */
#include "render/appearance_textures.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "common/utf8.hpp"
#include "world/gltf.hpp"

namespace ov::appearance {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_alnum(char c) { return is_digit(c) || is_alpha(c); }

bool all_of(std::string_view s, bool (*pred)(char)) { return std::all_of(s.begin(), s.end(), pred); }

// Lowers ASCII letters only, so multi-byte UTF-8 stems pass through unchanged.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Callers keep values below 100, so the result is always two characters: skins up to 99, faces up
// to 79 (7 x 10 + 9) and robe sets 04 to 10.
std::string two_digits(unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02u", v);
    return buf;
}

/// The stem as text; nothing when the file name is not valid UTF-8.
std::optional<std::string> stem_text(const fs::path& p) {
    std::string stem = p.stem().string();
    if (!utf8::valid(std::span(reinterpret_cast<const std::uint8_t*>(stem.data()), stem.size()))) return std::nullopt;
    return stem;
}

/// `p` with its stem replaced; nothing when `p` has no extension.
std::optional<fs::path> with_stem(const fs::path& p, const std::string& stem) {
    if (!p.has_extension()) return std::nullopt;
    return p.parent_path() / (stem + p.extension().string());
}

struct PartCode {
    std::string_view code;
    std::uint8_t slot;
};
// Part codes found at stem positions 3 and 4, mapped to armor slots; a robe stem maps to the chest
// slot instead.
constexpr PartCode kParts[] = {{"he", 0}, {"ch", 1}, {"ua", 2}, {"fa", 3}, {"hn", 4}, {"lg", 5}, {"ft", 6}};

constexpr std::uint8_t kChestSlot = 1;
constexpr std::uint8_t kMaxSkin = 99;
constexpr std::uint8_t kMaxFace = 7;
constexpr std::uint32_t kFirstRobe = 10;
constexpr std::uint32_t kLastRobe = 16;
// Robe numbers 10..16 are stored as robe texture sets 04..10.
constexpr std::uint32_t kRobeSetBase = 6;

bool is_robe_stem(std::string_view lower_stem) {
    return lower_stem.size() == 7 && lower_stem.substr(0, 3) == "clk" && all_of(lower_stem.substr(3), is_digit);
}

bool is_classic_part_stem(std::string_view stem) {
    return stem.size() == 9 && all_of(stem.substr(0, 3), is_alnum) && all_of(stem.substr(3, 2), is_alpha) &&
           all_of(stem.substr(5), is_digit);
}

/// A skin-table key as an unsigned 8-bit decimal (optional "+"), with the decimal reader's
/// usual messages, which the model loader passes on.
Result<std::uint8_t> parse_skin_number(std::string_view s) {
    if (s.empty()) return fail("cannot parse integer from empty string");
    std::string_view digits = s;
    // A lone '+' is not stripped, so it fails as an invalid digit rather than reading as zero.
    if (digits.size() > 1 && digits.front() == '+') digits.remove_prefix(1);
    unsigned value = 0;
    for (char c : digits) {
        if (!is_digit(c)) return fail("invalid digit found in string");
        value = value * 10 + unsigned(c - '0');
        // The check runs after each digit, so a long string fails before the unsigned value can
        // overflow: '256' fails, '+007' gives 7.
        if (value > 255) return fail("number too large to fit in target type");
    }
    return static_cast<std::uint8_t>(value);
}

}  // namespace

std::optional<std::uint8_t> armor_slot(const fs::path& texture) {
    const auto stem = stem_text(texture);
    if (!stem) return std::nullopt;
    const std::string s = lower(*stem);
    if (is_robe_stem(s)) return kChestSlot;
    if (s.size() != 9 || !all_of(std::string_view(s).substr(0, 3), is_alnum) ||
        !all_of(std::string_view(s).substr(5), is_digit))
        return std::nullopt;
    for (const PartCode& part : kParts)
        if (std::string_view(s).substr(3, 2) == part.code) return part.slot;
    return std::nullopt;
}

std::optional<fs::path> zvf_body_texture(const fs::path& texture, std::uint8_t skin) {
    if (skin > kMaxSkin) return std::nullopt;
    const std::string name = texture.filename().string();
    std::optional<std::size_t> run;
    // The scan looks for '_s' or '_S', two digits and '_'. For example, 'body_s03_a.png' with skin
    // 7 becomes 'body_s07_a.png', because the two digits after the run's start plus 2 are
    // replaced.
    for (std::size_t i = 0; i + 5 <= name.size(); ++i) {
        if (name[i] == '_' && (name[i + 1] == 's' || name[i + 1] == 'S') && is_digit(name[i + 2]) &&
            is_digit(name[i + 3]) && name[i + 4] == '_') {
            if (run) return std::nullopt;  // two runs: ambiguous
            run = i;
        }
    }
    if (!run) return std::nullopt;
    std::string renamed = name;
    renamed.replace(*run + 2, 2, two_digits(skin));
    return texture.parent_path() / renamed;
}

std::optional<fs::path> body_texture(const fs::path& texture, std::uint8_t skin) {
    if (skin > kMaxSkin) return std::nullopt;
    // A name with exactly one '_sNN_' run wins; a name with none or with two of them falls back to
    // the part-stem form.
    if (auto zvf = zvf_body_texture(texture, skin)) return zvf;
    const auto stem = stem_text(texture);
    if (!stem || !is_classic_part_stem(*stem)) return std::nullopt;
    // Stem characters 5 and 6 take the skin: 'hufch0201' with skin 12 becomes 'hufch1201'.
    return with_stem(texture, stem->substr(0, 5) + two_digits(skin) + stem->substr(7));
}

std::optional<fs::path> face_texture(const fs::path& texture, std::uint8_t face) {
    if (face > kMaxFace) return std::nullopt;
    const auto stem = stem_text(texture);
    if (!stem || stem->size() != 9) return std::nullopt;
    const std::string_view s = *stem;
    if (!all_of(s.substr(0, 3), is_alpha) || lower(s.substr(3, 2)) != "he" || s.substr(5, 2) != "00" ||
        !all_of(s.substr(7), is_digit))
        return std::nullopt;
    const unsigned index = unsigned(s[8] - '0');
    // The face goes into the tens digit and the stem's last digit stays: 'humhe0003' with face 2
    // becomes 'humhe0023'.
    return with_stem(texture, stem->substr(0, 7) + two_digits(face * 10u + index));
}

std::optional<fs::path> robe_texture(const fs::path& texture, std::uint32_t robe) {
    if (robe < kFirstRobe || robe > kLastRobe) return std::nullopt;
    const auto stem = stem_text(texture);
    if (!stem) return std::nullopt;
    const std::string s = lower(*stem);
    // Robe 10 gives set 'clk04' and robe 16 gives 'clk10'.
    const std::string set = "clk" + two_digits(robe - kRobeSetBase);
    // The new stem is built from the lowered one and keeps the robe stem's last two characters.
    if (is_robe_stem(s)) return with_stem(texture, set + s.substr(5));
    const std::string_view v = s;
    // A foot stem ending in '01' is replaced by texture 06 of the robe set.
    if (v.size() == 9 && v.substr(3, 2) == "ft" && all_of(v.substr(5, 2), is_digit) && v.substr(7) == "01")
        return with_stem(texture, set + "06");
    return std::nullopt;
}

Result<std::optional<SkinTable>> zvf_material_skins(const gltf::Material& material, const fs::path& dir,
                                                    const gltf::AssetFolders& folders) {
    // A missing extras field, extras that are not an object, or no table key all mean no table,
    // which is kept apart from an error.
    if (!material.extras) return std::optional<SkinTable>{};
    auto parsed = json::parse(*material.extras);
    if (!parsed) return fail(parsed.error());
    const json::Json& extras = parsed->value;
    if (!extras.is_object()) return std::optional<SkinTable>{};
    const auto table = extras.find("quorvane_zvf_skins");
    if (table == extras.end()) return std::optional<SkinTable>{};
    if (!table->is_object()) return fail("ZVF skin table must be an object");

    std::vector<std::string> keys;
    for (const auto& [key, value] : table->items()) keys.push_back(key);
    // Processing in sorted key order makes the reported failing key the smallest one by text,
    // whatever order the object holds.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());

    SkinTable skins;
    for (const std::string& key : keys) {
        auto number = parse_skin_number(key);
        // Keys such as '007' and '7' both parse to 7; because '7' sorts after '007',
        // insert_or_assign keeps the entry under '7'.
        if (!number) return fail(number.error());
        if (*number > kMaxSkin) return fail("ZVF skin number exceeds supported range");
        const json::Json& entry = *table->find(key);
        const auto uri =
            entry.is_object() && entry.contains("diffuse_uri") ? json::get_string(entry["diffuse_uri"]) : std::nullopt;
        if (!uri) return fail("Missing ZVF skin diffuse URI");
        fs::path joined = gltf::join_uri(dir, *uri);
        // Each entry must name a usable file; otherwise the whole table fails rather than being
        // used in part.
        if (!gltf::usable_file_uri(*uri, folders, joined)) return fail("Missing ZVF skin texture " + joined.string());
        skins.insert_or_assign(*number, std::move(joined));
    }
    return std::optional<SkinTable>{std::move(skins)};
}

}  // namespace ov::appearance
