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
    if (item.item_class == 1) return std::nullopt;
    for (std::uint32_t slot = kFirstGeneral; slot <= kLastGeneral; ++slot) {
        const net::InvItem& bag = items.at(slot);
        if (bag.item_class != 1 || bag.bag_size < item.size) continue;
        for (std::uint8_t index = 0; index < bag.bag_slots; ++index)
            if (const auto inside = net::bag_slot(slot, index); inside && !items.contains(*inside)) return inside;
    }
    return std::nullopt;
}

bool give(const ZoneContext& zone, net::InvItem item) {
    const auto slot = free_slot(zone.goods.items, item);
    if (!slot) return false;
    item.slot = *slot;
    zone.goods.items.insert_or_assign(*slot, std::move(item));
    zone.send(kItemMessageOpcode, held_item_message(kReceivedItem, zone.goods.items, *slot));
    return true;
}

void take_away(net::ItemMap& items, std::uint32_t slot) {
    items.erase(slot);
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
    return std::uint64_t{c[0]} * 1000 + std::uint64_t{c[1]} * 100 + std::uint64_t{c[2]} * 10 + c[3];
}

Coins fewest_coins(std::uint64_t copper) {
    const std::uint64_t platinum = std::min<std::uint64_t>(copper / 1000, std::numeric_limits<std::uint32_t>::max());
    return {static_cast<std::uint32_t>(platinum), static_cast<std::uint32_t>(copper % 1000 / 100),
            static_cast<std::uint32_t>(copper % 100 / 10), static_cast<std::uint32_t>(copper % 10)};
}

}  // namespace ov::test
