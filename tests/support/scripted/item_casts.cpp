// Items with a click effect on the scripted zone server: the cast message (0x304b) in the item
// slot 10 that names the item's inventory slot (0..29) and its effect's spell is answered as a
// spell cast is: the begin-cast message (0x3990: the caster's spawn id u16, the spell u16, the
// cast time u32 in milliseconds, the item's field 39) at once, and when the cast time has passed
// the resources message (0x4839: mana, endurance, the spell, keep casting 0) that ends it, with a
// line that the item flares. The feature is on with the inventory, whose items it reads from the goods.
// Faults, for cast messages in slot 10 that name an item slot: a size other than 20 bytes, a slot
// that holds no item, an item without that click effect, a target that is not a spawn of the zone,
// nonzero closing bytes, and a cast while one is running.
#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/bytes.hpp"
#include "support/scripted/goods.hpp"
#include "support/scripted/zone_wire.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

constexpr std::uint16_t kItemCastOpcode = 0x304b;
constexpr std::uint16_t kBeginCastOpcode = 0x3990;
constexpr std::uint16_t kResourcesOpcode = 0x4839;
constexpr std::uint32_t kItemClickSlot = 10;
constexpr std::uint32_t kLastCastingSlot = 29;  ///< a click effect is used from a worn or general slot
constexpr std::size_t kClickEffect = 134, kCastTime = 39;

/// A field of an item's details, when it holds a number.
std::optional<std::int64_t> detail(const net::InvItem& item, std::size_t field) {
    if (!item.details || item.details->fields.size() <= field) return std::nullopt;
    return item.details->fields[field];
}

class ItemCasts final : public ZoneFeature {
public:
    std::optional<std::string> check(const ZoneContext& zone, const net::AppPacket& p) const override {
        if (!mine(p)) return std::nullopt;
        const Bytes& b = p.payload;
        if (b.size() != 20) return fmt::format("item cast of {} bytes, not 20", b.size());
        const std::uint32_t spell = read_u32(b, 4), slot = read_u32(b, 8), target = read_u32(b, 12);
        const auto held = zone.goods.items.find(slot);
        if (held == zone.goods.items.end()) return fmt::format("slot {} holds nothing", slot);
        if (detail(held->second, kClickEffect) != std::int64_t{spell})
            return fmt::format("the {} in slot {} does not cast spell {}", held->second.name, slot, spell);
        if (!zone.actor(target)) return fmt::format("cast at spawn {}, which is not in the zone", target);
        if (read_u32(b, 16) != 0) return std::string("the last four bytes are not zero");
        if (casting_) return fmt::format("spell {} cast while spell {} is being cast", spell, casting_->spell);
        return std::nullopt;
    }

    void answer(const ZoneContext& zone, const net::AppPacket& p) override {
        if (!mine(p) || check(zone, p)) return;
        const std::uint32_t spell = read_u32(p.payload, 4);
        const net::InvItem& item = zone.goods.items.at(read_u32(p.payload, 8));
        const auto ms =
            static_cast<std::uint32_t>(std::clamp<std::int64_t>(detail(item, kCastTime).value_or(0), 0, 60000));
        zone.send(kBeginCastOpcode,
                  ByteWriter().u16(zone.own_spawn.value_or(0)).u16(static_cast<std::uint16_t>(spell)).u32(ms).take());
        casting_ = Cast{spell, static_cast<float>(ms) / 1000.0f, item.name};
    }

    void tick(const ZoneContext& zone, float seconds) override {
        if (!casting_ || (casting_->left -= seconds) > 0.0f) return;
        zone.send(kResourcesOpcode,
                  ByteWriter().u32(kPlayerMana).u32(full_endurance(zone.level)).u32(casting_->spell).u32(0).take());
        tell_player(zone, fmt::format("Your {} flares.", casting_->item));
        casting_.reset();
    }

    void on_zone_entry(const ZoneContext&) override { casting_.reset(); }

private:
    struct Cast {
        std::uint32_t spell = 0;
        float left = 0.0f;  ///< seconds until it lands
        std::string item;
    };

    /// Cast messages in slot 10 that name an item's slot.
    static bool mine(const net::AppPacket& p) {
        return p.opcode == kItemCastOpcode && p.payload.size() >= 12 && read_u32(p.payload, 0) == kItemClickSlot &&
               read_u32(p.payload, 8) <= kLastCastingSlot;
    }

    std::optional<Cast> casting_;
};

}  // namespace

std::unique_ptr<ZoneFeature> make_item_casts_feature(const nlohmann::ordered_json& scenario) {
    const auto inventory = scenario.find("inventory");
    if (inventory == scenario.end() || !inventory->is_object()) return nullptr;
    return std::make_unique<ItemCasts>();
}

}  // namespace ov::test
