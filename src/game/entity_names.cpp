/*
 * Turns actor fields into names, consider colours and model codes, and searches the actor table by
 * name. race_model asks the race table first and falls back to two local code tables.
 * appearance_key folds that code together with face, skin, head, the second equipment slot and
 * tints into a renderer cache key. clean_name gives the shown name used by nearest_named and the
 * event handlers. The name look-ups scan the whole unordered map, so when several actors match,
 * the one returned follows the map's iteration order, except in nearest_named, which breaks ties
 * by spawn id.
 */
#include "game/entity_names.hpp"

#include <cmath>
#include <limits>

#include "common/ascii.hpp"
#include "common/utf8.hpp"
#include "game/appearance_key.hpp"
#include "game/original_race_models.hpp"

namespace ov::entity {
namespace {

// ---- Model codes of the asset set ---------------------------------------------------------

// The codes a race falls back to when the race table has no row for its exact gender: the
// model files the asset set carries for that race under another gender.

// Races with a male and a female model (gender 1 takes the female code, any other the male).
struct Gendered {
    std::uint32_t race;
    std::string_view male, female;
};
// Searched before kSingle. Race 71 pairs its own male code with race 1's female code.
constexpr Gendered kGendered[] = {
    {1, "hum", "huf"},  {2, "bam", "baf"},  {3, "erm", "erf"},  {4, "elm", "elf"},   {5, "him", "hif"},
    {6, "dam", "daf"},  {7, "ham", "haf"},  {8, "dwm", "dwf"},  {9, "trm", "trf"},   {10, "ogm", "ogf"},
    {11, "hom", "hof"}, {12, "gnm", "gnf"}, {15, "brm", "brf"}, {23, "cpm", "cpf"},  {50, "lim", "lif"},
    {57, "drm", "drf"}, {70, "zom", "zof"}, {71, "qcm", "huf"}, {81, "rim", "rif"},  {90, "hlm", "hlf"},
    {92, "grm", "grf"}, {93, "okm", "okf"}, {94, "kam", "kaf"}, {112, "gfm", "gff"}, {128, "ikm", "ikf"},
};

// Races with one model for every gender; 21 and 30, 34 and 260, 60 and 367 share theirs.
struct Single {
    std::uint32_t race;
    std::string_view code;
};
// A race found in neither table gets no fallback code.
constexpr Single kSingle[] = {
    {13, "avi"},  {14, "wer"},  {16, "cen"},  {17, "gol"},  {18, "gia"},  {19, "trk"},  {20, "vst"},  {21, "beh"},
    {22, "bet"},  {24, "fis"},  {25, "fam"},  {26, "fro"},  {27, "frg"},  {28, "fun"},  {30, "beh"},  {31, "cub"},
    {33, "ghu"},  {34, "bat"},  {36, "rat"},  {37, "sna"},  {38, "spi"},  {39, "gnn"},  {40, "gob"},  {41, "gor"},
    {42, "wol"},  {43, "bea"},  {44, "fpm"},  {45, "dml"},  {46, "imp"},  {47, "gri"},  {48, "kob"},  {49, "dra"},
    {51, "liz"},  {52, "mim"},  {53, "min"},  {54, "orc"},  {55, "bgm"},  {56, "pim"},  {59, "bgg"},  {60, "ske"},
    {61, "sha"},  {63, "tig"},  {64, "tre"},  {65, "dvm"},  {66, "ral"},  {67, "hhm"},  {68, "ten"},  {69, "wil"},
    {74, "pir"},  {75, "ele"},  {76, "pum"},  {77, "ngm"},  {78, "egm"},  {79, "bix"},  {80, "rea"},  {82, "sca"},
    {83, "sku"},  {85, "spe"},  {86, "sph"},  {87, "arm"},  {88, "cln"},  {89, "drk"},  {91, "all"},  {95, "caz"},
    {96, "coc"},  {98, "vsm"},  {99, "den"},  {100, "der"}, {101, "efr"}, {102, "frt"}, {103, "ked"}, {104, "lee"},
    {105, "swo"}, {107, "mam"}, {108, "eye"}, {109, "was"}, {110, "mer"}, {111, "har"}, {113, "dri"}, {114, "gsp"},
    {116, "sea"}, {119, "stc"}, {120, "woe"}, {121, "grg"}, {122, "dru"}, {123, "inn"}, {124, "uni"}, {125, "peg"},
    {126, "dji"}, {127, "ivm"}, {129, "scr"}, {131, "srw"}, {133, "lyc"}, {134, "mos"}, {135, "rhi"}, {136, "xal"},
    {137, "kgo"}, {138, "yet"}, {140, "fgi"}, {144, "brn"}, {145, "goo"}, {146, "ssn"}, {148, "bac"}, {149, "isc"},
    {154, "fdr"}, {155, "ssk"}, {157, "wyv"}, {158, "wur"}, {159, "dev"}, {160, "ikg"}, {161, "iks"}, {162, "mep"},
    {163, "rap"}, {164, "sgo"}, {165, "sed"}, {166, "ikh"}, {167, "suc"}, {168, "fmo"}, {169, "btm"}, {170, "sde"},
    {171, "diw"}, {172, "mtc"}, {173, "tot"}, {174, "spc"}, {175, "ena"}, {176, "sbu"}, {178, "rgm"}, {181, "yak"},
    {184, "dr2"}, {185, "hag"}, {187, "sir"}, {188, "fsg"}, {190, "otm"}, {191, "wlm"}, {192, "ccd"}, {193, "abh"},
    {194, "stu"}, {195, "bwd"}, {196, "gdr"}, {198, "pri"}, {260, "bat"}, {367, "ske"},
};

// Both tables are scanned linearly. Gender 1 takes the female code, and every other gender value
// takes the male one.
std::optional<std::string> fallback_code(std::uint32_t race, std::uint8_t gender) {
    for (const Gendered& g : kGendered)
        if (g.race == race) return std::string(gender == 1 ? g.female : g.male);
    for (const Single& s : kSingle)
        if (s.race == race) return std::string(s.code);
    return std::nullopt;
}

// ---- Consider colours ------------------------------------------------------------------------

constexpr std::array<float, 3> kUnknownLevel{0.8f, 0.8f, 0.8f};
// Each colour is three floats from 0 to 1.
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
// The first bracket whose up_to is at least the player level applies, so up_to must rise; 255
// covers every uint8 level.
constexpr Bracket kBrackets[] = {
    {8, -4, std::nullopt}, {9, -6, -4},    {15, -7, -5},   {17, -8, -6},    {21, -9, -7},   {25, -10, -8},
    {29, -11, -9},         {31, -12, -9},  {33, -13, -10}, {37, -14, -11},  {41, -16, -12}, {45, -17, -13},
    {49, -18, -14},        {53, -19, -15}, {55, -20, -15}, {255, -21, -16},
};

}  // namespace

std::string clean_name(std::string_view name) {
    // Only trailing digits go, so "a_b01" becomes "a b" while "a1_b" keeps its digit; an all-digit
    // name becomes empty.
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
    // Class ids 1 through 16 index the array at class_id − 1; 0 and values past 16 give the
    // default.
    if (class_id < 1 || class_id > 16) return "Adventurer";
    return kNames[class_id - 1];
}

std::string_view race_name(std::uint32_t race) {
    struct Named {
        std::uint32_t race;
        std::string_view name;
    };
    static constexpr Named kNames[] = {
        {1, "Hearthkin"},   {2, "Frostmark"}, {3, "Lorewright"}, {4, "Vellani"},    {5, "Aldrynn"},
        {6, "Duskvel"},     {7, "Halvessi"},  {8, "Stonevar"},   {9, "Grothak"},    {10, "Ogrund"},
        {11, "Burrowfolk"}, {12, "Cogwit"},   {128, "Scalekin"}, {130, "Reefborn"}, {330, "Cinderkin"},
    };
    for (const Named& n : kNames)
        if (n.race == race) return n.name;
    return "Unknown";
}

std::array<float, 3> con_color(std::uint8_t player_level, std::uint8_t target_level) {
    // An unknown target level wins over an equal level, so both levels 0 give the unknown colour.
    if (target_level == 0) return kUnknownLevel;
    if (target_level == player_level) return kEven;
    const int d = int{target_level} - int{player_level};
    // Player 20: target 23 gives d = 3, red; target 21 gives d = 1, yellow.
    if (d >= 3) return kRed;
    if (d >= 1) return kYellow;
    // For player 20 the bracket up to 21 applies: target 10 (d = -10) is grey, target 12 (d = -8)
    // light blue, and target 15 (d = -5) blue.
    for (const Bracket& b : kBrackets) {
        if (player_level > b.up_to) continue;
        if (d <= b.grey) return kGrey;
        // The lowest bracket has no light blue band: for player 5, target 1 (d = -4) is grey and
        // target 2 (d = -3) is blue.
        if (b.light_blue && d <= *b.light_blue) return kLightBlue;
        return kBlue;
    }
    return kBlue;  // not reached: the last bracket covers every level
}

std::optional<std::string> race_model(std::uint32_t race, std::uint8_t gender) {
    // The table's part: races 71 and 240 by their own rules, else the exact row.
    if (auto code = original_race_models::race_model(race, gender)) return std::string(*code);
    // Race 240 of another gender has no fallback row and so ends with nothing.
    return fallback_code(race, gender);
}

std::string Entity::appearance_key() const {
    // This player-race set differs from the one in uses_ground_support.
    const bool player_race = (race >= 1 && race <= 12) || race == 128 || race == 130 || race == 330;
    std::uint32_t head = 0, skin = 0;
    if (player_race) {
        // Values of 100 or more count as 0 here, as do texture and helm below.
        head = equipment[0] < 100 ? equipment[0] : 0;
    } else {
        skin = texture < 100 ? texture : 0;
        head = helm < 100 ? helm : 0;
    }
    // A race with no code in either source falls back to "hum".
    const std::string code = race_model(race, gender).value_or("hum");
    std::string key = appearance::skin_cache_key(code, face, static_cast<std::uint8_t>(skin));
    // The head is appended only when nonzero, and the second equipment slot only when its value is
    // 10 through 16.
    if (head != 0) key += "^" + std::to_string(head);
    if (equipment[1] >= 10 && equipment[1] <= 16) key += "!" + std::to_string(equipment[1]);
    return appearance::tint_cache_key(std::move(key), tints);
}

// ---- Look-ups of the actor table ---------------------------------------------------------------

const Entity* World::by_name(std::string_view name) const {
    // Both names are trimmed before a case-insensitive comparison.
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
        // The comparison uses the untrimmed names, unlike by_name, and the loop stops at the first
        // match.
        if (!ascii::iequals(e.name, old_name)) continue;
        e.name = std::string(new_name);
        return id;
    }
    return std::nullopt;
}

std::optional<std::uint16_t> World::nearest_named(std::string_view text, float x, float y, float z) const {
    // An empty or blank query gives nothing, as does a point with a non-finite coordinate.
    const std::string wanted = ascii::to_lower(utf8::trim(text));
    if (wanted.empty()) return std::nullopt;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return std::nullopt;
    std::optional<std::uint16_t> best;
    float best_score = std::numeric_limits<float>::infinity();
    for (const auto& [id, e] : actors) {
        const std::string shown = ascii::to_lower(clean_name(e.name));
        if (shown.empty()) continue;
        // A match is either equal to the shown name or contained in a strictly longer one: "orc"
        // matches "orc pawn", but "orc pawn" does not match "orc".
        const bool matches =
            wanted == shown || (wanted.size() < shown.size() && shown.find(wanted) != std::string::npos);
        if (!matches) continue;
        const float ddx = e.x - x, ddy = e.y - y, ddz = e.z - z;
        // Squared distance keeps the same order as distance without a square root. Non-finite
        // scores, from actors at infinite or NaN positions, are skipped.
        const float score = ddz * ddz + (ddy * ddy + ddx * ddx);
        if (!std::isfinite(score)) continue;
        // Equal scores go to the lower id, so the result does not depend on the map's iteration
        // order.
        if (!best || score < best_score || (score == best_score && id < *best)) {
            best = id;
            best_score = score;
        }
    }
    return best;
}

}  // namespace ov::entity
