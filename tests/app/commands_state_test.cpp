// The command interpreter as the application reaches it: typed lines, the hot bar's action
// buttons and the server events that lead to the target actions.
#include <gtest/gtest.h>

#include "game/appearance_origin.hpp"
#include "game/crafting.hpp"
#include "game/profile.hpp"
#include "game/trade.hpp"
#include "in_world_fixture.hpp"
#include "net/builders.hpp"
#include "net/event.hpp"
#include "ui/ui_action.hpp"
#include "ui/window_codes.hpp"

namespace ov {
namespace {

using test::InWorld;

// A placed player in world, connected: Bob, spawn 10, standing at the origin.
void place(InWorld& w) {
    w.connect();
    w.s.front_door.phase = app::Phase::InWorld;
    w.s.session.actors.add_test(10, "Bob", false, 1, 0, 0, 0, 0);
    w.s.session.player.spawn_id = 10;
    w.s.movement.pose_fixed = true;
}

TEST(CommandsInWorld, ALineTypedIsSaidAndTheHotBarsSitButtonSits) {
    InWorld w;
    place(w);
    w.s.send_chat("hello");
    auto said = w.sent(0x1004);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].payload, net::build_channel_message("Bob", "", 8, "hello"));
    EXPECT_EQ(w.s.session.chat.lines.back(), "You say, 'hello'");

    // The default record's fourth button is Sit/Stand.
    w.s.activate_hotbar(3);
    auto posture = w.sent(0x7c32);
    ASSERT_EQ(posture.size(), 1u);
    EXPECT_EQ(posture[0].payload, net::build_spawn_appearance(10, 14, 110));
    EXPECT_EQ(w.s.session.actors.find(10)->pose, 110);
    w.s.activate_hotbar(3);
    posture = w.sent(0x7c32);
    ASSERT_EQ(posture.size(), 1u);
    EXPECT_EQ(posture[0].payload, net::build_spawn_appearance(10, 14, 100));
}

TEST(CommandsInWorld, ACampStartedByTheCommandIsCancelledByTheCommand) {
    InWorld w;
    place(w);
    w.s.send_chat("/camp");
    EXPECT_TRUE(w.s.session.camp.running());
    w.s.send_chat("/camp");
    EXPECT_FALSE(w.s.session.camp.running());
    EXPECT_EQ(w.s.session.chat.lines.back(), "Your camp has been cancelled.");
    EXPECT_EQ(w.s.session.actors.find(10)->pose, 100) << "standing again";
}

TEST(CommandsInWorld, AConfirmedTargetIsConsidered) {
    InWorld w;
    place(w);
    w.s.session.actors.add_test(20, "a_rat01", true, 1, 5, 0, 0, 0);
    w.queue(connect::Event{connect::Event::TargetConfirmed{20}});
    w.frame(0.016f);
    EXPECT_EQ(w.s.session.player.target, 20);
    const auto considered = w.sent(0x65ca);
    ASSERT_EQ(considered.size(), 1u);
    EXPECT_EQ(considered[0].payload, net::build_consider(10, 20));
}

TEST(CommandsInWorld, LosingTheTrackedActorIsSaidAndARemovedObjectCannotOpen) {
    for (int how = 0; how < 3; ++how) {
        app::State s;
        s.session.actors.add_test(20, "a_rat01", true, 1, 5, 0, 0, 0);
        s.session.tracking.tracked = tracking::Tracked{20, 0, 0};
        if (how == 0) s.handle_net_event(connect::Event{connect::Event::DeleteSpawn{{20, 0}}});
        if (how == 1) s.handle_net_event(connect::Event{connect::Event::Death{20, 0}});
        if (how == 2) s.handle_net_event(connect::Event{connect::Event::BecomeCorpse{20, 0, 0, 0}});
        EXPECT_FALSE(s.session.tracking.tracked) << how;
        ASSERT_FALSE(s.session.chat.lines.empty()) << how;
        EXPECT_NE(s.session.chat.lines.front().find("12499"), std::string::npos) << s.session.chat.lines.front();
    }

    app::State s;
    s.session.world_container.pending_open = crafting::PendingOpen{"chest", 7, 0, 0, 0, 0};
    s.handle_net_event(connect::Event{connect::Event::GroundSpawnRemoved{8}});
    EXPECT_TRUE(s.session.world_container.pending_open) << "another object";
    s.handle_net_event(connect::Event{connect::Event::GroundSpawnRemoved{7}});
    EXPECT_FALSE(s.session.world_container.pending_open);
}

// A banker's reach is measured from the player's position raised by the origin offset of the
// profile's race (race 1 without a profile) at the player model's scale, whatever the own actor.
TEST(BankerReach, MeasuredFromThePositionRaisedForTheProfilesRace) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> profile_race;
        std::uint32_t race;  ///< the race whose offset counts
    };
    for (const Case c :
         {Case{"no profile", std::nullopt, 1}, Case{"a race-8 profile", 8, 8}, Case{"a race-14 profile", 14, 14}}) {
        InWorld w;
        place(w);  // Bob's own actor is race 1, whatever the profile says
        if (c.profile_race) {
            w.s.session.character.profile = profile::Profile{};
            w.s.session.character.profile->race = *c.profile_race;
        }
        const float raise = appearance::server_origin_offset(c.race, w.s.player_model_scale()).offset;
        w.s.session.actors.add_test(40, "Ulla", true, 1, 0, 0, 199.9f + raise, 0);
        w.s.session.actors.actors[40].class_id = 40;
        EXPECT_TRUE(w.s.near_banker()) << c.name << ": just within 200 above the raised position";
        w.s.session.actors.actors[40].z = 200.1f + raise;
        EXPECT_FALSE(w.s.near_banker()) << c.name;
    }
}

// Wherever a trade is cancelled, a cancel that cannot be queued (no connection here) keeps the
// trade and tells the player so.
TEST(TradeCancel, EveryPathThatCannotQueueItSaysSo) {
    struct Case {
        const char* name;
        void (*cancel)(app::State&);
    };
    const Case cases[] = {
        {"/tradecancel", [](app::State& s) { s.send_chat("/tradecancel"); }},
        {"Escape", [](app::State& s) { s.on_escape(); }},
        {"the trade window's Cancel", [](app::State& s) { s.apply_ui_action(screens::UiAction::Close{}); }},
        {"the server's cancel",
         [](app::State& s) { s.handle_net_event(connect::Event{connect::Event::TradeFinished{false}}); }},
    };
    for (const Case& c : cases) {
        InWorld w;
        w.s.front_door.phase = app::Phase::InWorld;
        w.s.session.trade.partner = 42;
        w.s.session.trade.session_open = true;
        w.s.interface.open_window = window_code::kTrade;
        c.cancel(w.s);
        ASSERT_FALSE(w.s.session.chat.lines.empty()) << c.name;
        EXPECT_EQ(w.s.session.chat.lines.back(), trade::kCancelNotQueued) << c.name;
        EXPECT_EQ(w.s.session.trade.partner, 42u) << c.name << ": the trade stays";
    }
}

// Tag 45, which no window returns today, withdraws all the platinum in the bank through the bank
// move, with its refusals.
TEST(WithdrawPlatinum, TakesAllBankedPlatinumThroughTheBankMove) {
    struct Case {
        const char* name;
        bool profile;
        bool banker;
        std::uint32_t banked;  ///< platinum in the bank
        const char* status;    ///< empty: unchanged
        bool sent;
    };
    const Case cases[] = {
        {"without a profile", false, true, 7, "", false},
        {"away from a banker", true, false, 7, "You must be near a banker.", false},
        {"nothing in the bank", true, true, 0, "Invalid bank transfer: check the available coins and coin limit.",
         false},
        {"beside a banker", true, true, 7, "Requested withdrawal of 7 platinum.", true},
    };
    for (const Case& c : cases) {
        InWorld w;
        place(w);
        if (c.profile) {
            w.s.session.character.profile = profile::Profile{};
            w.s.session.character.profile->coins = {2, 0, 0, 0};
            w.s.session.character.profile->bank_coins = {c.banked, 5, 0, 0};
        }
        if (c.banker) {
            w.s.session.actors.add_test(40, "Ulla", true, 1, 10, 0, 0, 0);
            w.s.session.actors.actors[40].class_id = 40;
        }
        w.s.apply_ui_action(screens::UiAction::WithdrawPlatinum{});
        EXPECT_EQ(w.s.front_door.status_line, c.status) << c.name;
        const auto moves = w.sent(0x7657);
        ASSERT_EQ(moves.size(), c.sent ? 1u : 0u) << c.name;
        if (!c.sent) continue;
        // From the bank (2) to the pack (1), platinum (3) twice, the amount.
        EXPECT_EQ(moves[0].payload, (Bytes{2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0})) << c.name;
        EXPECT_EQ(w.s.session.character.profile->coins[0], 9u);
        EXPECT_EQ(w.s.session.character.profile->bank_coins[0], 0u);
    }
}

}  // namespace
}  // namespace ov
