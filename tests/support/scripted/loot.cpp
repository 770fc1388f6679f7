// Corpses to loot on the scripted zone server. A loot request (0x6f90) for a listed corpse is
// answered with the loot response (0x7fe4, outcome 1 and the corpse's coins, which it gives only
// once: they go into the player's purse, restated by a money update, 0x267c) and the corpse's items
// (item messages of the corpse purpose, 102); a request for one item (0x7081) with its echo and the
// item itself in the pack, joining the player's stacks of it before it takes a free place (purpose
// 103, support/scripted/goods.hpp), or, when the pack cannot hold it, the echo with status -1 and a
// line saying so; the end (0x2316) closes the corpse, and a corpse left with nothing leaves the
// world (0x55bc) for the rest of the session. A request for a spawn that is no corpse of the list
// is refused (outcome 2). What is taken stays taken across zone changes.
//
// Scenario keys:
//   "corpses": [ {"spawn": 90,                         (the corpse's spawn id, listed in "spawns"
//                                                      with "corpse": true)
//                 "coins": [platinum, gold, silver, copper],
//                 "items": [ {"slot": 0, "id": 1001, "name": "Rusty Short Sword", "icon": 592,
//                             "count": 1, "stack": 1, "no_drop": false} ]} ]
#include <fmt/format.h>

#include <map>
#include <nlohmann/json.hpp>

#include "support/loopback_peer.hpp"
#include "support/scripted/goods.hpp"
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
constexpr std::uint16_t kDeleteSpawnOpcode = 0x55bc;
constexpr std::uint32_t kCorpseItem = 102;
constexpr std::uint32_t kNoRoom = 0xffffffffu;  ///< the echo's status -1: not taken

struct Corpse {
    Coins coins{};
    std::map<std::uint16_t, net::InvItem> items;
    bool gone = false;  ///< looted empty: no longer in the world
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
    }

    bool removed_spawn(std::uint32_t spawn_id) const override {
        const auto it = spawn_id <= 0xffff ? corpses_.find(static_cast<std::uint16_t>(spawn_id)) : corpses_.end();
        return it != corpses_.end() && it->second.gone;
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
            if (it == corpses_.end() || it->second.gone) {
                zone.send(kLootResponseOpcode, response.u8(2).zeros(19).take());
                return;
            }
            open_ = id;
            Corpse& corpse = it->second;
            response.u8(1).zeros(3);
            for (const std::uint32_t c : corpse.coins) response.u32(c);
            zone.send(kLootResponseOpcode, response.take());
            if (corpse.coins != Coins{}) {
                for (std::size_t d = 0; d < 4; ++d) zone.goods.purse[d] += corpse.coins[d];
                corpse.coins = {};
                send_purse(zone);
            }
            for (const auto& [slot, item] : corpse.items)
                zone.send(kItemMessageOpcode, item_message(kCorpseItem, item));
        } else if (p.opcode == kLootItemOpcode) {
            const std::uint16_t slot = read_u16(b, 8);
            auto& items = corpses_.at(static_cast<std::uint16_t>(open_)).items;
            const net::InvItem& item = items.at(slot);
            if (!fits(zone.goods.items, {item})) {
                Bytes refused = b;
                for (std::size_t k = 0; k < 4; ++k) refused[12 + k] = static_cast<std::uint8_t>(kNoRoom >> (8 * k));
                zone.send(kLootItemOpcode, refused);
                tell_player(zone, fmt::format("You have no room for the {}.", item.name));
                return;
            }
            zone.send(kLootItemOpcode, b);  // the echo, status 0: taken
            give(zone, item);
            items.erase(slot);
        } else if (p.opcode == kEndLootOpcode) {
            // The client ended it itself: no loot-end message, which would arrive after a loot
            // request the client may already have sent for the next corpse. A corpse with
            // nothing left leaves the world.
            const auto it = corpses_.find(static_cast<std::uint16_t>(open_));
            if (open_ != 0 && it != corpses_.end() && it->second.items.empty() && it->second.coins == Coins{}) {
                Corpse& corpse = it->second;
                corpse.gone = true;
                zone.send(kDeleteSpawnOpcode, ByteWriter().u32(open_).take());
            }
            open_ = 0;
        }
    }

private:
    std::map<std::uint16_t, Corpse> corpses_;
    std::uint32_t open_ = 0;  ///< the corpse being looted (0 none)
};

}  // namespace

std::unique_ptr<ZoneFeature> make_loot_feature(const nlohmann::ordered_json& scenario) {
    const auto corpses = scenario.find("corpses");
    if (corpses == scenario.end() || !corpses->is_array()) return nullptr;
    return std::make_unique<LootFeature>(scenario);
}

}  // namespace ov::test
