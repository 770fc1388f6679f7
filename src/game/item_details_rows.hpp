// The rows of the Item Details view: one carried item's base values as label and value texts,
// exactly as the server serialized them (never the character's totals). Missing or malformed
// fields show as "Unavailable" (or "?"), fields of 0 are left out, and the slot, class and race
// masks are spelled out by name.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/inventory_item.hpp"

namespace ov::item_details {

/// A label and its value.
using Row = std::pair<std::string, std::string>;

/// A spell's name by id, or nothing when the game data does not know it.
using SpellName = std::function<std::optional<std::string>(std::uint32_t)>;

/// The 22 worn slots, the 16 classes and the 16 races, by mask bit.
extern const std::array<std::string_view, 22> kSlotNames;
extern const std::array<std::string_view, 16> kClassCodes;
extern const std::array<std::string_view, 16> kRaceCodes;

/// The names of the set bits that have one, in bit order, then "Unknown bits 0x.." for the rest,
/// joined by spaces; "None" for 0, "Unavailable" without a value.
std::string mask(std::optional<std::uint32_t> value, std::span<const std::string_view> names);
/// "Tiny" .. "Giant" for 0..4, "Size {}" beyond; "Unavailable" without a value.
std::string size(std::optional<std::uint32_t> value);

/// The item's rows in the view's order: the item id first, then (with server details) flags,
/// slots, classes, races, weight and size, statistics, combat values, count, container, spell
/// effects and click timing.
std::vector<Row> rows(const net::InvItem& item, const SpellName& spell_name);

}  // namespace ov::item_details
