// Spell gems and memorising against a recording zone peer: what is sent, what is refused with a
// chat line, what is refused silently, and the memorising count-down with its posture.
#include "actions/spell_actions.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "actions_fixture.hpp"
#include "game/db.hpp"
#include "net/builders.hpp"
#include "net/session.hpp"
#include "support/loopback_peer.hpp"

namespace ov {
namespace {

using K = connect::Phase::Kind;
using SpellContext = spell_actions::Context;

// SetUp builds a class 2, level 20 profile with spell 100 memorised in gem 3 and spells 100 and
// 200 in book slots 0 and 1. It then enters the world, loads the spell tables and adds the
// player's own actor, which the tests reach as spawn 7. Each helper makes a fresh parts() view,
// and step runs the posture sync before the learning step. Packets are read with sent(), whose
// later reads come back empty, so each read holds only what went out since the one before. Local
// notices are read with chat_lines(), and commands said out loud, such as /sit, with
// host.chat_lines.
struct SpellActions : test::PlayerActionsFixture {
    // db points at the fixture's tables. Tests move now_ms forward from 50,000 to cross the
    // recovery and memorising times.
    SpellContext ctx{.db = &data, .now_ms = 50'000};

    void SetUp() override {
        profile::Profile p;
        p.class_ = 2;
        p.level = 20;
        p.memorized_spells[3] = 100;
        p.spell_book[0] = 100;
        p.spell_book[1] = 200;
        enter_world(p);
        add_spells();
        add_own_actor("Ayla");
    }

    void cast(std::uint64_t gem) {
        auto p = parts();
        spell_actions::cast_gem(p, ctx, gem);
    }
    void request(std::uint32_t slot, std::uint32_t spell, std::uint32_t action) {
        auto p = parts();
        spell_actions::request_spell_update(p, ctx, slot, spell, action);
    }
    void step(bool keys_moving = false) {
        auto p = parts();
        spell_actions::sync_spellbook_posture(p, ctx, keys_moving);
        spell_actions::learning_step(p, ctx, keys_moving);
    }
};

TEST_F(SpellActions, CastSendsOnceAndHoldsEveryGemUntilTheRequestExpires) {
    connect();
    session.player.target = 42;
    // Gem 3 holds spell 100 from SetUp, so one cast packet goes out at target 42, and the gem and
    // spell are kept as the pending cast.
    cast(3);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x304b);
    EXPECT_EQ(out[0].payload, net::build_cast_spell(3, 100, 0xFFFF, 42));
    EXPECT_EQ(session.gems.pending, (spell_ready::PendingCast{3, 100}));

    // 9,999 ms after the cast the recovery still holds, so a second cast is refused with a notice.
    // One more millisecond below, 10,000 ms in all, lets the cast through.
    ctx.now_ms += 9'999;
    cast(3);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(chat_lines().back(), spell_actions::kNotReady);
    session.character.profile->memorized_spells[5] = 200;
    cast(5);
    EXPECT_TRUE(sent().empty()) << "the global recovery holds the other gems too";

    ctx.now_ms += 1;
    // With the target cleared, the cast goes at the player's own spawn, 7.
    session.player.target.reset();
    cast(3);
    out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload, net::build_cast_spell(3, 100, 0xFFFF, 7)) << "no target: the player";
}

TEST_F(SpellActions, CastRefusals) {
    connect();
    // Gem 0 is empty, and that is the only refusal here that shows a notice.
    cast(0);
    EXPECT_EQ(chat_lines(), std::vector<std::string>{spell_actions::kNoSpell});

    struct Case {
        const char* what;
        std::function<void(SpellActions&)> set;
    };
    const Case silent[] = {
        {"dead", [](SpellActions& t) { t.session.player.dead = true; }},
        {"casting", [](SpellActions& t) { t.session.casting.records[7] = {}; }},
        {"learning", [](SpellActions& t) { t.session.spell_requests.learning = spellbook::Learning{}; }},
        {"no profile", [](SpellActions& t) { t.session.character.profile.reset(); }},
        {"zone change asked", [](SpellActions& t) { t.door.connection->bind_requested_at = t.clock.now(); }},
    };
    // Each case runs SetUp again to rebuild the profile, which one case removes. It then clears
    // what the other cases set, so every case starts from the same world.
    for (const Case& c : silent) {
        SpellActions::SetUp();
        session.chat = {};
        session.player = entity::Player{};
        session.player.spawn_id = 7;
        session.casting = {};
        session.spell_requests = {};
        door.connection->bind_requested_at.reset();
        c.set(*this);
        // Both gem 3, which holds spell 100, and gem 8 are tried. Neither may send a packet, show
        // a notice or leave a pending cast.
        cast(3);
        cast(8);
        EXPECT_TRUE(sent().empty()) << c.what;
        EXPECT_TRUE(session.chat.lines.empty()) << c.what;
        EXPECT_FALSE(session.gems.pending) << c.what;
    }
}

TEST_F(SpellActions, TimerGroupReuseHoldsTheGem) {
    // Spell 100 is put in timer group 5, and that group is made ready 30,000 ms from now, so gem 3
    // reports 30,000 ms left.
    data.timings.emplace();
    data.timings->timer_groups[100] = 5;
    session.gems.group_ready[5] = ctx.now_ms + 30'000;
    EXPECT_EQ(spell_actions::gem_remaining(session, &data, 3, 100, ctx.now_ms), 30'000u);
    EXPECT_EQ(spell_actions::gem_remaining(session, nullptr, 3, 100, ctx.now_ms), 0u) << "no tables: no groups";
    connect();
    cast(3);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(chat_lines().back(), spell_actions::kNotReady);
}

TEST_F(SpellActions, ForgetIsSentAtOnceAndBlocksTheNextRequest) {
    connect();
    // Action 2 goes out at once. The update is kept with its slot, spell and action, and with the
    // send time of 50,000.
    request(3, 100, 2);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x308e);
    EXPECT_EQ(out[0].payload, net::build_memorize_spell(3, 100, 2));
    EXPECT_EQ(session.spell_requests.update, (spellbook::Update{3, 100, 2, 50'000}));
    EXPECT_EQ(chat_lines().back(), spell_actions::kWaitingForServer);
    // While that update awaits its reply, the same request is refused with a different notice and
    // no packet.
    request(3, 100, 2);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(chat_lines().back(), spell_actions::kWaitingForReply);
}

TEST_F(SpellActions, MemorizeRefusals) {
    connect();
    // Spell 300 in gem 4 makes that gem occupied when spell 200 is asked for it.
    session.character.profile->memorized_spells[4] = 300;
    struct Case {
        std::uint32_t gem, spell;
        bool moving;
        const char* line;  ///< nullptr: silent
    };
    const Case cases[] = {
        {0, 100, false, spell_actions::kAlreadyMemorized},
        {4, 200, false, spell_actions::kGemOccupied},
        {0, 300, false, nullptr},  // not in the book
        {8, 200, false, nullptr},  // no such gem
        {0, 200, true, spell_actions::kHoldStill},
    };
    // Chat is cleared for each case, so each refusal is checked as the only notice. No case may
    // start learning or open the book.
    for (const Case& c : cases) {
        session.chat = {};
        ctx.moving = c.moving;
        request(c.gem, c.spell, 1);
        if (c.line)
            EXPECT_EQ(chat_lines(), std::vector<std::string>{c.line}) << c.spell;
        else
            EXPECT_TRUE(session.chat.lines.empty()) << c.spell;
        EXPECT_FALSE(session.spell_requests.learning);
        EXPECT_EQ(interface.open_window, 0);
    }
    // Class 2 learns spell 200 at level 8; at level 7, or as a class the list does not reach, not.
    for (const std::uint32_t class_id : {2u, 3u}) {
        session.chat = {};
        session.character.profile->level = class_id == 2 ? 7 : 20;
        session.character.profile->class_ = class_id;
        ctx.moving = false;
        request(0, 200, 1);
        EXPECT_EQ(chat_lines(), std::vector<std::string>{spell_actions::kCannotLearn}) << class_id;
    }
    // None of the refusals above sent anything.
    EXPECT_TRUE(sent().empty());
}

TEST_F(SpellActions, MemorizingSitsCountsDownWhileSeatedAndSendsWhenDone) {
    connect();
    session.character.skills[31] = 200;  // a step of 23: four steps to 92
    // The player is standing, so the request opens the book, says /sit out loud and records
    // posture 0. That posture marks a seat this client asked for.
    request(0, 200, 1);
    EXPECT_EQ(interface.open_window, spell_actions::kSpellbookWindow);
    EXPECT_EQ(host.chat_lines, std::vector<std::string>{"/sit"});
    EXPECT_EQ(session.spell_requests.posture, 0) << "opened while standing";
    ASSERT_TRUE(session.spell_requests.learning);
    EXPECT_EQ(chat_lines().back(), "You begin memorizing Courage.");

    session.actors.actors[7].pose = entity::kPoseSitting;  // the server sat the player down
    // The loop stops as soon as learning ends, capped at 10 steps.
    int steps = 0;
    for (; steps < 10 && session.spell_requests.learning; ++steps) {
        ctx.now_ms += 401;  // 500 + 100 x (8 - 20), floored at 100
        step();
    }
    EXPECT_EQ(steps, 4);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    // When the count-down ends, the memorise request for gem 0, spell 200 and action 1 goes out
    // once, and a waiting notice is shown.
    EXPECT_EQ(out[0].payload, net::build_memorize_spell(0, 200, 1));
    EXPECT_EQ(chat_lines().back(), spell_actions::kWaitingForServer);

    // Closing the book stands up the player this client sat down.
    interface.open_window = 0;
    // With the book closed, the posture sync says /stand and clears the posture.
    step();
    EXPECT_EQ(host.chat_lines.back(), "/stand");
    EXPECT_EQ(session.spell_requests.posture, spellbook::kPostureNone);
}

TEST_F(SpellActions, MovingOrStandingUpInterruptsWithoutSending) {
    connect();
    // The player is already seated, so no /sit is said, and posture 1 records that the player sat
    // alone.
    session.actors.actors[7].pose = entity::kPoseSitting;
    request(0, 200, 1);
    EXPECT_TRUE(host.chat_lines.empty()) << "already seated";
    EXPECT_EQ(session.spell_requests.posture, 1);
    // A pending pick is set to show that the interruption clears it too.
    session.spell_requests.pick = 200;
    // Movement keys held on this step interrupt memorising.
    step(true);
    EXPECT_FALSE(session.spell_requests.learning);
    EXPECT_FALSE(session.spell_requests.pick);
    EXPECT_EQ(chat_lines().back(), "Your memorization has been interrupted.");

    request(0, 200, 1);
    ASSERT_TRUE(session.spell_requests.learning);
    // Getting up ends the learning, closes the book and sends nothing. No /stand is said because
    // the player took this seat alone.
    session.actors.actors[7].pose = entity::kPoseStanding;
    step();
    EXPECT_FALSE(session.spell_requests.learning);
    EXPECT_EQ(interface.open_window, 0) << "getting up closes the book";
    EXPECT_TRUE(host.chat_lines.empty()) << "the player sat down alone: no /stand";
    EXPECT_TRUE(sent().empty());
}

TEST_F(SpellActions, OpeningTheBookWhileMovingOrLyingIsRefused) {
    connect();
    interface.open_window = spell_actions::kSpellbookWindow;
    // Moving while the book is open closes it with a notice.
    ctx.moving = true;
    step();
    EXPECT_EQ(interface.open_window, 0);
    EXPECT_EQ(chat_lines().back(), spell_actions::kStopMoving);

    interface.open_window = spell_actions::kSpellbookWindow;
    ctx.moving = false;
    // Lying down is a pose the book refuses, with its own notice.
    session.actors.actors[7].pose = entity::kPoseLying;
    step();
    EXPECT_EQ(interface.open_window, 0);
    EXPECT_EQ(chat_lines().back(), spell_actions::kWrongState);

    interface.open_window = spell_actions::kSpellbookWindow;
    session.character.profile->class_ = 1;  // no spell book
    step();
    EXPECT_EQ(interface.open_window, 0);
    // For class 1 the book is closed with no notice and no command.
    EXPECT_TRUE(host.chat_lines.empty());
}

TEST_F(SpellActions, ACombatSkillTomeIsNoScroll) {
    connect();
    net::InvItem tome;
    tome.name = "Tome of Fearless Strike";
    // Field 56 of the details is set to 20 on an item with this tome name, and such an item is
    // refused as a tome.
    tome.details = item_details::Details{};
    tome.details->fields.resize(60);
    tome.details->fields[56] = 20;
    session.inventory.cursor = tome;
    session.spell_requests.learning = spellbook::Learning{};  // said even while learning
    // A scribe request with the tome on the cursor is refused with its notice, even while
    // learning, and nothing is sent.
    request(5, 100, spell_ready::kScribe);
    EXPECT_EQ(chat_lines(), std::vector<std::string>{spell_actions::kTomeNotScroll});
    EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace ov
