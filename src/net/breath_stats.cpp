/*
 * Pulls the seven statistics breath needs out of an item's decimal body fields. The result is all
 * or nothing.
 */
#include "net/breath_stats.hpp"

#include "common/decimal.hpp"

namespace ov::breath {

std::optional<ItemStats> ItemStats::parse(std::span<const std::string_view> fields) {
    // The highest index read is 147, so 148 fields is the minimum. A single field that fails to
    // parse as its type rejects the whole item.
    if (fields.size() < kMinFields) return std::nullopt;
    auto stamina = parse_decimal<std::int32_t>(fields[22]);
    auto required = parse_decimal<std::uint32_t>(fields[40]);
    auto recommended = parse_decimal<std::uint32_t>(fields[45]);
    auto type = parse_decimal<std::uint32_t>(fields[56]);
    auto worn = parse_decimal<std::int32_t>(fields[144]);
    auto worn_type = parse_decimal<std::uint32_t>(fields[145]);
    auto worn_level = parse_decimal<std::uint32_t>(fields[147]);
    if (!stamina || !required || !recommended || !type || !worn || !worn_type || !worn_level) return std::nullopt;
    return ItemStats{*stamina, *required, *recommended, *type, *worn, *worn_type, *worn_level};
}

}  // namespace ov::breath
