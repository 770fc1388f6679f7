/*
 * Reads the zone points file into a table of ground circles per zone, and finds which circle a
 * position falls in. parse accepts only an object whose values are arrays of well-formed entries
 * and drops the whole table at the first malformed one, while entries whose target lies outside
 * 1..65535 are counted and left out. load_zone_points reads the file once and falls back to
 * built_in when it gives no table or an empty one; target_at is the lookup run by the zone-line
 * test.
 */
#include "world/zone_points.hpp"

#include <string>

#include "common/json.hpp"
#include "common/log.hpp"
#include "common/read_file.hpp"

namespace ov::zone_points {
namespace {

// The largest target that fits the 16-bit zone id.
constexpr std::uint64_t kMaxZoneId = 65535;

/// One entry: an object with "x", "y", "z", "t" (others ignored, none repeated) or an array of
/// exactly those four in order. "z" is read and ignored. Nothing when the entry is malformed.
struct Entry {
    float x = 0.0f, y = 0.0f;
    std::uint64_t t = 0;
};

// An object with a repeated key is refused, and other keys are ignored; the array [1.5, -2, 0, 7]
// gives x 1.5, y -2 and target 7.
std::optional<Entry> read_entry(const json::Parsed& doc, const json::Json& j) {
    const json::Json *x = nullptr, *y = nullptr, *z = nullptr, *t = nullptr;
    if (j.is_object()) {
        if (doc.repeats_in(j)) return std::nullopt;
        auto member = [&](const char* key) -> const json::Json* {
            const auto it = j.find(key);
            return it == j.end() ? nullptr : &*it;
        };
        x = member("x");
        y = member("y");
        z = member("z");
        t = member("t");
    } else if (j.is_array() && j.size() == 4) {
        x = &j[0];
        y = &j[1];
        z = &j[2];
        t = &j[3];
    } else {
        return std::nullopt;
    }
    if (!x || !y || !z || !t) return std::nullopt;
    const auto fx = json::get_f32(*x), fy = json::get_f32(*y), fz = json::get_f32(*z);
    // The target must be a JSON unsigned integer; a negative or fractional "t" fails the entry and
    // so the whole table.
    if (!fx || !fy || !fz || !t->is_number_unsigned()) return std::nullopt;
    return Entry{*fx, *fy, t->get<std::uint64_t>()};
}

}  // namespace

Parsed parse(std::string_view text) {
    Parsed out;
    auto doc = json::parse(text);
    if (!doc || !doc->value.is_object()) return out;
    Table table;
    std::size_t skipped = 0;
    for (const auto& [zone, entries] : doc->value.items()) {
        // A zone whose value is not an array drops the whole table; out is returned with no table
        // and a skip count of 0.
        if (!entries.is_array()) return out;
        std::vector<ZonePoint> points;
        for (const auto& e : entries) {
            const auto entry = read_entry(*doc, e);
            if (!entry) return out;
            // A target of 0 or above 65535 is not fatal: a "t" of 70000 is left out and counted in
            // skipped.
            if (entry->t < 1 || entry->t > kMaxZoneId) {
                ++skipped;
                continue;
            }
            // Every point gets the fixed file radius; "z" is not kept.
            points.push_back({entry->x, entry->y, kFileRadius, static_cast<std::uint16_t>(entry->t)});
        }
        // A zone whose entries were all skipped still gets an empty list.
        table.insert_or_assign(zone, std::move(points));
    }
    out.table = std::move(table);
    out.skipped = skipped;
    return out;
}

Table built_in() {
    return Table{
        {"dunmere", {{-80.0f, 586.0f, 25.0f, 2}}},
        {"dunmere2", {{356.0f, -26.0f, 25.0f, 1}, {73.0f, 1272.0f, 25.0f, 4}}},
        {"dunmerehills", {{-1135.0f, 3430.0f, 30.0f, 17}}},
    };
}

Table load_zone_points(const std::filesystem::path& asset_dir) {
    auto& logger = log::get("ov_client");
    const std::filesystem::path path = asset_dir / "zone_points.json";
    // Whatever keeps the file from giving routes (not there, unreadable, malformed, empty), the
    // one warning below says so; the reader's own texts are not shown.
    if (auto text = read_file::whole(path.string(), kMaxFileBytes, "too large")) {
        Parsed parsed = parse(*text);
        if (parsed.table) {
            logger.info("zone_points: loaded {} zones from {} (skipped {} invalid entries)", parsed.table->size(),
                        log::quoted(path.string()), parsed.skipped);
            // A table with no zones falls through to the built-in routes after the info line
            // reporting 0 zones, so both lines are logged.
            if (!parsed.table->empty()) return std::move(*parsed.table);
        }
    }
    logger.warn("zone_points.json missing \u2014 using hardcoded core routes");
    return built_in();
}

// The transparent comparator finds the zone from the string_view without building a string; the
// names must match exactly.
std::optional<std::uint16_t> target_at(const Table& table, std::string_view zone, float x, float y) {
    const auto it = table.find(zone);
    if (it == table.end()) return std::nullopt;
    for (const ZonePoint& p : it->second) {
        const float dx = x - p.x, dy = y - p.y;
        // Squared distances with an inclusive edge: for radius 40, an offset (24, 32) gives 1600
        // and is inside, (30, 30) gives 1800 and is outside; the first point in file order that
        // matches wins.
        if (dx * dx + dy * dy <= p.radius * p.radius) return p.zone_id;
    }
    return std::nullopt;
}

}  // namespace ov::zone_points
