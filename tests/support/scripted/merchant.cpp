// Merchants on the scripted zone server. The open request (0x45f9) for a listed merchant is
// answered with the merchant's welcome (0x45f9, command 1) and its stock (item messages of the
// stock purpose, 100, with the unit price and the quantity in stock); a buy (0x221e) with its echo
// and the item bought into the pack (purpose 103, support/scripted/goods.hpp); a sale (0x0e13) with
// its echo at one silver apiece. What is bought joins the player's stacks of it before it takes a
// free place. The price leaves or enters the player's purse, which a money update (0x267c)
// restates; what is bought or sold joins or leaves the player's goods. A purchase of more than the
// merchant has left, or one the purse cannot pay or the pack cannot hold, is refused with a line
// and the merchant's end message (0x20b2), which closes the visit and ends the client's wait for an
// answer. A purchase lowers a limited offer's count, which goes out again (purpose 100); an offer
// sold out is withdrawn with the stock-removed message (0x0da9) and stays gone, also for later
// visits and after a zone change. The close (0x7e03) ends the visit. Each request's bytes are
// checked: the merchant open, the player's own id, a stocked slot, the total at the unit price, a
// sale of something carried.
//
// Scenario keys:
//   "merchants": [ {"spawn": 91,                       (the merchant's spawn id, listed in
//                                                      "spawns" with "class": 41)
//                   "stock": [ {"slot": 0, "id": 1006, "name": "Ration", "icon": 537,
//                               "price": 5, "in_stock": -1,   (copper; -1: unlimited)
//                               "stack": 20} ]} ]
#include <fmt/format.h>

#include <algorithm>
#include <limits>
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

constexpr std::uint16_t kOpenOpcode = 0x45f9;
constexpr std::uint16_t kCloseOpcode = 0x7e03;
constexpr std::uint16_t kEndOpcode = 0x20b2;  ///< the merchant ends the visit
constexpr std::uint16_t kBuyOpcode = 0x221e;
constexpr std::uint16_t kSellOpcode = 0x0e13;
constexpr std::uint16_t kStockRemovedOpcode = 0x0da9;
constexpr std::uint32_t kStockItem = 100;
constexpr std::uint32_t kOneAsFloat = 0x3f800000;  ///< 1.0f
constexpr std::uint32_t kSilver = 10;              ///< what a merchant pays for anything, in copper apiece

struct Offer {
    net::InvItem item;
    std::uint32_t price = 0;
    std::int32_t in_stock = -1;
};

class MerchantFeature final : public ZoneFeature {
public:
    explicit MerchantFeature(const Json& scenario) {
        for (const Json& m : scenario.at("merchants")) {
            const std::uint32_t spawn = json_u32(m, "spawn", 0);
            if (spawn == 0 || spawn > 0xffff) continue;
            auto& stock = merchants_[spawn];
            if (const auto offers = m.find("stock"); offers != m.end() && offers->is_array())
                for (const Json& j : *offers) {
                    const std::uint32_t slot = json_u32(j, "slot", 0xffffffffu);
                    auto item = scenario_item(j, slot);
                    if (slot > 79 || !item) continue;
                    Offer o{*item, json_u32(j, "price", 0), -1};
                    if (const auto n = j.find("in_stock"); n != j.end() && n->is_number_integer())
                        o.in_stock =
                            static_cast<std::int32_t>(std::clamp<std::int64_t>(n->get<std::int64_t>(), -1, 1000));
                    stock.insert_or_assign(slot, std::move(o));
                }
        }
    }

    std::optional<std::string> check(const ZoneContext& zone, const net::AppPacket& p) const override {
        const Bytes& b = p.payload;
        auto player = [&](std::size_t at) -> std::optional<std::string> {
            if (zone.own_spawn && read_u32(b, at) != *zone.own_spawn)
                return fmt::format("player {}, not {}", read_u32(b, at), *zone.own_spawn);
            return std::nullopt;
        };
        switch (p.opcode) {
            case kOpenOpcode:
            case kCloseOpcode: {
                if (b.size() != 16) return fmt::format("{} bytes, not 16", b.size());
                if (auto wrong = player(4)) return wrong;
                const std::uint32_t third = p.opcode == kOpenOpcode ? 1 : 0;
                if (read_u32(b, 8) != third || read_u32(b, 12) != kOneAsFloat)
                    return fmt::format("fields 8..15 are not {} and 1.0", third);
                if (p.opcode == kCloseOpcode && read_u32(b, 0) != open_)
                    return fmt::format("closes merchant {}, but {} is open", read_u32(b, 0), open_);
                return std::nullopt;
            }
            case kBuyOpcode: {
                if (b.size() != 24) return fmt::format("{} bytes, not 24", b.size());
                if (read_u32(b, 0) != open_ || open_ == 0)
                    return fmt::format("buys from {}, not the open merchant", read_u32(b, 0));
                if (auto wrong = player(4)) return wrong;
                const auto offer = offer_of(read_u32(b, 8));
                if (!offer) return fmt::format("slot {} is not stocked", read_u32(b, 8));
                const std::uint32_t quantity = read_u32(b, 16), total = read_u32(b, 20);
                if (read_u32(b, 12) != 0) return std::string("field 12 is not 0");
                const std::uint32_t most = offer->item.stackable ? offer->item.stack_size : 1;
                if (quantity == 0 || quantity > most) return fmt::format("quantity {}, not 1..{}", quantity, most);
                if (static_cast<std::uint64_t>(offer->price) * quantity != total)
                    return fmt::format("total {}, not {} x {}", total, quantity, offer->price);
                return std::nullopt;
            }
            case kSellOpcode: {
                if (b.size() != 16) return fmt::format("{} bytes, not 16", b.size());
                if (read_u32(b, 0) != open_ || open_ == 0)
                    return fmt::format("sells to {}, not the open merchant", read_u32(b, 0));
                const std::uint32_t slot = read_u32(b, 4), quantity = read_u32(b, 8);
                if (!((slot >= 22 && slot <= 29) || (slot >= 251 && slot <= 330)))
                    return fmt::format("slot {} is not carried", slot);
                if (quantity == 0 || read_u32(b, 12) != 0) return std::string("quantity 0 or field 12 not 0");
                const auto sold = zone.goods.items.find(slot);
                if (sold == zone.goods.items.end()) return fmt::format("slot {} holds nothing", slot);
                const net::InvItem& item = sold->second;
                const std::uint32_t held = item.stackable ? static_cast<std::uint32_t>(std::max(item.count, 1)) : 1;
                if (quantity > held)
                    return fmt::format("sells {} of the {} '{}' in slot {}", quantity, held, item.name, slot);
                return std::nullopt;
            }
            default:
                return std::nullopt;
        }
    }

    void answer(const ZoneContext& zone, const net::AppPacket& p) override {
        if (check(zone, p)) return;
        const Bytes& b = p.payload;
        if (p.opcode == kOpenOpcode) {
            const std::uint32_t id = read_u32(b, 0);
            const auto it = merchants_.find(id);
            const bool known = it != merchants_.end();
            zone.send(kOpenOpcode, ByteWriter().u32(id).u32(read_u32(b, 4)).u32(known ? 1 : 0).f32(1.0f).take());
            if (!known) return;
            open_ = id;
            for (const auto& [slot, o] : it->second)
                zone.send(kItemMessageOpcode, item_message(kStockItem, o.item, {o.price, o.in_stock}));
        } else if (p.opcode == kCloseOpcode) {
            open_ = 0;
        } else if (p.opcode == kBuyOpcode) {
            const std::uint32_t slot = read_u32(b, 8), quantity = read_u32(b, 16);
            const Offer& offer = *offer_of(slot);  // checked above
            net::InvItem bought = offer.item;
            bought.count = static_cast<std::int32_t>(quantity);
            const std::uint64_t purse = copper(zone.goods.purse), total = read_u32(b, 20);
            if (offer.in_stock >= 0 && quantity > static_cast<std::uint32_t>(offer.in_stock))
                return refuse(zone, fmt::format("The merchant has only {} {} left.", offer.in_stock, bought.name));
            if (purse < total) return refuse(zone, fmt::format("You cannot afford the {}.", bought.name));
            if (!fits(zone.goods.items, {bought}))
                return refuse(zone, fmt::format("You have no room for the {}.", bought.name));
            zone.send(kBuyOpcode, b);
            sell_from_stock(zone, slot, quantity);
            give(zone, std::move(bought));
            zone.goods.purse = fewest_coins(purse - total);
            send_purse(zone);
        } else if (p.opcode == kSellOpcode) {
            const std::uint32_t slot = read_u32(b, 4), quantity = read_u32(b, 8);
            const std::uint64_t price = std::uint64_t{kSilver} * quantity;
            zone.send(kSellOpcode, ByteWriter()
                                       .u32(open_)
                                       .u32(slot)
                                       .u32(quantity)
                                       .u32(static_cast<std::uint32_t>(
                                           std::min<std::uint64_t>(price, std::numeric_limits<std::uint32_t>::max())))
                                       .take());
            net::InvItem& sold = zone.goods.items.at(slot);
            if (sold.stackable && sold.count > static_cast<std::int32_t>(quantity))
                sold.count -= static_cast<std::int32_t>(quantity);
            else
                take_away(zone.goods.items, slot);
            zone.goods.purse = fewest_coins(copper(zone.goods.purse) + price);
            send_purse(zone);
        }
    }

private:
    // A purchase refused: the line says why, and the merchant's end message closes the visit, which
    // also tells the client that no answer to its purchase will come.
    void refuse(const ZoneContext& zone, const std::string& why) {
        tell_player(zone, why);
        zone.send(kEndOpcode, {});
        open_ = 0;
    }

    // The open merchant's stock after `quantity` of the offer in `slot` were bought: a limited
    // offer goes out again with what is left, or is withdrawn once none is left.
    void sell_from_stock(const ZoneContext& zone, std::uint32_t slot, std::uint32_t quantity) {
        auto& stock = merchants_.at(open_);
        Offer& offer = stock.at(slot);
        if (offer.in_stock < 0) return;  // unlimited
        offer.in_stock -= static_cast<std::int32_t>(quantity);
        if (offer.in_stock > 0) {
            zone.send(kItemMessageOpcode, item_message(kStockItem, offer.item, {offer.price, offer.in_stock}));
            return;
        }
        zone.send(kStockRemovedOpcode, ByteWriter().u32(open_).u32(0).u32(slot).take());
        stock.erase(slot);
    }

    const Offer* offer_of(std::uint32_t slot) const {
        const auto m = merchants_.find(open_);
        if (m == merchants_.end()) return nullptr;
        const auto o = m->second.find(slot);
        return o == m->second.end() ? nullptr : &o->second;
    }

    std::map<std::uint32_t, std::map<std::uint32_t, Offer>> merchants_;
    std::uint32_t open_ = 0;  ///< the merchant being visited (0 none)
};

}  // namespace

std::unique_ptr<ZoneFeature> make_merchant_feature(const nlohmann::ordered_json& scenario) {
    const auto merchants = scenario.find("merchants");
    if (merchants == scenario.end() || !merchants->is_array()) return nullptr;
    return std::make_unique<MerchantFeature>(scenario);
}

}  // namespace ov::test
