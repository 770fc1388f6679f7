// Inspections in the scripted zone: the server answers the player's inspect request (0x775d)
// with what the inspected player wears and their inspect message (0x2403). The player who
// inspects himself sees what his goods hold in the worn slots 0..21, as the inventory shows them.
//
// Scenario keys:
//   "inspect": {"131": {"items": {"2": {"name": "Leather Cap", "icon": 560}, ...},
//                       "message": "Well met."}, ...}
//   - the keys are spawn ids (the player's own for his message); "items" maps worn slots 0..21
//     to an item's name and icon number. A request for a spawn not listed is answered with no
//     items; a request whose bytes are not the 8 of (spawn id, the player's own id) is a fault.
#include <fmt/format.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>

#include "common/bytes.hpp"
#include "common/decimal.hpp"
#include "net/builders.hpp"
#include "net/inventory_item.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

constexpr std::uint16_t kInspectOpcode = 0x775d;
constexpr std::uint16_t kAnswerOpcode = 0x2403;
constexpr std::uint32_t kLastWornSlot = 21;

struct Worn {
    std::map<std::uint32_t, net::InvItem> items;
    std::string message;
};

class Inspect final : public ZoneFeature {
public:
    explicit Inspect(std::map<std::uint32_t, Worn> worn) : worn_(std::move(worn)) {}

    void answer(const ZoneContext& zone, const net::AppPacket& request) override {
        if (request.opcode != kInspectOpcode || request.payload.size() != 8) return;
        const std::uint32_t target = u32_at(request.payload, 0), own = u32_at(request.payload, 4);
        static const Worn kNothing;
        const auto it = worn_.find(target);
        const Worn& w = it == worn_.end() ? kNothing : it->second;
        std::map<std::uint32_t, net::InvItem> worn = w.items;
        if (target == own) {
            worn.clear();
            for (const auto& [slot, item] : zone.goods.items)
                if (slot <= kLastWornSlot) worn.emplace(slot, item);
        }
        // The answer carries the inspector first, then the one inspected.
        Bytes answer = net::build_inspect_answer(own, target, worn, w.message);
        zone.send(kAnswerOpcode, answer);
    }

    std::optional<std::string> check(const ZoneContext& zone, const net::AppPacket& request) const override {
        if (request.opcode != kInspectOpcode) return std::nullopt;
        if (request.payload.size() != 8) return fmt::format("{} bytes, not 8", request.payload.size());
        const std::uint32_t target = u32_at(request.payload, 0), own = u32_at(request.payload, 4);
        if (zone.own_spawn && own != *zone.own_spawn)
            return fmt::format("sent by {}, not the player's {}", own, *zone.own_spawn);
        if (target != own && !zone.actor(target)) return fmt::format("spawn {} is not here", target);
        return std::nullopt;
    }

private:
    static std::uint32_t u32_at(const Bytes& b, std::size_t at) {
        return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
               static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
    }

    std::map<std::uint32_t, Worn> worn_;
};

}  // namespace

std::unique_ptr<ZoneFeature> make_inspect_feature(const nlohmann::ordered_json& scenario) {
    if (!scenario.contains("inspect") || !scenario["inspect"].is_object()) return nullptr;
    std::map<std::uint32_t, Worn> worn;
    for (const auto& [key, who] : scenario["inspect"].items()) {
        const auto id = parse_decimal<std::uint32_t>(key);
        if (!id || !who.is_object()) continue;
        Worn& w = worn[*id];
        if (who.contains("message") && who["message"].is_string()) w.message = who["message"].get<std::string>();
        if (!who.contains("items") || !who["items"].is_object()) continue;
        for (const auto& [slot_key, item] : who["items"].items()) {
            const auto slot = parse_decimal<std::uint32_t>(slot_key);
            if (!slot || *slot > kLastWornSlot || !item.is_object() || !item.contains("name") ||
                !item["name"].is_string())
                continue;
            net::InvItem& i = w.items[*slot];
            i.slot = *slot;
            i.name = item["name"].get<std::string>();
            if (item.contains("icon") && item["icon"].is_number_unsigned()) i.icon = item["icon"].get<std::uint32_t>();
        }
    }
    return std::make_unique<Inspect>(std::move(worn));
}

}  // namespace ov::test
