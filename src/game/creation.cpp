/*
 * Applies character creation rules drawn from the embedded catalogue and two attribute tables. The
 * catalogue is parsed once into sorted, unique rows. choices filters those rows, and validate
 * relies on their order for its binary search. A Draft keeps its deity and city consistent with
 * the catalogue whenever race, class or deity changes, because the allowed cities depend on the
 * deity. Attribute points are spent against free_points and checked by validate.
 */
#include "game/creation.hpp"

#include <algorithm>
#include <limits>
#include <numeric>

#include "common/json.hpp"
#include "common/log.hpp"
#include "net/creation_name.hpp"

namespace ov::embedded {
extern const std::uint8_t creation_catalogue_text[];
extern const std::size_t creation_catalogue_text_size;
}  // namespace ov::embedded

namespace ov::creation {
namespace {

// One race's starting attributes, in the order of Attributes.
struct RaceBase {
    std::uint32_t race;
    Attributes base;
};

// Race 1 and every race not listed start at 75 in all seven.
constexpr RaceBase kRaceBases[] = {
    {2, {103, 95, 82, 70, 70, 60, 55}}, {3, {60, 70, 70, 70, 83, 107, 70}},  {4, {65, 65, 95, 80, 80, 75, 75}},
    {5, {55, 65, 85, 70, 95, 92, 80}},  {6, {60, 65, 90, 75, 83, 99, 60}},   {7, {70, 70, 90, 85, 60, 75, 75}},
    {8, {90, 90, 70, 90, 83, 60, 45}},  {9, {108, 109, 83, 75, 60, 52, 40}}, {10, {130, 122, 70, 70, 67, 60, 37}},
    {11, {70, 75, 95, 90, 80, 67, 50}}, {12, {60, 70, 85, 85, 67, 98, 60}},  {128, {70, 70, 90, 85, 80, 75, 55}},
};

// A class's attribute additions and the points its row grants. Where these exceed free_points,
// base adds the excess to Strength.
struct ClassRow {
    Attributes additions;
    std::uint32_t points;
};

// Classes 1..16; class 0 reads the first row, classes above 16 the last.
constexpr ClassRow kClassRows[16] = {
    {{10, 10, 5, 0, 0, 0, 0}, 25}, {{5, 5, 0, 0, 10, 0, 0}, 30},  {{10, 5, 0, 0, 5, 0, 10}, 20},
    {{5, 10, 10, 0, 5, 0, 0}, 20}, {{10, 5, 0, 0, 0, 10, 5}, 20}, {{0, 10, 0, 0, 10, 0, 0}, 30},
    {{5, 5, 10, 10, 0, 0, 0}, 20}, {{5, 0, 0, 10, 0, 0, 10}, 25}, {{0, 0, 10, 10, 0, 0, 0}, 30},
    {{0, 5, 0, 0, 10, 0, 5}, 30},  {{0, 0, 0, 10, 0, 10, 0}, 30}, {{0, 10, 0, 0, 0, 10, 0}, 30},
    {{0, 10, 0, 0, 0, 10, 0}, 30}, {{0, 0, 0, 0, 0, 10, 10}, 30}, {{0, 10, 5, 0, 10, 0, 5}, 20},
    {{10, 5, 0, 10, 0, 0, 0}, 25},
};

// Indexed by class − 1 for classes 1..14; free_points gives 0 beyond 14.
constexpr std::uint32_t kFreePoints[14] = {25, 30, 20, 20, 20, 30, 20, 25, 30, 30, 30, 30, 30, 30};

// For example, class 0 and class 1 both read row 0, while classes 16 and 40 both read row 15.
const ClassRow& class_row(std::uint32_t class_id) {
    if (class_id == 0) return kClassRows[0];
    return kClassRows[std::min<std::uint32_t>(class_id, 16) - 1];
}

bool contains(std::span<const std::uint32_t> list, std::uint32_t v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

}  // namespace

std::string_view catalogue_text() {
    return {reinterpret_cast<const char*>(embedded::creation_catalogue_text), embedded::creation_catalogue_text_size};
}

Result<std::vector<Row>> parse_catalogue(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) return fail(parsed.error());
    const json::Json& j = parsed->value;
    if (!j.is_array()) return fail("not an array of rows");
    std::vector<Row> rows;
    rows.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
        const json::Json& r = j[i];
        if (!r.is_array() || r.size() != 4) return fail("row " + std::to_string(i) + " is not four numbers");
        Row row{};
        for (std::size_t k = 0; k < 4; ++k) {
            // Each value must be an unsigned JSON number that fits in 32 bits; negative and
            // fractional numbers refuse the row.
            if (!r[k].is_number_unsigned() || r[k].get<std::uint64_t>() > std::numeric_limits<std::uint32_t>::max())
                return fail("row " + std::to_string(i) + " holds a value that is not a 32-bit unsigned number");
            row[k] = static_cast<std::uint32_t>(r[k].get<std::uint64_t>());
        }
        rows.push_back(row);
    }
    // The rows are searched by halving: keep them in order whatever the text's order.
    std::sort(rows.begin(), rows.end());
    // Duplicate rows are dropped so that choices and binary_search see each combination once.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::span<const Row> catalogue() {
    // Parsed once, on first use. The text is part of the program and a test parses it, so a
    // failure here is a build that went wrong: it is logged and nothing can be created.
    static const std::vector<Row> rows = [] {
        auto parsed = parse_catalogue(catalogue_text());
        if (parsed) return std::move(*parsed);
        log::get("ov_client::creation").error("compiled creation catalog: {}", parsed.error());
        return std::vector<Row>{};
    }();
    return rows;
}

std::vector<std::uint32_t> choices(std::uint32_t race, std::uint32_t class_id, std::optional<std::uint32_t> deity,
                                   std::size_t column) {
    std::vector<std::uint32_t> out;
    if (column > 3) return out;
    for (const Row& r : catalogue()) {
        // A class_id of 0 matches every class, and a missing deity matches every deity.
        if (r[0] != race || (class_id != 0 && r[1] != class_id) || (deity && r[2] != *deity)) continue;
        out.push_back(r[column]);
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<std::uint32_t> classes(std::uint32_t race) { return choices(race, 0, std::nullopt, 1); }

std::uint32_t cycle(std::span<const std::uint32_t> list, std::uint32_t current, bool forward) {
    if (list.empty()) return current;
    const std::size_t n = list.size();
    const auto it = std::find(list.begin(), list.end(), current);
    // For example, with the list {201, 205, 396} and a current value of 999, forward gives 205 and
    // backward gives 396.
    const std::size_t i = it == list.end() ? 0 : static_cast<std::size_t>(it - list.begin());
    return forward ? list[(i + 1) % n] : list[(i + n - 1) % n];
}

Attributes base(std::uint32_t race, std::uint32_t class_id) {
    Attributes a;
    a.fill(75);
    for (const auto& r : kRaceBases)
        if (r.race == race) a = r.base;
    const ClassRow& row = class_row(class_id);
    for (std::size_t k = 0; k < a.size(); ++k) a[k] += row.additions[k];
    // The row's points beyond what the class may spend go to Strength.
    a[0] += row.points - free_points(class_id);
    return a;
}

std::uint32_t free_points(std::uint32_t class_id) {
    if (class_id == 0) class_id = 1;
    return class_id <= 14 ? kFreePoints[class_id - 1] : 0;
}

Draft Draft::make_default() {
    Draft d;
    // The default race and class are unchanged, so the points stay zero and only the deity and
    // city are normalized.
    d.set_identity(1, 1, false);
    return d;
}

void Draft::set_identity(std::uint32_t new_race, std::uint32_t new_class, bool female) {
    // Resets only on a real change; setting the same race and class again keeps the points spent.
    if (new_race != race || new_class != class_id) points = {};
    race = new_race;
    class_id = new_class;
    gender = female ? 1 : 0;
    const auto deities = choices(race, class_id, std::nullopt, 2);
    // A deity that is still allowed is kept. Otherwise the draft takes Agnostic when it is allowed
    // or when no deity is listed, and the lowest allowed deity when it is not.
    if (!contains(deities, deity)) {
        if (deities.empty() || contains(deities, kAgnostic))
            deity = kAgnostic;
        else
            deity = deities.front();
    }
    normalize_city();
}

void Draft::normalize_city() {
    const auto cities = choices(race, class_id, deity, 3);
    // City 0 is the fallback when the combination allows no city at all.
    if (!contains(cities, city)) city = cities.empty() ? 0 : cities.front();
}

void Draft::cycle_city(bool forward) { city = cycle(choices(race, class_id, deity, 3), city, forward); }

void Draft::cycle_deity(bool forward) {
    deity = cycle(choices(race, class_id, std::nullopt, 2), deity, forward);
    // The allowed cities depend on the deity, so the city is normalized again after the deity
    // changes.
    normalize_city();
}

void Draft::adjust(std::size_t index, bool increase) {
    if (index >= points.size()) return;
    if (increase) {
        const std::uint64_t spent = std::accumulate(points.begin(), points.end(), std::uint64_t{0});
        // The sum of all seven counts, not the single attribute, is compared with the class's free
        // points. A class with 0 free points can spend nothing.
        if (spent < free_points(class_id)) ++points[index];
    } else if (points[index] > 0) {
        --points[index];
    }
}

Attributes Draft::stats() const {
    Attributes a = base(race, class_id);
    for (std::size_t k = 0; k < a.size(); ++k) a[k] += points[k];
    return a;
}

std::optional<std::string> Draft::validate(std::string_view name, std::uint32_t expansions) const {
    if (!normalized_name(name)) return "Use a name of 4-15 letters.";
    // Races 1..12 are always open; race 128 is open only with expansion bit 0 set.
    const bool race_open = (race >= 1 && race <= 12) || (race == 128 && (expansions & 1u));
    if (!race_open || class_id < 1 || class_id > 14) return "This race or class is locked in the current era.";
    const Row row{race, class_id, deity, city};
    const auto rows = catalogue();
    // Relies on catalogue() being sorted. An empty catalogue refuses every draft here.
    if (!std::binary_search(rows.begin(), rows.end(), row))
        return "Choose a supported race, class, deity and starting city.";
    if (gender > 1 || face > 7) return "Choose a valid classic appearance.";
    const std::uint64_t spent = std::accumulate(points.begin(), points.end(), std::uint64_t{0});
    // Points must be spent exactly; a draft with points left unspent is refused.
    if (spent != free_points(class_id)) return "Allocate every starting attribute point before creating.";
    return std::nullopt;
}

}  // namespace ov::creation
