/*
 * Loads a zone's BSP tree and its region visibility table and answers which region a point lies
 * in. load_bsp_visibility reads both files from a folder, and parse_bsp_visibility parses the JSON
 * region table first, then each tree line as a split or a leaf. Leaf lines can also tag water and
 * zone-line regions. Regions get centres from finite bounds and sorted visible lists kept in
 * `sets`, where set_of_region gives each region's slot. Slot 0 holds an empty list, slot 1 the
 * shared list of all regions 1..region_count, and higher slots own lists. Any parse failure logs a
 * warning and returns nothing, which disables visibility.
 */
#include "world/zone_bsp.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "common/ascii.hpp"
#include "common/convert.hpp"
#include "common/float_text.hpp"
#include "common/json.hpp"
#include "common/log.hpp"
#include "common/utf8.hpp"
#include "world/gltf.hpp"

namespace ov::zone {
namespace {

spdlog::logger& logger() { return log::get("ov_client::zone"); }

using ascii::trim;

// Always yields at least one piece: an empty string gives one empty piece, and "a,,b" gives "a",
// "" and "b".
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    while (true) {
        const std::size_t cut = s.find(sep);
        out.push_back(s.substr(0, cut));
        if (cut == std::string_view::npos) return out;
        s.remove_prefix(cut + 1);
    }
}

template <class Int>
std::optional<Int> parse_int(std::string_view s) {
    // from_chars rejects a leading '+', so a single one is stripped here. "+-5" and "++5" stay
    // rejected.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    Int v{};
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed, so "12x" fails. A value outside Int sets an error code and
    // fails as well.
    if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// ---- the region table ----

struct RawRegion {
    std::uint32_t id = 0;
    std::optional<std::array<float, 4>> bounds;
    // False means the region's own list is ignored and it sees every region.
    bool byte_entries = false;
    std::vector<std::uint32_t> visible;  // every "visible" value of every list, in order
};

struct RawRegions {
    std::uint64_t region_count = 0;
    std::vector<RawRegion> regions;
};

using json::Json;

// Rejects negatives and fractions through the unsigned-number test, and values above 4294967295.
Result<std::uint32_t> read_u32(const Json& j, const char* what) {
    if (!j.is_number_unsigned() || j.get<std::uint64_t>() > UINT32_MAX)
        return fail(std::string("invalid value for `") + what + "`: expected u32");
    return static_cast<std::uint32_t>(j.get<std::uint64_t>());
}

/// The record's fields by name, or by position when written as an array.
Result<std::vector<const Json*>> record_fields(const Json& j, std::initializer_list<const char*> names,
                                               std::size_t required_prefix, const char* record) {
    std::vector<const Json*> out;
    if (j.is_object()) {
        for (const char* name : names) {
            auto it = j.find(name);
            out.push_back(it == j.end() ? nullptr : &*it);
        }
    } else if (j.is_array()) {
        if (j.size() > names.size()) return fail(std::string("invalid length for ") + record);
        for (std::size_t i = 0; i < names.size(); ++i) out.push_back(i < j.size() ? &j[i] : nullptr);
    } else {
        return fail(std::string("invalid type: expected struct ") + record);
    }
    (void)required_prefix;
    return out;
}

Result<RawRegion> read_region(const Json& j) {
    auto fields = record_fields(j, {"id", "bounds", "byte_entries", "visibility_lists"}, 4, "RawBspRegion");
    if (!fields) return fail(fields.error());
    const auto& f = fields.value();
    if (!f[0]) return fail("missing field `id`");
    if (!f[3]) return fail("missing field `visibility_lists`");
    RawRegion r;
    auto id = read_u32(*f[0], "id");
    if (!id) return fail(id.error());
    r.id = *id;
    // A null `bounds` is treated like an absent one, which gives no centre.
    if (f[1] && !f[1]->is_null()) {
        if (!f[1]->is_array() || f[1]->size() != 4) return fail("invalid value for `bounds`: expected 4 numbers");
        std::array<float, 4> b{};
        for (std::size_t i = 0; i < 4; ++i) {
            if (!(*f[1])[i].is_number()) return fail("invalid value for `bounds`: expected 4 numbers");
            // A number beyond the f32 range reads as infinite, which leaves the region without a
            // centre, as any non-finite bound does.
            b[i] = narrow_f32((*f[1])[i].get<double>()).value_or(std::numeric_limits<float>::infinity());
        }
        r.bounds = b;
    }
    // An absent `byte_entries` keeps the default of false, which means the all-region fallback.
    if (f[2]) {
        if (!f[2]->is_boolean()) return fail("invalid type for `byte_entries`: expected a boolean");
        r.byte_entries = f[2]->get<bool>();
    }
    if (!f[3]->is_array()) return fail("invalid type for `visibility_lists`: expected a sequence");
    // The values of every list are flattened into one vector in file order, and duplicates stay
    // until the lists are built.
    for (const Json& list : *f[3]) {
        auto lf = record_fields(list, {"visible"}, 1, "RawVisibilityList");
        if (!lf) return fail(lf.error());
        const Json* visible = lf.value()[0];
        if (!visible) return fail("missing field `visible`");
        if (!visible->is_array()) return fail("invalid type for `visible`: expected a sequence");
        for (const Json& v : *visible) {
            auto value = read_u32(v, "visible");
            if (!value) return fail(value.error());
            r.visible.push_back(*value);
        }
    }
    return r;
}

Result<RawRegions> read_regions(std::string_view text) {
    auto parsed = json::parse(text);
    if (!parsed) return fail(parsed.error());
    // A repeated key anywhere in the document rejects the whole table.
    if (parsed->duplicate_key) return fail("duplicate field `" + *parsed->duplicate_key + "`");
    auto fields = record_fields(parsed->value, {"region_count", "regions"}, 2, "RawBspRegions");
    if (!fields) return fail(fields.error());
    const auto& f = fields.value();
    if (!f[0]) return fail("missing field `region_count`");
    if (!f[1]) return fail("missing field `regions`");
    if (!f[0]->is_number_unsigned()) return fail("invalid value for `region_count`: expected an unsigned integer");
    RawRegions out;
    out.region_count = f[0]->get<std::uint64_t>();
    // The limit is checked before any region is read, so an oversized count costs no region
    // parsing.
    if (out.region_count > kMaxBspRegions)
        return fail("region_count " + std::to_string(out.region_count) + " exceeds the limit of " +
                    std::to_string(kMaxBspRegions));
    if (!f[1]->is_array()) return fail("invalid type for `regions`: expected a sequence");
    out.regions.reserve(f[1]->size());
    for (const Json& r : *f[1]) {
        auto region = read_region(r);
        if (!region) return fail(region.error());
        out.regions.push_back(std::move(region.value()));
    }
    return out;
}

// ---- the tree ----

enum class LineError { None, Split, Leaf };

// Exactly six fields make a split, such as "0,1,0,-5,1,2" for the plane y - 5 with children 1 and
// 2. Any other count makes a leaf: "7,Water;Zoneline,Absolute,12" marks region 7 as water and
// gives it an absolute zone line to zone 12.
LineError parse_node(std::string_view line, BspVisibility& bsp) {
    const auto fields = split(line, ',');
    if (fields.size() == 6) {
        BspNode::Split s;
        auto nx = parse_f32(fields[0]), ny = parse_f32(fields[1]), nz = parse_f32(fields[2]), d = parse_f32(fields[3]);
        auto front = parse_int<std::int32_t>(fields[4]), back = parse_int<std::int32_t>(fields[5]);
        if (!nx || !ny || !nz || !d || !front || !back) return LineError::Split;
        s.nx = *nx;
        s.ny = *ny;
        s.nz = *nz;
        s.d = *d;
        s.front = *front;
        s.back = *back;
        bsp.nodes.push_back({s});
        return LineError::None;
    }
    auto region = parse_int<std::uint32_t>(fields[0]);
    if (!region) return LineError::Leaf;
    bsp.nodes.push_back({BspNode::Leaf{*region}});
    if (fields.size() >= 2) {
        for (std::string_view tag : split(fields[1], ';')) {
            if (tag == "Water") {
                bsp.water_regions.insert(*region);
            } else if (tag == "Zoneline" && fields.size() >= 4) {
                if (fields[2] == "Absolute") {
                    auto zone = parse_int<std::uint16_t>(fields[3]);
                    // Zone 0 is ignored. insert_or_assign makes a later line for the same region
                    // replace an earlier zone line.
                    if (zone && *zone != 0)
                        bsp.zone_lines.insert_or_assign(*region, ZoneLine{ZoneLine::Absolute{*zone}});
                } else if (fields[2] == "Reference") {
                    auto number = parse_int<std::uint32_t>(fields[3]);
                    if (number) bsp.zone_lines.insert_or_assign(*region, ZoneLine{ZoneLine::Reference{*number}});
                }
            }
        }
    }
    return LineError::None;
}

std::optional<std::string> read_text(const std::filesystem::path& path, std::string* error) {
    auto bytes = gltf::read_file(path);
    if (!bytes) {
        *error = bytes.error();
        return std::nullopt;
    }
    std::string text(bytes->begin(), bytes->end());
    // The text is checked as UTF-8 before it is returned. `error` must point to a string, since
    // both failures write through it.
    if (!utf8::valid(*bytes)) {
        *error = "stream did not contain valid UTF-8";
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<std::uint32_t> BspVisibility::region_at(const std::array<float, 3>& p) const {
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return std::nullopt;
    const std::size_t count = nodes.size();
    // Walks from node 0. A point with side exactly 0 goes to the back child.
    std::int64_t at = 0;
    // Twice the node count bounds walks through trees with cycles.
    for (std::size_t visit = 0; visit <= 2 * count; ++visit) {
        // A negative or out-of-range child index ends the walk with nothing.
        if (at < 0 || static_cast<std::size_t>(at) >= count) return std::nullopt;
        const BspNode& n = nodes[static_cast<std::size_t>(at)];
        if (const auto* leaf = std::get_if<BspNode::Leaf>(&n.node)) {
            // A leaf naming a region above region_count has no visibility slot, so it gives
            // nothing.
            if (leaf->region >= set_of_region.size()) return std::nullopt;
            return leaf->region;
        }
        // At most 2·count + 1 nodes are visited, and a split met on the last visit ends the walk
        // with nothing.
        if (visit == 2 * count) return std::nullopt;
        const auto& s = std::get<BspNode::Split>(n.node);
        const float side = s.nx * p[0] + s.ny * p[1] + s.nz * p[2] + s.d;
        at = side > 0.0f ? s.front : s.back;
    }
    return std::nullopt;
}

std::optional<BspVisibility> parse_bsp_visibility(std::string_view tree_text, std::string_view regions_json,
                                                  const std::filesystem::path& tree_path,
                                                  const std::filesystem::path& regions_path) {
    // The region table is parsed before the tree, so a bad table stops the load before any tree
    // line is read.
    auto raw = read_regions(regions_json);
    if (!raw) {
        logger().warn("BSP/PVS disabled: cannot parse {}: {}", gltf::debug_quoted(regions_path.string()), raw.error());
        return std::nullopt;
    }

    BspVisibility bsp;
    for (std::string_view line : split(tree_text, '\n')) {
        line = trim(line);
        // Lines are trimmed first, so an indented '#' comment or a line of blanks is skipped too.
        if (line.empty() || line.front() == '#') continue;
        switch (parse_node(line, bsp)) {
            case LineError::None:
                break;
            case LineError::Split:
                logger().warn("BSP/PVS disabled: malformed split node in {}: {}",
                              gltf::debug_quoted(tree_path.string()), line);
                return std::nullopt;
            case LineError::Leaf:
                logger().warn("BSP/PVS disabled: malformed leaf node in {}: {}", gltf::debug_quoted(tree_path.string()),
                              line);
                return std::nullopt;
        }
    }
    // A tree with no nodes disables visibility silently, without a warning.
    if (bsp.nodes.empty()) return std::nullopt;

    // A centre is taken from the first three bounds only when all four are finite. A later record
    // with the same id overwrites it.
    for (const auto& r : raw->regions)
        if (r.bounds && std::all_of(r.bounds->begin(), r.bounds->end(), [](float v) { return std::isfinite(v); }))
            bsp.region_centres[r.id] = {(*r.bounds)[0], (*r.bounds)[1], (*r.bounds)[2]};

    const auto region_count = static_cast<std::uint32_t>(raw->region_count);
    bsp.sets.resize(2);
    bsp.sets[1].reserve(region_count);
    // The `i != 0` test stops a wraparound past 4294967295. A region_count of 3 gives the full
    // list {1, 2, 3}.
    for (std::uint32_t i = 1; i <= region_count && i != 0; ++i) bsp.sets[1].push_back(i);
    // Regions 0..region_count each get a slot, and every slot starts at 0, the empty list.
    bsp.set_of_region.assign(std::size_t(region_count) + 1, 0);
    std::size_t fallback = 0;
    // Every list is kept sorted and free of duplicates, and every list that holds all of
    // 1..region_count is the one shared full list: a table of many regions (or many records
    // for one region) never copies the full list per region. Only region 0 can hold 0 beside
    // the full list, so at most one copy of it is made.
    auto make_own = [&](std::uint32_t id) -> std::vector<std::uint32_t>& {
        std::uint32_t& slot = bsp.set_of_region[id];
        if (slot < 2) {
            std::vector<std::uint32_t> copy = bsp.sets[slot];
            bsp.sets.push_back(std::move(copy));
            slot = static_cast<std::uint32_t>(bsp.sets.size() - 1);
        }
        return bsp.sets[slot];
    };
    auto share_if_full = [&](std::uint32_t id) {
        std::uint32_t& slot = bsp.set_of_region[id];
        // The emptied vector stays in `sets`, but its region now points to the shared slot 1.
        if (slot >= 2 && bsp.sets[slot] == bsp.sets[1]) {
            bsp.sets[slot] = {};
            slot = 1;
        }
    };
    for (const auto& r : raw->regions) {
        // Records for ids above region_count are skipped, since they have no slot.
        if (r.id > region_count) continue;
        std::uint32_t& slot = bsp.set_of_region[r.id];
        if (!r.byte_entries) {
            ++fallback;
            if (slot < 2) {
                slot = 1;
            } else {
                auto& list = bsp.sets[slot];
                // Merging the full list into an own list makes it full, unless it holds 0. Region
                // 0 keeps {0, 1..n} as its own list.
                list.insert(list.end(), bsp.sets[1].begin(), bsp.sets[1].end());
                std::sort(list.begin(), list.end());
                list.erase(std::unique(list.begin(), list.end()), list.end());
                share_if_full(r.id);
            }
            continue;
        }
        // Region 0 is not skipped, since the full list lacks 0 and region 0 always adds itself.
        if (slot == 1 && r.id != 0) continue;  // the full list already holds every valid entry
        auto& list = make_own(r.id);
        for (std::uint32_t v : r.visible)
            if (v != 0 && v <= region_count) list.push_back(v);
        list.push_back(r.id);
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
        share_if_full(r.id);
    }

    logger().info("BSP/PVS: loaded {} tree nodes and {} regions", bsp.nodes.size(), raw->region_count);
    if (fallback != 0)
        logger().info("BSP/PVS: {} WORD-encoded visibility regions use conservative all-region fallback", fallback);
    return bsp;
}

std::optional<BspVisibility> load_bsp_visibility(const std::filesystem::path& dir) {
    const std::filesystem::path tree_path = dir / "bsp_tree.txt";
    const std::filesystem::path regions_path = dir / "bsp_regions.json";
    std::string error;
    auto tree = read_text(tree_path, &error);
    if (!tree) {
        // A missing or unreadable tree file logs only at debug level, while an unreadable region
        // file warns.
        logger().debug("BSP/PVS disabled: cannot read {}: {}", gltf::debug_quoted(tree_path.string()), error);
        return std::nullopt;
    }
    auto regions = gltf::read_file(regions_path);
    if (!regions) {
        logger().warn("BSP/PVS disabled: cannot parse {}: {}", gltf::debug_quoted(regions_path.string()),
                      regions.error());
        return std::nullopt;
    }
    return parse_bsp_visibility(*tree,
                                std::string_view(reinterpret_cast<const char*>(regions->data()), regions->size()),
                                tree_path, regions_path);
}

}  // namespace ov::zone
