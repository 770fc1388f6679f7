// Socials in play: a social button starts its social, the frame step says one due line at a time
// with the %-codes of that moment, only one social runs, "/stopsocial" ends it, and "/hotbutton"
// makes a social and hands its button to the pointer.
#include "actions/social_actions.hpp"

#include <gtest/gtest.h>

#include "actions/commands.hpp"
#include "actions/hotbar_actions.hpp"
#include "actions_fixture.hpp"

namespace ov {
namespace {

using hotbar::Button;
using hotbar::ButtonKind;

// Each helper builds a fresh parts() view before calling in, so every call sees the fixture's
// current session, interface, input and host state. A press goes through
// hotbar_actions::activate_button against the character record, and only social_actions::tick says
// a social's lines. Slash commands go through commands::send_chat at the fixture's time. Lines
// said out loud land in host.chat_lines, while refusals and notices land in session.chat, which
// chat_log reads.
struct Socials : test::ActionsFixture {
    // Every press and command happens at 100 s. Near the end, placed is switched off to show that
    // a press made while not ready does nothing.
    hotbar_actions::Context ctx{.now_s = 100.0, .placed = true};

    void SetUp() override {
        door.phase = front_door::Phase::InWorld;
        connect_in(connect::Phase::Kind::InWorld);
        session.player.spawn_id = 10;
    }
    hotbar::CharacterActions& record() {
        auto p = parts();
        return hotbar_actions::character_record(p);
    }
    void press_social(std::uint64_t index) {
        auto p = parts();
        hotbar_actions::activate_button(p, ctx, record(), Button{ButtonKind::Social, index});
    }
    void tick(double now) {
        auto p = parts();
        social_actions::tick(p, now);
    }
    void command(std::string_view line) {
        auto p = parts();
        commands::send_chat(p, commands::Context{.now_s = ctx.now_s, .placed = true}, line);
    }
    std::vector<std::string> chat_log() const { return {session.chat.lines.begin(), session.chat.lines.end()}; }
};

TEST_F(Socials, AButtonRunsItsLinesAcrossFramesWithTheTargetOfTheMoment) {
    // The two trailing empty lines are skipped, so the social ends after its third line.
    record().socials[3].lines = {"/say one", "/pause 20", "/say %t, %s waves", "", ""};
    press_social(3);
    tick(100.0);
    EXPECT_EQ(host.chat_lines, std::vector<std::string>{"/say one"});
    tick(100.016);  // the pause step
    // The pause began on the 100.016 tick, so 102.0 is still inside it. 102.016 is exactly 2 s on,
    // which shows the 20 counting tenths of a second.
    tick(102.0);
    EXPECT_EQ(host.chat_lines.size(), 1u);

    // The target is set only after the press, so %t and %s are read when the line is said. The
    // name comes out as "Scout Ilsa" and gender 1 as "she".
    entity::Entity ilsa;
    ilsa.spawn_id = 30;
    ilsa.name = "Scout_Ilsa00";
    ilsa.gender = 1;
    session.actors.actors[30] = ilsa;
    session.player.target = 30;
    tick(102.016);
    EXPECT_EQ(host.chat_lines, (std::vector<std::string>{"/say one", "/say Scout Ilsa, she waves"}));
    EXPECT_FALSE(session.social_runner.running);

    // Without a target the codes stand for the player.
    session.player.target.reset();
    press_social(3);
    // The three ticks say the first line, start the pause, and pass it 3 s later.
    for (double t : {103.0, 103.1, 106.0}) tick(t);
    EXPECT_EQ(host.chat_lines.back(), "/say yourself, it waves");
}

TEST_F(Socials, OneAtATimeStopSocialAndRefusals) {
    record().socials[0].lines = {"/say a", "/pause 50", "", "", ""};
    record().socials[1].lines = {"/say b", "", "", "", ""};
    record().socials[2].lines = {"/say c", "/pause 601", "", "", ""};
    // The second press comes while social 0 runs. It is refused with a local notice and nothing is
    // said out loud.
    press_social(0);
    press_social(1);
    EXPECT_EQ(chat_log(), std::vector<std::string>{hotbar::kAlreadyRunning});
    command("/stopsocial");
    EXPECT_EQ(chat_log().back(), social_actions::kCancelled);
    EXPECT_FALSE(session.social_runner.running);
    tick(100.0);
    EXPECT_TRUE(host.chat_lines.empty()) << "cancelled before its first line";

    // A pause of 601 is refused at the press, before any line is said.
    press_social(2);
    EXPECT_EQ(chat_log().back(), hotbar::kPauseUsage);
    EXPECT_FALSE(session.social_runner.running);

    // The command counts socials from one, so 2 runs social 1, and its "/say b" is the only line
    // said.
    command("/dosocial 2");
    tick(100.0);
    EXPECT_EQ(host.chat_lines, std::vector<std::string>{"/say b"});

    // Not ready to act: nothing starts and nothing is said.
    ctx.placed = false;
    press_social(1);
    EXPECT_FALSE(session.social_runner.running);
}

TEST_F(Socials, HotbuttonStoresTheSocialSavesAndCarriesItsButton) {
    // Social 0 has a name, so the new hotbutton takes the first free social, index 1.
    record().socials[0].name = "Taken";
    command("/hotbutton \"Big Hello\" /say hi");
    EXPECT_EQ(record().socials[1].name, "Big Hello");
    EXPECT_EQ(record().socials[1].lines[0], "/say hi");
    EXPECT_EQ(host.saves, 1);
    // The drag has no source slot, only the new social's button.
    EXPECT_EQ(input.hot_drag, (hotbar::Source{std::nullopt, Button{ButtonKind::Social, 1}}));
    EXPECT_EQ(chat_log().back(), social_actions::kPlaceHotbutton);

    command("/hotbutton Wave say");
    EXPECT_EQ(chat_log().back(), hotbar::kNotSlash);

    // The drag is cleared first so the check below can show that a failed save hands nothing to
    // the pointer.
    input.hot_drag.reset();
    host.save_error = "disk full";
    command("/hotbutton Wave /wave");
    EXPECT_EQ(chat_log().back(), "Could not save hotbutton: disk full");
    EXPECT_FALSE(input.hot_drag);

    // A line in every social makes each one count as taken, even without a name.
    for (auto& s : record().socials) s.lines[4] = "/x";
    command("/hotbutton Other /wave");
    EXPECT_EQ(chat_log().back(), social_actions::kSocialsFull);
}

}  // namespace
}  // namespace ov
