// The message dispatch: the whole handshake against scripted loopback servers, and single
// messages handed straight to a connection without a session.
#include "net/dispatch.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "common/clock.hpp"
#include "connection_events.hpp"
#include "net/builders.hpp"
#include "net/character_list.hpp"
#include "net/connect.hpp"
#include "net/login.hpp"
#include "support/log_capture.hpp"
#include "support/scripted_servers.hpp"

namespace ov::connect {
namespace {

using test::Role;
using test::ScriptedServers;
using test_support::statuses;

// Drops status events and keeps the names of the rest in arrival order. The tests can then compare
// the event sequence apart from the free-text status lines, which statuses() checks.
std::vector<std::string> kinds(const std::vector<Event>& events) {
    std::vector<std::string> out;
    for (const Event& e : events)
        if (!e.is<Event::Status>()) out.emplace_back(e.name());
    return out;
}

class Handshake : public ::testing::Test {
protected:
    // The scenario defaults to an empty one, so the base fixture runs against what ScriptedServers
    // serves by default; subclasses pass their own.
    explicit Handshake(test::Scenario scenario = {}) : servers(std::move(scenario)), conn(config(), clock) {}

    // "Nobody" is not on the servers' list, so the first listed character is the one entered.
    // auto_enter lets the handshake run through server and character choice with no user.
    Config config() {
        Config c;
        c.login_endpoint = servers.login_address();
        c.account = "alice";
        c.password = "hunter2";
        c.character = "Nobody";
        c.auto_enter = true;
        return c;
    }

    /// Steps the client and lets the servers answer until `done` holds (or a bound is hit).
    std::vector<Event> run_until(const std::function<bool()>& done) {
        std::vector<Event> all;
        // The 400 rounds of 20 ms pumping cap a run at about eight seconds of servers' time. done
        // is checked before stepping, so a condition that already holds costs no further frame.
        for (int i = 0; i < 400 && !done(); ++i) {
            auto events = conn.step();
            std::move(events.begin(), events.end(), std::back_inserter(all));
            // A failed phase ends the loop at once, so a test waiting for a phase that never comes
            // returns instead of running through all 400 rounds.
            if (done() || conn.phase == Phase::Failed) break;
            servers.pump(std::chrono::milliseconds(20));
        }
        // The client sends what its last messages asked for on its next frame.
        auto events = conn.step();
        std::move(events.begin(), events.end(), std::back_inserter(all));
        // The longer final pump gives the servers time to take in what that last step sent, so
        // requests() sees it.
        servers.pump(std::chrono::milliseconds(200));
        return all;
    }
    std::vector<Event> run_until_phase(Phase::Kind phase) {
        return run_until([&] { return conn.phase == phase; });
    }

    /// (role, opcode, size) of every request the servers received.
    std::vector<std::tuple<Role, std::uint16_t, std::size_t>> requests() const {
        // Only the opcode and payload size are kept. That is enough to compare the whole exchange
        // in one vector, while the payload bytes are checked separately.
        std::vector<std::tuple<Role, std::uint16_t, std::size_t>> out;
        for (const auto& r : servers.requests()) out.emplace_back(r.role, r.packet.opcode, r.packet.payload.size());
        return out;
    }

    // Members are built in declaration order. conn's initialiser calls config(), which reads
    // servers.login_address(), and it also takes clock, so both must stay declared above conn.
    ManualClock clock;
    ScriptedServers servers;
    Connection conn;
};

TEST_F(Handshake, FromLoginToTheWorldThroughAZoneChangeToCamp) {
    ASSERT_TRUE(conn.start().ok());
    auto events = run_until_phase(Phase::InWorld);
    ASSERT_EQ(conn.phase, Phase::InWorld) << conn.phase.debug_name();

    using R = Role;
    // Four requests go to the login server, then two to the world server and four to the zone
    // server, in this order; an empty payload shows as size 0.
    const std::vector<std::tuple<Role, std::uint16_t, std::size_t>> handshake{
        {R::Login, 0x0001, 12},  {R::Login, 0x0002, 26}, {R::Login, 0x0004, 4}, {R::Login, 0x000d, 14},
        {R::World, 0x4dd0, 464}, {R::World, 0x7cba, 72}, {R::Zone, 0x7213, 68}, {R::Zone, 0x7ac5, 0},
        {R::Zone, 0x0322, 0},    {R::Zone, 0x5e20, 0},
    };
    EXPECT_EQ(requests(), handshake);
    const auto& sent = servers.requests();
    // sent[0], the first login request, is not compared by payload. The login payload is built
    // with the client's built-in key.
    EXPECT_EQ(sent[1].packet.payload, login::build_login_payload("alice", "hunter2", crypto::kBuiltInKey));
    // The 4-byte request that follows the login is all zeros.
    EXPECT_EQ(sent[2].packet.payload, Bytes(4, 0));
    EXPECT_EQ(sent[3].packet.payload, login::build_play_request(5, 7));  // the matching server's id
    // The world login carries the account id and key the login server returned, with zoning false
    // on this first entry.
    EXPECT_EQ(sent[4].packet.payload, login::build_send_login_info_with_zoning(424242, "SK12345", false));
    // "Nobody" is not on the list: the first listed character is entered.
    EXPECT_EQ(sent[5].packet.payload, login::build_enter_world("Bob", false, false));
    EXPECT_EQ(conn.config.character, "Bob");
    // The zone entry is 68 bytes, all zeros apart from the character name at offset 4; the zeros
    // after the name end it.
    Bytes entry(68, 0);
    std::memcpy(entry.data() + 4, "Bob", 3);
    EXPECT_EQ(sent[6].packet.payload, entry);
    // Every request, on all three servers, went out sequenced.
    EXPECT_TRUE(std::all_of(sent.begin(), sent.end(), [](const test::Request& r) { return r.sequenced; }));

    EXPECT_EQ(kinds(events),
              (std::vector<std::string>{"ExpansionMask", "ServerList", "CharacterNames", "CharacterRoster",
                                        "ZoneServer", "PlayerProfile", "NewZone", "ZoneEnvironment", "EnteredWorld"}));
    // The last status line of the run is the one that reports the world entered.
    EXPECT_EQ(statuses(events).back(), "IN WORLD");
    for (const std::string wanted : {"login: accepted (account 424242)", "login: selected 'Quorvane Test'",
                                     "world: entering as 'Bob'", "zone: got profile, requesting zone"}) {
        const auto s = statuses(events);
        EXPECT_NE(std::find(s.begin(), s.end(), wanted), s.end()) << wanted;
    }
    // The first NewZone event carries the names parsed from the zone server's reply.
    auto* zone = std::find_if(events.begin(), events.end(), [](const Event& e) {
                     return e.is<Event::NewZone>();
                 })->get_if<Event::NewZone>();
    EXPECT_EQ(zone->short_name, "meadow");
    EXPECT_EQ(zone->long_name, "The Quiet Meadow");
    EXPECT_EQ(conn.account_id, 424242u);
    EXPECT_EQ(conn.login_key, "SK12345");

    // A zone change: approved, then resumed through the world server into the zone again.
    ASSERT_TRUE(conn.request_zone(2, 1, 2, 3));
    events = run_until([&] { return conn.zone_change_approved; });
    ASSERT_TRUE(conn.zone_change_approved);
    auto approved =
        std::find_if(events.begin(), events.end(), [](const Event& e) { return e.is<Event::ZoneChangeApproved>(); });
    ASSERT_NE(approved, events.end());
    EXPECT_EQ(approved->get_if<Event::ZoneChangeApproved>()->zone_id, 2);
    ASSERT_TRUE(conn.rezone());
    // The count taken before rezone lets the slice below hold only the requests of the second
    // entry.
    const std::size_t before = servers.requests().size();
    events = run_until_phase(Phase::InWorld);
    ASSERT_EQ(conn.phase, Phase::InWorld) << conn.phase.debug_name();
    const auto all = requests();
    // Iterator arithmetic needs a signed offset, hence the cast of the size_t count.
    const std::vector<std::tuple<Role, std::uint16_t, std::size_t>> rezone(all.begin() + static_cast<long>(before),
                                                                           all.end());
    // The rezone repeats the handshake from the world login on; the login server is not contacted
    // again.
    EXPECT_EQ(rezone, (std::vector<std::tuple<Role, std::uint16_t, std::size_t>>{{R::World, 0x4dd0, 464},
                                                                                 {R::World, 0x7cba, 72},
                                                                                 {R::Zone, 0x7213, 68},
                                                                                 {R::Zone, 0x7ac5, 0},
                                                                                 {R::Zone, 0x0322, 0},
                                                                                 {R::Zone, 0x5e20, 0}}));
    EXPECT_EQ(servers.requests()[before].packet.payload[188], 1);  // the world login says zoning
    EXPECT_NE(std::find(statuses(events).begin(), statuses(events).end(), "world: resuming 'Bob' in the next zone"),
              statuses(events).end());
    // Entering the world again clears the approval flag, so a later zone change needs a new
    // approval.
    EXPECT_FALSE(conn.zone_change_approved);

    // The camp: the server confirms the logout and nothing more is read.
    ASSERT_TRUE(conn.begin_camp(0));
    ASSERT_TRUE(conn.logout());
    events = run_until_phase(Phase::ZoneLoggedOut);
    EXPECT_EQ(conn.phase, Phase::ZoneLoggedOut);
    EXPECT_EQ(kinds(events), std::vector<std::string>{"LogoutConfirmed"});
}

class HandshakeTwoZones : public Handshake {
protected:
    // Two zones with ids 1 and 2; doors and a ground object only in meadow; a long name only for
    // hollow; and the game clock starting at 23:30.
    static test::Scenario scenario() {
        net::DoorInfo door;
        door.name = "DOOR1";
        door.door_id = 4;
        door.x = 1.5f;
        door.size = 100;
        door.open_type = 5;
        // The aggregate's values follow the order of ObjectInfo's fields.
        net::ObjectInfo crate{"CRATE_ACTORDEF", 9, 1, 2, 3, 64, 1};
        return test::Scenario{.zones = {{1, "meadow"}, {2, "hollow"}},
                              .long_names = {{"hollow", "The Hollow"}},
                              .doors = {{"meadow", {door}}},
                              .objects = {{"meadow", {crate}}},
                              .time_of_day = std::pair<std::uint8_t, std::uint8_t>{23, 30}};
    }
    HandshakeTwoZones() : Handshake(scenario()) {}
};

// The next zone comes with its own name and the time it is now: the game day ran on while the
// player was in the first zone, a minute every 3 s, past midnight.
TEST_F(HandshakeTwoZones, ServesDoorsObjectsDoorClicksAndTheNextZonesNameAndTime) {
    ASSERT_TRUE(conn.start().ok());
    auto events = run_until_phase(Phase::InWorld);
    ASSERT_EQ(conn.phase, Phase::InWorld) << conn.phase.debug_name();
    // The tag argument is used only for its type. The lambda returns the first event in events
    // that holds that alternative, or null. It captures events by reference, so reassigning events
    // changes what it searches.
    auto find = [&](auto tag) -> const decltype(tag)* {
        for (const Event& e : events)
            if (auto* x = e.get_if<decltype(tag)>()) return x;
        return nullptr;
    };
    const auto* doors = find(Event::Doors{});
    ASSERT_TRUE(doors);
    // A fresh Scenario from scenario() gives the expected values without reaching into the
    // servers.
    EXPECT_EQ(doors->doors, test::Scenario(scenario()).doors.at("meadow"));
    const auto* spawned = find(Event::GroundSpawn{});
    ASSERT_TRUE(spawned);
    EXPECT_EQ(spawned->object, test::Scenario(scenario()).objects.at("meadow")[0]);
    const auto* time = find(Event::TimeOfDay{});
    ASSERT_TRUE(time);
    // 23:30 is written as the single number 2330.
    EXPECT_EQ(time->hour * 100 + time->minute, 2330);

    // A click opens the door, the next one closes it.
    for (std::uint8_t action : {2, 3}) {
        // Both rounds click door 4: the first should open it (action 2), the second close it
        // (action 3).
        ASSERT_TRUE(conn.send_raw(0x043b, net::build_click_door(4, 1)));
        events.clear();
        // Each round pumps and steps up to 100 times, stopping as soon as a door motion is in
        // events.
        for (int i = 0; i < 100 && !find(Event::DoorMotion{}); ++i) {
            servers.pump(std::chrono::milliseconds(20));
            auto more = conn.step();
            std::move(more.begin(), more.end(), std::back_inserter(events));
        }
        const auto* motion = find(Event::DoorMotion{});
        ASSERT_TRUE(motion);
        EXPECT_EQ(motion->door_id, 4);
        EXPECT_EQ(motion->action, action);
    }

    // The two walks add 91.5 s of game time. At a minute every 3 s that is 30.5 minutes, of which
    // 30 whole ones count, so 23:30 becomes 00:00 in the next zone.
    servers.walk(89.0f);
    servers.walk(2.5f);  // 91.5 s: 30 whole minutes
    ASSERT_TRUE(conn.request_zone(2, 1, 2, 3));
    run_until([&] { return conn.zone_change_approved; });
    ASSERT_TRUE(conn.rezone());
    events = run_until_phase(Phase::InWorld);
    const auto* zone = find(Event::NewZone{});
    ASSERT_TRUE(zone);
    EXPECT_EQ(zone->short_name, "hollow");
    EXPECT_EQ(zone->long_name, "The Hollow");
    // The scenario gives hollow no doors, so no Doors event comes there.
    EXPECT_FALSE(find(Event::Doors{}));
    time = find(Event::TimeOfDay{});
    ASSERT_TRUE(time);
    // 00:00 gives 0 * 100 + 0 = 0.
    EXPECT_EQ(time->hour * 100 + time->minute, 0) << "half an hour on";
}

// The character list carries each character as the scenario has it, every field in its own slot,
// in the zone the servers would enter it in now (by the scenario's zone ids), whatever its own.
TEST_F(HandshakeTwoZones, TheCharacterListCarriesTheCharactersAsTheScenarioHasThem) {
    // Every field gets a distinct value, so a field written to the wrong slot would change the
    // parsed result. Zone 99 is none of the scenario's zones.
    character_select::Character bob{.slot = 0,
                                    .name = "Bob",
                                    .level = 12,
                                    .class_id = 4,
                                    .race = 1,
                                    .gender = 1,
                                    .zone = 99,
                                    .deity = 214,
                                    .face = 3,
                                    .hair_color = 4,
                                    .hair_style = 5,
                                    .beard = 6,
                                    .beard_color = 7,
                                    .eye_color = {8, 9},
                                    .primary_model = 10,
                                    .secondary_model = 11,
                                    .go_home = true,
                                    .tutorial = true};
    // Nine equipment and tint slots, each with its own value: equipment 100..108 and tints
    // 0xff000000..0xff000008.
    for (std::uint32_t k = 0; k < 9; ++k) {
        bob.equipment[k] = 100 + k;
        bob.tints[k] = 0xff000000u + k;
    }
    // Carla keeps every other field at its default.
    character_select::Character carla{.name = "Carla", .level = 3};
    test::Scenario scenario = HandshakeTwoZones::scenario();
    scenario.characters = {carla, bob};
    // A local ScriptedServers, separate from the fixture's, built from the changed scenario. Its
    // character list is parsed directly, with no handshake.
    test::ScriptedServers servers(std::move(scenario));
    auto listed = character_select::parse(servers.character_list());
    ASSERT_TRUE(listed.ok()) << listed.error();
    carla.zone = bob.zone = 1;  // "meadow", where the servers start
    // Slots follow list position: Carla, listed first, is slot 0, so Bob moves to slot 1.
    bob.slot = 1;
    EXPECT_EQ(*listed, (std::vector<character_select::Character>{carla, bob}));
}

// The zone server's doors move as the client's do, so that every click is answered with a motion
// the player sees: a door back at rest after its return opens again on the next click.
class HandshakeDoors : public Handshake {
protected:
    // rest_open and starts_open are set together, so a door that rests open also begins open.
    static net::DoorInfo door(std::uint8_t id, std::uint8_t type, bool rests_open) {
        net::DoorInfo d;
        d.name = "DOOR1";
        d.door_id = id;
        d.size = 100;
        d.open_type = type;
        d.rest_open = rests_open ? 1 : 0;
        d.starts_open = rests_open ? 1 : 0;
        return d;
    }
    // Four doors in meadow: id 1 of type 0, id 2 of type 5, id 3 of type 3 resting open, and id 4
    // of type 60.
    HandshakeDoors()
        : Handshake(test::Scenario{
              .doors = {{"meadow", {door(1, 0, false), door(2, 5, false), door(3, 3, true), door(4, 60, false)}}}}) {}

    // The motion the servers answer a click on the door with.
    std::optional<std::uint8_t> click(std::uint8_t id) {
        // The click goes out raw with the door's id. The loop then pumps up to 100 times, 20 ms
        // each, and returns the action of the first motion for this door, or nothing if none
        // comes.
        if (!conn.send_raw(0x043b, net::build_click_door(id, 1))) return std::nullopt;
        for (int i = 0; i < 100; ++i) {
            servers.pump(std::chrono::milliseconds(20));
            for (const Event& e : conn.step())
                if (const auto* motion = e.get_if<Event::DoorMotion>(); motion && motion->door_id == id)
                    return motion->action;
        }
        return std::nullopt;
    }
};

TEST_F(HandshakeDoors, AClickOpensADoorAtRestAndClosesAnOpenOneAcrossItsReturn) {
    ASSERT_TRUE(conn.start().ok());
    run_until_phase(Phase::InWorld);
    ASSERT_EQ(conn.phase, Phase::InWorld) << conn.phase.debug_name();
    // The two actions a click can be answered with: 2 opens, 3 closes.
    constexpr std::uint8_t kOpen = 2, kClose = 3;
    struct Step {
        std::uint8_t door;
        int tenths_before;  // the servers' time run on before the click, as they run it: 0.1 s a step
        std::uint8_t answer;
    };
    // Type 0 swings in 0.8 s and returns 10 s after it arrived; types 1-8 return 5 s after the
    // click, whether moving or not; a door that rests open (door 3) returns to open; a lift (type
    // 60) goes back 20 s after it arrived, 8 units at 9 out and 5 back per second.
    // clang-format off
    const Step steps[] = {
        {1, 0, kOpen}, {1, 107, kClose}, {1, 0, kOpen}, {1, 110, kOpen}, {1, 5, kClose},
        {2, 0, kOpen}, {2, 49, kClose}, {2, 0, kOpen}, {2, 52, kOpen},
        {3, 0, kClose}, {3, 52, kClose}, {3, 10, kOpen},
        {4, 0, kOpen}, {4, 200, kClose}, {4, 0, kOpen}, {4, 240, kOpen},
    };
    // clang-format on
    for (const Step& step : steps) {
        // The servers' time runs on in 0.1 s steps before each click. For door 1, of type 0, an
        // opening at 0 arrives at 0.8 s and returns at 10.8 s, so a click at 10.7 s still closes
        // it. After the next opening it is back at rest 11.0 s later, so that click opens it, and
        // a click 0.5 s after that closes it.
        for (int i = 0; i < step.tenths_before; ++i) servers.walk(0.1f);
        // Names the door and the delay on any failure inside the click. Door 2 returns 5 s after
        // its click, so at 4.9 s it is still open (close) and at 5.2 s it is at rest (open).
        SCOPED_TRACE(testing::Message() << "door " << int(step.door) << " after " << step.tenths_before << " tenths");
        // Door 3 rests open: a click closes it, and its return at 5 s leaves it open for another
        // close at 5.2 s, then closed for an open 1.0 s later. Door 4 goes out 8 units at 9 per
        // second, about 0.9 s, and back 20 s after arriving: at 20.0 s it is still open, while
        // 24.0 s leaves time for the 1.6 s way back.
        EXPECT_EQ(click(step.door), step.answer);
    }
}

class HandshakeNoMatch : public Handshake {
protected:
    // The server list names only a server other than the configured one, so the login ends failed.
    HandshakeNoMatch() : Handshake(test::Scenario{.server_name = "Somewhere Else"}) {}
};

TEST_F(HandshakeNoMatch, ServerNameMustMatch) {
    ASSERT_TRUE(conn.start().ok());
    run_until_phase(Phase::Failed);
    ASSERT_EQ(conn.phase, Phase::Failed);
    // The failure message names the configured server that the list lacks.
    EXPECT_EQ(conn.phase.message, "server 'quorvane' not in list");
}

TEST_F(Handshake, ManualPickWaitsForTheUser) {
    // With auto_enter off, the login stops at the server choice and waits for the user.
    conn.config.auto_enter = false;
    ASSERT_TRUE(conn.start().ok());
    auto events = run_until_phase(Phase::LoginWaitServerPick);
    ASSERT_EQ(conn.phase, Phase::LoginWaitServerPick);
    // Two servers are listed in this run.
    EXPECT_EQ(statuses(events).back(), "login: 2 server(s) \u2014 choose one");
    // Each listed server's address is kept under its id; id 7 maps to the scripted world server.
    EXPECT_EQ(conn.server_addrs.at(7), servers.world_address());
}

// ---- single messages, no session -----------------------------------------------------------

class Dispatch : public ::testing::Test {
protected:
    // The connection is put straight into InWorld with a default Config and never started.
    // Messages go through on_packet with no session, so anything that must send a reply cannot.
    Dispatch() : conn(Config{}, clock) { conn.phase = Phase::InWorld; }
    std::vector<Event> feed(std::uint16_t opcode, Bytes payload) {
        // on_packet collects events in inbox; exchange empties it, so each feed returns only the
        // events of its own message.
        conn.on_packet({opcode, std::move(payload)});
        return std::exchange(conn.inbox, {});
    }
    static Bytes le(std::initializer_list<std::uint32_t> words) {
        // Each word is written with ByteWriter::u32 in the order given, four bytes apiece.
        ByteWriter w;
        for (auto v : words) w.u32(v);
        return w.take();
    }
    ManualClock clock;
    Connection conn;
};

TEST_F(Dispatch, SizeRulesDecideWhatBecomesAnEvent) {
    struct Case {
        const char* what;
        std::uint16_t op;
        Bytes payload;
        const char* kind;
    };
    // A null kind means the message yields no event apart from status lines. Traced: hour bytes 0
    // and 25 and minute 60 are refused; trade cancel takes 8 bytes, not 9; an item goes only when
    // its word is 0xffff; a spellbook move needs a different slot below 400; coins need a nonzero
    // amount; damage needs 11 bytes; a gem ack needs its fourth word.
    const Case cases[] = {
        {"time of day", 0x1580, {1, 59, 0, 0, 0, 0, 0, 0}, "TimeOfDay"},
        {"hour byte 0", 0x1580, {0, 10, 0, 0, 0, 0, 0, 0}, nullptr},
        {"hour byte 25", 0x1580, {25, 10, 0, 0, 0, 0, 0, 0}, nullptr},
        {"minute 60", 0x1580, {5, 60, 0, 0, 0, 0, 0, 0}, nullptr},
        {"trade cancel", 0x2dc1, Bytes(8, 0), "TradeFinished"},
        {"trade cancel wrong size", 0x2dc1, Bytes(9, 0), nullptr},
        {"trade done", 0x6014, {}, "TradeFinished"},
        {"item deleted", 0x420f, le({22, 0xffff, 0}), "ItemRemoved"},
        {"item not removed", 0x420f, le({22, 5, 0}), nullptr},
        {"spellbook swap same slot", 0x2126, le({3, 3}), nullptr},
        {"spellbook swap", 0x2126, le({3, 399}), "SpellbookSwapped"},
        {"spellbook slot 400", 0x2126, le({3, 400}), nullptr},
        {"spell gem ack", 0x308e, le({3, 200, 1, 0}), "SpellGemAck"},
        {"spell gem ack without its action", 0x308e, le({3, 200}), nullptr},
        {"trade coins", 0x34c1, le({9, 3, 5}), "TradeCoins"},
        {"trade coins none", 0x34c1, le({9, 3, 0}), nullptr},
        {"discipline reuse 20", 0x53df, le({20, 1, 0}), nullptr},
        {"damage", 0x5c78, Bytes(11, 0), "Damage"},
        {"damage short", 0x5c78, Bytes(10, 0), nullptr},
        {"spell gem ack", 0x308e, le({2, 17, 1, 0}), "SpellGemAck"},
        {"spell gem ack 15 bytes", 0x308e, Bytes(15, 0), nullptr},
        {"spell gem ack 8 bytes", 0x308e, le({2, 17}), nullptr},
        {"own spawn", 0x7213, Bytes(385, 0), "NewSpawn"},
        {"forced zone short", 0x7834, {}, "ZoneRequestFromServer"},
        {"regain", 0x4b05, {}, "ChatLine"},
        {"motd blank", 0x024d, {' ', 0, 'x'}, nullptr},
        {"ignored", 0x28aa, {1, 2}, nullptr},
        {"late camp confirmation", 0x3cdc, {}, nullptr},
    };
    for (const auto& c : cases) {
        auto events = feed(c.op, c.payload);
        std::vector<std::string> k = kinds(events);
        if (c.kind)
            EXPECT_EQ(k, std::vector<std::string>{c.kind}) << c.what;
        else
            EXPECT_TRUE(k.empty()) << c.what;
    }
    // Refused, ignored and late messages still count as handled: none of them lands in the
    // unhandled set.
    EXPECT_TRUE(conn.unhandled_opcodes.empty());
}

TEST_F(Dispatch, DecodedFields) {
    // The hour byte runs one above the hour, so 24 decodes as 23. The next two bytes are read
    // little-endian, 0x34 then 0x12, giving 0x1234, and the last four give extra32 1.
    auto ev = feed(0x1580, {24, 30, 0x34, 0x12, 1, 0, 0, 0});
    auto* t = ev.at(0).get_if<Event::TimeOfDay>();
    EXPECT_EQ(t->hour, 23);
    EXPECT_EQ(t->minute, 30);
    EXPECT_EQ(t->extra16, 0x1234);
    EXPECT_EQ(t->extra32, 1u);

    // 400 bytes of ids. 0xffff and 0xffffffff both decode as 0 while 0x10000 is kept, so the first
    // entries read 1, 0, 0, 0x10000 and the rest are zero.
    Bytes ids = le({1, 0xffff, 0xffffffff, 0x10000});
    ids.resize(400, 0);
    ev = feed(0x7180, ids);
    auto* d = ev.at(0).get_if<Event::DisciplineList>();
    EXPECT_EQ(d->ids[0], 1u);
    EXPECT_EQ(d->ids[1], 0u);
    EXPECT_EQ(d->ids[2], 0u);
    EXPECT_EQ(d->ids[3], 0x10000u);

    // After zone 5 come the float bits of 1.0, 2.0 and 3.0. x reads 2.0 and y reads 1.0, so the
    // payload places y before x.
    ev = feed(0x7834, le({5, 0x3f800000, 0x40000000, 0x40400000}));
    auto* z = ev.back().get_if<Event::ZoneRequestFromServer>();
    EXPECT_EQ(z->zone_id, 5);
    EXPECT_EQ(z->x, 2.0f);
    EXPECT_EQ(z->y, 1.0f);
    EXPECT_EQ(statuses(ev).front(), "zone: server-forced zone -> 5");

    // word5 is the last word read as signed, so 0xffffffff becomes -1.
    ev = feed(0x65ca, le({1, 0x22, 7, 3, 4, 0xffffffff}));
    auto* c = ev.at(0).get_if<Event::ConsiderResult>();
    EXPECT_EQ(c->spawn_id, 0x22);
    EXPECT_EQ(c->standing, 8u);
    EXPECT_EQ(c->word5, -1);

    // The decoded mask is also kept in conn.expansions. A 5-byte payload of 0xff yields mask 0.
    EXPECT_EQ(feed(0x04ec, le({7})).at(0).get_if<Event::ExpansionMask>()->mask, 3u);
    EXPECT_EQ(conn.expansions, 3u);
    EXPECT_EQ(feed(0x04ec, Bytes(5, 0xff)).at(0).get_if<Event::ExpansionMask>()->mask, 0u);

    conn.phase = Phase::ZoneAwaitNewZone;  // spawns before the world: still logged in elsewhere
    EXPECT_EQ(kinds(feed(0x2e78, {1, 2})), std::vector<std::string>{"SpawnList"});
    EXPECT_TRUE(conn.linkdead);
}

TEST_F(Dispatch, UnknownOpcodesWarnOncePerConnection) {
    test::LogCapture log("ov_client::connect");
    // Three identical unknown messages give a single warning line.
    for (int i = 0; i < 3; ++i) feed(0x7e01, {1});
    // 384 bytes is one short of the 385 accepted as NewSpawn above, so this counts as unhandled.
    feed(0x7213, Bytes(384, 0));  // the player's own spawn, too short to be one
    conn.phase = Phase::WorldCharSelect;
    feed(0x0b40, {});  // an in-world message in another phase
    // The set holds the repeated opcode only once.
    EXPECT_EQ(conn.unhandled_opcodes, (std::set<std::uint16_t>{0x7e01, 0x7213, 0x0b40}));
    auto lines = log.lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) {
                          return l.starts_with("warning: unhandled Vantrel application opcode 0x7e01 (1 B) in InWorld");
                      }),
        1);

    // After logout, an unknown message is not recorded at all.
    conn.phase = Phase::ZoneLoggedOut;
    feed(0x7e02, {});
    EXPECT_EQ(conn.unhandled_opcodes.count(0x7e02), 0u);
}

// A list the server sent that its decoder refuses whole gives no event and one warning naming
// the list and the reason.
TEST_F(Dispatch, EachRefusedListSaysWhyInOneLine) {
    // Floats are passed as their raw 32-bit pattern, so a NaN or a negative zero can go through
    // le().
    const auto f = [](float v) { return std::bit_cast<std::uint32_t>(v); };
    const auto member = [](ByteWriter& w, std::string_view name) {
        // One member is a terminated name, five big-endian words, 16 zero bytes, an empty string
        // and 4 more zeros.
        w.c_string(name).u32be(1).u32be(0).u32be(1).u32be(1).u32be(1).zeros(16).c_string("").zeros(4);
    };
    const auto guild = [&](std::vector<std::string> names, std::size_t extra = 0) {
        ByteWriter w;
        // The roster begins with its own name and a big-endian member count; extra adds zero bytes
        // after the last member.
        w.c_string("Wardens").u32be(static_cast<std::uint32_t>(names.size()));
        for (const std::string& n : names) member(w, n);
        return w.zeros(extra).take();
    };
    // A 248-byte pet buff list in which only the bytes below are set.
    Bytes buffs(248, 0);
    buffs[0] = 110;
    buffs[244] = 2;
    buffs[4] = 202;  // buff 0; buff 1 has no spell

    struct Case {
        const char* what;
        std::uint16_t op;
        Bytes payload;
        const char* line;
    };
    const Case cases[] = {
        {"tracking: id 0", 0x5d11, le({7, f(1.f), 0, f(2.f)}),
         "warning: tracking list refused: entry 1: spawn id 0 outside 1..65535"},
        {"tracking: NaN", 0x5d11, le({7, f(std::numeric_limits<float>::quiet_NaN())}),
         "warning: tracking list refused: entry 0: distance nan is not a finite distance"},
        {"tracking: repeat", 0x5d11, le({7, f(1.f), 7, f(2.f)}),
         "warning: tracking list refused: entry 1: spawn id 7 repeated"},
        {"tracking: length", 0x5d11, Bytes(9, 0),
         "warning: tracking list refused: 9 bytes, not a whole number of 8-byte entries"},
        {"guild: long name", 0x147d, guild({"Ann", std::string(64, 'b')}),
         "warning: guild roster refused: member 1: name of 64 bytes, more than 63"},
        {"guild: repeat", 0x147d, guild({"Ann", "aNN"}),
         "warning: guild roster refused: member 1: the name of an earlier member"},
        {"guild: trailing", 0x147d, guild({"Ann"}, 3),
         "warning: guild roster refused: 3 more bytes after the last member"},
        {"pet buffs", 0x4e31, buffs, "warning: pet buff list refused: buff 1: no spell (0)"},
    };
    // Each case gets its own log capture, so its lines are exactly those that message produced.
    for (const Case& c : cases) {
        test::LogCapture log("ov_client::connect");
        EXPECT_TRUE(feed(c.op, c.payload).empty()) << c.what;
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line}) << c.what;
    }
    // The same lists well formed are taken.
    EXPECT_EQ(kinds(feed(0x5d11, le({7, f(1.f), 8, f(-0.f)}))), std::vector<std::string>{"TrackingList"});
    EXPECT_EQ(kinds(feed(0x147d, guild({"Ann", "Bob"}))), std::vector<std::string>{"GuildRoster"});

    // A refused character list also ends the connection, as it always did.
    conn.phase = Phase::WorldWaitCharInfo;
    // Names sit at 1024 + 64 × slot. "ann" in slot 1 differs from slot 0's "Ann" only in case and
    // is still refused as a repeat.
    Bytes chars(1704, 0);
    std::memcpy(&chars[1024], "Ann", 3);
    std::memcpy(&chars[1024 + 64], "ann", 3);
    test::LogCapture log("ov_client::connect");
    feed(0x4513, chars);
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    // The list's warning comes first; more lines may follow as the connection fails.
    EXPECT_EQ(lines[0], "warning: character list refused: slot 1: the name of slot 0");
    EXPECT_EQ(conn.phase, Phase::Failed);
}

Bytes character_list(std::initializer_list<const char*> names) {
    // 1704 zero bytes with each name at 1024 + 64 × its position, so an empty list is all zeros.
    Bytes b(1704, 0);
    std::size_t i = 0;
    for (const char* n : names) std::memcpy(b.data() + 1024 + 64 * i++, n, std::strlen(n));
    return b;
}

TEST_F(Dispatch, CharacterListResolvesPendingRequests) {
    conn.config.auto_enter = true;
    conn.phase = Phase::WorldCharSelect;
    // The listed "Bob" resolves a pending creation of "BOB", so this name match ignores case.
    conn.pending_create = PendingCreate{"BOB", std::nullopt};
    conn.create_sent_at = clock.now();
    auto ev = feed(0x4513, character_list({"Bob", "Carla"}));
    EXPECT_EQ(kinds(ev), (std::vector<std::string>{"CharacterNames", "CharacterRoster"}));
    EXPECT_EQ(statuses(ev), (std::vector<std::string>{"world: 2 character(s) \u2014 select one",
                                                      "Server confirmed creation of 'BOB'."}));
    EXPECT_EQ(conn.phase, Phase::WorldCharSelect);  // no automatic entry after a creation
    // Once confirmed, the pending creation and its send time are both cleared.
    EXPECT_FALSE(conn.pending_create || conn.create_sent_at);
    EXPECT_EQ(conn.roster, (std::vector<std::string>{"Bob", "Carla"}));

    // A deletion counts as confirmed unless the name as written is still listed: "carla" is not
    // among "Bob" and "Carla" as spelt, while "Carla" is.
    conn.pending_delete = PendingDelete{"carla", clock.now()};
    EXPECT_EQ(statuses(feed(0x4513, character_list({"Bob", "Carla"}))).back(), "Server confirmed deletion of 'carla'.");
    conn.pending_delete = PendingDelete{"Carla", clock.now()};
    EXPECT_EQ(statuses(feed(0x4513, character_list({"Bob", "Carla"}))).back(),
              "Server still lists 'Carla'; deletion was not confirmed.");
    // A creation whose name the list lacks is reported as not confirmed.
    conn.pending_create = PendingCreate{"Dora", Bytes(80, 0)};
    EXPECT_EQ(statuses(feed(0x4513, character_list({}))).back(),
              "Server does not list 'Dora'; creation was not confirmed.");

    // An empty list is still reported as both events; a malformed one fails the connection.
    EXPECT_EQ(kinds(feed(0x4513, character_list({}))), (std::vector<std::string>{"CharacterNames", "CharacterRoster"}));
    // Ten bytes are too few for a list; the connection fails with the reconnect message.
    feed(0x4513, Bytes(10, 0));
    EXPECT_EQ(conn.phase.message, "[E-W3] Malformed Vantrel character list. Reconnect before selecting a character.");
}

TEST_F(Dispatch, NameCheckReplies) {
    conn.phase = Phase::WorldCharSelect;
    // The creation is pending with its request bytes still held. A 0 reply refuses the name and
    // drops the pending creation.
    conn.pending_create = PendingCreate{"Dora", Bytes(80, 1)};
    EXPECT_EQ(statuses(feed(0x3ea6, {0})),
              std::vector<std::string>{"Cannot create 'Dora': name unavailable or invalid. Try again."});
    EXPECT_FALSE(conn.pending_create);

    // Here the request was already sent: no bytes are held and the send time is set. A 0 reply
    // then blames the character's choices and clears the send time.
    conn.pending_create = PendingCreate{"Dora", std::nullopt};
    conn.create_sent_at = clock.now();
    EXPECT_EQ(statuses(feed(0x3ea6, {0})),
              std::vector<std::string>{
                  "Cannot create 'Dora': server rejected race, class, deity, city or starting stats. Try again."});
    EXPECT_FALSE(conn.create_sent_at);

    conn.pending_create = PendingCreate{"Dora", Bytes(80, 1)};
    // A 1 reply accepts the name. The held request is consumed and the send time set, and the
    // creation stays pending until the list confirms it.
    EXPECT_EQ(statuses(feed(0x3ea6, {1})), std::vector<std::string>{"world: creating 'Dora'\u2026"});
    ASSERT_TRUE(conn.pending_create);
    EXPECT_FALSE(conn.pending_create->request);
    EXPECT_TRUE(conn.create_sent_at);
    EXPECT_TRUE(feed(0x3ea6, {2}).empty());  // not 0 or 1
}

TEST_F(Dispatch, ZoneChangeResults) {
    // 88 bytes, with byte 64 set to 9 and the success byte at 84 set to 1.
    Bytes ok(88, 0);
    ok[64] = 9;
    ok[84] = 1;
    conn.phase = Phase::ZoneAwaitNewZone;
    EXPECT_TRUE(feed(0x5dd8, ok).empty());  // not in the world: only logged
    conn.phase = Phase::InWorld;
    auto ev = feed(0x5dd8, ok);
    EXPECT_EQ(kinds(ev), std::vector<std::string>{"ZoneChangeApproved"});
    EXPECT_EQ(statuses(ev), std::vector<std::string>{"zone: change approved \u2014 loading new zone"});
    EXPECT_TRUE(feed(0x5dd8, ok).empty());  // a second approval
    // The approval flag is reset by hand, so the denials below are handled as fresh replies.
    conn.zone_change_approved = false;

    Bytes denied = ok;
    denied[84] = 2;
    EXPECT_EQ(statuses(feed(0x5dd8, denied)), std::vector<std::string>{"zone: change denied (success=2)"});
    // An 87-byte reply stops one short of the success byte and reads as success 0, even with every
    // byte set.
    EXPECT_EQ(statuses(feed(0x5dd8, Bytes(87, 1))), std::vector<std::string>{"zone: change denied (success=0)"});

    // With a return to bind outstanding, a denial fails the connection and clears the request
    // time.
    conn.bind_requested_at = clock.now();
    feed(0x5dd8, denied);
    EXPECT_EQ(conn.phase.message, "[E-ZB] Server rejected return to bind (success=2).");
    EXPECT_FALSE(conn.bind_requested_at);
}

TEST_F(Dispatch, ReturnToBindAndTargetEchoNeedASession) {
    // Without a session the acknowledgement cannot go out: the connection fails.
    ByteWriter bind;
    // The bind message: two 16-bit values, four floats and a zone name.
    bind.u16(3).u16(0).f32(1).f32(2).f32(3).f32(0).c_string("home");
    feed(0x385e, bind.take());
    EXPECT_EQ(conn.phase.message, "[E-ZB] Could not acknowledge return to bind.");

    conn.phase = Phase::InWorld;
    conn.pending_target = 0x0102;
    // An echo of another id leaves the pending target in place. The matching echo clears it even
    // though the reply could not be sent.
    EXPECT_TRUE(feed(0x1477, le({0x0103})).empty());  // another id
    EXPECT_TRUE(conn.pending_target);
    EXPECT_TRUE(feed(0x1477, le({0x0102})).empty());  // the echo could not be sent
    EXPECT_FALSE(conn.pending_target);
}

TEST(ZoneMessages, ZoneServerInfo) {
    // The host fills the first 128 bytes, and the port is the two bytes after, read little-endian:
    // 0x58 then 0x1b gives 0x1b58 = 7000.
    Bytes info(130, 0);
    std::memcpy(info.data(), "zone.host", 9);
    info[128] = 0x58;
    info[129] = 0x1b;
    auto z = parse_zone_server_info(info);
    EXPECT_EQ(z.host, "zone.host");
    EXPECT_EQ(z.port, 7000);
    // At 129 bytes the port field is incomplete and reads 0.
    info.resize(129);
    EXPECT_EQ(parse_zone_server_info(info).port, 0);
    // A host with no terminator is cut at its 128-byte field.
    EXPECT_EQ(parse_zone_server_info(Bytes(200, 'a')).host, std::string(128, 'a'));
}

TEST(ZoneMessages, ZoneNamesAreCheckedBeforeTheyReachAPath) {
    // Builds a payload with the short name at offset 64, at most 32 bytes, and the long name from
    // offset 96, each written only as far as size allows.
    auto names = [](std::string_view short_name, std::string_view long_name, std::size_t size = 400) {
        Bytes b(size, 0);
        std::memcpy(b.data() + 64, short_name.data(), std::min<std::size_t>(short_name.size(), 32));
        if (size > 96) std::memcpy(b.data() + 96, long_name.data(), std::min<std::size_t>(long_name.size(), size - 96));
        return parse_zone_names(b);
    };
    struct Case {
        std::string raw_short;
        std::string want;
    };
    // Names of letters, digits and underscores pass. Each refused name holds a dot, space, slash,
    // control byte or non-ASCII byte, and refusal gives an empty name rather than a cleaned one. A
    // full 32-byte name needs no terminator.
    const Case cases[] = {
        {"meadow", "meadow"},
        {"Meadow_2", "Meadow_2"},
        {"../etc", ""},
        {"a b", ""},
        {"a/b", ""},
        {"x\x01y", ""},
        {"caf\xc3\xa9", ""},
        {std::string(32, 'z'), std::string(32, 'z')},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(names(c.raw_short, "Long").short_name, c.want) << c.raw_short;
    // The long name loses its surrounding spaces.
    EXPECT_EQ(names("meadow", "  The Meadow  ").long_name, "The Meadow");
    // At 70 bytes the short field is cut after six bytes, and "meadow" still fits whole.
    EXPECT_EQ(names("meadow", "", 70).short_name, "meadow");  // field cut by the payload's end
    // 50 bytes end before the short field, giving an empty name.
    EXPECT_EQ(names("", "", 50).short_name, "");

    ManualClock clock;
    Connection conn(Config{}, clock);
    conn.phase = Phase::ZoneAwaitNewZone;
    // A 636-byte message with ".." at offset 64 and "../../x" at offset 604; both fail the name
    // check.
    Bytes msg(636, 0);
    std::memcpy(msg.data() + 64, "..", 2);
    std::memcpy(msg.data() + 604, "../../x", 7);
    conn.on_packet({0x0920, msg});
    // The event is still emitted and the phase still advances, only without a short name.
    ASSERT_EQ(kinds(conn.inbox), std::vector<std::string>{"ZoneEnvironment"});  // no usable names at all
    EXPECT_FALSE(conn.inbox.at(0).get_if<Event::ZoneEnvironment>()->short_name);
    EXPECT_EQ(conn.phase, Phase::ZoneAwaitExpZonein);
}

}  // namespace
}  // namespace ov::connect
