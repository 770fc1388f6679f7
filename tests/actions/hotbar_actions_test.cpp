// The hot bar under the pointer: a press and release on one source runs its button, a press
// moved 6 pixels or held 3 seconds carries it, and the carried button lands on the slot under the
// next press or release (stored, or exchanged with the slot it came from).
#include "actions/hotbar_actions.hpp"

#include <gtest/gtest.h>

#include "actions_fixture.hpp"
#include "ui/ui.hpp"
#include "ui/window_codes.hpp"

namespace ov {
namespace {

using hotbar::Button;
using hotbar::ButtonKind;
using K = connect::Phase::Kind;

// Drives hotbar_pointer through a CPU-only renderer whose hot sources the test places itself;
// record is the default action record those sources show.
struct HotbarPointer : test::ActionsFixture {
    std::unique_ptr<ui::UiRenderer> ui;
    hotbar::CharacterActions record = hotbar::CharacterActions::defaults();
    hotbar_actions::Context ctx{.now_s = 100.0, .placed = true};

    void SetUp() override {
        auto r = ui::UiRenderer::create_cpu_only();
        ASSERT_TRUE(r) << r.error();
        ui = std::move(*r);
        door.phase = front_door::Phase::InWorld;
        connect_in(K::InWorld);
        // Slots 0 and 1 as the hot bar registers them, 48 pixels wide from x 100; a spell gem.
        for (std::uint64_t k = 0; k < 2; ++k)
            ui->hot_sources.push_back({100.0f + 53.0f * k, 600, 48, 48, 0, {k, record.slots[k]}});
        // Slot 0 spans x 100 to 148 and slot 1 spans x 153 to 201, both at y 600 to 648. The gem
        // at x 300 has no slot, so it can be run or carried but not exchanged.
        ui->hot_sources.push_back({300, 600, 48, 48, 0, {std::nullopt, Button{ButtonKind::Spell, 2}}});
    }
    // Moves the pointer, then reports whether hotbar_pointer took the press or release; false
    // leaves it to the interface.
    bool at(float x, float y, bool pressed) {
        input.pointer.position = {x, y};
        auto p = parts();
        return hotbar_actions::hotbar_pointer(p, ctx, *ui, record, pressed);
    }
};

TEST_F(HotbarPointer, AClickRunsTheButtonUnderIt) {
    input.pointer.left_click = std::array<float, 2>{110, 610};
    EXPECT_TRUE(at(110, 610, true));
    EXPECT_FALSE(input.pointer.left_click) << "the interface does not see the press";
    EXPECT_TRUE(input.hot_press);
    // The move from (110, 610) to (114, 612) is under the 6-pixel drag distance, so the release
    // runs slot 0's default button, /attack.
    EXPECT_TRUE(at(114, 612, false)) << "moved under 6 pixels";
    EXPECT_EQ(host.chat_lines, std::vector<std::string>{"/attack"});
    EXPECT_FALSE(input.hot_press);

    EXPECT_TRUE(at(310, 610, true));
    EXPECT_TRUE(at(310, 610, false));
    EXPECT_EQ(host.gems_cast, std::vector<std::uint8_t>{2}) << "a spell gem casts";

    EXPECT_TRUE(at(110, 610, true));
    // A press on slot 0 released over slot 1 exchanges the two slots, and the chat output stays at
    // one line.
    EXPECT_TRUE(at(160, 610, false)) << "dragged onto another slot: exchanged, nothing runs";
    EXPECT_EQ(host.chat_lines.size(), 1u);
    EXPECT_FALSE(at(20, 20, true)) << "no source: the press is the interface's";
}

TEST_F(HotbarPointer, NotTakenOutsideTheWorldOrWhileLookingAround) {
    struct Case {
        const char* name;
        void (*set)(HotbarPointer&);
        bool taken;
    };
    const Case cases[] = {
        {"the interface hidden", [](HotbarPointer& f) { f.interface.hidden = true; }, false},
        {"the options window open", [](HotbarPointer& f) { f.interface.options_open = true; }, false},
        {"a quantity prompt open", [](HotbarPointer& f) { f.interface.quantity_prompt.emplace(); }, false},
        {"at the server list", [](HotbarPointer& f) { f.door.phase = front_door::Phase::ServerSelect; }, false},
        {"looking around", [](HotbarPointer& f) { f.ctx.mouse_looking = true; }, false},
        {"looking around with the chat line open",
         [](HotbarPointer& f) {
             f.ctx.mouse_looking = true;
             f.chat.line.emplace();
         },
         true},
        {"looking around with the social editor open",
         [](HotbarPointer& f) {
             f.ctx.mouse_looking = true;
             f.interface.social_editor.emplace();
         },
         true},
    };
    // googletest's Test leaves TestBody abstract, so this subclass lets each case build and set up
    // a fresh fixture by hand.
    struct Fresh : HotbarPointer {
        void TestBody() override {}
    };
    for (const Case& c : cases) {
        Fresh f;
        f.SetUp();
        c.set(f);
        // Each case presses over slot 0. While looking around, only an open chat line or social
        // editor lets the bar take the press.
        EXPECT_EQ(f.at(110, 610, true), c.taken) << c.name;
    }
    // With a spell held for memorising, the bar does not take the gem press, but it still takes a
    // press on a slot.
    session.spell_requests.pick = 42;
    EXPECT_FALSE(at(310, 610, true)) << "a gem click memorises the held spell through the gem bar";
    EXPECT_TRUE(at(110, 610, true));
    // Not ready to act: the click is taken but runs nothing.
    ctx.placed = false;
    // When not placed, the release is still consumed but nothing runs.
    EXPECT_TRUE(at(110, 610, false));
    EXPECT_TRUE(host.chat_lines.empty());
}

TEST_F(HotbarPointer, DraggingExchangesTwoSlotsAndSaves) {
    EXPECT_TRUE(at(110, 610, true));
    input.pointer.position = {116, 610};
    auto p = parts();
    // The pointer moved from x 110 to 116, exactly 6 pixels, so promote_drag turns the press into
    // a carry from slot 0.
    hotbar_actions::promote_drag(p, ctx.now_s);
    ASSERT_TRUE(input.hot_drag) << "6 pixels make a drag";
    EXPECT_EQ(input.hot_drag->slot, 0u);

    EXPECT_TRUE(at(400, 400, false)) << "released over nothing: still carried";
    EXPECT_TRUE(input.hot_drag);
    // Slots 0 and 1 swap and the record is saved once.
    EXPECT_TRUE(at(170, 610, true)) << "the next press over a slot drops it";
    EXPECT_FALSE(input.hot_drag);
    EXPECT_EQ(record.slots[0], (Button{ButtonKind::Action, 1}));
    EXPECT_EQ(record.slots[1], (Button{ButtonKind::Action, 0}));
    EXPECT_EQ(host.saves, 1);
    EXPECT_TRUE(host.chat_lines.empty()) << "a drop runs nothing";
}

TEST_F(HotbarPointer, HoldingThreeSecondsDragsButAnEmptySlotNever) {
    EXPECT_TRUE(at(110, 610, true));
    auto p = parts();
    // The press started at now_s: promote_drag leaves it alone 2.9 seconds later and carries it at
    // 3.0.
    hotbar_actions::promote_drag(p, ctx.now_s + 2.9);
    EXPECT_FALSE(input.hot_drag);
    hotbar_actions::promote_drag(p, ctx.now_s + 3.0);
    EXPECT_TRUE(input.hot_drag);

    input.hot_drag.reset();
    // With slot 1 emptied, a press there never becomes a drag, even 10 seconds on.
    ui->hot_sources[1].source = {1u, std::nullopt};
    EXPECT_TRUE(at(160, 610, true));
    hotbar_actions::promote_drag(p, ctx.now_s + 10.0);
    EXPECT_FALSE(input.hot_drag);
}

TEST_F(HotbarPointer, DropsTheRecordRefuses) {
    // A gem's button carried onto a combat slot is refused and stays carried.
    ui->hot_sources.push_back({500, 600, 48, 48, 0, {100u, std::nullopt}});
    input.hot_drag = hotbar::Source{std::nullopt, Button{ButtonKind::Spell, 2}};
    EXPECT_TRUE(at(510, 610, false));
    EXPECT_EQ(session.chat.lines.back(), hotbar_actions::kCombatOnlyDisciplines);
    EXPECT_TRUE(input.hot_drag);
    // A slot's button onto a combat slot: neither changes.
    input.hot_drag = hotbar::Source{0u, record.slots[0]};
    EXPECT_TRUE(at(510, 610, false));
    EXPECT_EQ(session.chat.lines.back(), hotbar_actions::kCombatSwapRefused);
    EXPECT_EQ(record.slots[0], (Button{ButtonKind::Action, 0}));
    // A slot whose content changed since the drag began: the drag ends silently.
    input.hot_drag = hotbar::Source{0u, Button{ButtonKind::Action, 5}};
    EXPECT_TRUE(at(160, 610, false));
    EXPECT_FALSE(input.hot_drag);
    EXPECT_EQ(record.slots[1], (Button{ButtonKind::Action, 1}));
    // A carried gem onto a slot stores it there.
    input.hot_drag = hotbar::Source{std::nullopt, Button{ButtonKind::Spell, 2}};
    EXPECT_TRUE(at(160, 610, false));
    EXPECT_EQ(record.slots[1], (Button{ButtonKind::Spell, 2}));
    // Only storing the gem into slot 1 saved; the refused and stale drops did not.
    EXPECT_EQ(host.saves, 1);
}

TEST_F(HotbarPointer, HotBarKeysRunPlacesAndItemButtonsNameAnEmptySlot) {
    auto p = parts();
    record.slots[12] = Button{ButtonKind::Item, 23};
    // An item button pointing at an empty inventory slot only reports it. Once slot 23 holds item
    // 1011, the use hook receives both numbers.
    hotbar_actions::activate_hotbar(p, ctx, record, 12);
    EXPECT_EQ(session.chat.lines.back(), "Inventory slot 23 is empty.");
    net::InvItem lantern;
    lantern.slot = 23;
    lantern.item_id = 1011;
    session.inventory.items[23] = lantern;
    hotbar_actions::activate_hotbar(p, ctx, record, 12);
    EXPECT_EQ(host.hooks, std::vector<std::string>{"use 23 1011"});
    hotbar_actions::activate_hotbar(p, ctx, record, 7);
    EXPECT_EQ(host.chat_lines, std::vector<std::string>{"/spellbook"});
    // Ability button 3 runs through the record's abilities table, so skill 30 goes out as /kick.
    record.abilities[3] = 30;
    record.slots[13] = Button{ButtonKind::Ability, 3};
    hotbar_actions::activate_hotbar(p, ctx, record, 13);
    EXPECT_EQ(host.chat_lines.back(), "/kick");
    session.player.dead = true;
    // While dead, slot 0 runs nothing and the chat keeps only the /spellbook and /kick lines.
    hotbar_actions::activate_hotbar(p, ctx, record, 0);
    EXPECT_EQ(host.chat_lines.size(), 2u) << "nothing while dead";
}

TEST_F(HotbarPointer, EmptyPlacesAndAbilitiesOpenThePickersAndAnAssignmentIsSaved) {
    auto p = parts();
    // An empty slot 57 opens the hot bar picker on itself; slot 108 does not.
    hotbar_actions::activate_hotbar(p, ctx, record, 57);
    EXPECT_EQ(interface.hotbar_picker, 57u);
    EXPECT_EQ(interface.open_window, window_code::kHotbarPicker);
    interface.hotbar_picker.reset();
    hotbar_actions::activate_hotbar(p, ctx, record, 108);
    EXPECT_FALSE(interface.hotbar_picker);

    // A click on an empty slot; a click on an ability button whose slot holds nothing.
    ui->hot_sources[1].source = {1u, std::nullopt};
    EXPECT_TRUE(at(160, 610, true));
    EXPECT_TRUE(at(160, 610, false));
    EXPECT_EQ(interface.hotbar_picker, 1u);
    // An ability button whose ability slot is empty opens the ability picker on that slot instead
    // of running.
    hotbar_actions::activate_button(p, ctx, record, Button{ButtonKind::Ability, 4});
    EXPECT_EQ(interface.ability_slot, 4u);
    EXPECT_EQ(interface.open_window, window_code::kAbilityPicker);
    EXPECT_TRUE(host.chat_lines.empty());

    // The picker's choice: saved, then the actions window on the slot's tab.
    const auto& mine = hotbar_actions::character_record(p);
    // assign_ability fills interface.ability_slot. Skill 9 is refused without a save, while 30
    // lands in slot 4, saves, and opens the actions window on tab 2.
    hotbar_actions::assign_ability(p, 9u);
    EXPECT_EQ(interface.open_window, window_code::kAbilityPicker) << "skill 9 is no ability";
    EXPECT_EQ(host.saves, 0);
    hotbar_actions::assign_ability(p, 30u);
    EXPECT_EQ(mine.abilities[4], 30u);
    EXPECT_EQ(host.saves, 1);
    EXPECT_EQ(interface.open_window, window_code::kActions);
    EXPECT_EQ(interface.actions_tab, 2u);
    interface.ability_slot = 8;
    // A failed save puts the record back and reports the error in chat.
    host.save_error = "disk full";
    hotbar_actions::assign_ability(p, 73u);
    EXPECT_EQ(mine.abilities[8], std::nullopt) << "the record is put back";
    EXPECT_EQ(session.chat.lines.back(), "Could not save ability: disk full");
    host.save_error.reset();
    hotbar_actions::assign_ability(p, 73u);
    EXPECT_EQ(interface.actions_tab, 0u) << "slots 7..10 are on the Combat tab";
}

}  // namespace
}  // namespace ov
