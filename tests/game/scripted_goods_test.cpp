// The player's goods on the scripted zone server, end to end below the application object: loot
// goes into the pack's free places only, the corpse's coins and every sale, purchase and trade
// reach the purse through the money update, an item's click effect is answered with a cast, and
// the pack, the purse, the bank and a looted corpse stay as they are across a zone change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "common/clock.hpp"
#include "game/chat_log.hpp"
#include "game/entity_events.hpp"
#include "game/merchant_events.hpp"
#include "game/profile.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "support/scripted_servers.hpp"
#include "support/temp_dir.hpp"

namespace ov {
namespace {

using connect::Event;
using Coins = std::array<std::uint32_t, 4>;

// Bob's pack holds something in every general slot but 26; his backpack (23) has two places, the
// first holding a torch. The corpse carries three things and some coins.
constexpr const char* kGoodsDocument = R"({
  "inventory": {"coins": [1, 2, 3, 4], "items": [
    {"slot": 13, "id": 1001, "name": "Rusty Short Sword", "icon": 592},
    {"slot": 22, "id": 1006, "name": "Ration", "count": 20, "stack": 20},
    {"slot": 23, "id": 1005, "name": "Small Backpack", "bag_slots": 2, "bag_size": 2, "size": 2,
     "contents": [{"index": 0, "id": 1009, "name": "Torch"}]},
    {"slot": 24, "id": 1007, "name": "Water Flask", "count": 12, "stack": 20},
    {"slot": 25, "id": 1004, "name": "Wooden Staff", "size": 3},
    {"slot": 27, "id": 1052, "name": "Ember Wand", "click": 201, "details": {"39": 1500}},
    {"slot": 28, "id": 1010, "name": "Iron Shield"},
    {"slot": 29, "id": 1301, "name": "The Lay of Dunmere"}]},
  "corpses": [{"spawn": 90, "coins": [0, 2, 5, 7], "items": [
    {"slot": 0, "id": 1008, "name": "Bronze Ring"},
    {"slot": 1, "id": 1011, "name": "Cracked Lantern"},
    {"slot": 2, "id": 1002, "name": "Cloth Cap"}]}],
  "merchants": [{"spawn": 91, "stock": [{"slot": 0, "id": 1006, "name": "Ration", "price": 5, "stack": 20},
    {"slot": 1, "id": 1007, "name": "Water Flask", "price": 3, "in_stock": 3, "stack": 20},
    {"slot": 2, "id": 1009, "name": "Torch", "price": 2}]}],
  "traders": [{"spawn": 92, "coins": [0, 1, 0, 0], "items": [{"slot": 0, "id": 1063, "name": "Iron Bar"}]}],
  "bank": {"coins": [3, 0, 0, 0]},
  "inspect": {"10": {"message": "New here."}}
})";

test::ScriptedSpawn spawn(std::uint16_t id, const char* name, bool npc) {
    test::ScriptedSpawn s;
    s.actor.spawn_id = id;
    s.actor.name = name;
    s.actor.npc = npc;
    s.actor.race = 1;
    s.actor.hp_pct = 100;
    return s;
}

struct ScriptedGoods : ::testing::Test {
    ScriptedGoods() : ScriptedGoods(kGoodsDocument) {}
    explicit ScriptedGoods(std::string document, std::vector<std::unique_ptr<test::ZoneFeature>> extra = {})
        : servers(scenario(std::move(document)), std::move(extra)), conn(servers.auto_login(), clock) {}

    static test::Scenario scenario(std::string document) {
        test::Scenario s;
        s.characters = {{.name = "Bob"}};
        s.zones = {{1, "meadow"}, {2, "hollow"}};
        test::ScriptedSpawn corpse = spawn(90, "a_rat's_corpse", true);
        corpse.actor.corpse = true;
        s.spawns = {spawn(10, "Bob", false), corpse, spawn(91, "Merchant_Tobin", true), spawn(92, "Pell", false)};
        s.document = std::move(document);
        return s;
    }
    // Steps the client and the servers until `done` holds (bounded), keeping what the client
    // would: the items by slot, the profile's purses, the zone's actors and every event.
    bool run_until(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            for (Event& e : conn.step()) {
                if (auto* inv = e.get_if<Event::CharInventory>()) {
                    items.clear();
                    for (auto& item : inv->items) items[item.slot] = item;
                }
                if (auto* p = e.get_if<Event::ItemPacket>(); p && p->header.purpose == 103)
                    for (auto& item : p->items) items[item.slot] = item;
                if (auto* p = e.get_if<Event::PlayerProfile>()) {
                    const auto parsed = profile::Profile::parse(p->bytes);
                    if (parsed) purse = parsed->coins, bank = parsed->bank_coins;
                }
                if (auto* m = e.get_if<Event::MoneyUpdate>()) purse = m->coins;
                if (auto* list = e.get_if<Event::SpawnList>()) {
                    world = entity::World{};
                    entity::apply(world, *list);
                }
                if (auto* gone = e.get_if<Event::DeleteSpawn>()) world.remove_spawn(gone->bytes);
                if (auto* line = e.get_if<Event::ChatLine>()) lines.push_back(line->text);
                // The client's merchant session, as the application keeps it.
                if (auto* open = e.get_if<Event::MerchantOpen>()) merchant::apply(shop, shop_window, *open);
                if (auto* end = e.get_if<Event::MerchantEnd>()) merchant::apply(shop, shop_window, *end);
                if (auto* done = e.get_if<Event::ShopTransaction>())
                    merchant::apply(shop, shop_items, nullptr, chat, *done);
                events.push_back(std::move(e));
            }
            if (conn.phase == connect::Phase::Failed) break;
            servers.pump(std::chrono::milliseconds(20));
            servers.walk(0.1f);
        }
        return done();
    }
    template <class T>
    std::size_t count() const {
        return static_cast<std::size_t>(
            std::count_if(events.begin(), events.end(), [](const Event& e) { return e.is<T>(); }));
    }
    template <class T>
    const T* last() const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (const T* t = it->get_if<T>()) return t;
        return nullptr;
    }
    bool in_world() {
        return run_until([&] { return conn.phase == connect::Phase::InWorld && !items.empty(); });
    }
    // Out to the other zone and back: both zone entries answered.
    void cross_and_return() {
        for (const std::uint16_t zone : {2, 1}) {
            const std::size_t entries = count<Event::EnteredWorld>();
            ASSERT_TRUE(conn.request_zone(zone, 0, 0, 0));
            ASSERT_TRUE(run_until([&] { return conn.zone_change_approved; }));
            ASSERT_TRUE(conn.rezone());
            ASSERT_TRUE(run_until([&] { return count<Event::EnteredWorld>() > entries; }));
        }
    }
    void send(std::uint16_t opcode, const Bytes& payload) { ASSERT_TRUE(conn.send_raw(opcode, payload)); }

    ManualClock clock;
    test::ScriptedServers servers;
    connect::Connection conn;
    std::map<std::uint32_t, net::InvItem> items;
    Coins purse{}, bank{};
    entity::World world;
    std::vector<std::string> lines;
    std::vector<Event> events;
    merchant::MerchantSession shop;
    std::uint8_t shop_window = 0;
    inventory::Items shop_items;
    chat_log::Log chat;
};

constexpr std::uint16_t kLootItem = 0x7081, kMove = 0x420f, kSell = 0x0e13, kBuy = 0x221e, kCoins = 0x7657;

TEST_F(ScriptedGoods, LootFillsFreePlacesOnlyAndSalesAndCoinsReachThePurseAcrossZoneChanges) {
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(in_world());
    EXPECT_EQ(purse, (Coins{1, 2, 3, 4}));
    EXPECT_EQ(bank, (Coins{3, 0, 0, 0}));

    // The corpse's coins go into the purse as they are.
    send(0x6f90, net::build_loot_request(90));
    ASSERT_TRUE(run_until([&] { return count<Event::MoneyUpdate>() == 1; }));
    EXPECT_EQ(purse, (Coins{1, 4, 8, 11}));

    // The ring goes to the one free general slot, the lantern into the backpack's free place;
    // nothing else is touched.
    send(kLootItem, net::build_loot_item(90, 10, 0, 0));
    send(kLootItem, net::build_loot_item(90, 10, 1, 0));
    ASSERT_TRUE(run_until([&] { return count<Event::LootItemEcho>() == 2 && items.contains(262); }));
    EXPECT_EQ(items.at(26).name, "Bronze Ring");
    EXPECT_EQ(items.at(262).name, "Cracked Lantern");
    EXPECT_EQ(items.at(261).name, "Torch");
    EXPECT_EQ(items.at(27).name, "Ember Wand");
    EXPECT_EQ(items.at(25).name, "Wooden Staff");

    // The pack is full: the cap stays on the corpse, refused with a line.
    send(kLootItem, net::build_loot_item(90, 10, 2, 0));
    ASSERT_TRUE(run_until([&] { return count<Event::LootItemEcho>() == 3; }));
    EXPECT_EQ(last<Event::LootItemEcho>()->word3, 0xffffffffu);
    ASSERT_TRUE(run_until([&] { return !lines.empty(); }));
    EXPECT_EQ(lines.back(), "You have no room for the Cloth Cap.");
    send(0x2316, net::build_end_loot_request(90));

    // The ring sold: the price (one silver) reaches the purse as the fewest coins.
    send(0x45f9, net::build_shop_request(91, 10));
    send(kSell, net::build_shop_player_sell(91, 26, 1));
    ASSERT_TRUE(run_until([&] { return count<Event::MoneyUpdate>() == 2; }));
    EXPECT_EQ(purse, (Coins{1, 5, 0, 1}));
    // Two rations bought at 5 copper go to the place the ring left.
    send(kBuy, net::build_shop_player_buy(91, 10, 0, 2, 10));
    ASSERT_TRUE(run_until([&] { return count<Event::MoneyUpdate>() == 3; }));
    EXPECT_EQ(purse, (Coins{1, 4, 9, 1}));
    EXPECT_EQ(items.at(26).name, "Ration");
    EXPECT_EQ(items.at(26).count, 2);
    // A platinum piece into the bank.
    send(kCoins, ByteWriter().u32(1).u32(2).u32(3).u32(3).u32(1).take());
    ASSERT_TRUE(run_until([&] { return servers.goods().bank[0] == 4; }));
    send(0x7e03, net::build_shop_end(91, 10));

    // Across a zone change and back everything stays: the pack, both purses, the corpse with the
    // cap it still holds.
    const auto pack = items;
    cross_and_return();
    ASSERT_TRUE(run_until([&] { return world.find(90) != nullptr; }));
    EXPECT_EQ(items.size(), pack.size());
    for (const auto& [slot, item] : pack) EXPECT_EQ(items.count(slot) ? items.at(slot).name : "-", item.name) << slot;
    EXPECT_EQ(purse, (Coins{0, 4, 9, 1}));
    EXPECT_EQ(bank, (Coins{4, 0, 0, 0}));

    // The rations sold make room; the cap is looted, and the corpse, empty, leaves the world for
    // good.
    send(0x45f9, net::build_shop_request(91, 10));
    send(kSell, net::build_shop_player_sell(91, 26, 2));
    ASSERT_TRUE(run_until([&] { return count<Event::MoneyUpdate>() == 4; }));
    EXPECT_EQ(purse, (Coins{0, 5, 1, 1}));
    send(0x7e03, net::build_shop_end(91, 10));
    send(0x6f90, net::build_loot_request(90));
    send(kLootItem, net::build_loot_item(90, 10, 2, 0));
    ASSERT_TRUE(run_until([&] { return items.contains(26) && items.at(26).name == "Cloth Cap"; }));
    send(0x2316, net::build_end_loot_request(90));
    ASSERT_TRUE(run_until([&] { return world.find(90) == nullptr; }));
    cross_and_return();
    ASSERT_TRUE(run_until([&] { return world.find(91) != nullptr; }));
    EXPECT_EQ(world.find(90), nullptr);
    EXPECT_EQ(items.at(26).name, "Cloth Cap");
    EXPECT_EQ(servers.faults(), std::vector<std::string>{});
}

// A merchant's stock as the servers keep it: a purchase lowers a limited offer's count, which
// goes out again; once sold out the offer is withdrawn and stays gone, also on a visit after a
// zone change. A purchase of more than is left is refused with a line; an unlimited offer stays
// unlimited.
TEST_F(ScriptedGoods, ALimitedOfferRunsDownAndOnceSoldOutIsWithdrawnForGood) {
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(in_world());
    // The merchant's stock messages (purpose 100) since event `from`: each slot's last count.
    auto stock_since = [&](std::size_t from) {
        std::map<std::uint32_t, std::optional<std::int32_t>> stock;
        for (std::size_t i = from; i < events.size(); ++i)
            if (const auto* p = events[i].get_if<Event::ItemPacket>(); p && p->header.purpose == 100)
                stock[p->header.slot] = p->items.empty() ? std::nullopt : p->items.front().header4;
        return stock;
    };
    using Stock = std::map<std::uint32_t, std::optional<std::int32_t>>;
    // A purchase or sale and its money update; the stock messages it brought.
    auto trade = [&](std::uint16_t opcode, const Bytes& payload) {
        const std::size_t from = events.size(), paid = count<Event::MoneyUpdate>();
        send(opcode, payload);
        EXPECT_TRUE(run_until([&] { return count<Event::MoneyUpdate>() > paid; }));
        return stock_since(from);
    };

    std::size_t from = events.size();
    send(0x45f9, net::build_shop_request(91, 10));
    ASSERT_TRUE(run_until([&] { return stock_since(from).contains(2); }));
    EXPECT_EQ(stock_since(from), (Stock{{0, -1}, {1, 3}, {2, -1}}));

    EXPECT_EQ(trade(kBuy, net::build_shop_player_buy(91, 10, 0, 1, 5)), Stock{}) << "unlimited stays unlimited";
    EXPECT_EQ(trade(kBuy, net::build_shop_player_buy(91, 10, 1, 2, 6)), (Stock{{1, 1}})) << "3 less 2";

    // A refusal is said, and the merchant's end message closes the visit.
    const std::size_t bought = count<Event::ShopTransaction>(), said = lines.size();
    send(kBuy, net::build_shop_player_buy(91, 10, 1, 2, 6));
    ASSERT_TRUE(run_until([&] { return lines.size() > said && count<Event::MerchantEnd>() == 1; }));
    EXPECT_EQ(lines.back(), "The merchant has only 1 Water Flask left.");
    EXPECT_EQ(count<Event::ShopTransaction>(), bought);

    // On the next visit the last flask sells the offer out; the flasks joined the stack.
    send(0x45f9, net::build_shop_request(91, 10));
    ASSERT_TRUE(run_until([&] { return count<Event::MerchantOpen>() == 2; }));
    EXPECT_EQ(trade(kBuy, net::build_shop_player_buy(91, 10, 1, 1, 3)), Stock{});
    ASSERT_EQ(count<Event::MerchantStockRemoved>(), 1u);
    EXPECT_EQ(last<Event::MerchantStockRemoved>()->merchant_id, 91u);
    EXPECT_EQ(last<Event::MerchantStockRemoved>()->slot, 1u);
    EXPECT_EQ(items.at(24).count, 15);
    EXPECT_EQ(items.at(26).name, "Ration");
    send(0x7e03, net::build_shop_end(91, 10));

    // A visit after a zone change finds the stock as it is now.
    cross_and_return();
    from = events.size();
    send(0x45f9, net::build_shop_request(91, 10));
    ASSERT_TRUE(run_until([&] { return stock_since(from).contains(2); }));
    EXPECT_EQ(stock_since(from), (Stock{{0, -1}, {2, -1}}));
    EXPECT_EQ(servers.faults(), std::vector<std::string>{});
}

TEST_F(ScriptedGoods, RequestsTheGoodsCannotAnswerAreFaults) {
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(in_world());
    send(0x45f9, net::build_shop_request(91, 10));
    ASSERT_TRUE(run_until([&] { return count<Event::MerchantOpen>() == 1; }));
    struct Wrong {
        std::uint16_t opcode;
        Bytes payload;
        const char* fault;
    };
    const Wrong wrong[] = {
        {kSell, net::build_shop_player_sell(91, 26, 1), "slot 26 holds nothing"},
        {kSell, net::build_shop_player_sell(91, 24, 13), "sells 13 of the 12 'Water Flask' in slot 24"},
        {kCoins, ByteWriter().u32(1).u32(2).u32(3).u32(3).u32(2).take(), "2 coins out of a pack holding 1"},
        {kCoins, ByteWriter().u32(2).u32(1).u32(3).u32(3).u32(4).take(), "4 coins out of a bank holding 3"},
        {0x304b, net::build_cast_spell(10, 201, 25, 10), "the Wooden Staff in slot 25 does not cast spell 201"},
        {0x304b, net::build_cast_spell(10, 201, 26, 10), "slot 26 holds nothing"},
    };
    for (const Wrong& w : wrong)
        EXPECT_EQ(servers.check(test::Role::Zone, net::AppPacket{w.opcode, w.payload}).value_or("fine"),
                  std::string(w.fault));
}

TEST_F(ScriptedGoods, TheWandsClickEffectIsCastAndEnds) {
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(in_world());
    send(0x304b, net::build_cast_spell(10, 201, 27, 10));
    ASSERT_TRUE(run_until([&] { return count<Event::BeginCast>() == 1; }));
    const auto* begin = last<Event::BeginCast>();
    EXPECT_EQ(begin->caster_id, 10);
    EXPECT_EQ(begin->spell_id, 201);
    EXPECT_EQ(begin->cast_time_ms, 1500u);
    // A second cast while the first runs is a fault; the end comes once the cast time passed.
    EXPECT_EQ(servers.check(test::Role::Zone, net::AppPacket{0x304b, net::build_cast_spell(10, 201, 27, 10)}),
              "spell 201 cast while spell 201 is being cast");
    ASSERT_TRUE(run_until([&] { return count<Event::PlayerResources>() == 1; }));
    const auto* end = last<Event::PlayerResources>();
    EXPECT_FALSE(end->flag);
    EXPECT_EQ(end->word2, 201u);
    ASSERT_TRUE(run_until([&] { return !lines.empty(); }));
    EXPECT_EQ(lines.back(), "Your Ember Wand flares.");
    EXPECT_EQ(servers.faults(), std::vector<std::string>{});
}

TEST_F(ScriptedGoods, ATradeGivesAndTakesItemsAndCoinsAndACancelGivesThemBack) {
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(in_world());
    // The staff and one platinum into a trade with Pell, then cancelled: both come back.
    send(0x372f, net::build_trade_request(92, 10));
    ASSERT_TRUE(run_until([&] { return count<Event::TradeStarted>() > 0; }));
    send(kMove, net::build_move_item(25, 30, 0));
    send(kMove, net::build_move_item(30, 3000, 0));
    send(kCoins, ByteWriter().u32(1).u32(3).u32(3).u32(3).u32(1).take());
    ASSERT_TRUE(run_until([&] { return servers.goods().items.contains(3000) && servers.goods().purse[0] == 0; }));
    send(0x2dc1, net::build_cancel_trade(10));
    ASSERT_TRUE(run_until([&] { return purse == Coins{1, 2, 3, 4} && servers.goods().items.contains(25); }));
    EXPECT_EQ(servers.goods().items.at(25).name, "Wooden Staff");  // the first free place
    EXPECT_FALSE(servers.goods().items.contains(3000));

    // Again, accepted: the staff goes, the bar (into the place the staff left) and a gold piece
    // come, the platinum is gone.
    const std::size_t started = count<Event::TradeStarted>();
    send(0x372f, net::build_trade_request(92, 10));
    ASSERT_TRUE(run_until([&] { return count<Event::TradeStarted>() > started; }));
    send(kMove, net::build_move_item(25, 30, 0));
    send(kMove, net::build_move_item(30, 3000, 0));
    send(kCoins, ByteWriter().u32(1).u32(3).u32(3).u32(3).u32(1).take());
    send(0x0065, net::build_trade_accept(10));
    ASSERT_TRUE(run_until([&] { return count<Event::TradeFinished>() == 1; }));
    EXPECT_TRUE(last<Event::TradeFinished>()->completed);
    ASSERT_TRUE(run_until([&] { return purse == Coins{0, 3, 3, 4}; }));
    EXPECT_EQ(servers.goods().items.at(25).name, "Iron Bar");
    EXPECT_FALSE(servers.goods().items.contains(3000));
    EXPECT_FALSE(servers.goods().items.contains(26));
    EXPECT_EQ(servers.faults(), std::vector<std::string>{});
}

TEST_F(ScriptedGoods, InspectingYourselfShowsWhatYouWear) {
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(in_world());
    send(0x775d, net::build_inspect(10, 10));
    ASSERT_TRUE(run_until([&] { return count<Event::InspectAnswer>() == 1; }));
    const net::InspectAnswer& a = last<Event::InspectAnswer>()->answer;
    EXPECT_EQ(a.message, "New here.");
    std::vector<std::string> worn;
    for (const net::InspectItem& item : a.items)
        if (!item.name.empty()) worn.push_back(item.name);
    EXPECT_EQ(worn, std::vector<std::string>{"Rusty Short Sword"});
}

// The demo's share of the scenario that the goods come from: Bob's pack and purse, the book, the
// corpse, Merchant Tobin, Pell and the bank, as the demo content generator writes them.
std::string demo_goods_document() {
    static const std::string document = [] {
        test::TempDir dir("ov-demo-goods");
        const std::string cmd = "'" + std::string(OV_DEMO_CONTENT_TOOL) + "' '" + dir.path().string() + "' > /dev/null";
        if (std::system(cmd.c_str()) != 0) return std::string("{}");
        std::ifstream in(dir.path() / "demo_scenario.json");
        std::stringstream text;
        text << in.rdbuf();
        const auto demo = nlohmann::ordered_json::parse(text.str(), nullptr, false);
        nlohmann::ordered_json goods = nlohmann::ordered_json::object();
        for (const char* key : {"inventory", "books", "corpses", "merchants", "traders", "bank"})
            if (demo.is_object() && demo.contains(key)) goods[key] = demo[key];
        return goods.dump();
    }();
    return document;
}

/// Every item by name and quantity (a stack's count, one for anything else), bank and worn
/// things included.
std::map<std::string, std::int64_t> totals(const net::ItemMap& items) {
    std::map<std::string, std::int64_t> out;
    for (const auto& [slot, item] : items)
        if (slot < 4000) out[item.name] += item.stackable ? item.count : 1;
    return out;
}

/// Each slot's item name and count, as the client or the servers hold it.
std::map<std::uint32_t, std::pair<std::string, std::int32_t>> by_slot(const net::ItemMap& items) {
    std::map<std::uint32_t, std::pair<std::string, std::int32_t>> out;
    for (const auto& [slot, item] : items)
        if (slot < 4000) out[slot] = {item.name, item.count};
    return out;
}

std::set<std::uint32_t> slots_of(const net::ItemMap& items) {
    std::set<std::uint32_t> out;
    for (const auto& [slot, item] : items) out.insert(slot);
    return out;
}

// Takes Pell out of the world while `gone` holds, as if he walked away.
struct PellsDeparture final : test::ZoneFeature {
    explicit PellsDeparture(std::shared_ptr<bool> gone) : gone(std::move(gone)) {}
    bool removed_spawn(std::uint32_t spawn_id) const override { return spawn_id == 92 && *gone; }
    std::shared_ptr<bool> gone;
};

std::vector<std::unique_ptr<test::ZoneFeature>> pells_departure(const std::shared_ptr<bool>& gone) {
    std::vector<std::unique_ptr<test::ZoneFeature>> extra;
    extra.push_back(std::make_unique<PellsDeparture>(gone));
    return extra;
}

struct ScriptedDemoGoods : ScriptedGoods {
    ScriptedDemoGoods() : ScriptedDemoGoods(std::make_shared<bool>(false)) {}
    explicit ScriptedDemoGoods(std::shared_ptr<bool> gone)
        : ScriptedGoods(demo_goods_document(), pells_departure(gone)), pell_gone(std::move(gone)) {}

    std::shared_ptr<bool> pell_gone;

    void open_shop() {
        const std::size_t opened = count<Event::MerchantOpen>();
        shop.begin(91);
        send(0x45f9, net::build_shop_request(91, 10));
        ASSERT_TRUE(run_until([&] { return count<Event::MerchantOpen>() > opened && shop.ready; }));
    }
    // A purchase as the client's buy action makes it: the pending transaction, then the request;
    // until the servers answer it.
    void buy(std::uint32_t slot, std::uint32_t quantity, std::uint32_t price) {
        ASSERT_TRUE(shop.begin_transaction(slot, merchant::TransactionKind::Buy, 0));
        send(kBuy, net::build_shop_player_buy(91, 10, slot, quantity, quantity * price));
        ASSERT_TRUE(run_until([&] { return shop.pending.kind == merchant::TransactionKind::None; }));
    }
    // Pell's offer (items by name and quantity, coins in copper) since event `from`.
    std::pair<std::map<std::string, std::int64_t>, std::uint64_t> offer_since(std::size_t from,
                                                                              std::size_t to = SIZE_MAX) const {
        std::map<std::string, std::int64_t> goods;
        std::uint64_t coins = 0;
        for (std::size_t i = from; i < events.size() && i < to; ++i) {
            if (const auto* p = events[i].get_if<Event::ItemPacket>(); p && p->header.purpose == 101)
                for (const auto& item : p->items) goods[item.name] += item.stackable ? item.count : 1;
            if (const auto* c = events[i].get_if<Event::TradeCoins>())
                coins += static_cast<std::uint64_t>(c->amount) * (c->coin_kind == 3   ? 1000
                                                                  : c->coin_kind == 2 ? 100
                                                                  : c->coin_kind == 1 ? 10
                                                                                      : 1);
        }
        return {goods, coins};
    }
    std::uint64_t purse_copper() const {
        const Coins& c = servers.goods().purse;
        return std::uint64_t{c[0]} * 1000 + std::uint64_t{c[1]} * 100 + std::uint64_t{c[2]} * 10 + c[3];
    }
    void leave_during_a_trade(const std::function<void()>& leave);
    std::size_t start_trade() {
        const std::size_t started = count<Event::TradeStarted>(), from = events.size();
        send(0x372f, net::build_trade_request(92, 10));
        EXPECT_TRUE(run_until([&] { return count<Event::TradeStarted>() > started; }));
        return from;
    }
};

// Bob's twelve flasks, bought in 2, 3, 5 and 2, join his two stacks (12 and 5 of 20); no new slot
// is taken. Torches then fill the free places around the book, which keeps its own; the purchase
// that finds no room is refused with a line and the merchant's end, which ends the client's wait
// (no delayed line), and once a sale makes room a purchase goes through. Across two zone changes
// every item stays, by name and quantity, as the servers' record has it.
TEST_F(ScriptedDemoGoods, BoughtFlasksJoinTheStacksAndNothingIsOverwrittenOrLostAcrossZoneChanges) {
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(in_world());
    ASSERT_TRUE(items.contains(29));
    EXPECT_EQ(items.at(29).name, "The Lay of Dunmere");
    auto expected = totals(items);
    EXPECT_EQ(expected["Water Flask"], 17);
    EXPECT_EQ(totals(items), totals(servers.goods().items));
    const auto slots = slots_of(items);

    open_shop();
    for (const std::uint32_t quantity : {2u, 3u, 5u, 2u}) buy(1, quantity, 4);
    EXPECT_EQ(count<Event::ShopTransaction>(), 4u);
    EXPECT_EQ(slots_of(items), slots);
    EXPECT_EQ(totals(items)["Water Flask"], 29);
    EXPECT_EQ(items.at(24).count, 20);
    EXPECT_EQ(items.at(262).count, 9);

    // Three torches take the three free places; the fourth finds none.
    for (int k = 0; k < 3; ++k) buy(2, 1, 2);
    EXPECT_EQ(items.at(26).name, "Torch");
    EXPECT_EQ(items.at(28).name, "Torch");
    EXPECT_EQ(items.at(264).name, "Torch");
    EXPECT_EQ(items.at(29).name, "The Lay of Dunmere");
    buy(2, 1, 2);
    EXPECT_EQ(lines.back(), "You have no room for the Torch.");
    EXPECT_EQ(count<Event::MerchantEnd>(), 1u);
    EXPECT_EQ(count<Event::ShopTransaction>(), 7u);
    merchant::expire_transaction(shop, chat, 10 * merchant::kReplyTimeoutMs);
    for (const std::string& line : chat.lines) EXPECT_NE(line, merchant::kReplyDelayedText);

    // A torch sold makes room, and the next purchase goes through into that place.
    open_shop();
    const std::size_t paid = count<Event::MoneyUpdate>();
    send(kSell, net::build_shop_player_sell(91, 28, 1));
    ASSERT_TRUE(run_until([&] { return count<Event::MoneyUpdate>() > paid; }));
    buy(2, 1, 2);
    EXPECT_EQ(count<Event::ShopTransaction>(), 9u);
    ASSERT_TRUE(run_until([&] { return items.contains(28) && items.at(28).name == "Torch"; }));
    send(0x7e03, net::build_shop_end(91, 10));

    expected["Water Flask"] += 12;
    expected["Torch"] += 3;
    EXPECT_EQ(totals(servers.goods().items), expected);
    const auto record = by_slot(servers.goods().items);
    cross_and_return();
    EXPECT_EQ(by_slot(items), record);
    EXPECT_EQ(by_slot(servers.goods().items), record);
    EXPECT_EQ(totals(items), expected);
    EXPECT_EQ(servers.faults(), std::vector<std::string>{});
}

// Every feature that hands Bob an item does it through the servers' record: what the client was
// told (the inventory at zone entry and every received item) is what the record holds, slot by
// slot, after each; stackable things join his stacks.
TEST_F(ScriptedDemoGoods, EveryFeatureThatHandsOutAnItemKeepsTheRecordAndTheClientAlike) {
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(in_world());
    struct Feature {
        const char* name;
        std::function<void()> hand_out;
        const char* received;  ///< the item it hands out
        std::int64_t more;     ///< how many of it
    };
    // In this order each finds room: the staff takes place 26, the rations 28, the torch the
    // backpack's last place.
    const Feature features[] = {
        {"the book, at zone entry", [] {}, "The Lay of Dunmere", 0},
        {"a trade",
         [&] {
             start_trade();
             send(0x0065, net::build_trade_accept(10));
         },
         "Wooden Staff", 1},
        {"loot",
         [&] {
             send(0x6f90, net::build_loot_request(90));
             send(kLootItem, net::build_loot_item(90, 10, 2, 0));
         },
         "Ration", 3},
        {"a purchase",
         [&] {
             send(0x2316, net::build_end_loot_request(90));
             open_shop();
             buy(2, 1, 2);
             send(0x7e03, net::build_shop_end(91, 10));
         },
         "Torch", 1},
    };
    auto before = totals(items);
    for (const Feature& f : features) {
        const std::int64_t had = totals(items)[f.received];
        f.hand_out();
        ASSERT_TRUE(run_until([&] {
            return totals(items)[f.received] == std::max<std::int64_t>(had + f.more, 1) &&
                   by_slot(items) == by_slot(servers.goods().items);
        })) << f.name;
    }
    EXPECT_EQ(totals(items)["Ration"], before["Ration"] + 3);            // the corpse's three, in a place of their own
    EXPECT_EQ(totals(items)["Water Flask"], before["Water Flask"] + 4);  // Pell's four joined the stacks
    EXPECT_EQ(items.at(24).count, 16);
    EXPECT_EQ(servers.faults(), std::vector<std::string>{});
}

// Pell offers what he holds: after a trade that handed everything over, the next offers only
// what Bob gave him; Bob and Pell together hold the same goods and coins before and after.
TEST_F(ScriptedDemoGoods, PellOffersWhatHeHoldsAndTradesMakeNothing) {
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(in_world());
    using Goods = std::map<std::string, std::int64_t>;
    auto together = [&](const std::pair<Goods, std::uint64_t>& pell) {
        Goods goods = totals(servers.goods().items);
        for (const auto& [name, n] : pell.first) goods[name] += n;
        return std::pair{goods, purse_copper() + pell.second};
    };

    std::size_t from = start_trade();
    ASSERT_TRUE(run_until([&] { return offer_since(from).second == 1300 && offer_since(from).first.size() == 2; }));
    const auto first = offer_since(from);
    EXPECT_EQ(first.first, (Goods{{"Water Flask", 4}, {"Wooden Staff", 1}}));
    const auto before = together(first);
    send(0x0065, net::build_trade_accept(10));
    ASSERT_TRUE(run_until([&] { return count<Event::TradeFinished>() == 1; }));

    // The second trade: Pell holds nothing; Bob gives him a staff and a gold piece.
    const std::size_t second_from = start_trade();
    send(kMove, net::build_move_item(25, 30, 0));
    send(kMove, net::build_move_item(30, 3000, 0));
    send(kCoins, ByteWriter().u32(1).u32(3).u32(2).u32(2).u32(1).take());
    ASSERT_TRUE(run_until([&] { return servers.goods().items.contains(3000); }));
    send(0x0065, net::build_trade_accept(10));
    ASSERT_TRUE(run_until([&] { return count<Event::TradeFinished>() == 2; }));

    // The third trade offers what the second gave him, and nothing of the first; the second
    // offered nothing at all.
    from = start_trade();
    ASSERT_TRUE(run_until([&] { return offer_since(from).second == 100 && !offer_since(from).first.empty(); }));
    EXPECT_EQ(offer_since(second_from, from), (std::pair<Goods, std::uint64_t>{}));
    EXPECT_EQ(offer_since(from).first, (Goods{{"Wooden Staff", 1}}));
    EXPECT_EQ(together(offer_since(from)), before);
    const std::size_t paid = count<Event::MoneyUpdate>();
    send(0x2dc1, net::build_cancel_trade(10));
    ASSERT_TRUE(run_until([&] { return count<Event::MoneyUpdate>() > paid; }));
    EXPECT_EQ(servers.faults(), std::vector<std::string>{});
}

// A trade left open when Bob leaves (a zone change, or another client taking over the character)
// or Pell does ends as a cancel does: the staff and the gold piece he offered come back, a line says the trade
// was cancelled, and Pell trades again.
void ScriptedDemoGoods::leave_during_a_trade(const std::function<void()>& leave) {
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(in_world());
    const auto goods = totals(servers.goods().items);
    const Coins purse_before = servers.goods().purse;
    start_trade();
    send(kMove, net::build_move_item(25, 30, 0));
    send(kMove, net::build_move_item(30, 3000, 0));
    send(kCoins, ByteWriter().u32(1).u32(3).u32(2).u32(2).u32(1).take());
    ASSERT_TRUE(run_until(
        [&] { return servers.goods().items.contains(3000) && servers.goods().purse[1] + 1 == purse_before[1]; }));

    leave();
    ASSERT_TRUE(
        run_until([&] { return std::find(lines.begin(), lines.end(), "The trade was cancelled.") != lines.end(); }));
    EXPECT_EQ(servers.goods().purse, purse_before);
    EXPECT_EQ(purse, purse_before);
    EXPECT_FALSE(servers.goods().items.contains(3000));
    EXPECT_EQ(totals(servers.goods().items), goods);
    EXPECT_EQ(totals(items), goods);
    EXPECT_EQ(items.at(25).name, "Wooden Staff");

    const std::size_t from = start_trade();
    ASSERT_TRUE(run_until([&] { return offer_since(from).second == 1300; }));
    EXPECT_EQ(servers.faults(), std::vector<std::string>{});
}

TEST_F(ScriptedDemoGoods, ATradeCutShortByAZoneChangeGivesEverythingBack) {
    leave_during_a_trade([&] { cross_and_return(); });
}

TEST_F(ScriptedDemoGoods, ATradeCutShortByPellWalkingAwayGivesEverythingBack) {
    leave_during_a_trade([&] {
        *pell_gone = true;
        ASSERT_TRUE(run_until([&] { return count<Event::TradeFinished>() == 1; }));
        EXPECT_FALSE(last<Event::TradeFinished>()->completed);
        *pell_gone = false;
    });
}

TEST_F(ScriptedDemoGoods, ATradeCutShortByANewClientGivesEverythingBack) {
    leave_during_a_trade([&] {
        conn = connect::Connection(servers.auto_login(), clock);
        items.clear();
        ASSERT_TRUE(conn.start().ok());
        ASSERT_TRUE(in_world());
    });
}

}  // namespace
}  // namespace ov
