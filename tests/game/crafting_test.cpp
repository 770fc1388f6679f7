/*
 * Tests the crafting station flow. A WorldState accepts a server reply only for the open it is
 * waiting on, and world-container contents live in slots 4000 to 4009. The close record has a
 * fixed 92-byte layout. Combine checks turn a bag or a station into either a Request or a Refusal
 * code. The last test drives the same state through apply() with connect events, which also write
 * to the chat log and to the window value passed in.
 */
#include "game/crafting.hpp"

#include <gtest/gtest.h>

#include "game/crafting_events.hpp"

namespace ov::crafting {
namespace {

using connect::Event;

// A reply is accepted only when the station's player equals this id.
constexpr std::uint16_t kOwn = 42;

// Defaults give a station owned by kOwn, of object type 24.
Station station(std::uint32_t drop_id, bool open, std::uint32_t player = kOwn, std::uint8_t type = 24) {
    Station s;
    s.name = "Forge";
    s.player = player;
    s.drop_id = drop_id;
    s.open = open;
    s.object_type = type;
    return s;
}

net::InvItem item(std::uint32_t slot, std::uint32_t id, std::int32_t count = 1, bool stackable = false) {
    net::InvItem i;
    i.slot = slot;
    i.item_id = id;
    i.count = count;
    i.stackable = stackable;
    return i;
}

// A bag is item 500 with class 1, and its type and slot count drive the combine checks below.
net::InvItem bag(std::uint32_t slot, std::uint8_t type, std::uint8_t slots = 10) {
    auto b = item(slot, 500);
    b.item_class = 1;
    b.bag_slots = slots;
    b.bag_type = type;
    return b;
}

TEST(WorldContainer, RepliesMustMatchThePendingOpen) {
    WorldState w;
    // With no pending open, every reply is rejected.
    EXPECT_FALSE(w.reply(station(7, true), kOwn));  // nothing pending
    w.pending_open = PendingOpen{"Forge", 7, 10, 20, 30, 24};
    // A reply for another player or another drop id is rejected and leaves the pending open in
    // place.
    EXPECT_FALSE(w.reply(station(7, true, 43), kOwn));
    EXPECT_FALSE(w.reply(station(8, true), kOwn));
    EXPECT_TRUE(w.pending_open);

    // A matching reply whose open flag is false still counts as handled and consumes the pending
    // open, but opens nothing.
    EXPECT_TRUE(w.reply(station(7, false), kOwn));  // busy: the pending open is consumed
    EXPECT_FALSE(w.pending_open);
    EXPECT_FALSE(w.open);

    w.pending_open = PendingOpen{"Forge", 7, 10, 20, 30, 24};
    w.close_requested = true;
    // An accepted open also clears an earlier close request.
    EXPECT_TRUE(w.reply(station(7, true), kOwn));
    EXPECT_TRUE(w.open);
    EXPECT_FALSE(w.close_requested);
    // The pending open's location 10, 20, 30 is kept, and the range test allows a distance of up
    // to 100 inclusive: 110 - 10 = 100.
    EXPECT_TRUE(w.in_range(110, 20, 30));  // exactly 100 units
    EXPECT_FALSE(w.in_range(110.01f, 20, 30));

    // cleared() closes only after a close request. Once closed, the location is gone and in_range
    // fails everywhere.
    w.cleared();  // no close request: nothing happens
    EXPECT_TRUE(w.open);
    w.close_requested = true;
    w.cleared();
    EXPECT_FALSE(w.open);
    EXPECT_FALSE(w.location);
    EXPECT_FALSE(w.in_range(10, 20, 30));
}

TEST(WorldContainer, ContentsUseSlots4000To4009) {
    // World items map slot n to 4000 + n, and slot 10 falls outside the ten slots.
    EXPECT_EQ(world_item(item(9, 1))->slot, 4009u);
    EXPECT_FALSE(world_item(item(10, 1)));
    inventory::Items inv;
    for (std::uint32_t s : {3999u, 4000u, 4009u, 4010u}) inv[s] = item(s, 1);
    // Only the keys 4000 to 4009 inclusive are erased; neighbours on either side stay.
    clear_slots(inv);
    EXPECT_TRUE(inv.contains(3999));
    EXPECT_FALSE(inv.contains(4000));
    EXPECT_FALSE(inv.contains(4009));
    EXPECT_TRUE(inv.contains(4010));
}

TEST(WorldContainer, CloseRecordBytes) {
    Station s = station(7, true);
    s.icon = 700;
    s.name = std::string(70, 'x');
    const Bytes b = s.close_packet();
    // 92 bytes are seven u32 fields (28 bytes) plus a 64-byte name field. The 70-letter name is
    // cut to 63 letters, with a zero at byte 91.
    ASSERT_EQ(b.size(), 92u);
    ByteReader r(b);
    EXPECT_EQ(r.u32(), kOwn);
    EXPECT_EQ(r.u32(), 7u);
    // A close record writes the open flag as 0 even though the station was open.
    EXPECT_EQ(r.u32(), 0u);  // not open
    EXPECT_EQ(r.u32(), 24u);
    EXPECT_EQ(r.u32(), 10u);
    EXPECT_EQ(r.u32(), 700u);
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_EQ(std::string(b.begin() + 28, b.begin() + 91), std::string(63, 'x'));
    EXPECT_EQ(b[91], 0);
    // The record the server sent parses back with the flag cleared.
    auto back = Station::parse(b);
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->open);
    EXPECT_EQ(back->name.size(), 63u);
}

TEST(Combine, BagChecks) {
    inventory::Items inv{{253, item(253, 10)}};
    // The helper defaults to class 12 and race 1, with nothing on the cursor.
    auto request = [&](const net::InvItem& b, bool cursor = false, std::uint32_t cls = 12, std::uint32_t race = 1) {
        return Request::bag(b, inv, cursor, cls, race);
    };
    // A granted request carries the bag's slot and item id.
    EXPECT_EQ(std::get<Request>(request(bag(22, 24))), (Request{22, 500}));  // 253 is sub-slot 2 of slot 22
    EXPECT_EQ(std::get<Refusal>(request(bag(22, 24), true)), Refusal{12024});
    EXPECT_EQ(std::get<Refusal>(request(bag(22, 24), false, 11)), Refusal{12010});
    // The class is checked before the cursor, so class 11 with a cursor still gives the class
    // refusal.
    EXPECT_EQ(std::get<Refusal>(request(bag(22, 24), true, 11)), Refusal{12010});  // the class comes first
    EXPECT_EQ(std::get<Refusal>(request(bag(22, 34), false, 12, 7)), Refusal{12014});
    // A 2-slot bag with an item in its sub-slot 2 is refused with 0.
    EXPECT_EQ(std::get<Refusal>(request(bag(22, 24, 2))), Refusal{0});  // an item beyond its 2 slots
    EXPECT_EQ(std::get<Refusal>(request(bag(21, 24))), Refusal{0});
    EXPECT_EQ(std::get<Refusal>(request(bag(22, 8))), Refusal{0});
    EXPECT_EQ(std::get<Refusal>(request(bag(22, 51))), Refusal{0});
    // Slot 23 has nothing in its sub-slots, so it gives the empty refusal.
    EXPECT_EQ(std::get<Refusal>(request(bag(23, 24))), Refusal{12025});  // its sub-slots are empty

    struct Case {
        const char* what;
        net::InvItem content;
        std::uint32_t refusal;
    };
    auto bag_in_bag = item(251, 3);
    bag_in_bag.item_class = 1;
    const Case contents[] = {
        {"a stack of 2", item(251, 3, 2, true), 8504},
        {"an empty stack", item(251, 3, 0, true), 0},
        {"a bag inside", bag_in_bag, 0},
        {"item id 0", item(251, 0), 0},
    };
    // Each case puts a single item at 251, the first sub-slot of slot 22.
    for (const auto& c : contents) {
        inv = {{251, c.content}};
        EXPECT_EQ(std::get<Refusal>(request(bag(22, 24))), Refusal{c.refusal}) << c.what;
    }
    // A stackable item of count 1 passes like a plain item, unlike the stack of 2.
    inv = {{251, item(251, 3, 1, true)}, {252, item(252, 4, 5)}};  // a single-count stack counts
    EXPECT_TRUE(std::holds_alternative<Request>(request(bag(22, 24))));
    inv.clear();
    EXPECT_EQ(std::get<Refusal>(request(bag(22, 24))), Refusal{12025});
}

TEST(Combine, WorldContainerChecks) {
    inventory::Items inv{{4003, item(4003, 9)}};
    // A type 20 station with an item in 4003 gives Request{1000, 0}.
    EXPECT_EQ(std::get<Request>(Request::world(station(7, true, kOwn, 20), inv, false, 1, 1)), (Request{1000, 0}));
    EXPECT_EQ(std::get<Refusal>(Request::world(station(7, true, kOwn, 53), inv, true, 1, 1)), Refusal{0});
    EXPECT_EQ(std::get<Refusal>(Request::world(station(7, true, kOwn, 5), inv, false, 1, 1)), Refusal{0});
    EXPECT_EQ(std::get<Refusal>(Request::world(station(7, true, kOwn, 45), inv, false, 1, 1)), Refusal{12019});
    EXPECT_EQ(std::get<Refusal>(Request::world(station(7, true, kOwn, 20), inv, true, 1, 1)), Refusal{12024});
    inv = {{22, item(22, 1)}};
    // An item outside 4000 to 4009 is not content, so the station counts as empty.
    EXPECT_EQ(std::get<Refusal>(Request::world(station(7, true, kOwn, 20), inv, false, 1, 1)), Refusal{12025});
}

TEST(CraftingEvents, OpenBusyClearedAndCombine) {
    WorldState w;
    inventory::Items inv{{4001, item(4001, 1)}};
    chat_log::Log chat;
    std::uint8_t window = 7;

    w.pending_open = PendingOpen{"Forge", 7, 0, 0, 0, 24};
    // A busy reply returns false, adds the busy line to chat and leaves the window unchanged.
    EXPECT_FALSE(apply(w, inv, chat, window, Event::WorldContainerOpen{station(7, false)}, kOwn));
    EXPECT_EQ(chat.lines.back(), "Someone else is using that. Try again later.");
    EXPECT_EQ(window, 7);

    EXPECT_FALSE(apply(w, inv, chat, window, Event::WorldContainerOpen{station(7, true)}, kOwn));  // not pending
    w.pending_open = PendingOpen{"Forge", 7, 0, 0, 0, 24};
    // An accepted open sets the window to kInventoryWindow and clears the world slots without a
    // chat line.
    EXPECT_TRUE(apply(w, inv, chat, window, Event::WorldContainerOpen{station(7, true)}, kOwn));
    EXPECT_EQ(window, kInventoryWindow);
    EXPECT_TRUE(inv.empty());
    EXPECT_EQ(chat.lines.size(), 1u);

    inv[4002] = item(4002, 2);
    // A cleared event always empties the world slots, but closes the container only after a close
    // request.
    apply(w, inv, Event::WorldContainerCleared{});
    EXPECT_TRUE(inv.empty());
    EXPECT_TRUE(w.open);  // the player did not ask to close it
    w.close_requested = true;
    apply(w, inv, Event::WorldContainerCleared{});
    EXPECT_FALSE(w.open);

    Combine combine{true};
    // A CombineResult ends the pending combine.
    apply(combine, Event::CombineResult{});
    EXPECT_FALSE(combine.pending);
}

}  // namespace
}  // namespace ov::crafting
