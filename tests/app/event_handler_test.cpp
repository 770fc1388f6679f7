/*
 * Exercises the event handler, which turns window, pointer, keyboard and raw-motion events into
 * changes on the application State and into requests to the loop (redraw, exit, wait deadline).
 * Each test builds a Fixture whose State runs on a manual clock with no window or GPU. It then
 * feeds events through on_event or about_to_wait and checks the State, the fake loop and the
 * redraw count. Pointer tests add a CPU-only UI renderer and fill its hot and item source
 * rectangles directly, so the handler's hit tests find them. The cursor is placed before each
 * button event, because a press is judged at the recorded pointer position.
 */
#include "app/event_handler.hpp"

#include <gtest/gtest.h>
#include <poll.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>

#include "net/connect.hpp"
#include "platform/window.hpp"
#include "settings/keybinds.hpp"
#include "support/log_capture.hpp"
#include "support/loopback_peer.hpp"
#include "ui/ui.hpp"
#include "ui/window_codes.hpp"

namespace {

using namespace ov;
using namespace ov::app;
using namespace std::chrono_literals;

// The window id the handler is built for; events sent with any other id count as another window's,
// as the close test relies on.
constexpr std::uint32_t kWindow = 1;

// A loop target that only records: exit() sets exited and wait_until keeps the latest deadline, so
// tests read what the handler asked for without running a loop.
struct FakeLoop final : platform::LoopTarget {
    bool exited = false;
    std::optional<time_point> deadline;
    void exit() override { exited = true; }
    void wait_until(time_point t) override { deadline = t; }
};

// The handler over a State with no window or GPU, on a manual clock.
struct Fixture {
    // Handed to clocks.start below, so time moves only when a test calls advance.
    ManualClock clock;
    // Counts calls of the redraw callback given to the handler; about_to_wait raises it when a
    // frame is due.
    int redraws = 0;
    FakeLoop loop;
    std::unique_ptr<EventHandler> handler;

    explicit Fixture(Phase phase = Phase::InWorld) {
        auto s = std::make_unique<State>();
        s->clocks.start(&clock);
        s->front_door.phase = phase;
        // The redraw callback captures this, so a Fixture must stay where it was built for as long
        // as its handler lives.
        handler = std::make_unique<EventHandler>(std::move(s), kWindow, [this] { ++redraws; });
    }
    // The handler owns the State after construction; tests reach it only through here.
    State& s() { return handler->state(); }
    template <class Kind>
    void send(const Kind& k, std::uint32_t window = kWindow) {
        // Wraps the kind in a WindowEvent addressed to window, which defaults to the handler's
        // own.
        platform::Event e{platform::WindowEvent{window, platform::WindowEventKind{k}}};
        handler->on_event(e, loop);
    }
    // Raw motion is not a window event, so it goes to on_event directly and carries no window id.
    void motion(double dx, double dy) { handler->on_event(platform::RawMotion{dx, dy}, loop); }
    void key(keys::Code code, bool pressed, bool repeat = false) {
        send(platform::KeyInput{code, pressed, repeat, std::nullopt});
    }
    void button(platform::MouseButton b, bool pressed) { send(platform::MouseInput{b, pressed}); }
    // Cursor moves set the recorded pointer position that later button presses and hit tests use.
    void cursor(double x, double y) { send(platform::CursorMoved{x, y}); }
};

// frame_period_seconds clamps the cap to 15..240 fps before inverting: 1000 gives 1/240, 5 gives
// 1/15, NaN falls to the slow end and infinity to the fast end.
TEST(FramePacing, PeriodIsOneOverTheCapLimitedTo15To240) {
    struct Case {
        float max_fps;
        double period;
    };
    for (auto c : {Case{1000.0f, 1.0 / 240}, Case{5.0f, 1.0 / 15}, Case{60.0f, 1.0 / 60}, Case{240.0f, 1.0 / 240},
                   Case{15.0f, 1.0 / 15}, Case{std::nanf(""), 1.0 / 15},
                   Case{std::numeric_limits<float>::infinity(), 1.0 / 240}})
        EXPECT_DOUBLE_EQ(frame_period_seconds(c.max_fps), c.period) << c.max_fps;
}

TEST(FramePacing, RedrawIsRequestedOnlyOnceTheFrameIsDue) {
    Fixture f;
    f.s().settings.max_fps = 50.0f;  // 20 ms
    auto start = f.clock.now();
    f.clock.advance(10ms);
    // Half the 20 ms period has passed: no redraw yet, and the loop is told to wait until start +
    // 20 ms.
    f.handler->about_to_wait(f.loop);
    EXPECT_EQ(f.redraws, 0);
    EXPECT_EQ(f.loop.deadline, start + 20ms);

    f.clock.advance(10ms);
    // At exactly one period the redraw is requested once.
    f.handler->about_to_wait(f.loop);
    EXPECT_EQ(f.redraws, 1);

    // The frame starts now; the next one is due a whole period later.
    f.send(platform::RedrawRequested{});
    EXPECT_EQ(f.s().clocks.last_frame, start + 20ms);
    f.handler->about_to_wait(f.loop);
    EXPECT_EQ(f.redraws, 1);
    // A further about_to_wait before the next period requests nothing and waits until last_frame +
    // 20 ms.
    EXPECT_EQ(f.loop.deadline, start + 40ms);
}

// repeat_passes decides whether an auto-repeated key is handled; a RepeatContext holds text entry,
// options open and phase, in that order.
TEST(KeyRepeat, FilterByKeyAndScreen) {
    struct Case {
        keys::Code code;
        RepeatContext ctx;
        bool passes;
    };
    const RepeatContext world{false, false, Phase::InWorld};
    const RepeatContext chat{true, false, Phase::InWorld};
    const RepeatContext options{false, true, Phase::InWorld};
    const RepeatContext server_list{false, false, Phase::ServerSelect};
    const RepeatContext char_select{false, false, Phase::CharacterSelect};
    const auto letter = *keys::from_name("KeyW");
    // Arrows repeat everywhere except the plain world view; letters repeat only while text is
    // being entered; Enter, Escape, Tab, numpad Enter and F11 do not repeat even in chat; an
    // unidentified key repeats in chat.
    const Case cases[] = {
        {keys::kArrowUp, world, false},
        {keys::kArrowUp, chat, true},
        {keys::kArrowDown, options, true},
        {keys::kArrowLeft, server_list, true},
        {keys::kArrowRight, char_select, true},
        {letter, world, false},
        {letter, chat, true},
        {letter, server_list, false},
        {letter, options, false},
        {keys::kEnter, chat, false},
        {keys::kEscape, chat, false},
        {keys::kTab, chat, false},
        {keys::kNumpadEnter, chat, false},
        {keys::kF11, chat, false},
        {keys::kUnidentified, chat, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(repeat_passes(c.code, c.ctx), c.passes)
            << keys::name(c.code) << " text=" << c.ctx.text_entry << " options=" << c.ctx.options_open
            << " phase=" << int(c.ctx.phase);
}

// text_entry_active is true on the login screen, and in character select once creation is open,
// and false in the world with no chat line.
TEST(KeyRepeat, TextEntryFollowsThePhase) {
    Fixture login(Phase::Login), world(Phase::InWorld), creation(Phase::CharacterSelect);
    creation.s().front_door.creation_open = true;
    EXPECT_TRUE(login.s().text_entry_active());
    EXPECT_FALSE(world.s().text_entry_active());
    EXPECT_TRUE(creation.s().text_entry_active());
}

// Escape peels one layer per fresh press: first the options window closes, a repeated Escape is
// dropped, and only a press on the login screen with nothing open exits the loop.
TEST(EscapeKey, EndsTheProgramOnlyOnTheLoginScreenWithNothingOpen) {
    Fixture login(Phase::Login);
    login.s().interface.options_open = true;
    login.key(keys::kEscape, true);
    EXPECT_FALSE(login.loop.exited);  // the first Escape closes the options window
    EXPECT_FALSE(login.s().interface.options_open);
    login.key(keys::kEscape, true, /*repeat=*/true);
    EXPECT_FALSE(login.loop.exited);  // repeats of Escape are dropped
    login.key(keys::kEscape, true);
    EXPECT_TRUE(login.loop.exited);

    Fixture world(Phase::InWorld);
    // In the world a lone Escape does not end the program.
    world.key(keys::kEscape, true);
    EXPECT_FALSE(world.loop.exited);
}

TEST(HotBarPointer, APressOnAHotSourceIsTheHotBarsAndRightOrEscapeDropsTheCarriedButton) {
    Fixture f;
    // A CPU-only renderer gives the handler hot_sources to hit-test without a GPU.
    auto r = ui::UiRenderer::create_cpu_only();
    ASSERT_TRUE(r) << r.error();
    f.s().interface.renderer = std::move(*r);
    const hotbar::Source slot0{0u, hotbar::Button{hotbar::ButtonKind::Action, 0}};
    // A 48 x 48 rectangle at (100, 600), so the cursor at (110, 610) lands inside it.
    f.s().interface.renderer->hot_sources.push_back({100, 600, 48, 48, 0, slot0});
    f.cursor(110, 610);
    f.button(platform::MouseButton::Left, true);
    EXPECT_EQ(f.s().input.hot_press->source, slot0);
    EXPECT_FALSE(f.s().input.pointer.left_click) << "no interface click";
    f.button(platform::MouseButton::Left, false);
    // Releasing ends the hot press and clicks nothing in the world.
    EXPECT_FALSE(f.s().input.hot_press);
    EXPECT_EQ(f.s().input.world_click.kind, ClickKind::None);

    // With a button carried, a right press drops it and is otherwise swallowed: no right click is
    // posted and the button is not marked held.
    f.s().input.hot_drag = slot0;
    f.button(platform::MouseButton::Right, true);
    EXPECT_FALSE(f.s().input.hot_drag);
    EXPECT_FALSE(f.s().input.pointer.right_click) << "the right press only cancelled the drag";
    EXPECT_FALSE(f.s().input.right_held);

    f.s().input.hot_drag = slot0;
    f.s().session.player.target = 3;
    // With both a drag and a target present, Escape clears only the drag.
    f.key(keys::kEscape, true);
    EXPECT_FALSE(f.s().input.hot_drag);
    EXPECT_EQ(f.s().session.player.target, 3) << "Escape took the drag first";
}

// For each order, one button's item press is pending when the other button goes down; that second
// press cancels both, posts no click, and the later releases do nothing.
TEST(ItemPresses, APressOfTheOtherButtonWhileAnItemPressIsPendingCancelsBoth) {
    struct Case {
        const char* name;
        bool right_first;  ///< the right button's item press is the pending one
    };
    for (const Case c :
         {Case{"left while the right holds an item", true}, Case{"right while the left holds an item", false}}) {
        Fixture f;
        f.s().session.player.target = 4;
        const item_use::Source held{23, 1001};
        if (c.right_first)
            f.s().interface.item_press = item_use::Press{held, 300, 300, 0.0};
        else
            f.s().interface.item_left_press = item_use::LeftPress{held, 300, 300, 0.0};
        f.cursor(310, 305);
        const auto second = c.right_first ? platform::MouseButton::Left : platform::MouseButton::Right;
        f.button(second, true);
        EXPECT_FALSE(f.s().interface.item_press) << c.name;
        EXPECT_FALSE(f.s().interface.item_left_press) << c.name;
        EXPECT_FALSE(f.s().input.pointer.left_click) << c.name << ": no interface click";
        EXPECT_FALSE(f.s().input.pointer.right_click) << c.name;
        EXPECT_FALSE(f.s().input.left_held || f.s().input.right_held) << c.name;
        // Releasing both buttons afterwards neither uses an item nor clicks the world.
        f.button(second, false);
        f.button(c.right_first ? platform::MouseButton::Right : platform::MouseButton::Left, false);
        EXPECT_EQ(f.s().input.world_click.kind, ClickKind::None) << c.name;
        // The target set before is untouched, showing that no world click was acted on.
        EXPECT_EQ(f.s().session.player.target, 4) << c.name;
    }
}

// Every step of a press and a release of either button, over the open inventory, the hot bar and
// the world. Each case starts with an interface click of each button still pending from an earlier
// press (no frame has taken them yet) and ends with what the step leaves: a press or release
// that the inventory or the hot bar takes withdraws both clicks, so that no window takes it too,
// and a release that resolves an item press clicks nothing in the world.
TEST(PointerButtons, EachPressAndReleaseStepTakesItsShareAndLeavesTheRest) {
    using platform::MouseButton;
    using Click = std::optional<std::array<float, 2>>;
    constexpr std::array<float, 2> kStale{1, 1};       // where the pending clicks were posted
    constexpr std::array<float, 2> kPack{380, 600};    // inside the cell of the backpack, slot 22
    constexpr std::array<float, 2> kButton{720, 620};  // inside the hot bar's first button
    constexpr std::array<float, 2> kWorld{800, 200};
    const item_use::Source pack{22, 1005};
    const hotbar::Source first_button{0u, hotbar::Button{hotbar::ButtonKind::Action, 0}};
    struct Case {
        const char* name;
        std::array<float, 2> at;              ///< the pointer
        std::function<void(State&)> arrange;  ///< besides the common state
        MouseButton button;
        bool pressed;
        Click left_click, right_click;  ///< the interface clicks left pending
        bool left_held, right_held;
        bool left_over_world, right_over_world;  ///< the presses that may still click the world
        ClickKind world_click;
        std::function<bool(const State&)> took;  ///< what the step did
    };
    // For cases that need only the common state.
    const auto nothing = [](State&) {};
    // Leaves both buttons with a live press over the world at kWorld, as earlier presses would.
    const auto world_presses = [](State& s) {
        s.input.left_press = Press{true, {800, 200}, 0.0};
        s.input.right_press = Press{true, {800, 200}, 0.0};
    };
    // The common check that neither button's item press is left pending.
    const auto no_item_press = [](const State& s) { return !s.interface.item_press && !s.interface.item_left_press; };
    const Case cases[] = {
        // Left press.
        {"Alt and a left press on an item inspect it",
         kPack,
         [](State& s) { s.input.modifier_bits = platform::kModAlt; },
         MouseButton::Left,
         true,
         {},
         {},
         false,
         false,
         false,
         false,
         ClickKind::None,
         [](const State& s) { return s.interface.item_inspection.has_value() && !s.interface.item_left_press; }},
        {"a left press while the right button's item press is pending cancels both",
         kPack,
         [&](State& s) {
             // The right button's pending item press sits on the backpack cell; the left press
             // lands on it.
             s.interface.item_press = item_use::Press{pack, kPack[0], kPack[1], 0.0};
         },
         MouseButton::Left,
         true,
         {},
         {},
         false,
         false,
         false,
         false,
         ClickKind::None,
         no_item_press},
        {"a left press on a hot-bar button is the hot bar's",
         kButton,
         world_presses,
         MouseButton::Left,
         true,
         {},
         {},
         true,
         false,
         false,
         true,
         ClickKind::None,
         [&](const State& s) { return s.input.hot_press && s.input.hot_press->source == first_button; }},
        {"a left press on an item starts its press",
         kPack,
         nothing,
         MouseButton::Left,
         true,
         {},
         {},
         true,
         false,
         false,
         false,
         ClickKind::None,
         [&](const State& s) { return s.interface.item_left_press && s.interface.item_left_press->source == pack; }},
        {"a left press over the world posts a click", kWorld, nothing, MouseButton::Left, true, kWorld, kStale, true,
         false, true, false, ClickKind::None, no_item_press},
        // Left release.
        {"the left release of an item press resolves it",
         kPack,
         [&](State& s) {
             // Both world presses are live and left is held; the release resolves the item press,
             // withdraws both clicks and ends only the left press's claim on the world.
             world_presses(s);
             s.input.left_held = true;
             s.interface.item_left_press = item_use::LeftPress{pack, kPack[0], kPack[1], 0.0};
         },
         MouseButton::Left,
         false,
         {},
         {},
         false,
         false,
         false,
         true,
         ClickKind::None,
         no_item_press},
        {"the left release of a hot-bar press is the hot bar's", kButton,
         [&](State& s) {
             // Unlike the inventory's release, this release leaves both stale clicks pending; it
             // clears hot_press and the left press's claim on the world.
             world_presses(s);
             s.input.left_held = true;
             s.input.hot_press = input::HotPress{first_button, kButton, 0.0};
         },
         MouseButton::Left, false, kStale, kStale, false, false, false, true, ClickKind::None,
         [](const State& s) { return !s.input.hot_press; }},
        {"a left release over the world clicks there", kWorld,
         [&](State& s) {
             // An ordinary release over the world: the left press becomes a ClickKind::Left world
             // click while the right press keeps its claim.
             world_presses(s);
             s.input.left_held = true;
         },
         MouseButton::Left, false, kStale, kStale, false, false, false, true, ClickKind::Left, no_item_press},
        // Right press.
        {"a right press drops a carried hot-bar button", kWorld, [&](State& s) { s.input.hot_drag = first_button; },
         MouseButton::Right, true, kStale, kStale, false, false, false, false, ClickKind::None,
         [](const State& s) { return !s.input.hot_drag; }},
        {"a right press while the left button's item press is pending cancels both",
         kPack,
         [&](State& s) {
             // The left button's pending item press on the pack; the right press lands on it and
             // cancels both.
             s.interface.item_left_press = item_use::LeftPress{pack, kPack[0], kPack[1], 0.0};
         },
         MouseButton::Right,
         true,
         {},
         {},
         false,
         false,
         false,
         false,
         ClickKind::None,
         no_item_press},
        {"a right press on an item starts its press",
         kPack,
         nothing,
         MouseButton::Right,
         true,
         {},
         {},
         false,
         true,
         false,
         false,
         ClickKind::None,
         [&](const State& s) { return s.interface.item_press && s.interface.item_press->source == pack; }},
        {"a right press on a hot-bar button opens its picker",
         kButton,
         nothing,
         MouseButton::Right,
         true,
         {},
         {},
         false,
         false,
         false,
         false,
         ClickKind::None,
         [](const State& s) {
             // The right press opens the picker window for the first button, index 0.
             return s.interface.open_window == window_code::kHotbarPicker && s.interface.hotbar_picker == 0u;
         }},
        {"a right press over the world posts a click", kWorld, nothing, MouseButton::Right, true, kStale, kWorld, false,
         true, false, true, ClickKind::None, no_item_press},
        // Right release.
        {"the right release of an item press uses the item and clicks nothing in the world",
         kPack,
         [&](State& s) {
             // The right release of the pack's item press opens bag 22, withdraws both clicks, and
             // leaves only the left press over the world.
             world_presses(s);
             s.input.right_held = true;
             s.interface.item_press = item_use::Press{pack, kPack[0], kPack[1], 0.0};
         },
         MouseButton::Right,
         false,
         {},
         {},
         false,
         false,
         true,
         false,
         ClickKind::None,
         [](const State& s) { return s.interface.open_bag == 22u && !s.interface.item_press; }},
        {"a right release over the world clicks there", kWorld,
         [&](State& s) {
             // An ordinary right release over the world: ClickKind::Right while the left press
             // keeps its claim.
             world_presses(s);
             s.input.right_held = true;
         },
         MouseButton::Right, false, kStale, kStale, false, false, true, false, ClickKind::Right, no_item_press},
    };
    // Each case gets a fresh Fixture and the same common state before arrange runs, so no case
    // sees another's leftovers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        State& s = f.s();
        auto r = ui::UiRenderer::create_cpu_only();
        ASSERT_TRUE(r) << r.error();
        s.interface.renderer = std::move(*r);
        connect::Config config;
        auto connection = std::make_unique<connect::Connection>(config, f.clock);
        // Only the phase is set; this connection is never started.
        connection->phase = connect::Phase::InWorld;
        s.front_door.connection = std::move(connection);
        // The open inventory shows Bob's backpack; the hot bar's first button is drawn beside it.
        s.session.player.spawn_id = 7;
        s.session.actors.actors[7].spawn_id = 7;
        net::InvItem backpack;
        backpack.slot = 22;
        backpack.item_id = 1005;
        backpack.name = "Small Backpack";
        backpack.item_class = 1;
        backpack.bag_slots = 4;
        // Slot 22 holds a bag item with four slots of its own.
        s.session.inventory.items.insert_or_assign(22, backpack);
        s.interface.open_window = window_code::kInventory;
        // The backpack cell is 40 x 40 at (364, 583), so kPack (380, 600) is inside; the hot
        // button is 48 x 48 at (700, 600), which holds kButton (720, 620).
        s.interface.renderer->item_sources.push_back({364, 583, 40, 40, 0, {22, 1005}});
        s.interface.renderer->hot_sources.push_back({700, 600, 48, 48, 0, first_button});
        // The cursor moves first; the stale clicks and the case's own state are planted after it.
        f.cursor(c.at[0], c.at[1]);
        s.input.pointer.left_click = kStale;
        s.input.pointer.right_click = kStale;
        c.arrange(s);

        // The one step under test; every field checked below is what this single event left.
        f.button(c.button, c.pressed);
        EXPECT_EQ(s.input.pointer.left_click, c.left_click);
        EXPECT_EQ(s.input.pointer.right_click, c.right_click);
        EXPECT_EQ(s.input.left_held, c.left_held);
        EXPECT_EQ(s.input.right_held, c.right_held);
        EXPECT_EQ(s.input.left_press.over_world, c.left_over_world);
        EXPECT_EQ(s.input.right_press.over_world, c.right_over_world);
        EXPECT_EQ(s.input.world_click.kind, c.world_click);
        EXPECT_TRUE(c.took(s));
    }
}

// A press becomes a world click on release only if raw motion since the press stays below 5: 4 and
// 4.9 click, 5.0 does not.
TEST(WorldClicks, ShortDragClicksAndLongerDragDoesNot) {
    struct Case {
        platform::MouseButton button;
        double drag;
        ClickKind expected;
    };
    for (auto c : {Case{platform::MouseButton::Left, 4.0, ClickKind::Left},
                   Case{platform::MouseButton::Left, 5.0, ClickKind::None},
                   Case{platform::MouseButton::Right, 4.9, ClickKind::Right},
                   Case{platform::MouseButton::Right, 5.0, ClickKind::None}}) {
        Fixture f;
        f.cursor(100, 200);
        f.button(c.button, true);
        f.motion(c.drag * 0.6, c.drag * 0.8);  // length = drag
        f.cursor(103, 204);                    // the press position is what counts
        f.button(c.button, false);
        EXPECT_EQ(f.s().input.world_click.kind, c.expected) << "drag " << c.drag;
        if (c.expected != ClickKind::None) {
            // The click sits at the press position (100, 200), not at the release cursor (103,
            // 204).
            EXPECT_EQ(f.s().input.world_click.position[0], 100.0f);
            EXPECT_EQ(f.s().input.world_click.position[1], 200.0f);
        }
    }
}

// A right press while left is held cancels both pending world clicks, so neither release clicks.
TEST(WorldClicks, RightPressWhileLeftHeldCancelsBothClicks) {
    Fixture f;
    f.cursor(50, 50);
    f.button(platform::MouseButton::Left, true);
    f.button(platform::MouseButton::Right, true);
    f.button(platform::MouseButton::Right, false);
    EXPECT_EQ(f.s().input.world_click.kind, ClickKind::None);
    f.button(platform::MouseButton::Left, false);
    EXPECT_EQ(f.s().input.world_click.kind, ClickKind::None);
}

// Outside the world a press posts only an interface click at the pointer (10, 20); its release
// clicks no world.
TEST(WorldClicks, PressesOutsideTheWorldPostInterfaceClicksOnly) {
    Fixture f(Phase::Login);
    f.cursor(10, 20);
    f.button(platform::MouseButton::Left, true);
    ASSERT_TRUE(f.s().input.pointer.left_click.has_value());
    EXPECT_EQ(f.s().input.pointer.left_click->at(0), 10.0f);
    f.button(platform::MouseButton::Left, false);
    EXPECT_EQ(f.s().input.world_click.kind, ClickKind::None);
    f.button(platform::MouseButton::Middle, true);  // other buttons are ignored
    EXPECT_FALSE(f.s().input.pointer.right_click.has_value());
}

// Rectangles the last frame drew shield the world: begin and panel record a panel covering x
// 14..494 and y 468..638, so (100, 500) falls on it and (700, 300) does not.
TEST(WorldClicks, WhatTheInterfaceDrewTakesClicksAndWheelBeforeTheWorld) {
    Fixture f;
    auto r = ui::UiRenderer::create_cpu_only();
    ASSERT_TRUE(r) << r.error();
    f.s().interface.renderer = std::move(*r);
    // The last frame drew a HUD panel (the chat box) at (14, 468), 480 x 170.
    f.s().interface.renderer->begin(1280, 720, f.s().input.pointer);
    f.s().interface.renderer->panel({0, 0, 0, 1}, {0, 0, 0, 1}, 14, 468, 480, 170);
    struct Case {
        const char* name;
        double x, y;
        ClickKind click;
    };
    for (const Case c :
         {Case{"over the chat box", 100, 500, ClickKind::None}, Case{"over the world", 700, 300, ClickKind::Left}}) {
        // Reset each pass, since both cases share one fixture.
        f.s().input.world_click = {};
        f.s().input.wheel_lines = 0;
        f.cursor(c.x, c.y);
        f.button(platform::MouseButton::Left, true);
        f.button(platform::MouseButton::Left, false);
        EXPECT_EQ(f.s().input.world_click.kind, c.click) << c.name;
        f.send(platform::Wheel{platform::Wheel::Unit::Lines, 0, 2});
        // The wheel follows the same rule: over the panel it adds nothing, over the world its 2
        // lines accumulate.
        EXPECT_EQ(f.s().input.wheel_lines, c.click == ClickKind::None ? 0.0f : 2.0f) << c.name;
    }
    // The chat line takes the wheel and the clicks from the world wherever the pointer is.
    f.s().chat_input.line.emplace();
    f.s().input.wheel_lines = 0;
    f.send(platform::Wheel{platform::Wheel::Unit::Lines, 0, 2});
    EXPECT_EQ(f.s().input.wheel_lines, 0.0f);
}

TEST(MouseLook, RightDragInWorldTurnsThePlayerAndNoPressClicks) {
    Fixture f;
    f.button(platform::MouseButton::Right, true);
    // With right held, raw motion of -100 turns the heading by +0.35, that is 0.0035 per unit with
    // the sign flipped.
    f.motion(-100, 0);
    EXPECT_NEAR(f.s().camera.player_heading, 100 * 0.0035f, 1e-6f);
    // A left press while looking posts no interface click and cannot click the world.
    f.button(platform::MouseButton::Left, true);
    // While looking, a left press posts no interface click, and its release clicks no world.
    EXPECT_FALSE(f.s().input.pointer.left_click.has_value());
    f.button(platform::MouseButton::Left, false);
    EXPECT_EQ(f.s().input.world_click.kind, ClickKind::None);
}

TEST(MouseLook, VerticalMotionMovesTheWheelCameraPitchWithinItsRange) {
    Fixture f;
    f.s().input.mouse_look = true;
    // A huge downward motion stops at the pitch's upper limit instead of growing without bound.
    f.motion(0, 1e6);
    EXPECT_NEAR(f.s().camera.look_pitch(), 0.22f + 1.4726216f, 1e-5f);
    Fixture login(Phase::Login);
    login.s().input.mouse_look = true;
    // Outside the world, motion changes nothing even with mouse_look set.
    login.motion(50, 50);
    EXPECT_EQ(login.s().camera.player_heading, 0.0f);  // no mouse look outside the world
}

// A window system that answers the grab calls as told and records them.
struct FakeGrab final : platform::PointerGrab {
    bool lock_ok = true, confine_ok = true;
    std::vector<std::string> calls;
    bool lock_pointer() override {
        calls.push_back("lock");
        return lock_ok;
    }
    bool confine_pointer() override {
        calls.push_back("confine");
        return confine_ok;
    }
    void release_pointer() override { calls.push_back("release"); }
    void set_cursor_visible(bool v) override { calls.push_back(v ? "show" : "hide"); }
    bool has_keyboard_focus() const override { return true; }
    // Coordinates are recorded as whole numbers, so the warp reads as "warp 300,200".
    void warp_pointer(float x, float y) override {
        calls.push_back("warp " + std::to_string(int(x)) + "," + std::to_string(int(y)));
    }
};

// A right press locks and hides the pointer; once options open, motion no longer turns the player,
// and the next redraw releases the pointer, warps it back to where it was before capture, (300,
// 200), and shows it.
TEST(MouseLook, CaptureFollowsTheRightDragAndTheOptionsWindowReleasesIt) {
    using Calls = std::vector<std::string>;
    Fixture f;
    auto grab = std::make_shared<FakeGrab>();
    f.s().pointer_grab = grab;
    f.cursor(300, 200);
    f.button(platform::MouseButton::Right, true);
    EXPECT_TRUE(f.s().input.cursor_captured);
    EXPECT_EQ(grab->calls, (Calls{"lock", "hide"}));
    f.cursor(10, 10);  // not recorded while captured

    // The options window opens: the next frame gives the pointer back where it was.
    f.s().interface.options_open = true;
    f.motion(-100, 0);
    EXPECT_EQ(f.s().camera.player_heading, 0.0f);
    f.send(platform::RedrawRequested{});
    EXPECT_FALSE(f.s().input.cursor_captured);
    EXPECT_EQ(grab->calls, (Calls{"lock", "hide", "release", "warp 300,200", "show"}));
}

TEST(MouseLook, ARefusedCaptureStillLooksAround) {
    Fixture f;
    auto grab = std::make_shared<FakeGrab>();
    // Both lock and confine fail, so the window system grants no capture of any kind.
    grab->lock_ok = grab->confine_ok = false;
    f.s().pointer_grab = grab;
    test::LogCapture log("ov_client");
    f.button(platform::MouseButton::Right, true);
    // The handler still counts the pointer as captured and logs a single warning, then uses
    // relative motion regardless.
    EXPECT_TRUE(f.s().input.cursor_captured);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"warning: mouse capture unavailable; using uncaptured relative input"});
    f.motion(-100, 0);
    // The uncaptured motion turns the player the same 0.35 for -100.
    EXPECT_NEAR(f.s().camera.player_heading, 0.35f, 1e-6f);
    f.button(platform::MouseButton::Right, false);
    EXPECT_FALSE(f.s().input.cursor_captured);
}

// A redraw builds the world camera and stores it in camera.memory; motion of -300 turns by 300 x
// 0.0035 = 1.05 radians, so the eye at -distance on x moves to -distance cos 1.05 on x and
// -distance sin 1.05 on z.
TEST(MouseLook, SyntheticMotionTurnsTheWorldView) {
    Fixture f;
    f.s().camera = camera_state::CameraState::from_settings(f.s().settings);
    f.send(platform::RedrawRequested{});
    ASSERT_TRUE(f.s().camera.memory.last_world_camera);
    const auto before = *f.s().camera.memory.last_world_camera;

    f.button(platform::MouseButton::Right, true);
    f.motion(-300, 0);  // a quarter turn and a little more
    f.clock.advance(20ms);
    f.send(platform::RedrawRequested{});
    const auto after = *f.s().camera.memory.last_world_camera;
    EXPECT_NE(after.view_projection, before.view_projection);
    // The wheel camera stays behind the player, now turned by 1.05 radians.
    const float distance = f.s().camera.controls.wheel.distance;
    EXPECT_NEAR(after.eye[0], -distance * std::cos(1.05f), 0.05f);
    EXPECT_NEAR(after.eye[2], -distance * std::sin(1.05f), 0.05f);
    EXPECT_NEAR(before.eye[0], -distance, 0.05f);
}

TEST(Wheel, StepsAccumulateInLinesOnlyOverTheWorld) {
    Fixture f;
    // Wheel input is counted in lines: 2 lines, a -40 pixel step and a NaN step leave 1, so the
    // NaN adds nothing.
    f.send(platform::Wheel{platform::Wheel::Unit::Lines, 0, 2});
    f.send(platform::Wheel{platform::Wheel::Unit::Pixels, 0, -40});
    f.send(platform::Wheel{platform::Wheel::Unit::Lines, 0, std::nanf("")});
    EXPECT_FLOAT_EQ(f.s().input.wheel_lines, 1.0f);
    // A step of 1e9 clamps the total at 32767.
    f.send(platform::Wheel{platform::Wheel::Unit::Lines, 0, 1e9f});
    EXPECT_FLOAT_EQ(f.s().input.wheel_lines, 32767.0f);

    // While spectating, or with options open, the wheel adds nothing.
    Fixture observing;
    observing.s().camera.spectate_target = "Someone";
    observing.send(platform::Wheel{platform::Wheel::Unit::Lines, 0, 3});
    EXPECT_EQ(observing.s().input.wheel_lines, 0.0f);
    Fixture options;
    options.s().interface.options_open = true;
    options.send(platform::Wheel{platform::Wheel::Unit::Lines, 0, 3});
    EXPECT_EQ(options.s().input.wheel_lines, 0.0f);
}

TEST(WindowEvents, CloseQuitResizeFocusAndForeignWindows) {
    Fixture f;
    f.send(platform::Resized{640, 480});
    // A zero width means the window is minimised, and the last size is kept.
    f.send(platform::Resized{0, 480});  // minimised: keeps the last size
    EXPECT_EQ(f.s().size, (std::pair<std::uint32_t, std::uint32_t>{640, 480}));

    // Losing focus clears both the held Shift and the held left button.
    f.send(platform::ModifiersChanged{platform::kModShift});
    f.button(platform::MouseButton::Left, true);
    f.send(platform::Focus{false});
    EXPECT_EQ(f.s().input.modifier_bits, 0u);
    EXPECT_FALSE(f.s().input.left_held);

    // A close request for another window id is ignored; setting quit makes the next redraw exit
    // instead.
    f.send(platform::CloseRequested{}, kWindow + 1);
    EXPECT_FALSE(f.loop.exited);
    f.s().quit = true;
    f.send(platform::RedrawRequested{});
    EXPECT_TRUE(f.loop.exited);

    Fixture g;
    g.send(platform::CloseRequested{});
    EXPECT_TRUE(g.loop.exited);
}

// While captured, cursor events leave the recorded position at (5, 6).
TEST(WindowEvents, CursorIsNotRecordedWhileCaptured) {
    Fixture f;
    f.cursor(5, 6);
    f.s().input.cursor_captured = true;
    f.cursor(50, 60);
    EXPECT_EQ(f.s().input.pointer.position[0], 5.0f);
    EXPECT_EQ(f.s().input.pointer.position[1], 6.0f);
}

// Closing in the world first sends a logout to the zone and moves the connection to
// ZoneLogoutPending; the loop still exits.
TEST(WindowEvents, ClosingTheWindowInWorldLogsOutFirst) {
    Fixture f;
    test::LoopbackPeer login, zone;
    connect::Config config;
    config.login_endpoint = login.address();
    config.account = "alice";
    config.character = "Bob";
    auto conn = std::make_unique<connect::Connection>(config, f.clock);
    ASSERT_TRUE(conn->start().ok());
    ASSERT_TRUE(login.accept());
    // Waits up to 2000 ms for the session's socket to be readable before stepping, so each step
    // has the peer's reply to read.
    auto step_when_readable = [&] {
        pollfd p{conn->session->native_handle(), POLLIN, 0};
        ::poll(&p, 1, 2000);
        conn->step();
    };
    step_when_readable();
    // Moves the connection to the zone peer, which then receives the session's opening message.
    conn->switch_to(zone.address(), connect::Phase::ZoneConnecting);
    ASSERT_TRUE(zone.accept());
    step_when_readable();
    zone.expect_app();  // the session's opening message
    // Forced straight to InWorld so the close takes the in-world logout path.
    conn->phase = connect::Phase::InWorld;
    f.s().front_door.connection = std::move(conn);

    f.send(platform::CloseRequested{});
    EXPECT_TRUE(f.loop.exited);
    // The logout carries an empty payload.
    EXPECT_EQ(zone.expect_app(), (net::AppPacket{connect::op::kLogout, {}}));
    EXPECT_EQ(f.s().front_door.connection->phase, connect::Phase::ZoneLogoutPending);
}

// ModifiersChanged derives the movement flags again from the keys already down, using the new
// chord.
TEST(WindowEvents, AModifierChangeDerivesTheMovementKeysAgain) {
    Fixture f;
    const auto& binds = f.s().settings.keybinds;
    // Forward is bound to Up without modifiers: held Up moves, stops moving under Control (the
    // chord is then "Ctrl+Up"), and moves again when Control goes up.
    f.s().input.keys.event("ArrowUp", true, binds, {});
    ASSERT_TRUE(f.s().input.keys.forward);
    f.send(platform::ModifiersChanged{input::Modifiers::kControlBit});
    EXPECT_EQ(f.s().input.modifier_bits, input::Modifiers::kControlBit);
    EXPECT_FALSE(f.s().input.keys.forward);
    f.send(platform::ModifiersChanged{0});
    EXPECT_TRUE(f.s().input.keys.forward);
}

}  // namespace
