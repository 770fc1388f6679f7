// The spell book's clicks against a recording zone peer: scribing from the cursor, the memorise
// pick, selecting, swapping and deleting with their exact bytes, the one request at a time, and
// the refusals with their sentences.
#include "actions/spellbook_actions.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "actions_fixture.hpp"
#include "game/character_events.hpp"
#include "game/db.hpp"
#include "game/spellbook.hpp"
#include "net/builders.hpp"

namespace ov {
namespace {

using K = connect::Phase::Kind;
namespace sba = spellbook_actions;

// SetUp builds a class 2, level 20 profile with spell 100 in book slot 0 and spell 200 in slot 3.
// It then enters the world, loads the spell tables and adds the player's own actor, whose pose the
// tests set at spawn 7. click takes the left-click path, which scribes from the cursor or picks a
// spell to memorise. arrange takes the path that selects, swaps and deletes. step runs the posture
// sync and then the learning step. The context carries seconds as well as milliseconds: a sent
// book operation is stamped with now_s, while learning counts in now_ms.
struct SpellbookActions : test::PlayerActionsFixture {
    // now_s is what a sent swap records in sent_at, so the swap test checks for 50.0.
    spell_actions::Context ctx{.db = &data, .now_ms = 50'000, .now_s = 50.0};

    void SetUp() override {
        profile::Profile p;
        p.class_ = 2;
        p.level = 20;
        p.spell_book[0] = 100;
        p.spell_book[3] = 200;
        enter_world(p);
        add_spells();
        add_own_actor();
    }

    // This returns a reference into the profile's book, so edits made here change what the actions
    // read. The profile must exist.
    spellbook::Book& book() { return session.character.profile->spell_book; }
    void click(std::uint64_t slot) {
        auto p = parts();
        sba::spellbook_click(p, ctx, slot);
    }
    void arrange(std::uint64_t slot) {
        auto p = parts();
        sba::arrange_spell(p, ctx, slot);
    }
    void step(bool keys_moving = false) {
        auto p = parts();
        spell_actions::sync_spellbook_posture(p, ctx, keys_moving);
        spell_actions::learning_step(p, ctx, keys_moving);
    }
    /// A scroll of `spell` on the cursor, `count` of them.
    void scroll_on_cursor(std::uint32_t spell, std::int32_t count = 1) {
        net::InvItem scroll;
        scroll.name = "Spell: Gate";
        scroll.item_id = 7000;
        scroll.slot = net::kCursorSlot;
        // body154 carries the spell the scroll teaches. A case that clears it turns the item into
        // one that is not a scroll.
        scroll.body154 = spell;
        scroll.count = count;
        session.inventory.cursor = scroll;
    }
};

TEST_F(SpellbookActions, SwapGoesOutOnceAndTheReplyMovesTheSpell) {
    connect();
    // Slot 3 holds spell 200, so the first arrange only selects it and sends nothing.
    arrange(3);
    EXPECT_EQ(session.spellbook.selection, (spellbook::Selection{3, 200}));
    EXPECT_TRUE(sent().empty());
    // Arranging onto a slot other than the selection sends one swap from slot 3 to slot 10. It
    // also clears the selection and stamps the send time.
    arrange(10);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x2126);
    EXPECT_EQ(out[0].payload, (Bytes{3, 0, 0, 0, 10, 0, 0, 0}));
    EXPECT_FALSE(session.spellbook.selection);
    EXPECT_EQ(session.spellbook.sent_at, 50.0);

    // One request at a time: every edit and learning waits for the reply.
    arrange(0);
    click(0);
    EXPECT_EQ(chat_lines(), (std::vector<std::string>{sba::kWaitingForReply, sba::kWaitingForReply}));
    EXPECT_TRUE(sent().empty());

    // Applying the swap reply through character::apply moves spell 200 from slot 3 to slot 10. It
    // also says so in chat and clears the pending operation.
    character::apply(session.character, session.spellbook, session.chat, connect::Event::SpellbookSwapped{3, 10});
    EXPECT_EQ(book()[10], 200u);
    EXPECT_EQ(book()[3], 0u);
    EXPECT_EQ(chat_lines().back(), "Spellbook arrangement saved by the server.");
    EXPECT_FALSE(session.spellbook.pending);
}

TEST_F(SpellbookActions, ArrangeRefusalsAndDeselection) {
    connect();
    struct Case {
        const char* what;
        std::function<void(SpellbookActions&)> set;
        std::uint64_t slot;
        const char* line;  ///< nullptr: silent
    };
    // Each case names its set-up, the slot arranged and the notice expected, with nullptr for
    // none. The selection-changed case selects slot 0 as spell 999, which does not match the 100
    // held there.
    const Case cases[] = {
        {"empty slot, no selection", {}, 5, sba::kSelectFirst},
        {"slot 400", {}, 400, sba::kInvalidSlot},
        {"item on the cursor", [](SpellbookActions& t) { t.scroll_on_cursor(300); }, 3, sba::kCursorBusy},
        {"stale", [](SpellbookActions& t) { t.session.spellbook.stale = true; }, 3, sba::kWaitingForReply},
        {"update awaited", [](SpellbookActions& t) { t.session.spell_requests.update = spellbook::Update{}; }, 3,
         sba::kWaitingForReply},
        {"selection changed",
         [](SpellbookActions& t) {
             t.session.spellbook.selection = spellbook::Selection{0, 999};
         },
         3, sba::kSelectionChanged},
        {"same slot deselects",
         [](SpellbookActions& t) {
             // Arranging the slot that is already selected clears the selection and the delete
             // confirmation, with no notice.
             t.session.spellbook.selection = spellbook::Selection{3, 200};
             t.session.spellbook.confirm_delete = true;
         },
         3, nullptr},
        {"learning", [](SpellbookActions& t) { t.session.spell_requests.learning = spellbook::Learning{}; }, 3,
         nullptr},
    };
    // Each case starts with a cleared book state, no requests, no cursor item and an empty chat.
    for (const Case& c : cases) {
        session.chat = {};
        session.spellbook = {};
        session.spell_requests = {};
        session.inventory.cursor.reset();
        if (c.set) c.set(*this);
        // This is read before the call because the learning case is the only one whose selection
        // goes unchecked.
        const bool learning = session.spell_requests.learning.has_value();
        arrange(c.slot);
        if (c.line)
            EXPECT_EQ(chat_lines(), std::vector<std::string>{c.line}) << c.what;
        else
            EXPECT_TRUE(session.chat.lines.empty()) << c.what;
        if (!learning) {
            EXPECT_FALSE(session.spellbook.selection) << c.what;
        }
        // Every case ends with no delete confirmation left and no operation in flight.
        EXPECT_FALSE(session.spellbook.confirm_delete) << c.what;
        EXPECT_FALSE(session.spellbook.pending) << c.what;
    }
    // No refusal sent anything.
    EXPECT_TRUE(sent().empty());
}

TEST_F(SpellbookActions, ConfirmedDeleteSendsTheSlotAndAFailedSendCanBeRetried) {
    // Spell 5 in slot 257 is selected with the delete confirmed, so deletion builds an operation
    // for that slot.
    book()[257] = 5;
    session.spellbook.selection = spellbook::Selection{257, 5};
    session.spellbook.confirm_delete = true;
    const auto operation = session.spellbook.deletion(book());
    ASSERT_TRUE(operation);

    connect_in(K::InWorld);  // no session under it: nothing can be queued
    auto p = parts();
    // The refused send leaves nothing pending, so the same operation can be sent again.
    sba::send_book_operation(p, ctx, *operation);
    EXPECT_EQ(chat_lines(), std::vector<std::string>{sba::kNotQueued});
    EXPECT_FALSE(session.spellbook.pending);

    connect();
    // Once there is a session, one delete packet goes out and the operation becomes pending. The
    // selection and confirmation are cleared.
    sba::send_book_operation(p, ctx, *operation);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x4f37);
    EXPECT_EQ(out[0].payload, (Bytes{0x01, 0x01, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(session.spellbook.pending, operation);
    EXPECT_FALSE(session.spellbook.selection);
    EXPECT_FALSE(session.spellbook.confirm_delete);
}

TEST_F(SpellbookActions, LeftClickPicksOrRefusesTheCursorItem) {
    connect();
    // Spell 300 in slot 4 makes a scroll of 300 count as already in the book.
    book()[4] = 300;
    struct Case {
        const char* what;
        std::function<void(SpellbookActions&)> set;
        std::uint64_t slot;
        const char* line;
    };
    // Each case expects exactly one notice and no learning. Slot 3 holds spell 200, and slot 5 is
    // empty.
    const Case cases[] = {
        {"learned spell, empty cursor", {}, 3, sba::kChooseGem},
        {"not a scroll",
         [](SpellbookActions& t) {
             t.scroll_on_cursor(300);
             t.session.inventory.cursor->body154.reset();
         },
         5, sba::kNotAScroll},
        {"occupied slot", [](SpellbookActions& t) { t.scroll_on_cursor(300); }, 3, sba::kChooseEmptySlot},
        {"already in the book", [](SpellbookActions& t) { t.scroll_on_cursor(300); }, 5, sba::kAlreadyInBook},
        {"a stack", [](SpellbookActions& t) { t.scroll_on_cursor(999, 2); }, 5, sba::kSeparateStack},
        {"a combat skill tome",
         [](SpellbookActions& t) {
             t.scroll_on_cursor(999);
             net::InvItem& tome = *t.session.inventory.cursor;
             tome.name = "Tome of Fearless Strike";
             tome.details = item_details::Details{};
             tome.details->fields.resize(60);
             tome.details->fields[56] = 20;
         },
         5, spell_actions::kTomeNotScroll},
        {"a request awaited", [](SpellbookActions& t) { t.session.spell_requests.update = spellbook::Update{}; }, 3,
         sba::kWaitingForReply},
    };
    // Every case starts with slot 0 selected, so the checks after the loop can show that a left
    // click ends a selection.
    for (const Case& c : cases) {
        session.chat = {};
        session.spell_requests = {};
        session.spellbook = {};
        session.spellbook.selection = spellbook::Selection{0, 100};
        session.inventory.cursor.reset();
        if (c.set) c.set(*this);
        click(c.slot);
        EXPECT_EQ(chat_lines(), std::vector<std::string>{c.line}) << c.what;
        EXPECT_FALSE(session.spell_requests.learning) << c.what;
    }
    session.chat = {};
    session.spell_requests = {};
    // A click on a learned spell with an empty cursor picks it for memorising and clears the
    // selection. Its choose-a-gem notice is the one line left in chat.
    click(3);
    EXPECT_EQ(session.spell_requests.pick, 200u);
    EXPECT_FALSE(session.spellbook.selection) << "a left click ends the selection";
    // Slot 6 and the cursor are both empty, so chat still holds only that one line.
    click(6);
    EXPECT_TRUE(session.chat.lines.size() == 1) << "an empty slot with an empty cursor says nothing";
    EXPECT_TRUE(sent().empty());
}

TEST_F(SpellbookActions, ScribingCountsThirtyOneStepsAndSendsTheBookSlot) {
    connect();
    scroll_on_cursor(300);
    // A single scroll on an empty slot starts scribing. The book opens, and /sit is said because
    // the player is standing.
    click(5);
    ASSERT_TRUE(session.spell_requests.learning);
    EXPECT_EQ(interface.open_window, spell_actions::kSpellbookWindow);
    EXPECT_EQ(host.chat_lines, std::vector<std::string>{"/sit"});
    EXPECT_EQ(chat_lines().back(), "You begin scribing Gate.");

    session.actors.actors[7].pose = entity::kPoseSitting;
    int steps = 0;
    // Each step moves time on by 2 ms while seated. Scribing ends after 31 steps and sends the
    // memorise request with book slot 5, spell 300 and action 0.
    for (; steps < 40 && session.spell_requests.learning; ++steps) {
        ctx.now_ms += 2;
        step();
    }
    EXPECT_EQ(steps, 31);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x308e);
    EXPECT_EQ(out[0].payload, net::build_memorize_spell(5, 300, 0));
    // The update is kept with the time of the step that finished.
    EXPECT_EQ(session.spell_requests.update, (spellbook::Update{5, 300, 0, ctx.now_ms}));
}

TEST_F(SpellbookActions, ScribingEndsWhenTheScrollLeavesTheCursor) {
    connect();
    session.actors.actors[7].pose = entity::kPoseSitting;
    scroll_on_cursor(300);
    click(5);
    ASSERT_TRUE(session.spell_requests.learning);
    // Taking the scroll off the cursor interrupts the scribing on the next step, and nothing is
    // sent.
    session.inventory.cursor.reset();
    ctx.now_ms += 2;
    step();
    EXPECT_FALSE(session.spell_requests.learning);
    EXPECT_EQ(chat_lines().back(), "Your scribing has been interrupted.");
    EXPECT_TRUE(sent().empty());
}

TEST_F(SpellbookActions, AFinishedLearningTheConnectionRefusesIsSaid) {
    connect_in(K::InWorld);  // in world, but no session: the send is refused
    session.actors.actors[7].pose = entity::kPoseSitting;
    scroll_on_cursor(300);
    click(5);
    ASSERT_TRUE(session.spell_requests.learning);
    // The count-down runs to its end, but the refused send clears both the learning and the
    // awaited update, and a notice says so.
    for (int i = 0; i < 40 && session.spell_requests.learning; ++i) {
        ctx.now_ms += 2;
        step();
    }
    EXPECT_FALSE(session.spell_requests.learning);
    EXPECT_FALSE(session.spell_requests.update);
    EXPECT_EQ(chat_lines().back(), spell_actions::kUpdateNotQueued);
}

TEST_F(SpellbookActions, OpenScrollPicksItUpAndOpensTheBook) {
    net::InvItem scroll;
    scroll.name = "Spell: Gate";
    scroll.item_id = 7000;
    scroll.slot = 24;
    scroll.body154 = 300;
    scroll.count = 1;
    session.inventory.items[24] = scroll;
    // A copy of the scroll without body154 is an item that is not a scroll.
    net::InvItem bread = scroll;
    bread.body154.reset();
    bread.slot = 25;
    session.inventory.items[25] = bread;
    // The host's click hook moves the clicked item from its slot onto the cursor, so open_scroll
    // sees the pickup.
    host.on_inventory_click = [this](std::uint32_t slot) {
        session.inventory.cursor = session.inventory.items.at(slot);
        session.inventory.items.erase(slot);
    };
    // A pending pick is set to show that opening a scroll clears it.
    session.spell_requests.pick = 100;
    auto p = parts();

    sba::open_scroll(p, 25);
    EXPECT_TRUE(host.inventory_clicks.empty()) << "not a scroll: ignored";
    // The scroll is clicked once to pick it up. The book opens, the pick is dropped and the scribe
    // notice is shown.
    sba::open_scroll(p, 24);
    EXPECT_EQ(host.inventory_clicks, std::vector<std::uint32_t>{24});
    EXPECT_EQ(interface.open_window, spell_actions::kSpellbookWindow);
    EXPECT_FALSE(session.spell_requests.pick);
    EXPECT_EQ(chat_lines(), std::vector<std::string>{sba::kScribeThisScroll});

    // With the scroll now on the cursor, opening another item is refused until the scroll is put
    // down.
    sba::open_scroll(p, 25);
    EXPECT_EQ(chat_lines().back(), sba::kPutDownFirst);
}

TEST_F(SpellbookActions, CastRequestOfAnotherActionIsSentInWorldOnly) {
    // This payload is built for another action and must go out unchanged.
    const Bytes payload = net::build_cast_spell(10, 300, 22, 7);
    auto p = parts();
    // The request is refused with no connection, and again while the player is dead.
    EXPECT_FALSE(spell_actions::send_cast_request(p, payload)) << "no connection";
    connect();
    session.player.dead = true;
    EXPECT_FALSE(spell_actions::send_cast_request(p, payload));
    session.player.dead = false;
    // Alive and in the world, the request goes out byte for byte and runs the cancel-camp hook,
    // with no notice shown.
    EXPECT_TRUE(spell_actions::send_cast_request(p, payload));
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x304b);
    EXPECT_EQ(out[0].payload, payload);
    EXPECT_EQ(host.hooks, std::vector<std::string>{"cancel camp"});
    EXPECT_TRUE(session.chat.lines.empty());
}

}  // namespace
}  // namespace ov
