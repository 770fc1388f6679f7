/*
 * Stores item batches by slot and keeps the cursor item apart from the slot map. Queued batches go
 * onto the cursor once it is free. reveal_cursor_queue goes through receive, so a queued batch
 * clears its container's contents just as a direct one does.
 */
#include "game/inventory.hpp"

#include "common/log.hpp"

namespace ov::inventory {

void clear_contents(Items& items, std::uint32_t container_slot) {
    // When net::bag_slot yields no content slot the loop stops, which is how a slot without
    // contents clears nothing.
    for (std::uint8_t i = 0; i < 10; ++i) {
        auto slot = net::bag_slot(container_slot, i);
        if (!slot) return;
        items.erase(*slot);
    }
}

void State::receive(Batch batch) {
    if (batch.empty()) return;
    // Only the first item's slot is looked at: the items that follow are its new contents.
    clear_contents(items, batch.front().slot);
    for (auto& item : batch) {
        if (item.slot == kCursorSlot) {
            cursor = std::move(item);
        } else {
            const std::uint32_t slot = item.slot;
            items.insert_or_assign(slot, std::move(item));
        }
    }
}

bool State::queue_for_cursor(Batch batch) {
    if (batch.empty()) return false;
    if (cursor_queue.size() >= kMaxCursorBatches) {
        log::get("ov_client")
            .warn("cursor queue full ({} batches): {} items dropped", cursor_queue.size(), batch.size());
        return false;
    }
    cursor_queue.push_back(std::move(batch));
    return true;
}

void State::reveal_cursor_queue() {
    // An occupied cursor keeps the queue waiting; the removal handler calls this after the cursor
    // item goes.
    if (cursor || cursor_queue.empty()) return;
    Batch next = std::move(cursor_queue.front());
    cursor_queue.pop_front();
    receive(std::move(next));
}

net::InvItem* State::find(std::uint32_t slot) {
    if (slot == kCursorSlot) return cursor ? &*cursor : nullptr;
    auto it = items.find(slot);
    return it == items.end() ? nullptr : &it->second;
}

// The const overload reuses the non-const lookup, which changes nothing.
const net::InvItem* State::find(std::uint32_t slot) const { return const_cast<State*>(this)->find(slot); }

}  // namespace ov::inventory
