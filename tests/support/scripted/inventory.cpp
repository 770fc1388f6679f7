// The player's inventory on the scripted zone server: what the scenario gives the player goes into
// the goods the zone server keeps for the session (support/scripted_feature.hpp), and what the
// goods hold is sent whole at every zone entry (the purse goes in the profile); every item move the client asks for
// (0x420f) is checked against what the server holds, applied, and answered with the items now in the two slots (item
// messages 0x3397 of the moved-item purpose), so the client sees each item where the server put it.
//
// Scenario keys:
//   "inventory": {
//     "coins": [platinum, gold, silver, copper],            (the pack's purse; default all 0)
//     "items": [ {"slot": 22, "id": 1006, "name": "Ration", (slot, id and name are needed)
//                 "icon": 537, "count": 20, "stack": 20,    (count: a stack's size or the charges;
//                                                            stack: the largest stack, 1 = none)
//                 "size": 1, "no_drop": false,
//                 "bag_slots": 4, "bag_size": 2,            (a container: its slots, largest item)
//                 "contents": [ {"index": 0, ...item...} ],  (a container's items by sub-slot)
//                 "book": "file",                           (a book: its text's file name)
//                 "click": 12,                              (a click effect: its spell, usable
//                                                            anywhere, at any level)
//                 "details": {"21": 2, "38": 1} } ]         (further body fields by number, 0..158:
//                                                            statistics, flags, masks ...)
//   }
// An item the document gets wrong (no id, a slot beyond 4009 ...) is left out.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/bytes.hpp"
#include "common/decimal.hpp"
#include "net/inventory_item.hpp"
#include "support/loopback_peer.hpp"
#include "support/scripted/item_text.hpp"
#include "support/scripted/zone_wire.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint16_t kMoveItemOpcode = 0x420f;
constexpr std::uint32_t kMovedItem = 105;
constexpr std::uint32_t kCursor = net::kCursorSlot;
constexpr std::uint32_t kWorldContainerSlots = 4000;  ///< 4000..4009: the open world container's

bool known_slot(std::uint32_t s) {
    return s <= 30 || (s >= 251 && s <= 340) || (s >= 2000 && s <= 2015) || (s >= 2031 && s <= 2190) ||
           (s >= 2500 && s <= 2501) || (s >= 2531 && s <= 2550) || (s >= 3000 && s <= 3007) || (s >= 4000 && s <= 4009);
}

/// One item of the document; none when it lacks an id or a name.
std::optional<net::InvItem> item_of(const Json& j, std::uint32_t slot) {
    auto item = scenario_item(j, slot);
    if (!item) return std::nullopt;
    net::InvItem& i = *item;
    i.bag_slots = static_cast<std::uint8_t>(std::min<std::uint32_t>(json_u32(j, "bag_slots", 0), 10));
    i.bag_size = static_cast<std::uint8_t>(std::min<std::uint32_t>(json_u32(j, "bag_size", 0), 255));
    i.item_class = i.bag_slots > 0 ? 1 : 0;
    if (const auto book = j.find("book"); book != j.end() && book->is_string()) {
        i.item_class = 2;
        i.book = book::Reference{book->get<std::string>(), 1};
    }
    if (const std::uint32_t click = json_u32(j, "click", 0); click != 0) {
        item_details::Details d;
        d.fields.assign(137, std::nullopt);
        d.fields[134] = click;
        d.fields[135] = 1;  // usable anywhere
        d.fields[136] = 0;  // at any level
        d.fields[55] = 0;   // without charges
        i.details = std::move(d);
    }
    if (const auto details = j.find("details"); details != j.end() && details->is_object()) {
        if (!i.details) i.details.emplace();
        auto& fields = i.details->fields;
        for (const auto& [key, value] : details->items()) {
            const auto n = parse_decimal<std::size_t>(key);
            if (!n || *n >= item_details::Details::kMaxFields || !value.is_number_integer()) continue;
            if (fields.size() <= *n) fields.resize(*n + 1);
            fields[*n] = value.get<std::int64_t>();
        }
    }
    return item;
}

class InventoryFeature final : public ZoneFeature {
public:
    explicit InventoryFeature(const Json& doc) {
        if (const auto coins = doc.find("coins"); coins != doc.end() && coins->is_array())
            for (std::size_t d = 0; d < 4 && d < coins->size(); ++d)
                if ((*coins)[d].is_number_unsigned()) coins_[d] = (*coins)[d].get<std::uint32_t>();
        const auto items = doc.find("items");
        if (items == doc.end() || !items->is_array()) return;
        for (const Json& j : *items) {
            const std::uint32_t slot = json_u32(j, "slot", 0xffffffffu);
            if (!known_slot(slot)) continue;
            auto item = item_of(j, slot);
            if (!item) continue;
            held_.insert_or_assign(slot, *item);
            const auto contents = j.find("contents");
            if (contents == j.end() || !contents->is_array()) continue;
            for (const Json& c : *contents) {
                const auto sub = net::bag_slot(
                    slot, static_cast<std::uint8_t>(std::min<std::uint32_t>(json_u32(c, "index", 10), 10)));
                if (!sub) continue;
                if (auto content = item_of(c, *sub)) held_.insert_or_assign(*sub, *content);
            }
        }
    }

    void stock(PlayerGoods& goods) override {
        goods.items = std::move(held_);
        goods.purse = coins_;
    }

    void on_zone_entry(const ZoneContext& zone) override {
        std::string payload;
        for (const auto& [slot, item] : zone.goods.items)  // a world container's things go out when it opens
            if (!parent_of(slot) && slot < kWorldContainerSlots)
                payload += held_item_text(zone.goods.items, slot) + '\0';
        zone.send(kInventoryOpcode, Bytes(payload.begin(), payload.end()));
    }

    std::optional<std::string> check(const ZoneContext& zone, const net::AppPacket& p) const override {
        const net::ItemMap& held = zone.goods.items;
        if (p.opcode != kMoveItemOpcode) return std::nullopt;
        if (p.payload.size() != 12) return fmt::format("{} bytes, not 12", p.payload.size());
        const std::uint32_t from = read_u32(p.payload, 0), to = read_u32(p.payload, 4), count = read_u32(p.payload, 8);
        if (!known_slot(from) || !known_slot(to)) return fmt::format("slot {} or {} is no item slot", from, to);
        if (from == to || (from != kCursor && to != kCursor))
            return fmt::format("{} to {}: every move goes through the cursor", from, to);
        const auto src = held.find(from);
        if (src == held.end()) return fmt::format("slot {} holds nothing", from);
        const net::InvItem& moving = src->second;
        const auto dst = held.find(to);
        if (to == kCursor && dst != held.end()) return std::string("the cursor already holds an item");
        std::uint32_t least = 0, most = 0;  // the counts the move may carry
        if (moving.stackable) {
            const auto have = static_cast<std::uint32_t>(std::max(moving.count, 0));
            if (dst == held.end()) {
                least = to == kCursor ? 1 : have;
                most = have;
            } else if (dst->second.stackable && dst->second.item_id == moving.item_id) {
                const auto there = static_cast<std::uint32_t>(std::max(dst->second.count, 0));
                least = 1;
                most = std::min(have, dst->second.stack_size > there ? dst->second.stack_size - there : 0u);
                if (most == 0) return fmt::format("slot {} holds a full stack", to);
            }
        }
        if (count < least || count > most) {
            if (least == most) return fmt::format("count {}, not {}", count, least);
            return fmt::format("count {}, not {}..{}", count, least, most);
        }
        return std::nullopt;
    }

    void answer(const ZoneContext& zone, const net::AppPacket& p) override {
        if (p.opcode != kMoveItemOpcode || check(zone, p)) return;
        net::ItemMap& held = zone.goods.items;
        const std::uint32_t from = read_u32(p.payload, 0), to = read_u32(p.payload, 4), count = read_u32(p.payload, 8);
        net::InvItem& moving = held.at(from);
        const auto dst = held.find(to);
        if (count > 0 && dst != held.end()) {  // onto the same stack
            dst->second.count += static_cast<std::int32_t>(count);
            moving.count -= static_cast<std::int32_t>(count);
            if (moving.count <= 0) held.erase(from);
        } else if (count > 0 && static_cast<std::int32_t>(count) < moving.count) {  // part of a stack
            net::InvItem part = moving;
            part.slot = to;
            part.count = static_cast<std::int32_t>(count);
            moving.count -= static_cast<std::int32_t>(count);
            held.insert_or_assign(to, std::move(part));
        } else {  // the whole item, swapped with what the target held; bags keep their contents
            std::optional<net::InvItem> displaced;
            if (dst != held.end()) {
                displaced = std::move(dst->second);
                held.erase(dst);
            }
            net::InvItem whole = std::move(moving);
            held.erase(from);
            net::swap_bag_contents(held, from, to);
            whole.slot = to;
            held.insert_or_assign(to, std::move(whole));
            if (displaced) {
                displaced->slot = from;
                held.insert_or_assign(from, std::move(*displaced));
            }
        }
        for (const std::uint32_t slot : {to, from})
            if (held.contains(slot)) zone.send(kItemMessageOpcode, held_item_message(kMovedItem, held, slot));
    }

private:
    /// The container slot a sub-slot belongs to, if it is one.
    static std::optional<std::uint32_t> parent_of(std::uint32_t slot) {
        for (std::uint32_t parent : {22u, 23u, 24u, 25u, 26u, 27u, 28u, 29u, 30u, 2500u, 2501u})
            if (const auto first = net::bag_slot(parent, 0); slot >= *first && slot < *first + 10) return parent;
        if (slot >= 2031 && slot <= 2190) return 2000 + (slot - 2031) / 10;
        return std::nullopt;
    }

    // What the scenario gives the player, until `stock` hands it to the zone server's goods.
    Coins coins_{};
    net::ItemMap held_;
};

}  // namespace

std::unique_ptr<ZoneFeature> make_inventory_feature(const nlohmann::ordered_json& scenario) {
    const auto doc = scenario.find("inventory");
    if (doc == scenario.end() || !doc->is_object()) return nullptr;
    return std::make_unique<InventoryFeature>(*doc);
}

}  // namespace ov::test
