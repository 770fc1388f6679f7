// Item moves against a recording zone peer: the move-item message's bytes for picks, put-downs,
// merges, swaps and stack splits, the inventory the client predicts once the message went, and
// every refusal, which sends nothing and changes nothing.
#include "actions/inventory_actions.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "actions_fixture.hpp"
#include "common/bytes.hpp"
#include "net/session.hpp"
#include "settings/input.hpp"
#include "support/loopback_peer.hpp"
#include "ui/stack_quantity.hpp"

namespace ov {
namespace {

using K = connect::Phase::Kind;
using InventoryContext = inventory_actions::Context;

using test::kOwnId;

// Builds a droppable, non-stacking item of size 1 at the given slot; stack and bag start from it,
// and the refusal cases clear droppable or raise size on copies of it.
net::InvItem pack_item(std::uint32_t slot, std::uint32_t id, std::string name) {
    net::InvItem i;
    i.slot = slot;
    i.item_id = id;
    i.name = std::move(name);
    i.droppable = true;
    i.size = 1;
    return i;
}

// The stack limit defaults to 20, so in the put-down test a stack of 5 dropped onto 18 can add
// only 20 − 18 = 2, and 3 stay on the cursor.
net::InvItem stack(std::uint32_t slot, std::uint32_t id, std::int32_t count, std::uint32_t limit = 20) {
    net::InvItem i = pack_item(slot, id, "Ration");
    i.stackable = true;
    i.count = count;
    i.stack_size = limit;
    return i;
}

// item_class 1 with bag_slots set is what the tests use as a container; bag_size caps the size of
// what fits inside, so a size 3 item into this default bag of size 2 is refused with kDoesNotFit.
// The bag itself is size 3.
net::InvItem bag(std::uint32_t slot, std::uint32_t id, std::uint8_t slots = 4, std::uint8_t size = 2) {
    net::InvItem i = pack_item(slot, id, "Small_Backpack");
    i.item_class = 1;
    i.bag_slots = slots;
    i.bag_size = size;
    i.size = 3;
    return i;
}

/// The move-item message as the server must receive it.
net::AppPacket move(std::uint32_t from, std::uint32_t to, std::uint32_t count) {
    // Fields go from, to, count in that order; the tests expect count 0 for whole non-stack moves
    // and the moved number for stack moves.
    return {inventory_actions::kMoveItemOpcode, ByteWriter().u32(from).u32(to).u32(count).take()};
}

struct InventoryActions : test::ActionsFixture {
    test::LoopbackPeer peer;
    // The player stands at the origin, and every distance in these tests is measured from it:
    // banker positions, and the world-container locations 99 (reachable) and 100.5 (out of reach).
    InventoryContext ctx{.position = {0, 0, 0}};

    // The click refuses silently when the own actor is missing, so the own actor has to be in the
    // table. The refusal loop calls SetUp again to restore it after the case that clears the
    // table.
    void SetUp() override {
        door.phase = front_door::Phase::InWorld;
        session.player.spawn_id = kOwnId;
        entity::Entity own;
        own.spawn_id = kOwnId;
        own.name = "Ayla";
        session.actors.actors[kOwnId] = own;
    }

    /// An in-world connection whose session talks to the peer.
    void connect() {
        connect_in(K::InWorld);
        // The session is opened against the loopback peer, and the peer then accepts it. The poll
        // lets the session take in the peer's answer before any click sends.
        auto s = net::Session::connect(peer.address(), 0x01020304, clock);
        ASSERT_TRUE(s) << s.error();
        door.connection->session.emplace(std::move(s).value());
        ASSERT_TRUE(peer.accept());
        test::poll_when_readable(*door.connection->session);
    }
    std::vector<net::AppPacket> sent() {
        std::vector<net::AppPacket> out;
        // Without a session the peer cannot have received anything, so the list stays empty
        // instead of dereferencing a missing session.
        if (!door.connection || !door.connection->session) return out;
        // The peer's own marker packets are dropped, so only the client's application messages are
        // compared.
        for (const test::ClientDatagram& d : peer.collect(*door.connection->session))
            if (d.app && d.app->opcode != test::LoopbackPeer::kMarkerOpcode) out.push_back(*d.app);
        return out;
    }
    std::vector<std::string> chat_lines() const { return {session.chat.lines.begin(), session.chat.lines.end()}; }

    void put(net::InvItem i) {
        const std::uint32_t slot = i.slot;
        // Slot kCursorSlot (30 in these tests) lives in the separate cursor field rather than the
        // slot map. Any other slot replaces whatever the map held there.
        if (slot == net::kCursorSlot)
            session.inventory.cursor = std::move(i);
        else
            session.inventory.items.insert_or_assign(slot, std::move(i));
    }
    // Returns null for an empty slot; the tests use this with EXPECT_FALSE to check that a slot
    // was emptied.
    const net::InvItem* at(std::uint32_t slot) const { return session.inventory.find(slot); }
    void click(std::uint32_t slot, std::uint32_t modifiers = 0) {
        // Each click overwrites the modifier bits, so a click with the default 0 clears modifiers
        // held by an earlier click.
        input.modifier_bits = modifiers;
        auto p = parts();
        inventory_actions::inventory_click(p, ctx, slot);
    }
    void commit(stack_quantity::Request r) {
        auto p = parts();
        inventory_actions::commit_stack(p, ctx, std::move(r));
    }
    // Always uses spawn id 40, so each call replaces the previous banker. near_banker counts this
    // actor only while it is an npc with class 40 and alive.
    void banker_at(float x, float y, float z, bool dead = false) {
        entity::Entity b;
        b.spawn_id = 40;
        b.npc = true;
        b.class_id = 40;
        b.dead = dead;
        b.x = x;
        b.y = y;
        b.z = z;
        session.actors.actors[40] = b;
    }
};

constexpr std::uint32_t kCtrl = input::Modifiers::kControlBit, kShift = input::Modifiers::kShiftBit;

TEST_F(InventoryActions, ControlShiftAndPlainClicksOnAStack) {
    connect();
    struct Case {
        const char* what;
        std::int32_t count;
        std::uint32_t modifiers;
        std::optional<net::AppPacket> message;  // none: the quantity prompt opens instead
        std::int32_t on_cursor, left;           // left 0: the slot is empty
        const char* said;
    };
    // Worked: on 20 Rations, Control takes 1 and leaves 19, and it wins over Shift. Shift takes
    // all 20 and empties slot 22. A plain click opens the quantity prompt. A stack of one always
    // moves whole, and its sentence carries no number.
    const Case cases[] = {
        {"control takes one", 20, kCtrl, move(22, 30, 1), 1, 19, "Picked up 1 Ration."},
        {"control before shift", 20, kCtrl | kShift, move(22, 30, 1), 1, 19, "Picked up 1 Ration."},
        {"shift takes the stack", 20, kShift, move(22, 30, 20), 20, 0, "Picked up 20 Ration."},
        {"plain click asks", 20, 0, std::nullopt, 0, 20, nullptr},
        {"a stack of one: plain", 1, 0, move(22, 30, 1), 1, 0, "Picked up Ration."},
        {"a stack of one: control", 1, kCtrl, move(22, 30, 1), 1, 0, "Picked up Ration."},
        {"a stack of one: shift", 1, kShift, move(22, 30, 1), 1, 0, "Picked up Ration."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole inventory, chat, prompt and cancel counter are reset per case, because the
        // prompt case expects exactly one host cancel and an empty cursor.
        session.inventory = {};
        session.chat.lines.clear();
        interface.quantity_prompt.reset();
        host.cancels = 0;
        put(stack(22, 1006, c.count));
        click(22, c.modifiers);
        const auto out = sent();
        if (c.message) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0], *c.message);
            ASSERT_TRUE(session.inventory.cursor);
            EXPECT_EQ(session.inventory.cursor->count, c.on_cursor);
            EXPECT_EQ(session.inventory.cursor->slot, 30u);
            EXPECT_FALSE(interface.quantity_prompt);
            EXPECT_EQ(chat_lines(), std::vector<std::string>{c.said});
        } else {
            EXPECT_TRUE(out.empty());
            ASSERT_TRUE(interface.quantity_prompt);
            // The prompt's maximum is the stack's count of 20, and it remembers slot 22 and the
            // window that was open when it started.
            EXPECT_EQ(interface.quantity_prompt->maximum, 20u);
            EXPECT_EQ(interface.quantity_prompt->slot, 22u);
            EXPECT_EQ(interface.quantity_prompt->origin_window, interface.open_window);
            EXPECT_EQ(host.cancels, 1);
            EXPECT_FALSE(session.inventory.cursor);
        }
        // A left of 0 means the whole stack moved, so slot 22 must now be empty.
        if (c.left)
            EXPECT_EQ(at(22)->count, c.left);
        else
            EXPECT_FALSE(at(22));
    }
}

TEST_F(InventoryActions, PutDownMergesSwapsAndCarriesBagContents) {
    connect();
    // 5 onto 18 of 20: 2 go, 3 stay on the cursor.
    put(stack(30, 1006, 5));
    put(stack(23, 1006, 18));
    click(23);
    EXPECT_EQ(sent(), std::vector{move(30, 23, 2)});
    EXPECT_EQ(at(23)->count, 20);
    ASSERT_TRUE(session.inventory.cursor);
    EXPECT_EQ(session.inventory.cursor->count, 3);
    // The rest onto an empty slot moves whole and empties the cursor.
    click(24);
    // The 3 left over go whole onto empty slot 24, and the cursor item takes slot 24 as its own.
    EXPECT_EQ(sent(), std::vector{move(30, 24, 3)});
    EXPECT_FALSE(session.inventory.cursor);
    EXPECT_EQ(at(24)->slot, 24u);

    // A bag on the cursor onto a slot holding another bag: they swap, and each bag's contents
    // follow it to its new slot.
    session.inventory = {};
    // Bag contents sit at 251 + 10 × (bag slot − 22) in these tests: bag 22 owns 251…, bag 24 owns
    // 271…, bag 25 owns 281…, and the cursor bag owns 331…. Swapping therefore moves the Torch and
    // Ring from 331/332 to 271/272, and moves the Lantern from 271 to 331.
    put(bag(30, 1005));
    put(pack_item(331, 1009, "Torch"));
    put(pack_item(332, 1008, "Ring"));
    put(bag(24, 1012));
    put(pack_item(271, 1011, "Lantern"));
    click(24);
    // A bag move is a whole move, so the count is 0 even though its contents move with it.
    EXPECT_EQ(sent(), std::vector{move(30, 24, 0)});
    ASSERT_TRUE(session.inventory.cursor);
    EXPECT_EQ(session.inventory.cursor->item_id, 1012u);
    EXPECT_EQ(session.inventory.cursor->slot, 30u);
    EXPECT_EQ(at(24)->item_id, 1005u);
    EXPECT_EQ(at(271)->item_id, 1009u);
    EXPECT_EQ(at(271)->slot, 271u);
    EXPECT_EQ(at(272)->item_id, 1008u);
    EXPECT_EQ(at(331)->item_id, 1011u);
    EXPECT_EQ(at(331)->slot, 331u);
    EXPECT_FALSE(at(332));

    // Picking a bag up takes its contents to the cursor's bag.
    session.inventory = {};
    put(bag(25, 1005));
    put(pack_item(281, 1009, "Torch"));
    click(25);
    EXPECT_EQ(sent(), std::vector{move(25, 30, 0)});
    EXPECT_EQ(session.inventory.cursor->item_id, 1005u);
    EXPECT_EQ(at(331)->item_id, 1009u);
    EXPECT_FALSE(at(281));
    // The name's underscore becomes a space in the sentence.
    EXPECT_EQ(chat_lines().back(), "Picked up Small Backpack.");
}

TEST_F(InventoryActions, APutDownThatEmptiesTheCursorRevealsTheNextBatch) {
    connect();
    put(pack_item(30, 1001, "Sword"));
    session.inventory.cursor_queue.push_back({pack_item(30, 1002, "Cap")});
    session.inventory.cursor_queue.push_back({pack_item(30, 1003, "Tunic")});
    // Putting the Sword down empties the cursor, so the first queued batch (the Cap) becomes the
    // cursor and the queue shrinks from 2 to 1.
    click(22);
    EXPECT_EQ(sent(), std::vector{move(30, 22, 0)});
    EXPECT_EQ(at(22)->item_id, 1001u);
    ASSERT_TRUE(session.inventory.cursor);
    EXPECT_EQ(session.inventory.cursor->item_id, 1002u);
    EXPECT_EQ(session.inventory.cursor_queue.size(), 1u);
    // A swap leaves the displaced item on the cursor: nothing is revealed.
    click(22);
    EXPECT_EQ(session.inventory.cursor->item_id, 1001u);
    EXPECT_EQ(session.inventory.cursor_queue.size(), 1u);
}

TEST_F(InventoryActions, RefusalsSendNothingAndChangeNothing) {
    connect();
    struct Case {
        const char* what;
        std::vector<net::InvItem> items;
        std::uint32_t slot;
        const char* said;  // nullptr: silent
        // When set, the sentence is expected on the door's status line, with chat left empty.
        bool status = false;
        std::function<void(InventoryActions&)> setup = {};
    };
    // The partner is entered as an actor with npc false, which makes it a known player; that is
    // what lets the NO DROP case refuse.
    auto trading = [](InventoryActions& t) {
        t.interface.open_window = 7;
        t.session.trade.partner = 50;
        entity::Entity partner;
        partner.spawn_id = 50;
        t.session.actors.actors[50] = partner;
    };
    net::InvItem no_drop = pack_item(30, 1001, "Sword");
    no_drop.droppable = false;
    net::InvItem large = pack_item(30, 1003, "Tunic");
    large.size = 3;
    const Case cases[] = {
        {"trade slot, empty cursor", {}, 3000, inventory_actions::kCancelTradeFirst, false, trading},
        {"trade slot, no trade open", {pack_item(30, 1001, "Sword")}, 3000, nullptr},
        {"bank slot far from a banker", {pack_item(2000, 1001, "Sword")}, 2000, inventory_actions::kNeedBanker, true},
        {"bank bag slot far from a banker", {pack_item(30, 1001, "Sword")}, 2031, inventory_actions::kNeedBanker, true},
        {"NO DROP to a player", {no_drop}, 3000, inventory_actions::kNoDropTrade, false, trading},
        {"bag into a worn slot", {bag(30, 1005)}, 5, inventory_actions::kContainerPlacement},
        {"bag into a bag", {bag(30, 1005), bag(22, 1012)}, 251, inventory_actions::kContainerPlacement},
        {"bag into a trade slot", {bag(30, 1005)}, 3000, inventory_actions::kContainerPlacement, false, trading},
        {"too large for the bag", {large, bag(22, 1005)}, 251, inventory_actions::kDoesNotFit},
        {"beyond the bag's slots",
         {pack_item(30, 1001, "Sword"), bag(22, 1005, 4)},
         255,
         inventory_actions::kDoesNotFit},
        {"sub-slot of no bag", {pack_item(30, 1001, "Sword")}, 261, inventory_actions::kDoesNotFit},
        {"onto a full stack", {stack(30, 1006, 3), stack(22, 1006, 20)}, 22, inventory_actions::kSlotRefuses},
        {"the cursor slot", {pack_item(30, 1001, "Sword")}, 30, nullptr},
        {"an empty slot with an empty cursor", {}, 22, nullptr},
        {"world container closed", {pack_item(30, 1001, "Sword")}, 4000, nullptr},
        {"world container out of reach",
         {pack_item(30, 1001, "Sword")},
         4001,
         nullptr,
         false,
         [](InventoryActions& t) {
             t.session.world_container.open = crafting::Station{};
             // 100.5 from the origin is out of reach, while 99 in the whole-stack test is within
             // it.
             t.session.world_container.location = std::array<float, 3>{100.5f, 0, 0};
         }},
        {"dead",
         {pack_item(22, 1001, "Sword")},
         22,
         nullptr,
         false,
         [](InventoryActions& t) { t.session.player.dead = true; }},
        {"combine pending",
         {pack_item(22, 1001, "Sword")},
         22,
         nullptr,
         false,
         [](InventoryActions& t) { t.session.combine.pending = true; }},
        {"quantity prompt open",
         {pack_item(22, 1001, "Sword"), stack(23, 1006, 5)},
         22,
         nullptr,
         false,
         [](InventoryActions& t) { t.interface.quantity_prompt = stack_quantity::Request::open(*t.at(23), 0); }},
        {"own actor unknown",
         {pack_item(22, 1001, "Sword")},
         22,
         nullptr,
         false,
         [](InventoryActions& t) { t.session.actors.actors.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a clean state. SetUp restores the own actor, and the rest clears
        // windows, trade, container, combine and death left by the previous case's setup.
        SetUp();
        session.inventory = {};
        session.chat.lines.clear();
        door.status_line.clear();
        interface = {};
        session.trade = {};
        session.world_container = {};
        session.combine = {};
        session.player.dead = false;
        for (const auto& i : c.items) put(i);
        if (c.setup) c.setup(*this);
        // A snapshot taken after the setup, so a refusal must leave the items and cursor exactly
        // as they were.
        const inventory::State before = session.inventory;
        click(c.slot);
        EXPECT_TRUE(sent().empty());
        EXPECT_EQ(session.inventory.items, before.items);
        EXPECT_EQ(session.inventory.cursor, before.cursor);
        const std::vector<std::string> chat = chat_lines();
        if (!c.said) {
            EXPECT_TRUE(chat.empty());
            EXPECT_EQ(door.status_line, "");
        } else if (c.status) {
            EXPECT_EQ(door.status_line, c.said);
            EXPECT_TRUE(chat.empty());
        } else {
            EXPECT_EQ(chat, std::vector<std::string>{c.said});
        }
    }
}

TEST_F(InventoryActions, NoDropMayGoToAnNpcOrAnUnknownPartner) {
    connect();
    net::InvItem no_drop = pack_item(30, 1001, "Sword");
    no_drop.droppable = false;
    put(no_drop);
    interface.open_window = 7;
    // With no actor for 50 the partner is unknown, and a NO DROP item may go to it.
    session.trade.partner = 50;  // not in the actor table
    session.trade.offer.own_accepted = session.trade.offer.partner_accepted = true;
    click(3000);
    EXPECT_EQ(sent(), std::vector{move(30, 3000, 0)});
    EXPECT_EQ(at(3000)->item_id, 1001u);
    // Any change to the offer clears both acceptances, so each side has to accept again.
    EXPECT_FALSE(session.trade.offer.own_accepted);
    EXPECT_FALSE(session.trade.offer.partner_accepted);
    // A stack in a trade slot gets no prompt: picking it up is refused with the trade sentence.
    session.inventory.cursor.reset();
    // A stack in a trade slot with an empty cursor gets no quantity prompt; the pick-up is refused
    // with the trade sentence.
    put(stack(3001, 1006, 10));
    click(3001);
    EXPECT_EQ(chat_lines().back(), inventory_actions::kCancelTradeFirst);
}

TEST_F(InventoryActions, StacksOutsideThePromptSlotsMoveWhole) {
    connect();
    session.world_container.open = crafting::Station{};
    session.world_container.location = std::array<float, 3>{99.0f, 0, 0};
    // Slot 4002 is outside the slots that get a quantity prompt, so the stack of 12 moves whole
    // with count 12 even on a plain click.
    put(stack(4002, 1006, 12));
    click(4002);
    EXPECT_EQ(sent(), std::vector{move(4002, 30, 12)});
    EXPECT_FALSE(interface.quantity_prompt);
    EXPECT_EQ(session.inventory.cursor->count, 12);
}

TEST_F(InventoryActions, BankSlotsNearABanker) {
    connect();
    put(pack_item(30, 1001, "Sword"));
    // The distance is taken in three dimensions, so a banker 199 straight above is within range.
    banker_at(0, 0, 199);  // straight above counts in three dimensions
    click(2005);
    EXPECT_EQ(sent(), std::vector{move(30, 2005, 0)});

    banker_at(0, 0, 0);
    // Worked: √(120² + 160²) = 200 exactly, which counts. With 161, √(120² + 161²) ≈ 200.8, which
    // does not.
    EXPECT_TRUE(inventory_actions::near_banker(session.actors, {120, 0, 160}));  // exactly 200
    EXPECT_FALSE(inventory_actions::near_banker(session.actors, {120, 0, 161}));
    banker_at(0, 0, 0, /*dead=*/true);
    EXPECT_FALSE(inventory_actions::near_banker(session.actors, {0, 0, 0}));
    banker_at(0, 0, 0);
    session.actors.actors[40].class_id = 41;
    EXPECT_FALSE(inventory_actions::near_banker(session.actors, {0, 0, 0}));
}

TEST_F(InventoryActions, ARefusedSendChangesNothing) {
    connect_in(K::InWorld);  // in world, but no session to send on
    put(stack(22, 1006, 20));
    put(pack_item(30, 1001, "Sword"));
    const inventory::State before = session.inventory;
    // No session means the move cannot be queued. The client says so and keeps its predicted
    // inventory unchanged, so the Sword stays on the cursor.
    click(23);
    EXPECT_EQ(chat_lines(), std::vector<std::string>{inventory_actions::kMoveNotQueued});
    EXPECT_EQ(session.inventory.items, before.items);
    EXPECT_EQ(session.inventory.cursor, before.cursor);

    session.inventory.cursor.reset();
    // The prompt refusal has its own sentence, and the stack keeps all 20 with nothing put on the
    // cursor.
    commit(*stack_quantity::Request::open(*at(22), 0));
    EXPECT_EQ(chat_lines().back(), inventory_actions::kStackNotQueued);
    EXPECT_EQ(at(22)->count, 20);
    EXPECT_FALSE(session.inventory.cursor);
}

TEST_F(InventoryActions, CommitTakesTheTypedQuantity) {
    connect();
    put(stack(22, 1006, 20));
    auto prompt = *stack_quantity::Request::open(*at(22), 1);
    prompt.set(5);
    commit(prompt);
    // Setting 5 splits the stack: 5 go to the cursor slot 30 and 20 − 5 = 15 stay in slot 22.
    EXPECT_EQ(sent(), std::vector{move(22, 30, 5)});
    EXPECT_EQ(at(22)->count, 15);
    EXPECT_EQ(session.inventory.cursor->count, 5);
    EXPECT_EQ(session.inventory.cursor->slot, 30u);
    EXPECT_EQ(chat_lines().back(), "Picked up 5 Ration.");

    // The stack changed since the prompt opened; the cursor is taken; the typed text is bad.
    auto stale = prompt;
    // The old prompt still describes the stack at 20 while it now holds 15, and the cursor is
    // occupied, so the commit is refused as a changed stack.
    commit(stale);
    EXPECT_EQ(chat_lines().back(), inventory_actions::kStackChanged);
    session.inventory.cursor.reset();
    auto fresh = *stack_quantity::Request::open(*at(22), 1);
    fresh.set(1);
    fresh.line.text = "0";
    commit(fresh);
    // Typed text of 0 is refused with the same sentence as a stale stack.
    EXPECT_EQ(chat_lines().back(), inventory_actions::kStackChanged);
    session.player.dead = true;
    commit(*stack_quantity::Request::open(*at(22), 1));
    // Death refuses the commit with the access sentence rather than the changed-stack one.
    EXPECT_EQ(chat_lines().back(), inventory_actions::kStackAccessChanged);
    session.player.dead = false;
    put(stack(2003, 1006, 4));  // in the bank with no banker near
    commit(*stack_quantity::Request::open(*at(2003), 6));
    // A bank slot with no banker near is refused the same way as death.
    EXPECT_EQ(chat_lines().back(), inventory_actions::kStackAccessChanged);
    // None of the refused commits sent anything, and both stacks keep their counts.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(at(22)->count, 15);
    EXPECT_EQ(at(2003)->count, 4);
}

}  // namespace
}  // namespace ov
