// Serialized item text: the server describes every item instance as a '|'-separated line,
// with a container's contents nested inside its own text, and this module turns it into
// net::InvItem records keyed by slot number.
//
// Layout of one item at nesting depth d (0 for an item of its own):
//   Q(d) when d > 0 | 11 header fields, each followed by '|' | B(d) body fields joined by '|' B(d)
//   | 10 sub-slots, each '|' then nothing or an item at depth d + 1 | Q(d) when d > 0
// where Q(d) is max(d - 1, 0) backslashes and a double quote, and B(d) = Q(d + 1).
//
// Slot numbers: 0..21 worn, 22..29 general, 30 cursor, 2000..2015 bank, 2500..2501 shared
// bank. The ten sub-slots of a container in those slots have derived numbers (bag_slot).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/book_reference.hpp"
#include "net/breath_stats.hpp"
#include "net/endurance_stats.hpp"
#include "net/item_details_fields.hpp"

namespace ov::net {

inline constexpr std::uint32_t kCursorSlot = 30;

struct InvItem {
    std::string name;  ///< body field 1
    std::optional<book::Reference> book;
    std::optional<item_details::Details> details;  ///< always filled by the decoder
    std::optional<breath::ItemStats> breath;
    std::optional<endurance::ItemStats> endurance;
    std::optional<std::int32_t> header4;   ///< header field 4 when a valid i32
    std::optional<std::uint32_t> body154;  ///< body field 154 unless 0, 0xffff or 0xffffffff
    std::uint32_t slot = 0;                ///< header field 2, or the container's derived slot
    std::uint32_t item_id = 0;             ///< body field 4, never 0
    std::uint32_t icon = 0;                ///< body field 11
    std::uint32_t body57 = 0;
    std::int32_t count = 0;                ///< stack count when stackable, else charges
    std::uint32_t stack_size = 1;          ///< body field 131 when at least 2
    std::optional<std::uint8_t> bag_type;  ///< body field 96 when below 256
    bool droppable = false;                ///< body field 7 nonzero
    bool stackable = false;                ///< body field 133 nonzero
    std::uint8_t item_class = 0;           ///< body field 0: 0 ordinary, 1 container
    std::uint8_t light = 0;                ///< body field 43 when below 256
    std::uint8_t bag_slots = 0;            ///< body field 97, at most 10
    std::uint8_t bag_size = 0;             ///< body field 98, at most 255
    std::uint8_t size = 0;                 ///< body field 8, at most 255

    bool operator==(const InvItem&) const = default;
};

/// Items nest at most this deep, which bounds the decoder's recursion.
inline constexpr unsigned kMaxItemDepth = 4;

struct DecodedItem {
    std::vector<InvItem> items;  ///< the item itself first, then the kept contents
    std::string_view rest;       ///< the text after the item
};

/// One item text at `depth` (0..4). `forced_slot` replaces header field 2 (contents of
/// containers). Nothing when the text is malformed; a malformed content rejects its container.
std::optional<DecodedItem> decode_inventory_item(std::string_view text, unsigned depth,
                                                 std::optional<std::uint32_t> forced_slot);

/// A piece of the inventory message longer than this is skipped unread.
inline constexpr std::size_t kMaxItemText = 0x80000;

/// The full inventory (0x5394) and the item list of an item message: NUL-separated item
/// texts. A malformed piece is skipped with a warning; the good ones are kept in order.
std::vector<InvItem> parse_char_inventory(std::span<const std::uint8_t> payload);

/// The header numbers of an item message (0x3397).
struct ItemPacketHeader {
    std::uint32_t purpose = 0;  ///< u32 at 0: merchant stock, trade, loot, inventory, world container
    std::uint32_t slot = 0;     ///< header field 2
    std::uint32_t item_id = 0;  ///< body field 4
    std::uint32_t header0 = 0;  ///< header field 0 (0 when not a number)
    std::int64_t header3 = 0;   ///< header field 3 (0 when absent or not a number)
    bool operator==(const ItemPacketHeader&) const = default;
};

std::optional<ItemPacketHeader> parse_item_packet(std::span<const std::uint8_t> payload);

/// The derived slot of sub-slot `index` (0..9) of a container in `slot`, or nothing when the
/// slot cannot hold contents or the index is out of range.
std::optional<std::uint32_t> bag_slot(std::uint32_t slot, std::uint8_t index);

/// The game state's items by slot number (inventory, bank, trade, containers), in slot order.
using ItemMap = std::map<std::uint32_t, InvItem>;

/// Moves the contents of container slot a to b's content slots and b's to a's, rewriting each
/// moved item's slot. Contents moved to a slot that cannot hold them are dropped.
void swap_bag_contents(ItemMap& items, std::uint32_t a, std::uint32_t b);

}  // namespace ov::net
