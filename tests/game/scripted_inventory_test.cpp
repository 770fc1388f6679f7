// The scripted zone server's inventory, end to end below the application object: what the
// scenario document lists arrives as the client's decoder reads it (a bag with its contents, a
// stack, the purse in the profile), and item moves are checked byte by byte and answered with
// the items where the server put them.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "common/clock.hpp"
#include "game/profile.hpp"
#include "net/connect.hpp"
#include "support/scripted_servers.hpp"

namespace ov {
namespace {

using connect::Event;

constexpr const char* kDocument = R"({"inventory": {
  "coins": [12, 7, 35, 9],
  "items": [
    {"slot": 22, "id": 1006, "name": "Ration", "icon": 537, "count": 20, "stack": 20},
    {"slot": 23, "id": 1005, "name": "Small Backpack", "icon": 565, "bag_slots": 4, "bag_size": 2, "size": 2,
     "contents": [{"index": 0, "id": 1009, "name": "Torch", "icon": 511},
                  {"index": 1, "id": 1007, "name": "Water Flask", "count": 5, "stack": 20}]},
    {"slot": 13, "id": 1001, "name": "Rusty Short Sword", "icon": 592, "no_drop": true},
    {"slot": 9000, "id": 1002, "name": "Lost"},
    {"slot": 24, "name": "No id"}
  ]}})";

struct ScriptedInventory : ::testing::Test {
    ScriptedInventory() : servers(scenario()), conn(servers.auto_login(), clock) {}

    static test::Scenario scenario() {
        test::Scenario s;
        s.document = kDocument;
        return s;
    }
    bool run_until(const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            for (Event& e : conn.step()) {
                if (auto* inv = e.get_if<Event::CharInventory>())
                    for (auto& item : inv->items) items[item.slot] = item;
                if (auto* p = e.get_if<Event::ItemPacket>()) packets.push_back(*p);
                if (auto* p = e.get_if<Event::PlayerProfile>()) profile = profile::Profile::parse(p->bytes);
            }
            if (conn.phase == connect::Phase::Failed) break;
            servers.pump(std::chrono::milliseconds(20));
        }
        return done();
    }

    ManualClock clock;
    test::ScriptedServers servers;
    connect::Connection conn;
    std::map<std::uint32_t, net::InvItem> items;
    std::vector<Event::ItemPacket> packets;
    std::optional<profile::Profile> profile;
};

Bytes move(std::uint32_t from, std::uint32_t to, std::uint32_t count) {
    return ByteWriter().u32(from).u32(to).u32(count).take();
}

TEST_F(ScriptedInventory, SentAtZoneEntryWithThePurse) {
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(run_until([&] { return !items.empty() && profile; }));
    ASSERT_EQ(items.size(), 5u);  // the lost and the unnamed item are left out
    EXPECT_EQ(items.at(22).count, 20);
    EXPECT_TRUE(items.at(22).stackable);
    EXPECT_EQ(items.at(22).stack_size, 20u);
    EXPECT_EQ(items.at(22).icon, 537u);
    EXPECT_EQ(items.at(23).item_class, 1);
    EXPECT_EQ(items.at(23).bag_slots, 4);
    EXPECT_EQ(items.at(23).bag_size, 2);
    EXPECT_EQ(items.at(261).name, "Torch");
    EXPECT_EQ(items.at(262).count, 5);
    EXPECT_FALSE(items.at(13).droppable);
    EXPECT_FALSE(items.at(13).stackable);
    EXPECT_EQ(profile->coins, (std::array<std::uint32_t, 4>{12, 7, 35, 9}));
    EXPECT_TRUE(servers.faults().empty());
}

TEST_F(ScriptedInventory, MovesAreCheckedAppliedAndAnswered) {
    ASSERT_TRUE(conn.start().ok());
    ASSERT_TRUE(run_until([&] { return conn.phase == connect::Phase::InWorld && !items.empty(); }));

    // Wrong bytes are described, and not applied.
    struct Wrong {
        Bytes payload;
        const char* fault;
    };
    const Wrong wrong[] = {
        {Bytes(8, 0), "8 bytes, not 12"},
        {move(22, 24, 0), "22 to 24: every move goes through the cursor"},
        {move(9000, 30, 0), "slot 9000 or 30 is no item slot"},
        {move(26, 30, 0), "slot 26 holds nothing"},
        {move(22, 30, 21), "count 21, not 1..20"},
        {move(22, 30, 0), "count 0, not 1..20"},
        {move(13, 30, 1), "count 1, not 0"},
    };
    for (const Wrong& w : wrong) {
        EXPECT_EQ(servers.check(test::Role::Zone, net::AppPacket{0x420f, w.payload}).value_or("fine"),
                  std::string(w.fault));
        ASSERT_TRUE(conn.send_raw(0x420f, w.payload));
    }
    ASSERT_TRUE(run_until([&] { return servers.faults().size() == std::size(wrong); }));
    EXPECT_TRUE(packets.empty());

    // Five of the rations onto the cursor: the rest stays, the five are on the cursor.
    ASSERT_TRUE(conn.send_raw(0x420f, move(22, 30, 5)));
    ASSERT_TRUE(run_until([&] { return packets.size() == 2; }));
    EXPECT_EQ(packets[0].header.purpose, 105u);
    EXPECT_EQ(packets[0].items.at(0).slot, 30u);
    EXPECT_EQ(packets[0].items.at(0).count, 5);
    EXPECT_EQ(packets[1].items.at(0).slot, 22u);
    EXPECT_EQ(packets[1].items.at(0).count, 15);
    EXPECT_EQ(servers.check(test::Role::Zone, net::AppPacket{0x420f, move(13, 30, 0)}),
              "the cursor already holds an item");

    // Onto the backpack's flasks: a different item there, so a swap with count 0 that leaves the
    // flasks on the cursor.
    ASSERT_TRUE(conn.send_raw(0x420f, move(30, 262, 0)));
    ASSERT_TRUE(run_until([&] { return packets.size() == 4; }));
    EXPECT_EQ(packets[2].items.at(0).slot, 262u);
    EXPECT_EQ(packets[2].items.at(0).name, "Ration");
    EXPECT_EQ(packets[3].items.at(0).slot, 30u);
    EXPECT_EQ(packets[3].items.at(0).name, "Water Flask");

    // The backpack picked up carries its contents along to the cursor's bag slots.
    packets.clear();
    ASSERT_TRUE(conn.send_raw(0x420f, move(30, 24, 5)));  // the flasks down, whole
    ASSERT_TRUE(conn.send_raw(0x420f, move(23, 30, 0)));  // the bag up
    ASSERT_TRUE(run_until([&] { return packets.size() == 2; }));
    ASSERT_EQ(packets[1].items.size(), 3u);
    EXPECT_EQ(packets[1].items[0].slot, 30u);
    EXPECT_EQ(packets[1].items[1].slot, 331u);
    EXPECT_EQ(packets[1].items[1].name, "Torch");
    EXPECT_EQ(packets[1].items[2].slot, 332u);
    EXPECT_EQ(packets[1].items[2].name, "Ration");
    EXPECT_EQ(servers.faults().size(), std::size(wrong));
}

}  // namespace
}  // namespace ov
