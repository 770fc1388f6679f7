// The player's items as the server describes them: one net::InvItem per occupied slot, the item
// held on the cursor, and the batches of items waiting to go onto the cursor while it is taken.
// The server events that change items are in inventory_events.hpp; the item actions call
// `receive` and `reveal_cursor_queue` here.
//
// Slot numbers: 0..21 worn, 22..29 general, 30 the cursor; a container in 22..29, 30,
// 2000..2015 or 2500..2501 holds ten content slots (net::bag_slot); 3000..3007 and 3031..3110
// the player's own trade offer; 4000..4009 the open world container.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "net/inventory_item.hpp"

namespace ov::inventory {

/// Every item the player has by slot, except the cursor item. Ordered so that an inspection
/// answer and a log read the slots in order.
using Items = net::ItemMap;
using Batch = std::vector<net::InvItem>;

inline constexpr std::uint32_t kCursorSlot = net::kCursorSlot;

/// The server can summon items faster than the player puts them down; a queue beyond this many
/// batches only grows memory, so later batches are dropped (and logged).
inline constexpr std::size_t kMaxCursorBatches = 100;

/// Removes the ten content slots of a container slot; any other slot has none to clear.
void clear_contents(Items& items, std::uint32_t container_slot);

struct State {
    Items items;
    std::optional<net::InvItem> cursor;  ///< the item on the cursor (slot 30)
    std::deque<Batch> cursor_queue;      ///< batches waiting while the cursor is occupied, oldest first
    bool received = false;               ///< the full inventory of this zone entry has arrived

    /// Stores a batch: the contents of the first item's container slot are cleared (the batch
    /// carries the new contents), then a slot-30 item becomes the cursor item and every other
    /// item replaces what its slot held. An empty batch changes nothing.
    void receive(Batch batch);
    /// Puts a batch at the back of the cursor queue; false (and a log line) when the queue is
    /// full or the batch is empty.
    bool queue_for_cursor(Batch batch);
    /// When the cursor is empty, the oldest queued batch is stored with `receive`.
    void reveal_cursor_queue();
    /// The item in a slot, the cursor item for slot 30; nullptr when the slot is empty.
    net::InvItem* find(std::uint32_t slot);
    const net::InvItem* find(std::uint32_t slot) const;
};

}  // namespace ov::inventory
