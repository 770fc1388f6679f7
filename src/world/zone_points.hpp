// The client's own zone-line triggers for zones whose terrain has no BSP data: circles on the
// ground per zone, each leading to a zone id, read once at start-up from "zone_points.json" in
// the asset folder. When the file gives nothing usable, a small built-in set of routes takes its
// place. The server's zone point list (arrival points, targets of indexed BSP zone lines) is a
// different thing and is never merged into this table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ov::zone_points {

/// One departure trigger: a circle of `radius` around (x, y) on the ground (game axes).
struct ZonePoint {
    float x = 0.0f;
    float y = 0.0f;
    float radius = 0.0f;
    std::uint16_t zone_id = 0;
    bool operator==(const ZonePoint&) const = default;
};

/// Zone short name (as written in the file) to its points in file order.
using Table = std::map<std::string, std::vector<ZonePoint>, std::less<>>;

/// Radius of every point read from the file.
inline constexpr float kFileRadius = 40.0f;
/// The file is a small table; a larger one is treated as unusable.
inline constexpr std::uint64_t kMaxFileBytes = 16u << 20;

/// What a text gives: the table (absent for malformed JSON or a bad entry anywhere) and the
/// number of entries skipped for a target outside 1..65535.
struct Parsed {
    std::optional<Table> table;
    std::size_t skipped = 0;
};
Parsed parse(std::string_view text);

/// The routes used when the file gives an empty table.
Table built_in();

/// Reads "zone_points.json" in `asset_dir`. Never fails: a missing, unreadable, malformed or
/// empty file gives the built-in routes with one fixed warning, "zone_points.json missing —
/// using hardcoded core routes", whatever the cause; a parsed file is logged with its zone and
/// skipped-entry counts.
Table load_zone_points(const std::filesystem::path& asset_dir);

/// The zone id of the first point of `zone` whose circle holds (x, y); nothing when the zone has
/// no entry or no point is in range. Heights play no part.
std::optional<std::uint16_t> target_at(const Table& table, std::string_view zone, float x, float y);

}  // namespace ov::zone_points
