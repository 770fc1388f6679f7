// Breath: the per-item statistics the air supply needs, read from an item's serialized body
// fields when the item is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ov::breath {

struct ItemStats {
    std::int32_t stamina = 0;             ///< body field 22
    std::uint32_t required_level = 0;     ///< 40
    std::uint32_t recommended_level = 0;  ///< 45
    std::uint32_t item_type = 0;          ///< 56: 14 food, 15 drink
    std::int32_t worn_effect = 0;         ///< 144: spell id
    std::uint32_t worn_effect_type = 0;   ///< 145: 2 is a worn effect that applies
    std::uint32_t worn_effect_level = 0;  ///< 147

    static constexpr std::size_t kMinFields = 148;

    /// Nothing unless the body has at least 148 fields and all seven read cleanly.
    static std::optional<ItemStats> parse(std::span<const std::string_view> fields);

    bool operator==(const ItemStats&) const = default;
};

}  // namespace ov::breath
