// Presses on the inventory's cells and using an item, against a recording zone peer: the press
// timings, which sources a press may use, Alt inspection, the hot-bar hold, and what using a
// bag, a book, a scroll, a plain item and a click item does or says.
#include "actions/item_use_actions.hpp"

#include <gtest/gtest.h>

#include "actions_fixture.hpp"
#include "common/bytes.hpp"
#include "game/profile.hpp"
#include "net/session.hpp"
#include "settings/input.hpp"
#include "support/loopback_peer.hpp"
#include "ui/ui.hpp"
#include "ui/window_codes.hpp"

namespace ov {
namespace {

using K = connect::Phase::Kind;
using item_use::Source;

using test::kOwnId;
// The cell of slot 22 that the tests register, and a point inside it.
constexpr float kCellX = 364, kCellY = 583;
constexpr std::array<float, 2> kInCell{380, 600};

net::InvItem usable_item(std::uint32_t slot, std::uint32_t id, std::string name = "Lantern") {
    net::InvItem i;
    i.slot = slot;
    i.item_id = id;
    i.name = std::move(name);
    i.droppable = true;
    return i;
}

/// A wand whose click effect (spell 12) may be used from the pack at any level.
net::InvItem wand(std::uint32_t slot) {
    net::InvItem i = usable_item(slot, 1020, "Wand");
    item_details::Details d;
    d.fields.assign(140, std::nullopt);
    d.fields[134] = 12;  // click effect
    d.fields[135] = 1;   // anywhere
    d.fields[136] = 0;   // level
    d.fields[55] = 0;    // no charges to count
    i.details = d;
    return i;
}

struct ItemUse : test::ActionsFixture {
    test::LoopbackPeer peer;
    std::unique_ptr<ui::UiRenderer> ui;
    double now = 100.0;

    void SetUp() override {
        auto r = ui::UiRenderer::create_cpu_only();
        ASSERT_TRUE(r) << r.error();
        ui = std::move(*r);
        door.phase = front_door::Phase::InWorld;
        session.player.spawn_id = kOwnId;
        session.actors.actors[kOwnId].spawn_id = kOwnId;
        interface.open_window = window_code::kInventory;
        input.pointer.position = kInCell;
        connect();
    }
    void connect() {
        connect_in(K::InWorld);
        auto s = net::Session::connect(peer.address(), 0x01020304, clock);
        ASSERT_TRUE(s) << s.error();
        door.connection->session.emplace(std::move(s).value());
        ASSERT_TRUE(peer.accept());
        test::poll_when_readable(*door.connection->session);
    }
    std::vector<net::AppPacket> sent() {
        std::vector<net::AppPacket> out;
        for (const test::ClientDatagram& d : peer.collect(*door.connection->session))
            if (d.app && d.app->opcode != test::LoopbackPeer::kMarkerOpcode) out.push_back(*d.app);
        return out;
    }
    std::vector<std::string> chat_lines() const { return {session.chat.lines.begin(), session.chat.lines.end()}; }

    /// The cell of slot 22 as the inventory window registers it, showing `id`.
    void cell(std::uint32_t id, std::uint32_t slot = 22) {
        ui->item_sources.clear();
        ui->item_sources.push_back({kCellX, kCellY, 40, 40, 0, {slot, id}});
    }
    void put(net::InvItem i) { session.inventory.items.insert_or_assign(i.slot, std::move(i)); }
    item_use_actions::Context ctx() { return {.now_s = now, .ui = ui.get(), .inventory = {}}; }

    bool right_down() {
        auto p = parts();
        return item_use_actions::start_right_press(p, ctx());
    }
    bool left_down() {
        auto p = parts();
        return item_use_actions::alt_inspect(p, ctx()) || item_use_actions::start_left_press(p, ctx());
    }
    void tick_right(bool released) {
        auto p = parts();
        item_use_actions::tick_item_press(p, ctx(), released);
    }
    void tick_left(bool released) {
        auto p = parts();
        item_use_actions::tick_item_left_press(p, ctx(), released);
    }
    void use(std::uint32_t slot, std::uint32_t id) {
        auto p = parts();
        item_use_actions::activate_inventory_item(p, ctx(), slot, id);
    }
};

TEST_F(ItemUse, RightPressClicksHoldsOrCancels) {
    struct Case {
        const char* what;
        double held;
        float moved;
        bool release;
        bool used, inspected;
    };
    const Case cases[] = {
        {"released at 0.3 s uses the item", 0.3, 0, true, true, false},
        {"held 0.5 s inspects it", 0.5, 0, false, false, true},
        {"released after 0.5 s inspects it", 0.7, 0, true, false, true},
        {"moved 6 pixels does nothing", 0.1, 6, true, false, false},
        {"moved 5 pixels still uses it", 0.1, 5, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session.inventory = {};
        interface.item_inspection.reset();
        interface.open_bag.reset();
        interface.item_press.reset();
        input.pointer.position = kInCell;
        // Using the backpack opens it; inspecting it fills the view.
        net::InvItem backpack = usable_item(22, 1005, "Backpack");
        backpack.item_class = 1;
        backpack.bag_slots = 4;
        put(backpack);
        cell(1005);
        now = 100.0;
        ASSERT_TRUE(right_down());
        EXPECT_TRUE(interface.item_press);
        input.pointer.position[0] += c.moved;
        now += c.held;
        tick_right(c.release);
        EXPECT_EQ(interface.open_bag.has_value(), c.used);
        EXPECT_EQ(interface.item_inspection.has_value(), c.inspected);
        if (c.release) {
            EXPECT_FALSE(interface.item_press);
        }
    }
}

TEST_F(ItemUse, LeftPressClicksDragsOrCarriesToTheHotBar) {
    put(usable_item(22, 1008));
    cell(1008);
    // Dragged 6 pixels: picked up while the button is down.
    ASSERT_TRUE(left_down());
    input.pointer.position[0] += 6;
    tick_left(false);
    EXPECT_FALSE(interface.item_left_press);
    ASSERT_TRUE(session.inventory.cursor);
    EXPECT_EQ(sent().size(), 1u);

    // Held 3 s on a filled slot: the item's button is carried to the hot bar, nothing is sent.
    session.inventory = {};
    put(usable_item(23, 1008));
    cell(1008, 23);
    input.pointer.position = kInCell;
    ASSERT_TRUE(left_down());
    now += 2.9;
    tick_left(false);
    EXPECT_TRUE(interface.item_left_press);
    now += 0.1;
    tick_left(false);
    EXPECT_FALSE(interface.item_left_press);
    ASSERT_TRUE(input.hot_drag);
    EXPECT_EQ(input.hot_drag->button, (hotbar::Button{hotbar::ButtonKind::Item, 23}));
    EXPECT_TRUE(sent().empty());

    // On an empty slot: a press that an arriving item makes stale is cancelled.
    input.hot_drag.reset();
    session.inventory = {};
    cell(0);
    ASSERT_TRUE(left_down());
    put(usable_item(22, 1009));
    tick_left(true);
    EXPECT_FALSE(interface.item_left_press);
    EXPECT_FALSE(session.inventory.cursor);
    EXPECT_TRUE(sent().empty());

    // With an item on the cursor no press starts: the click goes to the window to put it down.
    session.inventory = {};
    session.inventory.cursor = usable_item(30, 1008);
    cell(0);
    EXPECT_FALSE(left_down());
}

TEST_F(ItemUse, PressesTakeOnlyCurrentSourcesWhileTheInventoryIsFree) {
    put(usable_item(22, 1008));
    const std::function<void()> blockers[] = {
        [&] { interface.options_open = true; },
        [&] { interface.hidden = true; },
        [&] { session.combine.pending = true; },
        [&] { interface.item_inspection = item_details::Inspection::named("Lantern"); },
        [&] { interface.open_window = window_code::kInventory + 12; },  // 13 draws it, presses stay out
        [&] { session.player.dead = true; },
        [&] { cell(1009); },  // the cell showed another item
    };
    for (const auto& block : blockers) {
        cell(1008);
        block();
        EXPECT_FALSE(right_down());
        EXPECT_FALSE(left_down());
        interface = {};
        interface.open_window = window_code::kInventory;
        session.combine.pending = false;
        session.player.dead = false;
    }
    // Alt on an empty slot inspects nothing and starts an ordinary press; on an item it inspects.
    input.modifier_bits = input::Modifiers::kAltBit;
    cell(0, 24);
    EXPECT_TRUE(left_down());
    EXPECT_TRUE(interface.item_left_press);
    EXPECT_FALSE(interface.item_inspection);
    interface.item_left_press.reset();
    cell(1008);
    EXPECT_TRUE(left_down());
    EXPECT_FALSE(interface.item_left_press);
    ASSERT_TRUE(interface.item_inspection);
    EXPECT_EQ(interface.item_inspection->item->item_id, 1008u);
}

TEST_F(ItemUse, UsingAnItem) {
    session.character.profile.emplace();
    session.character.profile->level = 5;
    session.character.profile->class_ = 1;

    // A bag opens beside the inventory even with an item on the cursor.
    net::InvItem backpack = usable_item(24, 1005, "Backpack");
    backpack.item_class = 1;
    backpack.bag_slots = 4;
    put(backpack);
    session.inventory.cursor = usable_item(30, 1001);
    interface.open_window = 0;
    use(24, 1005);
    EXPECT_EQ(interface.open_window, window_code::kInventory);
    EXPECT_EQ(interface.open_bag, 24u);
    use(24, 1006);  // not that item any more: nothing
    EXPECT_TRUE(sent().empty());

    // A book is asked of the server, with an item on the cursor too; one request at a time.
    net::InvItem note = usable_item(25, 1030, "Faded_Note");
    note.book = book::Reference{"note1", 0};
    put(note);
    use(25, 1030);
    const Bytes request = note.book->request();
    EXPECT_EQ(sent(), (std::vector<net::AppPacket>{{item_use_actions::kReadBookOpcode, request}}));
    EXPECT_EQ(session.books.pending_title, "Faded_Note");
    use(25, 1030);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(chat_lines(),
              (std::vector<std::string>{"Requesting Faded_Note from the server.", item_use_actions::kBookWaiting}));
    session.chat.lines.clear();

    // A book without a reference; anything else waits for the cursor to be empty.
    net::InvItem blank = usable_item(26, 1031, "Blank_Book");
    blank.item_class = 2;
    put(blank);
    use(26, 1031);
    put(wand(27));
    use(27, 1020);
    EXPECT_EQ(chat_lines(),
              (std::vector<std::string>{item_use_actions::kNoBookReference, item_use_actions::kCursorFirst}));
    session.inventory.cursor.reset();
    session.chat.lines.clear();

    // A scroll is scribed, closing the open bag.
    net::InvItem scroll = usable_item(28, 1040, "Scroll");
    scroll.body154 = 33;
    put(scroll);
    use(28, 1040);
    EXPECT_FALSE(interface.open_bag);
    EXPECT_EQ(host.hooks, std::vector<std::string>{"open scroll 28"});

    // A plain item is inspected.
    put(usable_item(29, 1008, "Ring"));
    use(29, 1008);
    ASSERT_TRUE(interface.item_inspection);
    EXPECT_EQ(interface.item_inspection->name, "Ring");

    // A click item casts at the target, or at the player without one.
    use(27, 1020);
    session.player.target = 40;
    use(27, 1020);
    const auto cast = [](std::uint32_t target) {
        return net::AppPacket{0x304b, ByteWriter().u32(10).u32(12).u32(27).u32(target).u32(0).take()};
    };
    EXPECT_EQ(sent(), (std::vector<net::AppPacket>{cast(kOwnId), cast(40)}));
    EXPECT_TRUE(chat_lines().empty());

    // Refused by its own rules: the sentence as it stands; not queued: the cast sentence.
    session.character.profile->level = 0;
    net::InvItem high = wand(27);
    high.details->fields[136] = 10;
    put(high);
    use(27, 1020);
    connect_in(K::InWorld);  // in world, but no session to send on
    put(wand(27));
    use(27, 1020);
    EXPECT_EQ(chat_lines(),
              (std::vector<std::string>{"Your level is too low to use this item.", item_use_actions::kCastNotQueued}));
}

}  // namespace
}  // namespace ov
