// BSP regions of a zone: the tree that locates a point in a region, the potentially visible
// set of each region, water regions, zone lines and region centres. Read from
// "bsp_tree.txt" and "bsp_regions.json" beside a zone's glTF file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace ov::zone {

/// The zone line of a BSP region: a zone given directly, or one of the server's zone points.
struct ZoneLine {
    struct Absolute {
        std::uint16_t zone_id = 0;
        bool operator==(const Absolute&) const = default;
    };
    struct Reference {
        std::uint32_t number = 0;  ///< number of one of the server's zone points
        bool operator==(const Reference&) const = default;
    };
    std::variant<Absolute, Reference> line;

    /// The zone the line leads to. `points` is the server's zone point list of the current
    /// zone (items with `number` and `zone_id`); a reference resolves to the first point with
    /// its number, and to nothing when there is none.
    template <class ZonePoints>
    std::optional<std::uint16_t> target(const ZonePoints& points) const {
        if (const auto* a = std::get_if<Absolute>(&line)) return a->zone_id;
        const auto number = std::get<Reference>(line).number;
        for (const auto& p : points)
            if (p.number == number) return p.zone_id;
        return std::nullopt;
    }

    bool operator==(const ZoneLine&) const = default;
};

/// One node of the tree: a split plane with two children, or a leaf naming a region.
struct BspNode {
    struct Split {
        float nx = 0, ny = 0, nz = 0, d = 0;  ///< front when nx*x + ny*y + nz*z + d > 0
        std::int32_t front = -1, back = -1;   ///< child node numbers; outside the tree = no region
    };
    struct Leaf {
        std::uint32_t region = 0;
    };
    std::variant<Split, Leaf> node;
};

struct BspVisibility {
    std::vector<BspNode> nodes;  ///< in node-number order; node 0 is the root
    std::unordered_map<std::uint32_t, ZoneLine> zone_lines;
    std::unordered_set<std::uint32_t> water_regions;
    std::unordered_map<std::uint32_t, std::array<float, 3>> region_centres;

    /// Number of visible lists: region_count + 1, one per region id 0..region_count.
    std::size_t region_slots() const { return set_of_region.size(); }
    /// The visible list of a region id below region_slots() (empty for regions the table
    /// does not describe), sorted when built from exact region ids.
    std::span<const std::uint32_t> visible_set(std::uint32_t region) const {
        if (region >= set_of_region.size()) return {};
        return sets[set_of_region[region]];
    }

    /// The region containing a point, walking the tree: nothing for a non-finite point, a
    /// walk that leaves the tree or runs in a cycle, or a region beyond region_count.
    std::optional<std::uint32_t> region_at(const std::array<float, 3>& point) const;

    // Visible lists are stored once each: sets[0] is the empty list and sets[1] the full list
    // 1..region_count that every region without exact entries shares; set_of_region maps a
    // region id to its list.
    std::vector<std::vector<std::uint32_t>> sets;
    std::vector<std::uint32_t> set_of_region;
};

/// Largest "region_count" accepted; a larger table disables the BSP data.
inline constexpr std::uint64_t kMaxBspRegions = 1'000'000;

/// Reads "bsp_tree.txt" and "bsp_regions.json" in `dir`. Nothing when either is missing or
/// malformed (logged on ov_client::zone) or when the tree has no node.
std::optional<BspVisibility> load_bsp_visibility(const std::filesystem::path& dir);

/// Parses both files' contents; `tree_path` and `regions_path` only name them in log lines.
std::optional<BspVisibility> parse_bsp_visibility(std::string_view tree_text, std::string_view regions_json,
                                                  const std::filesystem::path& tree_path,
                                                  const std::filesystem::path& regions_path);

}  // namespace ov::zone
