/*
 * Keeps the loot list and settles the one pending loot request. echo matches the server's answer
 * to the request, announce bounds the list, and finish_pending removes the slot only once the
 * request is both accepted and arrived.
 */
#include "game/loot.hpp"

#include <algorithm>

#include "common/log.hpp"

namespace ov::loot {

Echo PendingLoot::echo(std::uint32_t corpse_id, std::uint32_t looter_id, std::uint16_t slot_asked,
                       std::int32_t status) {
    if (corpse_id != corpse || looter_id != looter || slot_asked != slot) return Echo::NotThisRequest;
    accepted = status >= 0;
    return accepted ? Echo::Accepted : Echo::Refused;
}

bool State::announce(LootItem item) {
    if (list.size() >= kMaxLootEntries) {
        log::get("ov_client").warn("loot list full ({} items): slot {} dropped", list.size(), item.slot);
        return false;
    }
    list.push_back(item);
    return true;
}

void State::finish_pending() {
    if (pending.stage != Stage::Arrived || !pending.accepted) return;
    // Removes every entry with that slot, not just the first.
    std::erase_if(list, [&](const LootItem& e) { return e.slot == pending.slot; });
    pending.stage = Stage::Idle;
}

void State::end() {
    session = 0;
    list.clear();
    pending.stage = Stage::Idle;
}

}  // namespace ov::loot
