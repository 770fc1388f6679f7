// Trading partners on the scripted zone server. A partner offers a trade (0x372f) when the player
// targets him; once the player accepts (0x4048) or asks him first (0x372f, answered with the
// start of the trade, 0x4048), he puts his items (item messages of the partner purpose, 101) and
// coins (0x34c1) into the trade. When the player accepts the trade (0x0065) he accepts too
// (0x0065) and the trade completes (0x6014); a cancel (0x2dc1) ends it. Coin moves into the
// trade (0x7657 from the pack, 1, to the trade, 3) are checked and leave the player's purse. A
// partner offers all he holds, and a trade moves goods without making any: a completed trade
// gives the player the partner's items (joining the player's stacks, then free places of the
// pack, purpose 103) and coins, and what the player put in (the items in the trade slots
// 3000..3007, the coins) becomes the partner's, his offer in the next trade; a cancelled one gives
// the player's items and coins back; either way a money update (0x267c) restates the purse. A
// trade whose items the pack cannot hold is cancelled by the partner (0x2dc1) with a line saying
// so. A trade cut short (the player leaves the zone, the session ends, the partner leaves) ends as
// a cancel does, with the line "The trade was cancelled." (at the next zone entry when the player
// left). Every request's bytes are checked: the player's own id, the partner asked, the trade
// open, coins the pack holds.
//
// Scenario keys:
//   "traders": [ {"spawn": 92,                         (the partner's spawn id, a player listed in
//                                                      "spawns")
//                 "coins": [platinum, gold, silver, copper],
//                 "items": [ {"slot": 0, "id": 1004, "name": "Wooden Staff", "icon": 595} ]} ]
#include <fmt/format.h>

#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "game/entity_names.hpp"
#include "support/loopback_peer.hpp"
#include "support/scripted/goods.hpp"
#include "support/scripted/item_text.hpp"
#include "support/scripted/zone_wire.hpp"
#include "support/scripted_feature.hpp"

namespace ov::test {
namespace {

using Json = nlohmann::ordered_json;

constexpr std::uint16_t kRequestOpcode = 0x372f;
constexpr std::uint16_t kAcknowledgeOpcode = 0x4048;  ///< from the client; the start, from the server
constexpr std::uint16_t kAcceptOpcode = 0x0065;
constexpr std::uint16_t kCancelOpcode = 0x2dc1;
constexpr std::uint16_t kCoinsOpcode = 0x34c1;
constexpr std::uint16_t kCompletedOpcode = 0x6014;
constexpr std::uint16_t kZoneChangeOpcode = 0x5dd8;
constexpr std::uint32_t kPartnerItem = 101;
constexpr std::uint32_t kFirstTradeSlot = 3000, kLastTradeSlot = 3007;

constexpr const char* kCancelledLine = "The trade was cancelled.";

/// What a partner holds: all of it is his offer; what the player hands him in a trade becomes his.
struct Trader {
    Coins coins{};
    std::vector<net::InvItem> items;
};

class TradeFeature final : public ZoneFeature {
public:
    explicit TradeFeature(const Json& scenario) {
        for (const Json& t : scenario.at("traders")) {
            const std::uint32_t spawn = json_u32(t, "spawn", 0);
            if (spawn == 0 || spawn > 0xffff) continue;
            Trader& trader = traders_[spawn];
            if (const auto coins = t.find("coins"); coins != t.end() && coins->is_array())
                for (std::size_t d = 0; d < 4 && d < coins->size(); ++d)
                    if ((*coins)[d].is_number_unsigned()) trader.coins[d] = (*coins)[d].get<std::uint32_t>();
            if (const auto items = t.find("items"); items != t.end() && items->is_array())
                for (const Json& j : *items)
                    if (auto item = scenario_item(j, json_u32(j, "slot", 8)); item && item->slot < 8)
                        trader.items.push_back(*item);
        }
    }

    std::optional<std::string> check(const ZoneContext& zone, const net::AppPacket& p) const override {
        const Bytes& b = p.payload;
        const std::uint32_t own = zone.own_spawn.value_or(0);
        switch (p.opcode) {
            case kRequestOpcode:
            case kAcknowledgeOpcode:
                if (b.size() != 8) return fmt::format("{} bytes, not 8", b.size());
                if (read_u32(b, 4) != own) return fmt::format("player {}, not {}", read_u32(b, 4), own);
                if (p.opcode == kAcknowledgeOpcode && read_u32(b, 0) != offered_)
                    return fmt::format("accepts {}'s request, but {} asked", read_u32(b, 0), offered_);
                return std::nullopt;
            case kAcceptOpcode:
            case kCancelOpcode:
                if (b.size() != 8) return fmt::format("{} bytes, not 8", b.size());
                if (read_u32(b, 0) != own || read_u32(b, 4) != 0) return std::string("not the player's id and 0");
                if (partner_ == 0 && !(p.opcode == kCancelOpcode && answer_cancel_))
                    return std::string("no trade is open");
                return std::nullopt;
            case kCoinMoveOpcode: {
                if (b.size() != 20) return fmt::format("{} bytes, not 20", b.size());
                if (read_u32(b, 4) != 3) return std::nullopt;  // not into a trade: the bank's
                if (partner_ == 0) return std::string("coins into a trade that is not open");
                if (read_u32(b, 0) != 1 || read_u32(b, 8) > 3 || read_u32(b, 12) != read_u32(b, 8) ||
                    read_u32(b, 16) == 0)
                    return std::string("not 1 -> 3 of one denomination (0..3) twice and an amount");
                if (const std::uint32_t carried = zone.goods.purse[3 - read_u32(b, 8)]; read_u32(b, 16) > carried)
                    return fmt::format("{} coins out of a pack holding {}", read_u32(b, 16), carried);
                return std::nullopt;
            }
            default:
                return std::nullopt;
        }
    }

    void answer(const ZoneContext& zone, const net::AppPacket& p) override {
        const Bytes& b = p.payload;
        if ((p.opcode == kTargetOpcode || p.opcode == kTargetConfirmOpcode) && b.size() == 4) {
            const std::uint32_t id = read_u32(b, 0);
            if (traders_.contains(id) && partner_ == 0) {
                offered_ = id;  // he offers a trade
                zone.send(kRequestOpcode, ByteWriter().u32(zone.own_spawn.value_or(0)).u32(id).take());
            }
            return;
        }
        if (p.opcode == kZoneChangeOpcode) {  // answered: the zone is the one the player goes to
            if (partner_ != 0 && zone.zone != trade_zone_) cut_short(zone.goods);
            return;
        }
        if (check(zone, p)) return;
        if (p.opcode == kCancelOpcode) answer_cancel_ = false;  // the client's answer to the partner's cancel
        if (p.opcode == kRequestOpcode && traders_.contains(read_u32(b, 0)) && partner_ == 0) {
            start(zone, read_u32(b, 0), true);
        } else if (p.opcode == kAcknowledgeOpcode && traders_.contains(read_u32(b, 0))) {
            start(zone, read_u32(b, 0), false);
        } else if (p.opcode == kCoinMoveOpcode && read_u32(b, 4) == 3) {
            const std::size_t d = 3 - read_u32(b, 8);
            zone.goods.purse[d] -= read_u32(b, 16);
            offered_coins_[d] += read_u32(b, 16);
        } else if (p.opcode == kAcceptOpcode) {
            zone.send(kAcceptOpcode, ByteWriter().u32(partner_).u32(0).take());
            complete(zone);
        } else if (p.opcode == kCancelOpcode && partner_ != 0) {
            give_back(&zone, zone.goods);
        }
    }

    /// A trade the last session left open (a camp, a client gone) ends as a cancel does.
    void on_session_start(PlayerGoods& goods) override {
        offered_ = 0;
        if (partner_ != 0) cut_short(goods);
    }

    void on_zone_entry(const ZoneContext& zone) override {
        if (std::exchange(cut_short_, false)) tell_player(zone, kCancelledLine);
    }

    /// The partner gone from the zone while the trade is open: he cancels it, and the player's
    /// offer comes back.
    void tick(const ZoneContext& zone, float) override {
        if (partner_ == 0 || zone.zone != trade_zone_ || zone.actor(partner_)) return;
        zone.send(kCancelOpcode, ByteWriter().u32(partner_).u32(0).take());
        give_back(&zone, zone.goods);
        tell_player(zone, kCancelledLine);
        answer_cancel_ = true;
    }

private:
    /// The trade completes when the pack can hold the partner's items: they and his coins go to
    /// the player, what the player offered (items and coins) becomes his. Otherwise he cancels it.
    void complete(const ZoneContext& zone) {
        Trader& t = traders_.at(partner_);
        net::ItemMap after = zone.goods.items;  // the pack as it will be, to find room in
        for (std::uint32_t slot = kFirstTradeSlot; slot <= kLastTradeSlot; ++slot) take_away(after, slot);
        if (!fits(after, t.items)) {  // the client answers the cancel with its own, which gives the offer back
            const entity::Entity* partner = zone.actor(partner_);
            tell_player(zone, fmt::format("You have no room for what {} offers.",
                                          partner ? entity::clean_name(partner->name) : "your partner"));
            zone.send(kCancelOpcode, ByteWriter().u32(partner_).u32(0).take());
            return;
        }
        zone.send(kCompletedOpcode, {});
        std::vector<net::InvItem> received;
        for (std::uint32_t slot = kFirstTradeSlot; slot <= kLastTradeSlot; ++slot)
            if (const auto offered = zone.goods.items.find(slot); offered != zone.goods.items.end()) {
                net::InvItem item = std::move(offered->second);
                item.slot = static_cast<std::uint32_t>(received.size());  // his offer's next slot
                received.push_back(std::move(item));
                take_away(zone.goods.items, slot);
            }
        for (net::InvItem& item : t.items) give(zone, std::move(item));
        t.items = std::move(received);
        for (std::size_t d = 0; d < 4; ++d) zone.goods.purse[d] += t.coins[d];
        t.coins = offered_coins_;
        offered_coins_ = {};
        send_purse(zone);
        partner_ = 0;
    }

    /// The trade ends without a deal: what the player put in comes back to the goods, announced
    /// when `zone` is given (a session that ended cannot be told; the next zone entry shows the pack).
    void give_back(const ZoneContext* zone, PlayerGoods& goods) {
        for (std::uint32_t slot = kFirstTradeSlot; slot <= kLastTradeSlot; ++slot) {
            const auto offered = goods.items.find(slot);
            if (offered == goods.items.end()) continue;
            net::InvItem item = std::move(offered->second);
            take_away(goods.items, slot);
            if (zone ? give(*zone, item) : place(goods.items, item).has_value()) continue;
            // No room left (the pack filled while the trade was open): it stays on the cursor or,
            // with the cursor taken, in its trade slot, never lost.
            const std::uint32_t kept = goods.items.contains(net::kCursorSlot) ? slot : net::kCursorSlot;
            item.slot = kept;
            goods.items.insert_or_assign(kept, std::move(item));
            if (zone) zone->send(kItemMessageOpcode, held_item_message(kReceivedItem, goods.items, kept));
        }
        for (std::size_t d = 0; d < 4; ++d) goods.purse[d] += offered_coins_[d];
        offered_coins_ = {};
        if (zone) send_purse(*zone);
        partner_ = 0;
    }

    /// The player left the trade's zone, or the session ended, with the trade open: it ends as a
    /// cancel does, the player's offer back in the goods, which the next zone entry shows (the
    /// client clears its trade window itself on leaving), and is said there.
    void cut_short(PlayerGoods& goods) {
        give_back(nullptr, goods);
        cut_short_ = true;
    }

    /// The trade opens with a partner: the start (when the player asked) and his offer.
    void start(const ZoneContext& zone, std::uint32_t partner, bool announce) {
        partner_ = partner;
        trade_zone_ = zone.zone;
        offered_ = 0;
        const std::uint32_t own = zone.own_spawn.value_or(0);
        if (announce) zone.send(kAcknowledgeOpcode, ByteWriter().u32(own).u32(partner).take());
        const Trader& t = traders_.at(partner);
        for (const net::InvItem& item : t.items) zone.send(kItemMessageOpcode, item_message(kPartnerItem, item));
        for (std::size_t code = 0; code < 4; ++code)
            if (const std::uint32_t amount = t.coins[3 - code]; amount > 0)
                zone.send(kCoinsOpcode,
                          ByteWriter().u32(own).u8(static_cast<std::uint8_t>(code)).zeros(3).u32(amount).take());
    }

    std::map<std::uint32_t, Trader> traders_;
    std::uint32_t offered_ = 0;   ///< the partner whose request waits for the player
    std::uint32_t partner_ = 0;   ///< the partner of the open trade (0 none)
    Coins offered_coins_{};       ///< what the player put into the open trade
    std::string trade_zone_;      ///< the zone the open trade began in
    bool cut_short_ = false;      ///< a trade the last session left open was ended: said at zone entry
    bool answer_cancel_ = false;  ///< the partner cancelled: the client's own cancel answers it
};

}  // namespace

std::unique_ptr<ZoneFeature> make_trade_feature(const nlohmann::ordered_json& scenario) {
    const auto traders = scenario.find("traders");
    if (traders == scenario.end() || !traders->is_array()) return nullptr;
    return std::make_unique<TradeFeature>(scenario);
}

}  // namespace ov::test
