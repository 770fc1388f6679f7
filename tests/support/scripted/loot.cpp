// Corpses to loot on the scripted zone server. A loot request (0x6f90) for a listed corpse is
// answered with the loot response (0x7fe4, outcome 1 and the corpse's coins, which it gives only
// once) and the corpse's items (item messages of the corpse purpose, 102); a request for one item
// (0x7081) with its echo and the item itself in a free carried slot (purpose 103); the end
// (0x2316) closes the corpse. A request for a spawn that is no corpse of the
// list is refused (outcome 2).
//
// Scenario keys:
//   "corpses": [ {"spawn": 90,                         (the corpse's spawn id, listed in "spawns"
//                                                      with "corpse": true)
//                 "coins": [platinum, gold, silver, copper],
//                 "items": [ {"slot": 0, "id": 1001, "name": "Rusty Short Sword", "icon": 592,
//                             "count": 1, "stack": 1, "no_drop": false} ]} ],
//   "loot_to": [26, 27, 28, 29]                         (the carried slots looted items go to,
//                                                      in turn; default 26..29)
// The inventory feature does not learn of looted items: they are the client's to show.
#include <fmt/format.h>

#include <map>
#include <nlohmann/json.hpp>

#include "support/loopback_peer.hpp"
#include "support/scripted/item_text.hpp"
#include "support/scripted/zone_wire.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint16_t kLootRequestOpcode = 0x6f90;
constexpr std::uint16_t kLootItemOpcode = 0x7081;
constexpr std::uint16_t kEndLootOpcode = 0x2316;
constexpr std::uint16_t kLootResponseOpcode = 0x7fe4;
constexpr std::uint32_t kCorpseItem = 102;

struct Corpse {
    std::array<std::uint32_t, 4> coins{};  ///< platinum first
    std::map<std::uint16_t, net::InvItem> items;
};

class LootFeature final : public ZoneFeature {
public:
    explicit LootFeature(const Json& scenario) {
        for (const Json& c : scenario.at("corpses")) {
            const std::uint32_t spawn = json_u32(c, "spawn", 0);
            if (spawn == 0 || spawn > 0xffff) continue;
            Corpse& corpse = corpses_[static_cast<std::uint16_t>(spawn)];
            if (const auto coins = c.find("coins"); coins != c.end() && coins->is_array())
                for (std::size_t d = 0; d < 4 && d < coins->size(); ++d)
                    if ((*coins)[d].is_number_unsigned()) corpse.coins[d] = (*coins)[d].get<std::uint32_t>();
            if (const auto items = c.find("items"); items != c.end() && items->is_array())
                for (const Json& j : *items) {
                    const std::uint32_t slot = json_u32(j, "slot", 0x10000);
                    if (slot > 0xffff) continue;
                    if (auto item = scenario_item(j, slot)) corpse.items.insert_or_assign(slot, *item);
                }
        }
        if (const auto to = scenario.find("loot_to"); to != scenario.end() && to->is_array())
            for (const Json& s : *to)
                if (s.is_number_unsigned() && s.get<std::uint64_t>() >= 22 && s.get<std::uint64_t>() <= 29)
                    loot_to_.push_back(s.get<std::uint32_t>());
        if (loot_to_.empty()) loot_to_ = {26, 27, 28, 29};
    }

    std::optional<std::string> check(const ZoneContext& zone, const net::AppPacket& p) const override {
        const Bytes& b = p.payload;
        switch (p.opcode) {
            case kLootRequestOpcode:
            case kEndLootOpcode: {
                if (b.size() != 4) return fmt::format("{} bytes, not 4", b.size());
                const std::uint32_t corpse = read_u32(b, 0);
                if (p.opcode == kEndLootOpcode && corpse != open_)
                    return fmt::format("ends corpse {}, but {} is open", corpse, open_);
                return std::nullopt;
            }
            case kLootItemOpcode: {
                if (b.size() != 16) return fmt::format("{} bytes, not 16", b.size());
                const std::uint32_t corpse = read_u32(b, 0), looter = read_u32(b, 4);
                if (corpse != open_ || open_ == 0) return fmt::format("asks corpse {}, but {} is open", corpse, open_);
                if (zone.own_spawn && looter != *zone.own_spawn)
                    return fmt::format("looter {}, not the player {}", looter, *zone.own_spawn);
                if (b[10] != 0 || b[11] != 0 || read_u32(b, 12) != 0) return std::string("bytes 10..15 are not 0");
                const auto it = corpses_.find(static_cast<std::uint16_t>(corpse));
                if (it == corpses_.end() || !it->second.items.contains(read_u16(b, 8)))
                    return fmt::format("the corpse has nothing in slot {}", read_u16(b, 8));
                return std::nullopt;
            }
            default:
                return std::nullopt;
        }
    }

    void answer(const ZoneContext& zone, const net::AppPacket& p) override {
        if (check(zone, p)) return;
        const Bytes& b = p.payload;
        if (p.opcode == kLootRequestOpcode) {
            const std::uint32_t id = read_u32(b, 0);
            const auto it = id <= 0xffff ? corpses_.find(static_cast<std::uint16_t>(id)) : corpses_.end();
            ByteWriter response;
            if (it == corpses_.end()) {
                zone.send(kLootResponseOpcode, response.u8(2).zeros(19).take());
                return;
            }
            open_ = id;
            response.u8(1).zeros(3);
            for (const std::uint32_t c : it->second.coins) response.u32(c);
            it->second.coins = {};
            zone.send(kLootResponseOpcode, response.take());
            for (const auto& [slot, item] : it->second.items)
                zone.send(kItemMessageOpcode, item_message(kCorpseItem, item));
        } else if (p.opcode == kLootItemOpcode) {
            const std::uint16_t slot = read_u16(b, 8);
            zone.send(kLootItemOpcode, b);  // the echo, status 0: taken
            auto& items = corpses_.at(static_cast<std::uint16_t>(open_)).items;
            net::InvItem item = items.at(slot);
            items.erase(slot);
            item.slot = loot_to_[next_to_++ % loot_to_.size()];
            zone.send(kItemMessageOpcode, item_message(kReceivedItem, item));
        } else if (p.opcode == kEndLootOpcode) {
            // The client ended it itself: no loot-end message, which would arrive after a loot
            // request the client may already have sent for the next corpse.
            open_ = 0;
        }
    }

private:
    std::map<std::uint16_t, Corpse> corpses_;
    std::vector<std::uint32_t> loot_to_;
    std::size_t next_to_ = 0;
    std::uint32_t open_ = 0;  ///< the corpse being looted (0 none)
};

}  // namespace

std::unique_ptr<ZoneFeature> make_loot_feature(const nlohmann::ordered_json& scenario) {
    const auto corpses = scenario.find("corpses");
    if (corpses == scenario.end() || !corpses->is_array()) return nullptr;
    return std::make_unique<LootFeature>(scenario);
}

}  // namespace ov::test
