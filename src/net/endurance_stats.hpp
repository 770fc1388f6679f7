// Endurance: the per-item statistics the maximum-endurance rule needs, read from an item's
// serialized body fields when the item is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ov::endurance {

struct ItemStats {
    std::int32_t strength = 0;           ///< body field 21
    std::int32_t stamina = 0;            ///< 22
    std::int32_t dexterity = 0;          ///< 24
    std::int32_t agility = 0;            ///< 23
    std::int32_t endurance = 0;          ///< 111: endurance bonus
    std::uint32_t weight = 0;            ///< 5: tenths
    std::uint32_t weight_reduction = 0;  ///< 99: percent

    static constexpr std::size_t kMinFields = 112;

    /// Nothing unless the body has at least 112 fields and all seven read cleanly.
    static std::optional<ItemStats> parse(std::span<const std::string_view> fields);

    bool operator==(const ItemStats&) const = default;
};

}  // namespace ov::endurance
