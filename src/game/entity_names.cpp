#include "game/entity_names.hpp"

#include <cmath>
#include <limits>

#include "common/ascii.hpp"
#include "common/utf8.hpp"
#include "game/appearance.hpp"

namespace ov::entity {
namespace {

// ---- Model codes of the asset set ---------------------------------------------------------

// Races with a male and a female model. Races 1, 2 and 4 to 12 use the long-standing codes of
// the player races; the others are the asset set's own.
struct Gendered {
    std::uint32_t race;
    std::string_view male, female;
};
constexpr Gendered kGendered[] = {
    {1, "hum", "huf"},  {2, "bam", "baf"},  {3, "vam", "vaf"},  {4, "elm", "elf"},   {5, "him", "hif"},
    {6, "dam", "daf"},  {7, "ham", "haf"},  {8, "dwm", "dwf"},  {9, "trm", "trf"},   {10, "ogm", "ogf"},
    {11, "hom", "hof"}, {12, "gnm", "gnf"}, {15, "vbm", "vbf"}, {23, "vcm", "vcf"},  {50, "vdm", "vdf"},
    {57, "vem", "vef"}, {70, "vfm", "vff"}, {71, "hum", "huf"}, {81, "vgm", "vgf"},  {90, "vhm", "vhf"},
    {92, "vim", "vif"}, {93, "vjm", "vjf"}, {94, "vkm", "vkf"}, {112, "vlm", "vlf"}, {128, "vmm", "vmf"},
};

// Races with one model for every gender, as inclusive id ranges. Their code is "q" and the race
// id as two base-26 letters ("qan" for race 13), except where two races share one model.
struct Range {
    std::uint32_t first, last;
};
constexpr Range kSingle[] = {
    {13, 14},   {16, 22},   {24, 28},   {30, 31},   {33, 34},   {36, 49},   {51, 56},   {59, 61},   {63, 69},
    {74, 80},   {82, 83},   {85, 89},   {91, 91},   {95, 96},   {98, 105},  {107, 111}, {113, 114}, {116, 116},
    {119, 127}, {129, 129}, {131, 131}, {133, 138}, {140, 140}, {144, 146}, {148, 149}, {154, 155}, {157, 176},
    {178, 178}, {181, 181}, {184, 185}, {187, 188}, {190, 196}, {198, 198}, {260, 260}, {367, 367},
};
struct Shared {
    std::uint32_t race, model_of;
};
constexpr Shared kSharedModels[] = {{30, 21}, {260, 34}, {367, 60}};

constexpr std::string_view kRace240Code = "tpn";

std::optional<std::string> single_code(std::uint32_t race) {
    bool listed = false;
    for (const Range& r : kSingle) listed = listed || (race >= r.first && race <= r.last);
    if (!listed) return std::nullopt;
    for (const Shared& s : kSharedModels)
        if (s.race == race) race = s.model_of;
    return std::string{'q', static_cast<char>('a' + race / 26), static_cast<char>('a' + race % 26)};
}

std::optional<std::string> fallback_code(std::uint32_t race, std::uint8_t gender) {
    for (const Gendered& g : kGendered)
        if (g.race == race) return std::string(gender == 1 ? g.female : g.male);
    return single_code(race);
}

std::optional<std::string> table_code(const RaceTable& races, std::uint32_t race, std::uint8_t gender) {
    auto it = races.find({race, gender});
    if (it == races.end()) return std::nullopt;
    return it->second;
}

// ---- Consider colours ------------------------------------------------------------------------

constexpr std::array<float, 3> kUnknownLevel{0.8f, 0.8f, 0.8f};
constexpr std::array<float, 3> kEven{0.95f, 0.95f, 0.95f};
constexpr std::array<float, 3> kYellow{1.0f, 0.92f, 0.0f};
constexpr std::array<float, 3> kRed{0.9f, 0.13f, 0.13f};
constexpr std::array<float, 3> kGrey{0.6f, 0.6f, 0.6f};
constexpr std::array<float, 3> kLightBlue{0.45f, 0.8f, 1.0f};
constexpr std::array<float, 3> kBlue{0.25f, 0.45f, 1.0f};

// For a player level up to `up_to`: level differences at or below `grey` are grey, at or below
// `light_blue` light blue (none for the lowest levels), above that blue.
struct Bracket {
    std::uint8_t up_to;
    int grey;
    std::optional<int> light_blue;
};
constexpr Bracket kBrackets[] = {
    {8, -4, std::nullopt}, {9, -6, -4},    {15, -7, -5},   {17, -8, -6},    {21, -9, -7},   {25, -10, -8},
    {29, -11, -9},         {31, -12, -9},  {33, -13, -10}, {37, -14, -11},  {41, -16, -12}, {45, -17, -13},
    {49, -18, -14},        {53, -19, -15}, {55, -20, -15}, {255, -21, -16},
};

}  // namespace

std::string clean_name(std::string_view name) {
    std::size_t end = name.size();
    while (end > 0 && name[end - 1] >= '0' && name[end - 1] <= '9') --end;
    std::string out(name.substr(0, end));
    for (char& c : out)
        if (c == '_') c = ' ';
    return out;
}

std::string_view class_name(std::uint8_t class_id) {
    static constexpr std::string_view kNames[] = {
        "Warrior", "Cleric", "Paladin",     "Ranger", "Gravewarden", "Druid",     "Monk",       "Bard",
        "Rogue",   "Shaman", "Necromancer", "Wizard", "Magician",    "Enchanter", "Wildcaller", "Berserker",
    };
    if (class_id < 1 || class_id > 16) return "Adventurer";
    return kNames[class_id - 1];
}

std::array<float, 3> con_color(std::uint8_t player_level, std::uint8_t target_level) {
    if (target_level == 0) return kUnknownLevel;
    if (target_level == player_level) return kEven;
    const int d = int{target_level} - int{player_level};
    if (d >= 3) return kRed;
    if (d >= 1) return kYellow;
    for (const Bracket& b : kBrackets) {
        if (player_level > b.up_to) continue;
        if (d <= b.grey) return kGrey;
        if (b.light_blue && d <= *b.light_blue) return kLightBlue;
        return kBlue;
    }
    return kBlue;  // not reached: the last bracket covers every level
}

std::optional<std::string> race_model(std::uint32_t race, std::uint8_t gender, const RaceTable& races) {
    if (race == 71) {
        if (gender == 1) return std::string("huf");
        if (auto code = table_code(races, race, gender)) return code;
        return fallback_code(71, 0);
    }
    if (race == 240 && gender <= 1) return std::string(kRace240Code);
    if (auto code = table_code(races, race, gender)) return code;
    return fallback_code(race, gender);
}

std::string Entity::appearance_key(const RaceTable& races) const {
    const bool player_race = (race >= 1 && race <= 12) || race == 128 || race == 130 || race == 330;
    std::uint32_t head = 0, skin = 0;
    if (player_race) {
        head = equipment[0] < 100 ? equipment[0] : 0;
    } else {
        skin = texture < 100 ? texture : 0;
        head = helm < 100 ? helm : 0;
    }
    const std::string code = race_model(race, gender, races).value_or("hum");
    std::string key = appearance::skin_cache_key(code, face, static_cast<std::uint8_t>(skin));
    if (head != 0) key += "^" + std::to_string(head);
    if (equipment[1] >= 10 && equipment[1] <= 16) key += "!" + std::to_string(equipment[1]);
    return appearance::tint_cache_key(std::move(key), tints);
}

// ---- Look-ups of the actor table ---------------------------------------------------------------

const Entity* World::by_name(std::string_view name) const {
    const std::string_view wanted = utf8::trim(name);
    for (const auto& [id, e] : actors)
        if (ascii::iequals(utf8::trim(e.name), wanted)) return &e;
    return nullptr;
}

const Entity* World::living_player_by_name(std::string_view name) const {
    const std::string_view wanted = utf8::trim(name);
    for (const auto& [id, e] : actors)
        if (!e.npc && !e.corpse && !e.dead && ascii::iequals(utf8::trim(e.name), wanted)) return &e;
    return nullptr;
}

std::optional<std::uint16_t> World::rename(std::string_view old_name, std::string_view new_name) {
    for (auto& [id, e] : actors) {
        if (!ascii::iequals(e.name, old_name)) continue;
        e.name = std::string(new_name);
        return id;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> World::nearest_named(std::string_view text, float x, float y, float z) const {
    const std::string wanted = ascii::to_lower(utf8::trim(text));
    if (wanted.empty()) return std::nullopt;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return std::nullopt;
    std::optional<std::uint16_t> best;
    float best_score = std::numeric_limits<float>::infinity();
    for (const auto& [id, e] : actors) {
        const std::string shown = ascii::to_lower(clean_name(e.name));
        if (shown.empty()) continue;
        const bool matches =
            wanted == shown || (wanted.size() < shown.size() && shown.find(wanted) != std::string::npos);
        if (!matches) continue;
        const float ddx = e.x - x, ddy = e.y - y, ddz = e.z - z;
        const float score = ddz * ddz + (ddy * ddy + ddx * ddx);
        if (!std::isfinite(score)) continue;
        if (!best || score < best_score || (score == best_score && id < *best)) {
            best = id;
            best_score = score;
        }
    }
    return best;
}

}  // namespace ov::entity
