// Tracking and pet actions against a recording zone peer: what each sends byte for byte, the
// class rule on the options, the notices as chat lines, and every refusal.
#include "actions/tracking_actions.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "actions/commands.hpp"
#include "actions/pet_actions.hpp"
#include "actions_fixture.hpp"
#include "game/db.hpp"
#include "net/session.hpp"
#include "support/log_capture.hpp"
#include "support/loopback_peer.hpp"

namespace ov {
namespace {

using K = connect::Phase::Kind;
using tracking::Players;
using tracking::Sort;

// The player's own spawn id, used as the pet owner's id and as the self target in the refusal
// cases. In the "back off" case it lands as the fifth byte of the pet record: {1, 0, 0, 0, 7, 0,
// 0, 0}.
constexpr std::uint16_t kOwn = 7;

// The fixture talks to a loopback peer. It also counts the calls to the save callback in `saves`,
// and that callback fails with `save_error` whenever `save_error` is set.
struct TrackingPet : test::ActionsFixture {
    test::LoopbackPeer peer;
    int saves = 0;
    std::optional<std::string> save_error;

    // Puts the player in the world as a level 10 character of the Ranger class, with actors for
    // self, two NPCs and one other player. It also stores a tracking list already received, so the
    // start and stop cases need no request first.
    void SetUp() override {
        door.phase = front_door::Phase::InWorld;
        session.player.spawn_id = kOwn;
        profile::Profile p;
        p.class_ = tracking::kRangerClass;
        p.level = 10;
        session.character.profile = p;
        add(kOwn, "Ayla", false, 10);
        add(20, "a_rat", true, 2);
        add(21, "a_bear", true, 13);
        add(22, "Carla", false, 9);
        session.tracking.entries = {{30.0f, 20}, {10.0f, 21}, {20.0f, 22}};
        session.tracking.order = {20, 21, 22};
        session.tracking.status = tracking::kStatusReceived;
    }

    // Stores a copy in the actor table under its id and returns the table's element. Callers can
    // then set fields such as `owner_id` on the stored actor.
    entity::Entity& add(std::uint16_t id, const char* name, bool npc, std::uint8_t level) {
        entity::Entity e;
        e.spawn_id = id;
        e.name = name;
        e.npc = npc;
        e.level = level;
        return session.actors.actors[id] = e;
    }

    /// An in-world connection whose session talks to the peer.
    void connect() {
        // The session is placed into the door's connection so that the actions under test send
        // through it. Because the peer has accepted and the session was polled once readable,
        // later sends reach the peer for `sent()` to collect.
        connect_in(K::InWorld);
        auto s = net::Session::connect(peer.address(), 0x01020304, clock);
        ASSERT_TRUE(s) << s.error();
        door.connection->session.emplace(std::move(s).value());
        ASSERT_TRUE(peer.accept());
        test::poll_when_readable(*door.connection->session);
    }
    /// The application messages sent since the last call, but for the target selection's.
    std::vector<net::AppPacket> sent(std::uint16_t only = 0) {
        // Keeps only application datagrams and drops the peer's marker opcode. A nonzero `only`
        // narrows the result to that one opcode; zero keeps every opcode.
        std::vector<net::AppPacket> out;
        for (const test::ClientDatagram& d : peer.collect(*door.connection->session))
            if (d.app && d.app->opcode != test::LoopbackPeer::kMarkerOpcode && (!only || d.app->opcode == only))
                out.push_back(*d.app);
        return out;
    }
    /// Back to the fixture's state for the next case, the connection kept (and unblocked).
    void fresh() {
        // The order matters. `SetUp` rebuilds the actors and the tracking list. Then chat and
        // player are wiped, which also clears the spawn id, so the spawn id is set again. A reset
        // `bind_requested_at` undoes a "zone change asked" case. A dropped connection is never
        // restored here, which is why that case comes last in each table.
        session.tracking.reset();
        session.actors = {};
        SetUp();
        session.chat = {};
        session.player = {};
        session.player.spawn_id = kOwn;
        interface.open_window = 0;
        if (door.connection) door.connection->bind_requested_at.reset();
    }
    std::vector<std::string> chat_lines() const { return {session.chat.lines.begin(), session.chat.lines.end()}; }

    // Runs the options action with a save callback. Each call bumps `saves` once, and the callback
    // returns a failure carrying `save_error` when one is set.
    void set_options(const tracking::Options& o) {
        auto p = parts();
        tracking_actions::set_tracking_options(p, o, [this]() -> Result<void> {
            ++saves;
            if (save_error) return fail(*save_error);
            return {};
        });
    }
    // `placed` defaults to true and is passed as it is, so only the "not placed" refusal case
    // turns it off.
    void pet(std::uint32_t code, bool placed = true) {
        auto p = parts();
        pet_actions::pet_action(p, placed, code);
    }
};

// ---- Options: the class rule ----------------------------------------------------------------

TEST_F(TrackingPet, OptionsFollowTheClassRuleInForceAndInTheSettings) {
    // Each case is a class id, the options asked for, and what both the session and the saved
    // settings must end up holding.
    struct Case {
        const char* what;
        std::uint32_t class_id;
        tracking::Options wanted, kept;
    };
    const Case cases[] = {
        {"another class keeps only the players filter",
         1,
         {Sort::Distance, Players::Group, 0x3f},
         {Sort::Normal, Players::Group, 0}},
        {"the Ranger keeps all three",
         4,
         {Sort::Distance, Players::Group, 0x3f},
         {Sort::Distance, Players::Group, 0x3f}},
        {"the Ranger's two unnamed bits are dropped",
         4,
         {Sort::ReverseConsider, Players::Off, 0xff},
         {Sort::ReverseConsider, Players::Off, 0x3f}},
    };
    for (const Case& c : cases) {
        // The class is changed on the live profile, and the saved settings are cleared so that
        // each case starts from empty.
        session.character.profile->class_ = c.class_id;
        settings.tracking_options = {};
        set_options(c.wanted);
        // Worked example: for class 4, a colour mask of 0xff is kept as 0x3f. For class 1, the
        // sort falls back to Normal and the mask to 0, while the players filter Group survives.
        EXPECT_EQ(session.tracking.options, c.kept) << c.what;
        EXPECT_EQ(settings.tracking_options, c.kept) << c.what;
        // Only class 4 turns on the advanced flag, and every case resets the page to 0.
        EXPECT_EQ(session.tracking.advanced, c.class_id == 4) << c.what;
        EXPECT_EQ(session.tracking.page, 0u) << c.what;
    }
    // The callback ran once per case for every class, including class 1, and none of the saves
    // failed, so no chat line appeared.
    EXPECT_EQ(saves, 3);
    EXPECT_TRUE(session.chat.lines.empty());
}

TEST_F(TrackingPet, OnlyASortChangeKeepsTheSelection) {
    struct Case {
        const char* what;
        tracking::Options next;
        bool kept;
    };
    // Each case starts from default options with spawn 21 selected on page 3. Only the case that
    // changes the sort keeps the selection. The page is reset in every case.
    const Case cases[] = {
        {"sort", {Sort::Distance, Players::On, 0}, true},
        {"players", {Sort::Normal, Players::Group, 0}, false},
        {"a colour", {Sort::Normal, Players::On, tracking::kHideRed}, false},
    };
    for (const Case& c : cases) {
        session.tracking.options = {};
        session.tracking.selected = 21;
        session.tracking.page = 3;
        set_options(c.next);
        EXPECT_EQ(session.tracking.selected.has_value(), c.kept) << c.what;
        EXPECT_EQ(session.tracking.page, 0u) << c.what;
    }
}

// The options are applied before the save is tried, so they stay in force after the failure. The
// failure becomes a single chat line with the callback's error text appended.
TEST_F(TrackingPet, AFailedSaveIsOneChatLineAndTheOptionsStay) {
    save_error = "disk full";
    set_options({Sort::Consider, Players::Off, 0});
    EXPECT_EQ(session.tracking.options, (tracking::Options{Sort::Consider, Players::Off, 0}));
    EXPECT_EQ(chat_lines(), std::vector<std::string>{"Could not save tracking options: disk full"});
}

// ---- The list request -----------------------------------------------------------------------

TEST_F(TrackingPet, ARequestAppliesTheSavedOptionsAndSendsTheEmptyListRequest) {
    // The saved settings are copied into the session when the request goes out. The advanced flag
    // ends up true because the player's class from `SetUp` is the Ranger.
    connect();
    settings.tracking_options = {Sort::Distance, Players::Off, tracking::kHideGreen};
    session.tracking.selected = 21;
    session.tracking.page = 2;
    test::LogCapture log("ov_client");
    auto p = parts();
    tracking_actions::request_tracking(p);

    // The list request carries opcode 0x5d11 with an empty payload. The old entries, order, page
    // and selection are cleared before any answer arrives.
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x5d11);
    EXPECT_TRUE(out[0].payload.empty());
    const auto& t = session.tracking;
    EXPECT_EQ(interface.open_window, 16);
    EXPECT_EQ(t.status, tracking::kStatusRequested);
    EXPECT_TRUE(t.entries.empty() && t.order.empty());
    EXPECT_EQ(t.page, 0u);
    EXPECT_FALSE(t.selected);
    EXPECT_TRUE(t.advanced);
    EXPECT_EQ(t.options, settings.tracking_options);
    EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), "info: tracking list requested: queued=true"),
              log.lines().end());
}

// Each refusal still opens window 16 and empties the list, with the status set to not sent. It
// adds no chat line, and only the log's `queued=false` records the refusal. Sends are checked only
// while a connection exists.
TEST_F(TrackingPet, ARequestThatCannotGoStillOpensTheWindowAndClearsTheList) {
    struct Case {
        const char* what;
        std::function<void(TrackingPet&)> set;
    };
    const Case cases[] = {
        {"dead", [](TrackingPet& t) { t.session.player.dead = true; }},
        {"zone change asked", [](TrackingPet& t) { t.door.connection->bind_requested_at = t.clock.now(); }},
        {"not in world", [](TrackingPet& t) { t.door.phase = front_door::Phase::CharacterSelect; }},
        {"no connection (last)", [](TrackingPet& t) { t.door.connection.reset(); }},
    };
    connect();
    for (const Case& c : cases) {
        fresh();
        c.set(*this);
        test::LogCapture log("ov_client");
        auto p = parts();
        tracking_actions::request_tracking(p);
        EXPECT_EQ(interface.open_window, 16) << c.what;
        EXPECT_EQ(session.tracking.status, tracking::kStatusNotSent) << c.what;
        EXPECT_TRUE(session.tracking.entries.empty()) << c.what;
        EXPECT_TRUE(session.chat.lines.empty()) << c.what;
        EXPECT_EQ(log.lines(), std::vector<std::string>{"info: tracking list requested: queued=false"}) << c.what;
        if (door.connection) {
            EXPECT_TRUE(sent().empty()) << c.what;
        }
    }
}

// ---- Start and stop -------------------------------------------------------------------------

TEST_F(TrackingPet, TrackSendsTheSelectionBeginsAndClosesTheWindow) {
    // The selected spawn id goes out as four little-endian bytes under 0x7085. The tracked record
    // keeps the id and the timestamp passed in (1234). With no database, the chat line is the
    // string id placeholder followed by the display name "a bear".
    connect();
    interface.open_window = 16;
    session.tracking.selected = 21;
    auto p = parts();
    tracking_actions::start_tracking(p, nullptr, 1234);
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x7085);
    EXPECT_EQ(out[0].payload, (Bytes{21, 0, 0, 0}));
    ASSERT_TRUE(session.tracking.tracked);
    EXPECT_EQ(session.tracking.tracked->spawn_id, 21);
    EXPECT_EQ(session.tracking.tracked->started_ms, 1234u);
    EXPECT_EQ(chat_lines(), std::vector<std::string>{"[OV string 12040] a bear"});
    EXPECT_EQ(interface.open_window, 0);
}

// For every case, nothing is tracked or said, and window 16 stays open.
TEST_F(TrackingPet, TrackDoesNothingForASelectionNotShownOrWhenTheSendCannotGo) {
    struct Case {
        const char* what;
        std::function<void(TrackingPet&)> set;
    };
    const Case cases[] = {
        {"no selection", [](TrackingPet& t) { t.session.tracking.selected.reset(); }},
        {"filtered out by its colour",
         [](TrackingPet& t) {
             // Sets both the advanced flag and the red hide bit; the case expects the level 13
             // bear, against the player's level 10, to fall under that filter.
             t.session.tracking.advanced = true;
             t.session.tracking.options.hidden_colors = tracking::kHideRed;
         }},
        {"died", [](TrackingPet& t) { t.session.actors.actors[21].dead = true; }},
        {"player dead", [](TrackingPet& t) { t.session.player.dead = true; }},
        {"zone change asked", [](TrackingPet& t) { t.door.connection->bind_requested_at = t.clock.now(); }},
        {"no connection (last)", [](TrackingPet& t) { t.door.connection.reset(); }},
    };
    connect();
    for (const Case& c : cases) {
        fresh();
        session.tracking.selected = 21;
        interface.open_window = 16;
        c.set(*this);
        auto p = parts();
        tracking_actions::start_tracking(p, nullptr, 5);
        EXPECT_FALSE(session.tracking.tracked) << c.what;
        EXPECT_TRUE(session.chat.lines.empty()) << c.what;
        EXPECT_EQ(interface.open_window, 16) << c.what;
        if (door.connection) {
            EXPECT_TRUE(sent().empty()) << c.what;
        }
    }
}

// The window closes in both halves. The zero payload under the same opcode as start goes out only
// when something was tracked, and it clears the tracked record.
TEST_F(TrackingPet, StopTellsTheServerOnlyWhenSomethingWasTracked) {
    connect();
    interface.open_window = 16;
    auto p = parts();
    tracking_actions::stop_tracking(p);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(interface.open_window, 0);

    session.tracking.tracked = tracking::Tracked{21, 0, 0};
    interface.open_window = 16;
    tracking_actions::stop_tracking(p);
    const auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x7085);
    EXPECT_EQ(out[0].payload, (Bytes{0, 0, 0, 0}));
    EXPECT_FALSE(session.tracking.tracked);
    EXPECT_EQ(interface.open_window, 0);
}

// ---- Notices --------------------------------------------------------------------------------

TEST_F(TrackingPet, NoticeArguments) {
    // A small string table for the cases that pass a database. It holds the two direction words,
    // the two message templates, and id 7 for the leading zero case.
    db::Db data;
    data.strings = {{12674, "left"},
                    {12675, "right"},
                    {12678, "%1 is somewhere to the %2."},
                    {12676, "%1 is straight ahead."},
                    {7, "seven"}};
    struct Case {
        tracking::Notice notice;
        bool with_data;
        const char* text;
    };
    // With a database, the second argument is parsed as a string id. "+12674" and "007" are read
    // as numbers, while "west", "-1" and a value past 32 bits give "left". Extra arguments beyond
    // the template's placeholders are dropped. An id missing from the table falls back to the "[OV
    // string N]" form.
    const Case cases[] = {
        {{12678, {"Ilsa", "12675"}}, false, "[OV string 12678] Ilsa left"},
        {{12678, {"Ilsa", "12674"}}, false, "[OV string 12678] Ilsa right"},
        {{12678, {"Ilsa", "99"}}, false, "[OV string 12678] Ilsa right"},
        {{12678, {"Ilsa", "12675"}}, true, "Ilsa is somewhere to the right."},
        {{12678, {"Ilsa", "+12674"}}, true, "Ilsa is somewhere to the left."},
        {{12678, {"Ilsa", "007"}}, true, "Ilsa is somewhere to the seven."},
        {{12678, {"Ilsa", "west"}}, true, "Ilsa is somewhere to the left."},
        {{12678, {"Ilsa", "-1"}}, true, "Ilsa is somewhere to the left."},
        {{12678, {"Ilsa", "4294967296"}}, true, "Ilsa is somewhere to the left."},
        {{12678, {"Ilsa", "12675", "extra"}}, true, "Ilsa is somewhere to the right."},
        {{12677, {"Ilsa"}}, false, "[OV string 12677] Ilsa"},
        {{12676, {"Ilsa", "12675"}}, false, "[OV string 12676] Ilsa 12675"},
        {{12676, {"Ilsa", "12675"}}, true, "Ilsa is straight ahead."},
        {{12681, {}}, false, "[OV string 12681] "},
        {{12681, {}}, true, "[OV string 12681]"},
        {{13163, {"red"}}, true, "[OV string 13163]: red"},
    };
    for (const Case& c : cases) {
        session.chat = {};
        auto p = parts();
        tracking_actions::tracking_notice(p, c.with_data ? &data : nullptr, c.notice);
        EXPECT_EQ(chat_lines(), std::vector<std::string>{c.text}) << c.notice.id << " " << c.notice.args.size();
    }
}

// ---- The pet --------------------------------------------------------------------------------

TEST_F(TrackingPet, PetCommandsSendTheCodeAndTheTarget) {
    // The pet record is the command code and then the target's spawn id, each as four
    // little-endian bytes. No target sends zeros; for example, target 0x1234 becomes the bytes
    // 0x34, 0x12, 0, 0. The log names command 7 as "Attack".
    connect();
    add(40, "Fang", true, 8).owner_id = kOwn;
    struct Case {
        std::uint32_t code;
        std::optional<std::uint16_t> target;
        Bytes record;
    };
    const Case cases[] = {
        {7, 21, {7, 0, 0, 0, 21, 0, 0, 0}},
        {4, std::nullopt, {4, 0, 0, 0, 0, 0, 0, 0}},
        {1, kOwn, {1, 0, 0, 0, kOwn, 0, 0, 0}},
        {10, 0x1234, {10, 0, 0, 0, 0x34, 0x12, 0, 0}},
    };
    test::LogCapture log("ov_client");
    for (const Case& c : cases) {
        session.player.target = c.target;
        pet(c.code);
        const auto out = sent();
        ASSERT_EQ(out.size(), 1u) << c.code;
        EXPECT_EQ(out[0].opcode, 0x10a1);
        EXPECT_EQ(out[0].payload, c.record) << c.code;
    }
    EXPECT_TRUE(session.chat.lines.empty());
    EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), "info: pet command queued: Attack wire=7 target=21"),
              log.lines().end());
}

// Code 7 needs a target that is present, alive, not a corpse and not the player; anything else
// gets the attack sentence. The other refusals share one sentence. Code 0 is refused because the
// actors from `SetUp` include no pet owned by the player.
TEST_F(TrackingPet, PetRefusalsAreOneSentenceAndSendNothing) {
    constexpr const char* kAttack = "Select a living target before ordering your pet to attack.";
    constexpr const char* kNotInWorld = "No pet command sent: you must be alive and connected in world.";
    struct Case {
        const char* what;
        std::uint32_t code;
        std::function<void(TrackingPet&)> set;
        const char* sentence;
        bool placed = true;
    };
    const Case cases[] = {
        {"attack without a target", 7, [](TrackingPet&) {}, kAttack},
        {"attack on oneself", 7, [](TrackingPet& t) { t.session.player.target = kOwn; }, kAttack},
        {"attack on a corpse", 7,
         [](TrackingPet& t) {
             t.session.player.target = 21;
             t.session.actors.actors[21].corpse = true;
         },
         kAttack},
        {"attack on the dead", 7,
         [](TrackingPet& t) {
             t.session.player.target = 21;
             t.session.actors.actors[21].dead = true;
         },
         kAttack},
        {"attack on a spawn that left", 7, [](TrackingPet& t) { t.session.player.target = 99; }, kAttack},
        {"dead", 4, [](TrackingPet& t) { t.session.player.dead = true; }, kNotInWorld},
        {"not placed", 4, [](TrackingPet&) {}, kNotInWorld, false},
        {"zone change asked", 4, [](TrackingPet& t) { t.door.connection->bind_requested_at = t.clock.now(); },
         kNotInWorld},
        {"not in world", 4, [](TrackingPet& t) { t.door.phase = front_door::Phase::CharacterSelect; }, kNotInWorld},
        {"no pet to target", 0, [](TrackingPet&) {}, "No active pet is available to target."},
        {"no connection (last)", 4, [](TrackingPet& t) { t.door.connection.reset(); }, kNotInWorld},
    };
    connect();
    for (const Case& c : cases) {
        fresh();
        c.set(*this);
        pet(c.code, c.placed);
        EXPECT_EQ(chat_lines(), std::vector<std::string>{c.sentence}) << c.what;
        // Only the pet command opcode is checked, so other messages the action may send do not
        // fail the case.
        if (door.connection) {
            EXPECT_TRUE(sent(0x10a1).empty()) << c.what;
        }
    }
}

// Targeting the pet sets the target to the actor owned by `kOwn` (spawn 40). It sends no pet
// command and writes no chat line.
TEST_F(TrackingPet, TargetingThePetSendsNoCommand) {
    connect();
    add(40, "Fang", true, 8).owner_id = kOwn;
    pet(pet_actions::kTargetPet);
    EXPECT_EQ(session.player.target, std::optional<std::uint16_t>(40));
    EXPECT_TRUE(sent(0x10a1).empty());
    EXPECT_TRUE(session.chat.lines.empty());
}

// ---- The command words --------------------------------------------------------------------

TEST_F(TrackingPet, TheTrackAndPetWordsRunTheActions) {
    // The chat words go through `send_chat`. "/track" runs the list request. "/pet  Back   Off",
    // despite its doubled spaces and capitals, sends code 1 with target 21. An empty context is
    // not placed, so "/pet sit" is refused with the not-in-world sentence.
    connect();
    add(40, "Fang", true, 8).owner_id = kOwn;
    commands::Context placed{.placed = true};
    auto run = [&](std::string_view line, const commands::Context& c) {
        auto p = parts();
        commands::send_chat(p, c, line);
    };
    run("/track", placed);
    auto out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x5d11);
    EXPECT_EQ(interface.open_window, 16);

    session.player.target = 21;
    run("/pet  Back   Off", placed);
    out = sent();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].opcode, 0x10a1);
    EXPECT_EQ(out[0].payload, (Bytes{1, 0, 0, 0, 21, 0, 0, 0}));

    run("/pet target", placed);
    EXPECT_EQ(session.player.target, std::optional<std::uint16_t>(40));
    EXPECT_TRUE(sent(0x10a1).empty());
    run("/pet sit", commands::Context{});
    EXPECT_EQ(chat_lines(), std::vector<std::string>{"No pet command sent: you must be alive and connected in world."});
    EXPECT_TRUE(sent(0x10a1).empty());
}

}  // namespace
}  // namespace ov
