/*
 * Applies item events to the inventory and to the sessions that receive items. Zone entry rebuilds
 * the slot map and cursor and records worn materials. A removal takes one charge or stack unit, or
 * drops the item with its contents. Item messages are routed by purpose.
 */
#include "game/inventory_events.hpp"

#include "common/log.hpp"

namespace ov::inventory {
namespace {

spdlog::logger& logger() { return log::get("ov_client"); }

}  // namespace

// Only these seven equipment slots map to an appearance slot; for example, slot 17 maps to 1 and
// slot 5 yields none.
std::optional<std::size_t> appearance_slot(std::uint32_t equipment_slot) {
    switch (equipment_slot) {
        case 2:
            return 0;  // head
        case 17:
            return 1;  // chest
        case 7:
            return 2;  // arms
        case 9:
            return 3;  // wrist
        case 12:
            return 4;  // hands
        case 18:
            return 5;  // legs
        case 19:
            return 6;  // feet
        default:
            return std::nullopt;
    }
}

bool apply(State& inventory, std::array<std::uint32_t, 9>& worn_materials, const connect::Event::CharInventory& e) {
    // The count is logged with the carried light by the caller, which knows the light table.
    bool worn_changed = false;
    // Materials are compared before they are overwritten, so worn_changed reports a real change. A
    // slot missing from the event keeps its old material.
    for (const net::InvItem& item : e.items) {
        auto at = appearance_slot(item.slot);
        if (!at) continue;
        // Body field 57 carries the item's appearance material.
        if (worn_materials[*at] != item.body57) worn_changed = true;
        worn_materials[*at] = item.body57;
    }
    inventory.items.clear();
    // When a slot appears twice, the later item wins.
    for (const net::InvItem& item : e.items) inventory.items.insert_or_assign(item.slot, item);
    inventory.received = true;
    // The cursor item is taken out of the map so it lives only in `cursor`. Queued batches are
    // dropped along with the old state.
    if (auto cursor = inventory.items.extract(kCursorSlot)) {
        inventory.cursor = std::move(cursor.mapped());
    } else {
        inventory.cursor.reset();
    }
    inventory.cursor_queue.clear();
    return worn_changed;
}

void apply(State& inventory, const connect::Event::ItemRemoved& e) {
    // The connection marks the echo of a move to nowhere as `deleted` and the use of one charge
    // as `consumed`; neither is a deletion of the item.
    const bool moved = e.deleted;
    const bool charge = e.consumed;
    net::InvItem* item = inventory.find(e.slot);
    // A charge use lowers a positive count and keeps the item. A stack of two or more loses one,
    // for example 5 to 4. A single item, a missing slot or a moved echo empties the slot.
    if (item && !moved) {
        if (charge) {
            if (item->count > 0) --item->count;
            return;  // an item without charges stays
        }
        if (item->stackable && item->count >= 2) {
            --item->count;
            return;
        }
    }
    if (e.slot == kCursorSlot) {
        inventory.cursor.reset();
    } else {
        inventory.items.erase(e.slot);
    }
    // The container's contents go too. A freed cursor then takes the next queued batch.
    clear_contents(inventory.items, e.slot);
    if (e.slot == kCursorSlot) inventory.reveal_cursor_queue();
}

void apply(State& inventory, merchant::MerchantSession& merchant, trade::State& trade, loot::State& loot,
           crafting::WorldState& container, const connect::Event::ItemPacket& e) {
    const net::ItemPacketHeader& h = e.header;
    switch (h.purpose) {
        case kMerchantStock:
            merchant.stock(h.slot, h.item_id, h.header3);
            merchant.stock_details(h.slot, e.items.empty() ? nullptr : &e.items.front());
            return;
        case kPartnerTradeItem:
            if (!trade.session_open || !trade.partner) return;
            for (const net::InvItem& item : e.items) {
                if (trade.offer.item(item)) logger().info("partner trade item: slot={} item={}", h.slot, h.item_id);
            }
            return;
        case kCorpseItem:
            if (loot.session != 0) loot.announce(loot::LootItem{h.slot, h.item_id});
            return;
        case kReceivedItem:
        case kSummonedItem:
            // A pending loot that asked for this item is marked arrived before finish_pending
            // runs.
            if (loot.pending.stage == loot::Stage::Requested && h.item_id == loot.pending.item) {
                loot.pending.stage = loot::Stage::Arrived;
            }
            loot.finish_pending();
            // A summoned batch arriving while the cursor is taken waits in the queue rather than
            // replacing the cursor item.
            if (h.purpose == kSummonedItem && inventory.cursor) {
                inventory.queue_for_cursor(e.items);
            } else {
                inventory.receive(e.items);
            }
            return;
        case kMovedItem:
            inventory.receive(e.items);
            return;
        case kWorldContainerItem:
            // Items arriving after a close request are dropped; crafting::world_item decides which
            // items get a slot.
            if (!container.open || container.close_requested) return;
            for (const net::InvItem& item : e.items) {
                if (auto placed = crafting::world_item(item)) {
                    const std::uint32_t slot = placed->slot;
                    inventory.items.insert_or_assign(slot, std::move(*placed));
                }
            }
            return;
        default:
            return;
    }
}

}  // namespace ov::inventory
