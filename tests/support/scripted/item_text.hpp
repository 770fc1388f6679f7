// The serialized item text the scripted zone features send (the form the client's item decoder
// reads): one item of its own, or one the player holds with a container's contents inside, and
// the item message (0x3397) that carries it for a purpose. Also an item read from a feature's
// scenario keys.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "common/bytes.hpp"
#include "net/inventory_item.hpp"

namespace ov::test {

inline constexpr std::uint16_t kItemMessageOpcode = 0x3397;
inline constexpr std::uint32_t kReceivedItem = 103;  ///< the item message's purpose for an item the player receives

/// Header fields the text carries besides the item's own.
struct ItemHeader {
    std::int64_t price = 0;                ///< header field 3: a merchant's unit price in copper
    std::optional<std::int32_t> in_stock;  ///< header field 4: a merchant's quantity (-1 unlimited)
};

/// The text of an item without contents (no container nesting), its slot in header field 2, its
/// further fields (statistics, click effect ...) and its book.
std::string item_text(const net::InvItem& item, const ItemHeader& header = {});

/// The item message: u32 purpose, then the item's text and a NUL.
Bytes item_message(std::uint32_t purpose, const net::InvItem& item, const ItemHeader& header = {});

/// The text of the item the player holds in `slot` (which must hold one), a container's contents
/// nested inside.
std::string held_item_text(const net::ItemMap& items, std::uint32_t slot);

/// The item message of the item the player holds in `slot`, for a purpose.
Bytes held_item_message(std::uint32_t purpose, const net::ItemMap& items, std::uint32_t slot);

/// An item of a scenario document: {"id": 1001, "name": "...", "icon": 592, "count": 1,
/// "stack": 20, "no_drop": false, "size": 1}; none without an id or a name. Its slot is `slot`.
std::optional<net::InvItem> scenario_item(const nlohmann::ordered_json& j, std::uint32_t slot);

/// A u32 member of a JSON object, or `fallback`.
std::uint32_t json_u32(const nlohmann::ordered_json& j, const char* key, std::uint32_t fallback);

}  // namespace ov::test
