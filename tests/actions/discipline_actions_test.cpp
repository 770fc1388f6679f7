// Using a discipline against a recording zone peer: the cast message's bytes, the refusals with
// their chat lines, the reuse timer's remaining seconds, and carrying a discipline to a button.
#include "actions/discipline_actions.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "actions/hotbar_actions.hpp"
#include "actions_fixture.hpp"
#include "game/db.hpp"
#include "net/session.hpp"
#include "support/loopback_peer.hpp"

namespace ov {
namespace {

using K = connect::Phase::Kind;
using DisciplineContext = discipline_actions::Context;

// Each test starts from a profile whose discipline list holds an empty entry, 4100 and 0x01020304;
// ctx's now_ms and placed are the values the timer and refusal cases change.
struct DisciplineActions : test::PlayerActionsFixture {
    DisciplineContext ctx{.db = &data, .now_ms = 50'000, .placed = true};

    void SetUp() override {
        profile::Profile p;
        p.disciplines[0] = 0;
        p.disciplines[1] = 4100;
        p.disciplines[2] = 0x01020304;
        enter_world(p);
        // Only 4100 is given a reuse group (3), so 0x01020304 is not held back by any group's
        // ready time.
        data.timings.emplace();
        data.timings->reuse_groups[4100] = 3;
    }

    // Builds fresh parts for each call, so every use sees the fixture state as it stands at that
    // moment.
    void use(std::uint32_t id) {
        auto p = parts();
        discipline_actions::use_discipline(p, ctx, id);
    }
};

TEST_F(DisciplineActions, SendsTheCastMessageInTheDisciplineSlot) {
    connect();
    session.player.target = 0x0142;
    use(0x01020304);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x304b);
    // After the leading four bytes, the id follows little-endian (04 03 02 01 for 0x01020304),
    // then four 0xff bytes, then the target 0x0142 as 42 01 00 00, then four zero bytes.
    const Bytes expected{0x0a, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0xff, 0xff, 0xff, 0xff, 0x42, 0x01, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(out[0].payload, expected);
    // A use that goes out cancels a camp through the host hook exactly once and writes no chat
    // line.
    EXPECT_EQ(host.hooks, std::vector<std::string>{"cancel camp"});
    EXPECT_TRUE(session.chat.lines.empty());

    // No target: the player's own spawn. No client timer starts after a use.
    session.player.target.reset();
    use(4100);
    use(4100);
    out = sent();
    ASSERT_EQ(out.size(), 2u);
    // Both uses of 4100 went out, and the target field now reads 7, the player's spawn id.
    EXPECT_EQ(out[1].payload, (Bytes{0x0a, 0, 0, 0, 0x04, 0x10, 0, 0, 0xff, 0xff, 0xff, 0xff, 7, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(DisciplineActions, ReuseTimerHoldsTheGroup) {
    connect();
    // Group 3 is the group SetUp gave 4100. With 1001 ms left the line says 2 seconds and with
    // 1000 ms it says 1, so the remaining time is rounded up to whole seconds.
    session.discipline_reuse.ready_ms[3] = ctx.now_ms + 1001;
    use(4100);
    session.discipline_reuse.ready_ms[3] = ctx.now_ms + 1000;
    use(4100);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(chat_lines(), (std::vector<std::string>{"That discipline's reuse timer has 2 seconds remaining.",
                                                      "That discipline's reuse timer has 1 seconds remaining."}));
    // Ready exactly at its time; a discipline outside the reuse map is never held back.
    ctx.now_ms += 1000;
    // now_ms now equals ready_ms[3] and this use goes out, so a group holds only while now is
    // before its ready time.
    use(4100);
    // Every group is set never to be ready, and 0x01020304 still goes out because it belongs to
    // none. The two sends are this one and the one above, and the chat still holds only the two
    // timer lines.
    session.discipline_reuse.ready_ms.fill(UINT64_MAX);
    use(0x01020304);
    EXPECT_EQ(sent().size(), 2u);
    EXPECT_EQ(session.chat.lines.size(), 2u);
}

// Each case changes one precondition after a full reset. line is the single chat line expected,
// and a null line means the refusal writes nothing.
TEST_F(DisciplineActions, Refusals) {
    struct Case {
        const char* what;
        std::function<void(DisciplineActions&)> set;
        const char* line;  // none: silent
    };
    const Case cases[] = {
        {"not learned", [](DisciplineActions&) {}, discipline_actions::kCannotUse},
        {"out of world", [](DisciplineActions& t) { t.door.phase = front_door::Phase::CharacterSelect; },
         discipline_actions::kCannotUse},
        {"dead", [](DisciplineActions& t) { t.session.player.dead = true; }, discipline_actions::kCannotUse},
        {"not placed", [](DisciplineActions& t) { t.ctx.placed = false; }, discipline_actions::kCannotUse},
        {"no profile", [](DisciplineActions& t) { t.session.character.profile.reset(); },
         discipline_actions::kCannotUse},
        {"zone change asked", [](DisciplineActions& t) { t.door.connection->bind_requested_at = t.clock.now(); },
         discipline_actions::kNotSent},
        {"empty entry", [](DisciplineActions&) {}, nullptr},
        {"no connection", [](DisciplineActions& t) { t.door.connection.reset(); }, discipline_actions::kNotSent},
    };
    connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Calling SetUp again rebuilds the profile and the reuse map, and the next lines undo what
        // earlier cases changed. Because the bind_requested_at reset reads door.connection, the
        // "no connection" case must stay last.
        DisciplineActions::SetUp();
        session.chat = {};
        session.player = entity::Player{};
        session.player.spawn_id = 7;
        ctx.placed = true;
        door.connection->bind_requested_at.reset();
        c.set(*this);
        const std::string what = c.what;
        // 4200 is absent from the profile and 0 is its empty entry; every other case uses the
        // learned 4100.
        use(what == "not learned" ? 4200 : what == "empty entry" ? 0 : 4100);
        // With the connection gone there is no session to collect from, so only the chat line is
        // checked.
        if (door.connection) {
            EXPECT_TRUE(sent().empty());
        }
        EXPECT_EQ(chat_lines(), c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
        EXPECT_TRUE(host.hooks.empty()) << "a refusal leaves a camp alone";
    }
}

TEST_F(DisciplineActions, PlacingCarriesALearnedDiscipline) {
    auto p = parts();
    // 4200 is not learned and 0 is empty, so neither call starts a drag or changes the open
    // window.
    discipline_actions::place_discipline(p, 4200);
    discipline_actions::place_discipline(p, 0);
    EXPECT_FALSE(input.hot_drag);
    EXPECT_EQ(interface.open_window, 0);

    interface.open_window = discipline_actions::kDisciplinesWindow;
    // A learned discipline is carried with no source slot, the combat abilities window replaces
    // the disciplines window, and a hint goes to chat.
    discipline_actions::place_discipline(p, 4100);
    ASSERT_TRUE(input.hot_drag);
    EXPECT_EQ(*input.hot_drag, (hotbar::Source{std::nullopt, hotbar::Button{hotbar::ButtonKind::Discipline, 4100}}));
    EXPECT_EQ(interface.open_window, discipline_actions::kCombatAbilitiesWindow);
    EXPECT_EQ(chat_lines(), std::vector<std::string>{discipline_actions::kPlaceHint});
}

TEST_F(DisciplineActions, HotbarAndCombatButtonsUseTheDiscipline) {
    connect();
    hotbar::CharacterActions record = hotbar::CharacterActions::defaults();
    // Slots 12 and 101 both hold discipline buttons; activating them reaches the host's discipline
    // use with each button's id, in the order they were activated.
    ASSERT_TRUE(record.set(12, hotbar::Button{hotbar::ButtonKind::Discipline, 4100}));
    ASSERT_TRUE(record.set(101, hotbar::Button{hotbar::ButtonKind::Discipline, 0x01020304}));
    auto p = parts();
    const hotbar_actions::Context hc{.now_s = 1.0, .placed = true};
    hotbar_actions::activate_hotbar(p, hc, record, 12);
    hotbar_actions::activate_hotbar(p, hc, record, 101);
    EXPECT_EQ(host.disciplines_used, (std::vector<std::uint32_t>{4100, 0x01020304}));
}

}  // namespace
}  // namespace ov
