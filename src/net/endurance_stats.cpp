/*
 * Reads seven item statistics (strength, stamina, agility, dexterity, endurance bonus, weight and
 * weight reduction) from fixed indexes of an item's text body fields into ItemStats.
 */
#include "net/endurance_stats.hpp"

#include "common/decimal.hpp"

namespace ov::endurance {

std::optional<ItemStats> ItemStats::parse(std::span<const std::string_view> fields) {
    // kMinFields of 112 guarantees that index 111, the highest one read, exists.
    if (fields.size() < kMinFields) return std::nullopt;
    auto strength = parse_decimal<std::int32_t>(fields[21]);
    auto stamina = parse_decimal<std::int32_t>(fields[22]);
    auto dexterity = parse_decimal<std::int32_t>(fields[24]);
    auto agility = parse_decimal<std::int32_t>(fields[23]);
    auto bonus = parse_decimal<std::int32_t>(fields[111]);
    auto weight = parse_decimal<std::uint32_t>(fields[5]);
    auto reduction = parse_decimal<std::uint32_t>(fields[99]);
    // One field that fails to parse voids the whole result; there are no partial stats.
    if (!strength || !stamina || !dexterity || !agility || !bonus || !weight || !reduction) return std::nullopt;
    return ItemStats{*strength, *stamina, *dexterity, *agility, *bonus, *weight, *reduction};
}

}  // namespace ov::endurance
