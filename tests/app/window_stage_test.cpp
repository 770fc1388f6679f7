// The game windows in the interface stage: every open-window code opens its window (or a frame
// with its title while the window is still to come) and closes from its close box; what the
// windows ask for is applied through the request table, group by group; the bag, the quantity
// prompt, the Item Details view and the book reader follow their rules; and the pointer belongs
// to the interface wherever it drew something.
#include <gtest/gtest.h>

#include <functional>

#include "app/state.hpp"
#include "game/db.hpp"
#include "game/profile.hpp"
#include "settings/settings.hpp"
#include "support/temp_dir.hpp"
#include "support/ui_probe.hpp"
#include "ui/screens_widgets.hpp"
#include "ui/ui.hpp"
#include "ui/ui_action.hpp"

namespace {

using namespace ov;
using app::State;
using A = screens::UiAction;
using Rect = std::array<float, 4>;

// Each test gets its own State: a CPU-only renderer, a 1280 x 720 size, the InWorld phase with a
// character named "Bob", an empty game database and a settings path inside a temporary folder.
// frame() draws one frame, windows() reads back the rectangles that frame drew, and give() puts an
// item into the inventory.
class GameWindows : public ::testing::Test {
protected:
    void SetUp() override {
        // The renderer is built without a GPU, so these tests draw into vertex lists only. When it
        // cannot be created, the assertion ends SetUp with its error, and the test body does not
        // run.
        auto r = ui::UiRenderer::create_cpu_only();
        ASSERT_TRUE(r) << r.error();
        s.interface.renderer = std::move(*r);
        // The 1280 x 720 size matches the size frame() passes to begin(), and it is the size
        // centred() assumes when it takes (640, 360) as the middle.
        s.size = {1280, 720};
        s.front_door.phase = app::Phase::InWorld;
        s.front_door.character = "Bob";
        // Windows that need the game data draw only while a Db is present.
        // WindowsThatNeedTheGameDataWaitForIt resets this pointer to see them wait.
        s.db = std::make_unique<db::Db>();
        // Settings saved by the options window go to this file in the test's own temporary folder.
        // The options test reads them back from here through Settings::load.
        s.settings_path = (dir / "settings.json").string();
    }
    // Dereferences the renderer unchecked, so it is valid only after SetUp has succeeded.
    ui::UiRenderer& ui() { return *s.interface.renderer; }
    /// One frame of the window stage and the overlays, with an optional left click.
    void frame(std::optional<std::array<float, 2>> click = std::nullopt) {
        // begin() comes first. Then the click is assigned, and the assignment covers the no-click
        // frame as well: left_click becomes nullopt, so a click never carries over into the next
        // frame. The pointer is moved onto the click so that hit tests see it there.
        ui().begin(1280, 720, s.input.pointer);
        s.input.pointer.left_click = click;
        if (click) s.input.pointer.position = *click;
        // The window stage draws before the overlays. The cursor-item test depends on the
        // overlay's layer coming after the window's.
        s.window_stage(ui());
        s.overlays(ui());
    }
    // These are the rectangles of the windows the renderer holds after the last frame, each as {x,
    // y, w, h}, in drawing order.
    std::vector<Rect> windows() const {
        std::vector<Rect> out;
        for (const auto& w : s.interface.renderer->windows) out.push_back({w.x, w.y, w.w, w.h});
        return out;
    }
    // Sets the item's own slot to the map key, so that the key and the item's slot always agree.
    void give(std::uint32_t slot, net::InvItem item) {
        item.slot = slot;
        s.session.inventory.items[slot] = std::move(item);
    }
    test::TempDir dir;
    State s;
};

// A w x h rectangle centred on the 1280 x 720 screen. For example, centred(600, 600) is {340, 60,
// 600, 600}.
Rect centred(float w, float h) { return {640 - w / 2, 360 - h / 2, w, h}; }

// ---- The window table -------------------------------------------------------------------------------

TEST_F(GameWindows, EveryCodeOpensItsWindowAndItsCloseBoxClosesIt) {
    // A case is one open-window code and the rectangle its window must have, or none when the
    // stage draws nothing. close_box is false for windows whose close-box click must leave them
    // open.
    struct Case {
        std::uint8_t code;
        std::optional<Rect> window;  // none: nothing drawn by the stage
        bool close_box = true;
    };
    // Codes 0, 14, 20, 23, 28 and 255 draw no window from the stage.
    const Case cases[] = {
        {0, std::nullopt},
        {1, centred(600, 600)},
        {2, centred(600, 520)},
        {3, centred(560, 510)},
        {4, centred(440, 380)},
        {5, centred(300, 300)},
        {6, centred(760, 400), false},  // the bank: its Close button
        {7, centred(800, 400)},
        {8, centred(320, 360)},
        {9, centred(440, 470), false},  // the map: no close box, its button or key closes it
        {10, centred(260, 300), false},
        {11, centred(620, 560)},
        {12, centred(420, 420)},
        {13, centred(600, 600)},
        {14, std::nullopt},
        {15, centred(420, 600)},
        {16, centred(700, 450)},
        {17, centred(720, 450)},
        {18, centred(420, 355)},
        {19, centred(600, 492)},
        {20, std::nullopt},
        {21, centred(470, 430)},
        {22, centred(720, 450)},
        {23, std::nullopt},
        {24, centred(570, 470)},
        {25, centred(570, 452), false},
        {26, centred(560, 434)},
        {27, centred(440, 150)},
        {28, std::nullopt},
        {255, std::nullopt},
    };
    // The cases share one State and run in order. Each case replaces open_window, draws one frame
    // without a click, and then clicks its close box.
    for (const Case& c : cases) {
        // Code 19's window draws only while a social is being edited, so one is started first.
        if (c.code == 19) s.edit_social(0, std::nullopt);  // the editor is drawn while one is open
        s.interface.open_window = c.code;
        frame();
        if (!c.window) {
            EXPECT_TRUE(windows().empty()) << int(c.code);
            continue;
        }
        // The window must be the frame's only window, so an assertion stops the case before
        // windows()[0] is read.
        ASSERT_EQ(windows().size(), 1u) << int(c.code);
        EXPECT_EQ(windows()[0], *c.window) << int(c.code);
        const auto [x, y, w, h] = *c.window;
        // The close box is looked for 20 in from the right edge and 10 down from the top. For code
        // 1 that is (340 + 600 - 20, 60 + 10) = (920, 70). A window without a close box keeps its
        // code after this click.
        frame(std::array{x + w - 20, y + 10});
        EXPECT_EQ(s.interface.open_window, c.close_box ? 0 : c.code) << int(c.code);
    }
}

// With no database, the first group of codes draws nothing while the code stays set. The second
// group draws its window regardless.
TEST_F(GameWindows, WindowsThatNeedTheGameDataWaitForIt) {
    s.db.reset();
    for (std::uint8_t code : {1, 2, 3, 5, 6, 7, 11, 13}) {
        s.interface.open_window = code;
        frame();
        EXPECT_TRUE(windows().empty()) << int(code);
    }
    for (std::uint8_t code : {4, 8, 10, 12, 21}) {
        s.interface.open_window = code;
        frame();
        EXPECT_EQ(windows().size(), 1u) << int(code);
    }
}

// Code 4 is drawn at centred(440, 380) = (420, 170). The foot line is at (420 + 24, 170 + 346),
// and the title is at (420 + 13, 170 + 6).
TEST_F(GameWindows, CharacterSheetTakesTheZoneAndTheDefaults) {
    s.front_door.character.clear();
    s.interface.open_window = 4;
    frame();
    ASSERT_EQ(windows().size(), 1u);
    // "Unknown • Dunmere" at the foot, and the title of a character without a name.
    EXPECT_TRUE(test::holds_run(ui(), ui().fg_verts, [&] {
        // The lambda draws the run that must already be in fg_verts: colour, text, position and
        // size must all match. The escape bytes are the UTF-8 bullet.
        ui().text(screens::palette::kMuted, "Unknown \xE2\x80\xA2 Dunmere", 444, 516, 13);
    }));
    EXPECT_TRUE(test::holds_run(ui(), ui().serif_verts, [&] {
        ui().text_serif(screens::palette::kTitleWhite, "Adventurer \xE2\x80\x94 Lvl 0 Adventurer", 433, 176, 16);
    }));
}

// ---- The requests, group by group -------------------------------------------------------------------

TEST_F(GameWindows, CloseEndsTheWindowsSessionAndClosesIt) {
    // Close is applied straight to the state, with no frame drawn, and it clears each of these
    // codes to 0.
    for (std::uint8_t code : {3, 5, 7, 8, 21}) {
        s.interface.open_window = code;
        s.apply_ui_action(A::Close{});
        EXPECT_EQ(s.interface.open_window, 0) << int(code);
    }
}

// Each request starts from code 21 and must leave the code it names.
TEST_F(GameWindows, RequestsThatOpenAnotherWindow) {
    struct Case {
        A request;
        std::uint8_t opens;
    };
    const Case cases[] = {{A::ShowActionsTab{2}, 18},
                          {A::OpenCombatAbilities{}, 27},
                          {A::OpenDisciplines{}, 26},
                          {A::TradeShowInventory{}, 1},
                          {A::BankShowInventory{}, 1}};
    for (const Case& c : cases) {
        s.interface.open_window = 21;
        s.apply_ui_action(c.request);
        EXPECT_EQ(s.interface.open_window, c.opens) << c.request.name();
    }
    // ShowActionsTab{2} is the first case, and it also stored the tab. The later requests do not
    // change it.
    EXPECT_EQ(s.interface.actions_tab, 2);
}

// Values within range are stored as given. Past their limits, spellbook page 30 becomes 24, and
// hotbar and socials page 12 become 9.
TEST_F(GameWindows, PagesAndTabsAreStoredWithTheirLimits) {
    s.apply_ui_action(A::DisciplinesPage{3});
    s.apply_ui_action(A::TrackingPage{4});
    s.apply_ui_action(A::GuildPage{5});
    s.apply_ui_action(A::RaidPage{6});
    s.apply_ui_action(A::PetEffectsPage{7});
    s.apply_ui_action(A::SpellbookPage{30});
    s.apply_ui_action(A::HotbarPage{12});
    s.apply_ui_action(A::SocialsPage{12});
    EXPECT_EQ(s.interface.disciplines_page, 3u);
    EXPECT_EQ(s.session.tracking.page, 4u);
    EXPECT_EQ(s.session.guild.page, 5u);
    EXPECT_EQ(s.session.raid.page, 6u);
    EXPECT_EQ(s.session.pet.page, 7u);
    EXPECT_EQ(s.interface.spellbook_page, 24u);
    EXPECT_EQ(s.character_actions().page, 9u);
    EXPECT_EQ(s.character_actions().social_page, 9u);

    // RaidTab 2 is refused and tab 0 remains. Choosing tab 0 again keeps page 6. Switching to tab
    // 1 resets the page to 0.
    s.apply_ui_action(A::RaidTab{2});
    EXPECT_EQ(s.session.raid.tab, 0) << "only tabs 0 and 1";
    s.apply_ui_action(A::RaidTab{0});
    EXPECT_EQ(s.session.raid.page, 6u) << "the same tab keeps its page";
    s.apply_ui_action(A::RaidTab{1});
    EXPECT_EQ(s.session.raid.tab, 1);
    EXPECT_EQ(s.session.raid.page, 0u);
}

// Selecting item 4 sets the quantity to 1. A quantity of 0 becomes the selection's limit. Turning
// the page drops the selection, and selling mode returns the list to offset 0.
TEST_F(GameWindows, MerchantSelectionQuantityPageAndMode) {
    auto& m = s.session.merchant;
    s.apply_ui_action(A::SelectMerchantItem{4});
    EXPECT_EQ(m.selection, std::optional<std::uint32_t>(4));
    EXPECT_EQ(m.quantity, 1u);
    s.apply_ui_action(A::SetMerchantQuantity{0});
    EXPECT_EQ(m.quantity, m.selection_limit(s.session.inventory.items)) << "0 gives 1 or the limit when that is 0";
    s.apply_ui_action(A::MerchantPage{2});
    EXPECT_EQ(m.list_offset, 2u);
    EXPECT_FALSE(m.selection);
    s.apply_ui_action(A::MerchantMode{1});
    EXPECT_TRUE(m.selling);
    EXPECT_EQ(m.list_offset, 0u);
}

// Inspecting an item closes an open book view. A named inspection replaces the item one and equals
// Inspection::named of the same name.
TEST_F(GameWindows, InspectRequestsOpenItemDetailsOverTheReader) {
    s.session.books.view = book::View::make("A Note", "text");
    net::InvItem ring;
    ring.name = "Copper Ring";
    ring.item_id = 31;
    s.apply_ui_action(A::InspectItem{screens::Box<net::InvItem>(ring)});
    ASSERT_TRUE(s.interface.item_inspection);
    EXPECT_EQ(s.interface.item_inspection->name, "Copper Ring");
    EXPECT_EQ(s.interface.item_inspection->item, std::optional<net::InvItem>(ring));
    EXPECT_FALSE(s.session.books.view) << "the reader closes";
    s.apply_ui_action(A::InspectItemNamed{"Short Sword"});
    EXPECT_EQ(s.interface.item_inspection, item_details::Inspection::named("Short Sword"));

    // The view swallows keys and Escape closes it; its own close box drops it too.
    EXPECT_TRUE(s.key_blocking_view_open());
    // The first frame draws the view unclicked. The second frame clicks its close box:
    // centred(620, 560) is (330, 80), so the click lands at (930, 90).
    frame();
    const Rect box = centred(620, 560);
    frame(std::array{box[0] + box[2] - 20, box[1] + 10});
    EXPECT_FALSE(s.interface.item_inspection);
    // The view is reopened to show that on_escape closes it too; on_escape returns false here.
    s.apply_ui_action(A::InspectItemNamed{"Short Sword"});
    EXPECT_FALSE(s.on_escape());
    EXPECT_FALSE(s.interface.item_inspection);
}

// The picker's target slot is 12. Assigning stores the spell button there and closes window 24,
// and clearing empties slot 12 and closes the window again.
TEST_F(GameWindows, HotbarPickerStoresItsButtonAndCloses) {
    s.interface.hotbar_picker = 12;
    s.interface.open_window = 24;
    const hotbar::Button spell{hotbar::ButtonKind::Spell, 3};
    s.apply_ui_action(A::AssignHotbarButton{spell});
    EXPECT_EQ(s.character_actions().at(12), std::optional<hotbar::Button>(spell));
    EXPECT_EQ(s.interface.open_window, 0);
    s.interface.open_window = 24;
    s.apply_ui_action(A::ClearHotbarButton{});
    EXPECT_EQ(s.character_actions().at(12), std::nullopt);
    EXPECT_EQ(s.interface.open_window, 0);
}

// StopTracking drops the tracked target and closes window 16. Selecting spawn 9, which is not
// listed, leaves no selection, so StartTracking afterwards tracks nothing.
TEST_F(GameWindows, TrackingSelectionAndStop) {
    s.session.tracking.tracked = tracking::Tracked{};
    s.interface.open_window = 16;
    s.apply_ui_action(A::StopTracking{});
    EXPECT_FALSE(s.session.tracking.tracked);
    EXPECT_EQ(s.interface.open_window, 0);
    s.apply_ui_action(A::SelectTracked{9});
    EXPECT_FALSE(s.session.tracking.selected) << "a spawn that is not listed is not selected";
    s.apply_ui_action(A::RefreshTracking{});
    EXPECT_EQ(s.interface.open_window, 16) << "Refresh opens the window again";
    s.apply_ui_action(A::StartTracking{});
    EXPECT_FALSE(s.session.tracking.tracked) << "nothing selected: nothing tracked";
}

// The wolf counts as the player's pet because its owner_id equals the player's spawn_id of 10.
TEST_F(GameWindows, PetWindowShowsThePlayersPetAndOrdersIt) {
    s.session.player.spawn_id = 10;
    entity::Entity wolf;
    wolf.spawn_id = 111;
    wolf.npc = true;
    wolf.owner_id = 10;
    wolf.level = 12;
    wolf.hp_pct = 100;
    wolf.name = "Grrl000";
    s.session.actors.actors[111] = wolf;
    s.interface.open_window = 12;
    frame();
    // Window 12 is at centred(420, 420) = (430, 150). The expected gold run is "Grrl" at (446,
    // 190), not the stored name "Grrl000".
    const auto [x, y, w, h] = centred(420, 420);
    EXPECT_TRUE(test::holds_run(ui(), ui().fg_verts, [&] {
        ui().text(screens::palette::kGold, "Grrl", x + 16, y + 40, 16);
    })) << "the pet found among the actors";
    // Attack, out of world: the order goes to the pet action, which refuses it.
    frame(std::array{x + 16 + 62, y + 110 + 12});
    EXPECT_EQ(s.interface.open_window, 12);
    ASSERT_FALSE(s.session.chat.lines.empty());
    EXPECT_EQ(s.session.chat.lines.back(), "No pet command sent: you must be alive and connected in world.");
}

// Without a profile, and for a discipline not among the profile's disciplines, no drag starts and
// no chat line is added. A learned discipline starts a drag, opens window 27 and prints the
// instruction.
TEST_F(GameWindows, PlacingADisciplineNeedsItLearned) {
    s.apply_ui_action(A::PlaceDiscipline{4500});
    EXPECT_FALSE(s.input.hot_drag) << "no profile";
    s.session.character.profile.emplace();
    s.session.character.profile->disciplines[0] = 4500;
    s.apply_ui_action(A::PlaceDiscipline{4501});
    EXPECT_FALSE(s.input.hot_drag) << "not learned, and no line";
    EXPECT_TRUE(s.session.chat.lines.empty());
    s.apply_ui_action(A::PlaceDiscipline{4500});
    ASSERT_TRUE(s.input.hot_drag);
    EXPECT_EQ(s.input.hot_drag->button, (hotbar::Button{hotbar::ButtonKind::Discipline, 4500}));
    EXPECT_EQ(s.interface.open_window, 27);
    EXPECT_EQ(s.session.chat.lines.back(),
              "Place the discipline in a combat button or ordinary hotbar slot. Escape cancels.");
}

// The trade is set up with partner 44, an open session and 50 in the profile's first coin.
TEST_F(GameWindows, AcceptTradeOnlyFromTheTradeWindow) {
    s.session.character.profile.emplace();
    s.session.character.profile->coins = {50, 0, 0, 0};
    auto& t = s.session.trade;
    t.partner = 44;
    t.session_open = true;
    // From the bank window it is ignored: a stray accept must not move the pocket's platinum.
    s.interface.open_window = 6;
    s.apply_ui_action(A::AcceptTrade{});
    EXPECT_TRUE(s.session.chat.lines.empty());
    EXPECT_FALSE(t.offer.own_accepted);
    EXPECT_EQ(s.session.character.profile->coins[0], 50u);

    // In trade window 7 with no connection, the accept reports that it could not be queued. Once
    // own_accepted is set, a further accept adds no line.
    s.interface.open_window = 7;
    s.apply_ui_action(A::AcceptTrade{});
    EXPECT_EQ(s.session.chat.lines.back(), "Trade acceptance could not be queued for the server.") << "no connection";
    t.offer.own_accepted = true;
    const auto lines = s.session.chat.lines.size();
    s.apply_ui_action(A::AcceptTrade{});
    EXPECT_EQ(s.session.chat.lines.size(), lines) << "a second accept does nothing";
}

// Slot 23 holds a bag (item class 1, 8 bag slots), slot 24 holds bread, and slot 2001 holds the
// same bag, which the test treats as a bank bag.
TEST_F(GameWindows, OpenBagRulesAndTheBagWindow) {
    net::InvItem bag;
    bag.name = "Small Bag";
    bag.item_id = 17;
    bag.item_class = 1;
    bag.bag_slots = 8;
    give(23, bag);
    net::InvItem bread;
    bread.name = "Bread";
    bread.item_id = 5;
    give(24, bread);
    give(2001, bag);

    s.apply_ui_action(A::OpenBag{24});
    EXPECT_FALSE(s.interface.open_bag) << "not a container";
    s.apply_ui_action(A::OpenBag{2001});
    EXPECT_FALSE(s.interface.open_bag) << "a bank bag away from a banker";
    s.apply_ui_action(A::OpenBag{23});
    EXPECT_EQ(s.interface.open_bag, std::optional<std::uint32_t>(23));

    frame();
    ASSERT_EQ(windows().size(), 1u);
    // The bag window is centred(300, 192) = (490, 264, 300, 192).
    EXPECT_EQ(windows()[0], centred(300, 2 * 66 + 60));
    // Its item leaves the inventory: closed in the same frame, not drawn.
    s.session.inventory.items.erase(23);
    frame();
    EXPECT_FALSE(s.interface.open_bag);
    EXPECT_TRUE(windows().empty());

    // Beside a living banker a bank bag opens, and stays open while the inventory or the bank is.
    entity::Entity banker;
    // The banker is a living NPC with class_id 40 and spawn 40. While it is present and window 6
    // is open, bag 2001 may open.
    banker.spawn_id = 40;
    banker.npc = true;
    banker.class_id = 40;
    s.session.actors.actors[40] = banker;
    s.interface.open_window = 6;
    s.apply_ui_action(A::OpenBag{2001});
    EXPECT_EQ(s.interface.open_bag, std::optional<std::uint32_t>(2001));
    frame();
    EXPECT_EQ(s.interface.open_bag, std::optional<std::uint32_t>(2001)) << "with the bank";
    s.interface.open_window = 1;
    frame();
    EXPECT_EQ(s.interface.open_bag, std::optional<std::uint32_t>(2001)) << "with the inventory";
    s.interface.open_window = 4;
    frame();
    EXPECT_FALSE(s.interface.open_bag) << "with another window";
    s.interface.open_window = 1;
    s.apply_ui_action(A::OpenBag{2001});
    // Marking the banker dead closes bag 2001 on the next frame, even with the inventory window
    // open.
    s.session.actors.actors[40].dead = true;
    frame();
    EXPECT_FALSE(s.interface.open_bag) << "the banker died";
}

// ---- The quantity prompt ------------------------------------------------------------------------------

class QuantityPrompt : public GameWindows {
protected:
    // Each prompt test starts with 20 arrows in a stack of 100 at slot 22, the inventory window
    // open, and a prompt opened on that stack. The prompt starts at 20, so "-" gives 19 and one
    // Backspace on "20" leaves "2".
    void SetUp() override {
        GameWindows::SetUp();
        arrows.name = "Arrows";
        arrows.item_id = 8005;
        arrows.stackable = true;
        arrows.count = 20;
        arrows.stack_size = 100;
        give(22, arrows);
        s.interface.open_window = 1;
        // Request::open returns an optional, and the assertion stops SetUp when no prompt was
        // made.
        s.interface.quantity_prompt = stack_quantity::Request::open(s.session.inventory.items[22], 1);
        ASSERT_TRUE(s.interface.quantity_prompt);
    }
    net::InvItem arrows;
};

// The prompt draws a full-screen dim and then its dialog at centred(360, 226) = (460, 247), as the
// last two windows.
TEST_F(QuantityPrompt, IsModalAndAnsweredInTheSameFrame) {
    frame();
    // The dimmed surface, then the dialog.
    const auto w = windows();
    ASSERT_GE(w.size(), 2u);
    EXPECT_EQ(w[w.size() - 2], (Rect{0, 0, 1280, 720}));
    EXPECT_EQ(w.back(), centred(360, 226));
    EXPECT_FALSE(s.world_pointer_available());
    EXPECT_TRUE(s.text_entry_active());

    // The "-" button is at (490, 377). One click lowers 20 to 19.
    frame(std::array{460.0f + 30, 247.0f + 130});  // "-"
    EXPECT_EQ(s.interface.quantity_prompt->quantity(), std::optional<std::uint32_t>(19));
    // The slider's right end, at (798, 345), gives the whole stack of 20 and holds the slider.
    // cancel_input releases it.
    frame(std::array{460.0f + 22 + 316, 247.0f + 98});  // the slider's right end
    EXPECT_EQ(s.interface.quantity_prompt->quantity(), std::optional<std::uint32_t>(20));
    EXPECT_TRUE(s.interface.quantity_prompt->slider_held);
    s.cancel_input();
    EXPECT_FALSE(s.interface.quantity_prompt->slider_held);

    // With an empty amount, QuantityAccept keeps the prompt open. The Cancel click at (660, 447)
    // then closes it.
    s.interface.quantity_prompt->line.text = "";
    s.apply_quantity_request(A::QuantityAccept{});
    EXPECT_TRUE(s.interface.quantity_prompt) << "an empty amount keeps it open";
    frame(std::array{460.0f + 200, 247.0f + 200});  // "Cancel"
    EXPECT_FALSE(s.interface.quantity_prompt);
}

// The key events show the amount edited from "20": Backspace leaves "2" and the digit makes "25".
// Enter keeps the prompt open while 25 exceeds the 20 in the stack, and it commits once the amount
// is back to "2".
TEST_F(QuantityPrompt, TakesEveryKeyAndEnterCommits) {
    s.on_key(keys::kEnter, false, std::nullopt);
    EXPECT_TRUE(s.interface.quantity_prompt) << "releases are ignored";
    s.on_key(*keys::from_name("Backspace"), true, std::nullopt);
    s.on_key(*keys::from_name("Digit5"), true, "5");
    EXPECT_EQ(s.interface.quantity_prompt->line.text, "25");
    EXPECT_FALSE(s.chat_input.line) << "the chat line does not open under it";
    s.on_key(keys::kEnter, true, std::nullopt);
    EXPECT_TRUE(s.interface.quantity_prompt) << "25 is more than the stack";
    s.on_key(*keys::from_name("Backspace"), true, std::nullopt);
    s.on_key(keys::kEnter, true, std::nullopt);
    EXPECT_FALSE(s.interface.quantity_prompt) << "taken out and committed";
}

// Escape closes only the prompt. The book view and the inventory window stay open.
TEST_F(QuantityPrompt, EscapeClosesItFirst) {
    s.session.books.view = book::View::make("A Note", "text");
    EXPECT_FALSE(s.on_escape());
    EXPECT_FALSE(s.interface.quantity_prompt);
    EXPECT_TRUE(s.session.books.view);
    EXPECT_EQ(s.interface.open_window, 1);
}

// Each case re-runs SetUp on the same fixture. SetUp restores the item, the window, the phase and
// the prompt, but not the dead flag, the cursor or the chat. Those are reset by hand so that an
// earlier case cannot leave them changed.
TEST_F(QuantityPrompt, IsCancelledWhenTheInventoryChanges) {
    struct Case {
        const char* name;
        std::function<void(State&)> change;
    };
    const Case cases[] = {
        {"window closed", [](State& s) { s.interface.open_window = 0; }},
        {"cursor taken", [](State& s) { s.session.inventory.cursor = net::InvItem{}; }},
        {"stack changed", [](State& s) { s.session.inventory.items[22].count = 19; }},
        {"player dead", [](State& s) { s.session.player.dead = true; }},
        {"left the world", [](State& s) { s.front_door.phase = app::Phase::CharacterSelect; }},
    };
    for (const Case& c : cases) {
        SetUp();
        s.session.player.dead = false;
        s.session.inventory.cursor.reset();
        s.session.chat.lines.clear();
        c.change(s);
        frame();
        EXPECT_FALSE(s.interface.quantity_prompt) << c.name;
        ASSERT_FALSE(s.session.chat.lines.empty()) << c.name;
        EXPECT_EQ(s.session.chat.lines.back(), "Quantity selection cancelled: inventory state changed.") << c.name;
    }
}

// ---- Overlays ---------------------------------------------------------------------------------------

TEST_F(GameWindows, FrameRateLineUnlessHiddenOrOff) {
    // The rate 59.6 is drawn rounded as "60 fps", in green at (1160, 60) with size 13.
    s.environment.fps = 59.6f;
    auto fps_drawn = [&] {
        frame();
        return test::holds_run(ui(), ui().fg_verts, [&] {
            ui().text({0.55f, 0.85f, 0.55f, 1.0f}, "60 fps", 1160, 60, 13);
        });
    };
    EXPECT_TRUE(fps_drawn());
    // Hiding the interface removes the line, and so does turning show_fps off in the settings.
    s.interface.hidden = true;
    EXPECT_FALSE(fps_drawn());
    s.interface.hidden = false;
    s.settings.show_fps = false;
    EXPECT_FALSE(fps_drawn());
}

// The reader is drawn at centred(660, 580) = (310, 70), so its close box is clicked at (950, 80).
TEST_F(GameWindows, BookReaderFrameClosesFromItsBoxAndEscape) {
    s.session.books.view = book::View::make("A Note", "text");
    EXPECT_TRUE(s.key_blocking_view_open());
    frame();
    const Rect box = centred(660, 580);
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(windows()[0], box);
    frame(std::array{box[0] + box[2] - 20, box[1] + 10});
    EXPECT_FALSE(s.session.books.view);
}

TEST_F(GameWindows, OptionsWindowClicksChangeTheLiveSettingsAndClosingSavesThem) {
    // 1280 x 720: the window at (300, 60); tabs 128 apart from x 320 at y 98; rows from y 146
    // (44 apart on the Audio and Camera tabs), the sliders from x 612.8, 231.2 wide.
    s.interface.open_options();
    frame();
    const auto w = windows();
    ASSERT_EQ(w.size(), 1u) << "the window; the dim is none";
    EXPECT_EQ(w[0], centred(680, 600));
    EXPECT_TRUE(test::holds_run(ui(), ui().serif_verts, [&] {
        ui().text_serif(screens::palette::kTitleWhite, "Options", 300 + 13, 60 + 6, 16);
    }));
    auto saved = [&] { return settings::Settings::load(s.settings_path); };

    // Tabs are 128 wide from x 320. The Audio click at x 637 lands in the third tab, index 2,
    // between 576 and 704.
    frame(std::array{637.0f, 113.0f});  // Audio
    EXPECT_EQ(s.interface.options_tab, 2);
    // A quarter of the slider's width, at x 670.6, sets the master volume to 25 and starts a drag
    // on row 11. The file still reads 80.
    frame(std::array{612.8f + 231.2f / 4, 168.0f});  // a quarter along Master Volume
    EXPECT_FLOAT_EQ(s.settings.master_vol, 25);
    EXPECT_EQ(s.interface.options_drag_row, std::optional<std::uint8_t>(11));
    EXPECT_FLOAT_EQ(saved().master_vol, 80) << "not saved before the window closes";

    // The Camera click at x 509 lands in index 1. The click at y 212 falls in the second row, 190
    // to 234, at the slider's right end.
    frame(std::array{509.0f, 113.0f});  // Camera: the camera distance moves the wheel camera
    frame(std::array{612.8f + 231.2f, 146.0f + 44 + 22});
    EXPECT_FLOAT_EQ(s.settings.cam_distance, 6);
    EXPECT_EQ(s.camera.mode(), 6);

    // Closing the window writes both live values to the settings file.
    s.close_options();
    EXPECT_FALSE(s.interface.options_open);
    EXPECT_FLOAT_EQ(saved().master_vol, 25);
    EXPECT_FLOAT_EQ(saved().cam_distance, 6);

    // A preset replaces every binding and is saved at once; a click on a binding row waits for
    // its key.
    s.interface.open_options();
    // The Controls click at x 893 lands in index 4. The binding row at y 397 starts rebinding
    // entry 25.
    frame(std::array{893.0f, 113.0f});  // Controls
    frame(std::array{700.0f, 172.0f + 10 * 22 + 5});
    EXPECT_EQ(s.interface.rebinding, std::optional<std::uint8_t>(25));
    // The preset replaces the key bindings, ends the rebinding wait and is saved while the window
    // stays open.
    frame(std::array{560.0f, 645.0f});  // "Use WASD keys"
    EXPECT_EQ(s.settings.keybinds, settings::Keybinds::wasd());
    EXPECT_FALSE(s.interface.rebinding);
    EXPECT_EQ(saved().keybinds, settings::Keybinds::wasd());
    EXPECT_TRUE(s.interface.options_open);
}

// ---- The pointer belongs to the interface ------------------------------------------------------------

TEST_F(GameWindows, WorldPointerRules) {
    // The chat box panel is registered directly in the renderer at (14, 468), 480 x 170, so the
    // pointer at (100, 500) lies over it.
    ui().begin(1280, 720, s.input.pointer);
    ui().panel({0, 0, 0, 1}, {0, 0, 0, 1}, 14, 468, 480, 170);  // a HUD panel: the chat box
    struct Case {
        const char* name;
        std::array<float, 2> pointer;
        std::function<void(State&)> set;
        bool available;
    };
    const Case cases[] = {
        {"over the world", {700, 300}, [](State&) {}, true},
        {"over a panel", {100, 500}, [](State&) {}, false},
        {"over a panel, interface hidden", {100, 500}, [](State& s) { s.interface.hidden = true; }, true},
        {"chat line open", {700, 300}, [](State& s) { s.chat_input.line.emplace(); }, false},
        {"options open", {700, 300}, [](State& s) { s.interface.options_open = true; }, false},
        {"outside the world", {700, 300}, [](State& s) { s.front_door.phase = app::Phase::CharacterSelect; }, false},
    };
    // The cases share one State, so each case first restores the default it might change and then
    // applies only its own change.
    for (const Case& c : cases) {
        s.interface.hidden = false;
        s.chat_input.line.reset();
        s.interface.options_open = false;
        s.front_door.phase = app::Phase::InWorld;
        s.input.pointer.position = c.pointer;
        c.set(s);
        EXPECT_EQ(s.world_pointer_available(), c.available) << c.name;
    }
}

// Mouse look is reported only while no chat line and no quantity prompt takes the keys.
TEST_F(GameWindows, MouseLookStopsWhileALineOrPromptTakesTheKeys) {
    s.input.mouse_look = true;
    EXPECT_TRUE(s.mouse_looking());
    s.chat_input.line.emplace();
    EXPECT_FALSE(s.mouse_looking());
    s.chat_input.line.reset();
    net::InvItem arrows;
    arrows.item_id = 8005;
    arrows.stackable = true;
    arrows.count = 20;
    arrows.stack_size = 100;
    arrows.slot = 22;
    // The prompt is opened from a local item with 0 as its second argument, not from the
    // inventory.
    s.interface.quantity_prompt = stack_quantity::Request::open(arrows, 0);
    EXPECT_FALSE(s.mouse_looking());
}

TEST_F(GameWindows, HotButtonTooltipOverTheHotBar) {
    // The pointer at (400, 680) lies over the hot bar. The whole interface is drawn, not only the
    // window stage.
    s.input.pointer.position = {400, 680};
    ui().begin(1280, 720, s.input.pointer);
    s.draw_interface(ui());
    s.overlays(ui());
    EXPECT_TRUE(ui().hot_source_at(400, 680).has_value());
    // The tooltip's panel is expected at x 400, y 632 (48 above the pointer), 342 x 38.
    EXPECT_TRUE(test::has_panel(ui(), 400, 632, 342, 38));
}

// The cursor holds five arrows with icon 530. A null texture named "item:1" stands in the sheet,
// so icon quads can be recorded without a GPU.
TEST_F(GameWindows, CursorItemLiesAboveEveryWindowWithItsCount) {
    net::InvItem arrows;
    arrows.item_id = 8005;
    arrows.icon = 530;
    arrows.stackable = true;
    arrows.count = 5;
    s.session.inventory.cursor = arrows;
    ui().textures.emplace("item:1", nullptr);  // the sheet, without a GPU
    // Window 21 is opened so that the cursor item has to be drawn above another window's layer.
    s.interface.open_window = 21;
    s.input.pointer.position = {500, 300};
    frame();
    // After the help window's layer, a layer of its own: the icon 32 wide, 16 up and left of the
    // pointer, and the count 7 right of and 9 below it.
    ASSERT_EQ(ui().windows.size(), 1u);
    // The cursor item's layer must come after the help window's layer.
    EXPECT_GT(ui().layer_count(), ui().windows[0].layer);
    // With the pointer at (500, 300), the icon is 32 x 32 at (484, 284) and the count "5" is at
    // (507, 309).
    const auto icon = test::quad_at(ui(), ui().textured["item:1"], 484, 284, 32, 32);
    EXPECT_TRUE(icon.has_value());
    EXPECT_TRUE(test::holds_run(ui(), ui().fg_verts, [&] { ui().text({1, 1, 1, 1}, "5", 507, 309, 12); }));

    // No icon known: nothing at all.
    arrows.icon = 0;
    s.session.inventory.cursor = arrows;
    frame();
    EXPECT_FALSE(test::holds_run(ui(), ui().fg_verts, [&] { ui().text({1, 1, 1, 1}, "5", 507, 309, 12); }));
}

}  // namespace
