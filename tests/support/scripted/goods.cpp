/*
 * Decides where items the player receives go in the pack map, and applies that. place works on a
 * copy: it tops up matching carried stacks, then asks free_slot for empty general slots or
 * container places until the count is used up. It writes the copy back only when everything
 * fitted. fits runs place on a scratch copy, while give runs it on the zone's goods and sends an
 * item message for each changed slot. The coin helpers convert between the four coin counts and
 * copper.
 */
#include "support/scripted/goods.hpp"

#include <algorithm>
#include <limits>

#include "common/bytes.hpp"
#include "support/scripted/item_text.hpp"
#include "support/scripted/zone_wire.hpp"

namespace ov::test {

std::optional<std::uint32_t> free_slot(const net::ItemMap& items, const net::InvItem& item) {
    constexpr std::uint32_t kFirstGeneral = 22, kLastGeneral = 29;
    for (std::uint32_t slot = kFirstGeneral; slot <= kLastGeneral; ++slot)
        if (!items.contains(slot)) return slot;
    // Reaching here means every general slot is taken, so a container has nowhere left to go.
    if (item.item_class == 1) return std::nullopt;
    for (std::uint32_t slot = kFirstGeneral; slot <= kLastGeneral; ++slot) {
        // at() cannot throw here: the first loop returned unless every general slot 22..29 is
        // occupied.
        const net::InvItem& bag = items.at(slot);
        if (bag.item_class != 1 || bag.bag_size < item.size) continue;
        for (std::uint8_t index = 0; index < bag.bag_slots; ++index)
            if (const auto inside = net::bag_slot(slot, index); inside && !items.contains(*inside)) return inside;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint32_t>> place(net::ItemMap& items, net::InvItem item) {
    net::ItemMap after = items;
    std::vector<std::uint32_t> changed;
    const bool stacks = item.stackable && item.stack_size > 1;
    // A non-stackable item always takes one place; a stackable count below 1 is treated as one.
    std::int64_t left = stacks ? std::max(item.count, 1) : 1;
    if (stacks)
        for (auto& [slot, held] : after) {
            const bool carried = (slot >= 22 && slot <= 29) || (slot >= 251 && slot <= 330);
            if (left == 0 || !carried || !held.stackable || held.item_id != item.item_id) continue;
            // Room left in this stack: stack size 20 holding 15 gives 5, so with 12 left, 5 join
            // and 7 remain.
            const std::int64_t room = std::int64_t{held.stack_size} - std::max(held.count, 0);
            if (room <= 0) continue;
            const std::int64_t joined = std::min(room, left);
            held.count = static_cast<std::int32_t>(std::max(held.count, 0) + joined);
            left -= joined;
            changed.push_back(slot);
        }
    while (left > 0) {
        const auto slot = free_slot(after, item);
        if (!slot) return std::nullopt;
        net::InvItem part = item;
        part.slot = *slot;
        if (stacks) {
            // Each new place takes at most a full stack: 45 left with stack size 20 gives parts of
            // 20, 20 and 5.
            part.count = static_cast<std::int32_t>(std::min<std::int64_t>(left, item.stack_size));
            left -= part.count;
        } else {
            left = 0;
        }
        after.insert_or_assign(*slot, std::move(part));
        changed.push_back(*slot);
    }
    // The commit happens only now, so any earlier nullopt return leaves the caller's map
    // untouched.
    items = std::move(after);
    return changed;
}

bool fits(const net::ItemMap& pack, const std::vector<net::InvItem>& items) {
    // Each item goes into the same copy, so later items see the room that earlier ones took.
    net::ItemMap after = pack;
    for (const net::InvItem& item : items)
        if (!place(after, item)) return false;
    return true;
}

bool give(const ZoneContext& zone, net::InvItem item) {
    const auto changed = place(zone.goods.items, std::move(item));
    if (!changed) return false;
    for (const std::uint32_t slot : *changed)
        zone.send(kItemMessageOpcode, held_item_message(kReceivedItem, zone.goods.items, slot));
    return true;
}

void take_away(net::ItemMap& items, std::uint32_t slot) {
    items.erase(slot);
    // Also erases whatever bag_slot maps for the ten places of this slot, so a container leaves
    // with its contents.
    for (std::uint8_t index = 0; index < 10; ++index)
        if (const auto inside = net::bag_slot(slot, index)) items.erase(*inside);
}

void send_purse(const ZoneContext& zone) {
    ByteWriter w;
    for (const std::uint32_t count : zone.goods.purse) w.u32(count);
    zone.send(kMoneyUpdateOpcode, w.take());
}

void tell_player(const ZoneContext& zone, const std::string& line) {
    zone.send(kEmoteOpcode, ByteWriter().u32(0).c_string(line).take());
}

std::uint64_t copper(const Coins& c) {
    // Platinum, gold, silver and copper weigh 1000, 100, 10 and 1: {1, 2, 3, 4} gives 1234.
    return std::uint64_t{c[0]} * 1000 + std::uint64_t{c[1]} * 100 + std::uint64_t{c[2]} * 10 + c[3];
}

Coins fewest_coins(std::uint64_t copper) {
    // Traced: 1234 gives platinum 1, then 234/100 = 2 gold, 34/10 = 3 silver and 4 copper.
    const std::uint64_t platinum = std::min<std::uint64_t>(copper / 1000, std::numeric_limits<std::uint32_t>::max());
    return {static_cast<std::uint32_t>(platinum), static_cast<std::uint32_t>(copper % 1000 / 100),
            static_cast<std::uint32_t>(copper % 100 / 10), static_cast<std::uint32_t>(copper % 10)};
}

}  // namespace ov::test
