// Tradeskill stations standing in the scripted zone (a forge, an oven ...): a click on the
// station's ground object (0x3bc2) opens it, a combine (0x0b40) turns what lies in it into
// what its recipe makes, and the close (0x6937) shuts it. The server answers:
//   - the click: the container record (0x6937, 92 bytes: player, drop id, open flag 1, object
//     type, 10, icon, 0, the name in 64 bytes), then each item inside as an item message of the
//     world-container purpose (107) with its container slot 0..9;
//   - the combine: when the contents are exactly a recipe's, each is deleted (0x4d81: slot
//     4000 + its container slot, 0xFFFFFFFF, 0) and what it makes lies in container slot 0
//     (purpose 107); then, recipe or not, the combine result (0x0b40, empty);
//   - the close: the container cleared (0x21ed: 1 and seven zeros). What lies inside stays
//     there for the next time the station is opened.
// While a station is open its things lie among the player's goods that the zone server keeps, in
// slots 4000..4009, so that the player's moves take them out and put things in.
// The checked bytes: the click is 8 bytes, a listed station of the player's zone and the
// player's spawn id, never while a station is open; the combine is 4 bytes naming the world
// container (1000) while one is open and holds something, and neither a bag nor a stack of more
// than one; the close is the open record echoed
// with the open flag 0 and the unused word 0.
//
// Scenario keys:
//   "world_containers": [ {"object": 50,                     (the ground object's id, listed in
//                                                             "objects"; the drop id)
//                          "zone": "dunmere2",               (its zone; default any)
//                          "type": 17, "name": "", "icon": 0, (object type, name for the title,
//                                                             icon, as the record carries them)
//                          "items": [ {"slot": 0, "id": 1061, "name": "Iron Ore", "icon": 541} ],
//                                                            (what lies inside, by slot 0..9)
//                          "combines": [ {"from": [1061, 1062],
//                                         "make": {"id": 1063, "name": "Iron Bar", "icon": 553}} ] } ]
#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/bytes.hpp"
#include "support/scripted/item_text.hpp"
#include "support/scripted/zone_wire.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint16_t kClickObjectOpcode = 0x3bc2;
constexpr std::uint16_t kCombineOpcode = 0x0b40;
constexpr std::uint16_t kContainerOpcode = 0x6937;
constexpr std::uint16_t kClearedOpcode = 0x21ed;
constexpr std::uint16_t kDeletedOpcode = 0x4d81;
constexpr std::uint32_t kWorldContainerItem = 107;
constexpr std::uint32_t kWorldContainer = 1000;      ///< the combine's container number for a station
constexpr std::uint32_t kFirstContainerSlot = 4000;  ///< where the client keeps a station's slot 0
constexpr std::size_t kRecordSize = 92;

struct Recipe {
    std::vector<std::uint32_t> from;  ///< item ids, sorted
    net::InvItem make;
};

struct Station {
    std::uint32_t object = 0;
    std::string zone;
    std::uint32_t type = 0;
    std::string name;
    std::uint32_t icon = 0;
    std::map<std::uint32_t, net::InvItem> items;  ///< by container slot 0..9
    std::vector<Recipe> recipes;
};

/// The container record: player, drop id, open flag, type, 10, icon, 0, the name (at most 63
/// bytes) NUL-padded to 64.
Bytes record(const Station& s, std::uint32_t player, bool open) {
    Bytes name(64, 0);
    std::memcpy(name.data(), s.name.data(), std::min<std::size_t>(s.name.size(), 63));
    return ByteWriter()
        .u32(player)
        .u32(s.object)
        .u32(open ? 1 : 0)
        .u32(s.type)
        .u32(10)
        .u32(s.icon)
        .u32(0)
        .bytes(name)
        .take();
}

class WorldContainers final : public ZoneFeature {
public:
    explicit WorldContainers(std::vector<Station> stations) : stations_(std::move(stations)) {}

    void on_zone_entry(const ZoneContext& zone) override {
        if (open_) take_back(zone, stations_[*open_]);
        open_.reset();
    }

    std::optional<std::string> check(const ZoneContext& zone, const net::AppPacket& p) const override {
        const Bytes& b = p.payload;
        switch (p.opcode) {
            case kClickObjectOpcode: {
                if (b.size() != 8) return fmt::format("{} bytes, not 8", b.size());
                const std::uint32_t object = read_u32(b, 0), who = read_u32(b, 4);
                if (zone.own_spawn && who != *zone.own_spawn)
                    return fmt::format("clicked by spawn {}, not the player's {}", who, *zone.own_spawn);
                const Station* s = station(object);
                if (!s) return std::nullopt;  // a dropped item: not a station's business
                if (!s->zone.empty() && s->zone != zone.zone)
                    return fmt::format("object {} is not in {}", object, zone.zone);
                if (open_)
                    return fmt::format("object {} clicked while object {} is open", object, stations_[*open_].object);
                return std::nullopt;
            }
            case kCombineOpcode: {
                if (b.size() != 4) return fmt::format("{} bytes, not 4", b.size());
                const std::uint32_t container = read_u32(b, 0);
                if (container != kWorldContainer)
                    return fmt::format("container {}: no tradeskill bag here, and a station is {}", container,
                                       kWorldContainer);
                if (!open_) return std::string("no station is open");
                const auto inside = contents(zone);
                if (inside.empty()) return fmt::format("station {} holds nothing to combine", stations_[*open_].object);
                for (const auto& [slot, item] : inside)  // what the client refuses to combine
                    if (item.item_class == 1 || (item.stackable && item.count != 1))
                        return fmt::format("slot {} holds {} '{}', which cannot be combined", slot,
                                           item.item_class == 1 ? "a bag" : "a stack", item.name);
                return std::nullopt;
            }
            case kContainerOpcode: {
                if (!open_) return std::string("closes a station, but none is open");
                if (b.size() != kRecordSize) return fmt::format("{} bytes, not {}", b.size(), kRecordSize);
                const std::uint32_t player = zone.own_spawn.value_or(read_u32(b, 0));
                const Bytes wanted = record(stations_[*open_], player, false);
                static constexpr const char* kFields[] = {"player",  "drop id", "open flag", "object type",
                                                          "word 16", "icon",    "word 24"};
                for (std::size_t f = 0; f < 7; ++f)
                    if (read_u32(b, 4 * f) != read_u32(wanted, 4 * f))
                        return fmt::format("{} {}, not {}", kFields[f], read_u32(b, 4 * f), read_u32(wanted, 4 * f));
                if (!std::equal(wanted.begin() + 28, wanted.end(), b.begin() + 28))
                    return fmt::format("the name is not '{}' NUL-padded to 64 bytes", stations_[*open_].name);
                return std::nullopt;
            }
            default:
                return std::nullopt;
        }
    }

    void answer(const ZoneContext& zone, const net::AppPacket& p) override {
        if ((p.opcode != kClickObjectOpcode && p.opcode != kCombineOpcode && p.opcode != kContainerOpcode) ||
            check(zone, p))
            return;
        const Bytes& b = p.payload;
        if (p.opcode == kClickObjectOpcode) {
            const std::uint32_t object = read_u32(b, 0);
            const auto it =
                std::find_if(stations_.begin(), stations_.end(), [&](const Station& s) { return s.object == object; });
            if (it == stations_.end()) return;
            open_ = static_cast<std::size_t>(it - stations_.begin());
            zone.send(kContainerOpcode, record(*it, read_u32(b, 4), true));
            for (const auto& [slot, item] : it->items)
                zone.send(kItemMessageOpcode, item_message(kWorldContainerItem, item));
            lend(zone, *it);
        } else if (p.opcode == kCombineOpcode) {
            combine(zone, stations_[*open_]);
            zone.send(kCombineOpcode, {});
        } else {
            take_back(zone, stations_[*open_]);
            zone.send(kClearedOpcode, ByteWriter().u8(1).zeros(7).take());
            open_.reset();
        }
    }

private:
    const Station* station(std::uint32_t object) const {
        const auto it =
            std::find_if(stations_.begin(), stations_.end(), [&](const Station& s) { return s.object == object; });
        return it == stations_.end() ? nullptr : &*it;
    }

    /// While a station is open its things lie among the player's goods in slots 4000..4009,
    /// where the player's moves find them; the close takes back what lies there then.
    static void lend(const ZoneContext& zone, Station& s) {
        net::ItemMap& items = zone.goods.items;
        for (auto& [slot, item] : s.items) {
            item.slot = kFirstContainerSlot + slot;
            items.insert_or_assign(item.slot, std::move(item));
        }
        s.items.clear();
    }
    static void take_back(const ZoneContext& zone, Station& s) {
        net::ItemMap& items = zone.goods.items;
        for (std::uint32_t slot = 0; slot < 10; ++slot)
            if (const auto it = items.find(kFirstContainerSlot + slot); it != items.end()) {
                it->second.slot = slot;
                s.items.insert_or_assign(slot, std::move(it->second));
                items.erase(it);
            }
    }
    /// What lies in the open station now, by its slot 0..9.
    static std::map<std::uint32_t, net::InvItem> contents(const ZoneContext& zone) {
        std::map<std::uint32_t, net::InvItem> out;
        for (std::uint32_t slot = 0; slot < 10; ++slot)
            if (const auto it = zone.goods.items.find(kFirstContainerSlot + slot); it != zone.goods.items.end())
                out.emplace(slot, it->second);
        return out;
    }

    /// The recipe whose ingredients are exactly what lies in the station: its ingredients go,
    /// what it makes lies in slot 0.
    static void combine(const ZoneContext& zone, Station& s) {
        const auto inside = contents(zone);
        std::vector<std::uint32_t> have;
        for (const auto& [slot, item] : inside) have.push_back(item.item_id);
        std::sort(have.begin(), have.end());
        const auto recipe =
            std::find_if(s.recipes.begin(), s.recipes.end(), [&](const Recipe& r) { return r.from == have; });
        if (recipe == s.recipes.end()) return;
        for (const auto& [slot, item] : inside) {
            zone.send(kDeletedOpcode, ByteWriter().u32(kFirstContainerSlot + slot).u32(0xffffffffu).u32(0).take());
            zone.goods.items.erase(kFirstContainerSlot + slot);
        }
        s.items.clear();
        net::InvItem made = recipe->make;
        made.slot = 0;
        zone.send(kItemMessageOpcode, item_message(kWorldContainerItem, made));
        s.items.emplace(0, std::move(made));
        lend(zone, s);
    }

    std::vector<Station> stations_;
    std::optional<std::size_t> open_;  ///< the station open for the player, by index
};

}  // namespace

std::unique_ptr<ZoneFeature> make_world_containers_feature(const nlohmann::ordered_json& scenario) {
    const auto list = scenario.find("world_containers");
    if (list == scenario.end() || !list->is_array()) return nullptr;
    std::vector<Station> stations;
    for (const Json& j : *list) {
        Station s;
        s.object = json_u32(j, "object", 0);
        s.type = std::min<std::uint32_t>(json_u32(j, "type", 0), 255);
        s.icon = json_u32(j, "icon", 0);
        if (s.object == 0) continue;
        if (const auto zone = j.find("zone"); zone != j.end() && zone->is_string()) s.zone = zone->get<std::string>();
        if (const auto name = j.find("name"); name != j.end() && name->is_string()) s.name = name->get<std::string>();
        if (const auto items = j.find("items"); items != j.end() && items->is_array())
            for (const Json& i : *items) {
                const std::uint32_t slot = json_u32(i, "slot", 10);
                if (slot >= 10) continue;
                if (auto item = scenario_item(i, slot)) s.items.insert_or_assign(slot, std::move(*item));
            }
        if (const auto recipes = j.find("combines"); recipes != j.end() && recipes->is_array())
            for (const Json& r : *recipes) {
                const auto from = r.find("from");
                const auto make = r.find("make");
                if (from == r.end() || !from->is_array() || make == r.end()) continue;
                Recipe recipe;
                for (const Json& id : *from)
                    if (id.is_number_unsigned()) recipe.from.push_back(id.get<std::uint32_t>());
                auto made = scenario_item(*make, 0);
                if (recipe.from.empty() || !made) continue;
                std::sort(recipe.from.begin(), recipe.from.end());
                recipe.make = std::move(*made);
                s.recipes.push_back(std::move(recipe));
            }
        stations.push_back(std::move(s));
    }
    return stations.empty() ? nullptr : std::make_unique<WorldContainers>(std::move(stations));
}

}  // namespace ov::test
