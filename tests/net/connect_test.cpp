// The connection against scripted loopback servers, with a manual clock. Server messages go
// through the connection's dispatch seam, which these tests replace with a recorder.
#include "net/connect.hpp"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "common/clock.hpp"
#include "connection_events.hpp"
#include "net/login.hpp"
#include "support/loopback_peer.hpp"

namespace ov::connect {
namespace {

using namespace std::chrono_literals;
using test::LoopbackPeer;
using test_support::statuses;

// Copies every character, so a NUL embedded in `s` is kept.
Bytes text_bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

/// The application packets the connection's session sent to the peer so far, sequenced or not.
std::vector<net::AppPacket> sent_apps(LoopbackPeer& peer, Connection& conn) {
    std::vector<net::AppPacket> out;
    // Datagrams that carry no application packet, such as acknowledgements, are skipped.
    for (const auto& d : peer.collect(*conn.session))
        if (d.app) out.push_back(*d.app);
    return out;
}

/// Whether a session that is gone sent the peer its disconnect datagram.
bool saw_disconnect(LoopbackPeer& peer) {
    // Drains the peer's queue and stops at the first datagram with op 0x05, so a later call does
    // not see that datagram again.
    while (auto d = peer.receive())
        if (d->op == 0x05) return true;
    return false;
}

class ConnectionTest : public ::testing::Test {
protected:
    // conn is declared after clock and the three peers, so both already exist when its initializer
    // calls make_config and reads login.address(). Every dispatched server packet is recorded in
    // `dispatched` instead of being handled.
    ConnectionTest() : conn(make_config(), clock) {
        conn.packet_handler = [this](Connection&, net::AppPacket p) { dispatched.push_back(std::move(p)); };
    }

    Config make_config() {
        Config c;
        c.login_endpoint = login.address();
        c.account = "alice";
        c.password = "hunter2";
        c.character = "Bob";
        return c;
    }

    /// One frame, after waiting until the session has something to read.
    std::vector<Event> step_when_readable() {
        // With no session there is nothing to poll. Otherwise this waits up to two seconds for the
        // socket, so the step runs after the loopback datagram has arrived rather than racing it.
        if (conn.session) {
            pollfd p{conn.session->native_handle(), POLLIN, 0};
            ::poll(&p, 1, 2000);
        }
        return conn.step();
    }

    /// Starts the connection and brings the login session up (phase LoginWaitChat).
    std::vector<Event> open() {
        // start only begins the login session, so the peer must accept before the first step can
        // bring the session up and send the first request.
        auto started = conn.start();
        EXPECT_TRUE(started.ok());
        EXPECT_TRUE(login.accept());
        auto events = step_when_readable();
        EXPECT_EQ(conn.phase, Phase::LoginWaitChat);
        EXPECT_EQ(login.expect_app(), (net::AppPacket{op::kSessionReady, Bytes(12, 0)}));
        return events;
    }

    /// Moves the open connection to `peer` in `phase` and brings that session up.
    std::vector<Event> move_to(LoopbackPeer& peer, Phase::Kind phase) {
        // switch_to opens the session to the new peer. accept completes its side, and the
        // following step brings the session up and sends the handshake request for `phase`.
        conn.switch_to(peer.address(), phase);
        EXPECT_TRUE(peer.accept());
        return step_when_readable();
    }

    /// An open connection moved to a zone server and settled in `phase`.
    void in_zone(Phase::Kind phase) {
        // The zone entry request is consumed before the phase is forced, so each test starts from
        // its chosen zone phase with nothing queued on the peer.
        open();
        move_to(zone, Phase::ZoneConnecting);
        zone.expect_app();
        conn.phase = phase;
    }

    ManualClock clock;
    LoopbackPeer login, world, zone;
    Connection conn;
    std::vector<net::AppPacket> dispatched;
};

TEST(SessionId, FromTheWallClock) {
    using std::chrono::system_clock;
    auto at = [](std::int64_t secs, std::int64_t nanos) {
        return system_clock::time_point(std::chrono::duration_cast<system_clock::duration>(
            std::chrono::seconds(secs) + std::chrono::nanoseconds(nanos)));
    };
    EXPECT_EQ(session_id_at(at(0x12345678, 0)), 0x8ACF0246u);    // rotated left by 13
    EXPECT_EQ(session_id_at(at(0x1'00000001, 5)), 0x00002005u);  // seconds truncated to 32 bits
    EXPECT_EQ(session_id_at(at(-1, 0)), 0x1234ABCDu);
}

TEST_F(ConnectionTest, LoginSessionOpensAndSendsItsFirstRequest) {
    // Before start there is no session, so a step neither reports anything nor advances the
    // periodic counters.
    EXPECT_TRUE(conn.step().empty());  // no session: nothing at all
    EXPECT_EQ(conn.ack_ticks + conn.diag_ticks, 0u);

    ASSERT_TRUE(conn.start().ok());
    EXPECT_EQ(conn.phase, Phase::LoginConnecting);
    // accept returns the peer's view of the session request, so a failed handshake stops the test
    // here.
    auto request = login.accept();
    ASSERT_TRUE(request);
    auto events = step_when_readable();
    ASSERT_FALSE(events.empty());
    // The expansion mask event is emitted before the status lines of the same frame.
    EXPECT_TRUE(events.front().is<Event::ExpansionMask>());
    EXPECT_EQ(statuses(events), (std::vector<std::string>{"connecting to login " + login.address(),
                                                          "login: session up, waiting for greeting"}));
    EXPECT_EQ(conn.phase, Phase::LoginWaitChat);
    EXPECT_TRUE(conn.session_up);

    // The whole first datagram: sequenced packet 0 with the flag byte, opcode 0x0001, twelve
    // zero bytes and the trailer for the peer's key.
    auto first = login.receive();
    ASSERT_TRUE(first);
    Bytes expected{0x00, 0x09, 0xa5, 0x00, 0x00, 0x01, 0x00};
    expected.resize(expected.size() + 12, 0);
    // The two-byte CRC covers everything before it, uses the peer's key, and is appended high byte
    // first.
    const std::uint16_t crc = net::session_crc(login.framing().key, expected);
    expected.push_back(static_cast<std::uint8_t>(crc >> 8));
    expected.push_back(static_cast<std::uint8_t>(crc & 0xff));
    EXPECT_EQ(first->raw, expected);

    // Server messages reach the dispatch seam in order.
    login.send_app(0x0016, {});
    login.send_app(0x0017, Bytes{1, 2, 3});
    // Up to ten frames, because the two packets may arrive in separate datagrams.
    for (int i = 0; i < 10 && dispatched.size() < 2; ++i) step_when_readable();
    EXPECT_EQ(dispatched, (std::vector<net::AppPacket>{{0x0016, {}}, {0x0017, {1, 2, 3}}}));
}

TEST_F(ConnectionTest, ConnectErrorsAreReturnedOrFailTheConnection) {
    // A malformed endpoint makes start return an error and leaves the connection as it was: Idle,
    // with no session.
    conn.config.login_endpoint = "127.0.0.1:notaport";
    auto r = conn.start();
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(conn.phase, Phase::Idle);
    EXPECT_FALSE(conn.session);

    // switch_to returns nothing, so the same error instead fails the connection with a message
    // naming the endpoint.
    conn.switch_to("127.0.0.1:notaport", Phase::WorldConnecting);
    ASSERT_EQ(conn.phase, Phase::Failed);
    EXPECT_TRUE(conn.phase.message.starts_with("connect 127.0.0.1:notaport: ")) << conn.phase.message;
}

TEST_F(ConnectionTest, EachNewSessionSendsItsHandshakeRequest) {
    open();
    // The account id and key normally come from the login exchange; they are set here so the world
    // login request can be compared exactly.
    conn.account_id = 123456;
    conn.login_key = "abc";

    auto events = move_to(world, Phase::WorldConnecting);
    EXPECT_EQ(world.expect_app(),
              (net::AppPacket{op::kWorldLogin, login::build_send_login_info_with_zoning(123456, "abc", false)}));
    EXPECT_EQ(conn.phase, Phase::WorldWaitCharInfo);
    EXPECT_EQ(statuses(events).back(), "world: sent login info");
    // server_addr follows whichever peer the connection moved to last.
    EXPECT_EQ(conn.server_addr, world.address());
    // Leaving the login server told it so.
    EXPECT_TRUE(saw_disconnect(login));

    LoopbackPeer world2;
    // With zoning set, byte 188 of the world login is 1 and the connection waits to resume rather
    // than for the character list.
    conn.zoning = true;
    events = move_to(world2, Phase::WorldConnecting);
    auto zoning_login = world2.expect_app();
    ASSERT_TRUE(zoning_login);
    EXPECT_EQ(zoning_login->payload[188], 1);
    EXPECT_EQ(conn.phase, Phase::WorldWaitResume);
    EXPECT_EQ(statuses(events).back(), "world: sent zoning login info");

    events = move_to(zone, Phase::ZoneConnecting);
    // Zone entry is 68 bytes with the character name starting at offset 4.
    Bytes entry(68, 0);
    std::copy_n("Bob", 3, entry.begin() + 4);
    EXPECT_EQ(zone.expect_app(), (net::AppPacket{op::kZoneEntry, entry}));
    EXPECT_EQ(conn.phase, Phase::ZoneAwaitProfile);
    EXPECT_EQ(statuses(events).back(), "zone: sent zone entry as 'Bob'");

    LoopbackPeer zone2;
    // A name made only of whitespace counts as missing, so zone entry fails with the internal E-Z5
    // text.
    conn.config.character = " \t";
    events = move_to(zone2, Phase::ZoneConnecting);
    EXPECT_EQ(statuses(events).back(),
              "FAILED: E-Z5 no character name for zone entry (internal: entered-world name was not propagated to "
              "ZoneEntry)");
}

TEST_F(ConnectionTest, ServerPickAndCharacterRequests) {
    open();
    // server_addrs maps a server id to its bare address.
    conn.server_addrs = {{7, "10.1.2.3"}};
    conn.select_server(7);  // wrong phase: ignored
    EXPECT_EQ(conn.phase, Phase::LoginWaitChat);

    conn.phase = Phase::LoginWaitServerPick;
    conn.select_server(7);
    // Port 9000 is added to the bare address before it is stored.
    EXPECT_EQ(conn.world_addr, "10.1.2.3:9000");
    EXPECT_EQ(conn.phase, Phase::LoginWaitPlay);
    EXPECT_EQ(login.expect_app(), (net::AppPacket{op::kPlayRequest, login::build_play_request(5, 7)}));
    // select_server queued this status, and the next step delivers it.
    EXPECT_EQ(statuses(conn.step()), std::vector<std::string>{"login: connecting to world\u2026"});

    conn.phase = Phase::WorldCharSelect;
    conn.roster = {"Bob", "Carla"};
    // While a deletion is pending, entering, deleting and leaving are all refused.
    conn.pending_delete = PendingDelete{"Carla", clock.now()};
    conn.enter_character("Bob");  // a deletion is pending: ignored
    EXPECT_FALSE(conn.delete_character("Bob"));
    EXPECT_FALSE(conn.leave_frontend_selection());
    EXPECT_EQ(conn.phase, Phase::WorldCharSelect);
    conn.pending_delete.reset();

    EXPECT_FALSE(conn.delete_character("bob"));  // the roster is matched byte for byte
    // The refused attempts sent nothing, sequenced or not.
    EXPECT_TRUE(sent_apps(login, conn).empty());
    EXPECT_TRUE(conn.delete_character("Bob"));
    // The delete body is the name followed by its NUL.
    EXPECT_EQ(login.expect_app(), (net::AppPacket{op::kDeleteCharacter, text_bytes(std::string("Bob\0", 4))}));
    ASSERT_TRUE(conn.pending_delete);
    EXPECT_EQ(conn.pending_delete->name, "Bob");
    conn.pending_delete.reset();

    // enter_character does not shorten a 70-byte name: it is kept whole in config.character and
    // handed to build_enter_world as is.
    conn.enter_character(std::string(70, 'z'));
    EXPECT_EQ(login.expect_app(),
              (net::AppPacket{op::kEnterWorld, login::build_enter_world(std::string(70, 'z'), false, false)}));
    EXPECT_EQ(conn.config.character, std::string(70, 'z'));
    EXPECT_EQ(conn.phase, Phase::WorldWaitZoneInfo);

    conn.phase = Phase::WorldCharSelect;
    conn.step();
    // Leaving selection closes the session and clears the roster, server list, world address and
    // inbox, so a later step has nothing to report.
    EXPECT_TRUE(conn.leave_frontend_selection());
    EXPECT_EQ(conn.phase, Phase::Idle);
    EXPECT_FALSE(conn.session);
    EXPECT_TRUE(conn.roster.empty() && conn.server_addrs.empty() && conn.world_addr.empty() && conn.inbox.empty());
    EXPECT_TRUE(conn.step().empty());
}

TEST_F(ConnectionTest, CharacterCreationChecksThenAsksForTheName) {
    open();
    conn.phase = Phase::WorldCharSelect;
    // This step empties the queued statuses, so each refusal below yields exactly one.
    conn.step();
    const std::array<std::uint32_t, 7> stats{75, 80, 85, 90, 95, 100, 105};
    struct Refusal {
        const char* what;
        std::uint32_t race, class_id;
        const char* name;
        std::vector<std::string> roster;
        const char* text;
    };
    const std::string era = "That race or class is not available in Quorvane's active era.";
    // Each refusal comes before anything is sent. The cases are race 13, race 128 without the
    // expansion, classes 0 and 15, a name under four letters, a roster of eight, and a clash with
    // the roster that ignores case.
    const Refusal refusals[] = {
        {"race 13", 13, 1, "Bobby", {}, era.c_str()},
        {"race 128 without the expansion", 128, 1, "Bobby", {}, era.c_str()},
        {"class 0", 1, 0, "Bobby", {}, era.c_str()},
        {"class 15", 1, 15, "Bobby", {}, era.c_str()},
        {"short name", 1, 1, "Bob", {}, "Use a name of 4-15 letters."},
        {"full roster",
         1,
         1,
         "Bobby",
         {"Aaaa", "Bbbb", "Cccc", "Dddd", "Eeee", "Ffff", "Gggg", "Hhhh"},
         "All character slots are occupied. Select an existing character."},
        {"name taken", 1, 1, "BOBBY", {"bobby"}, "That character is already on your roster. Choose another name."},
    };
    for (const Refusal& r : refusals) {
        conn.roster = r.roster;
        // The same call every time; only name, race, class and roster vary, so each status comes
        // from the one rule the row breaks.
        conn.create_character_with_face(r.name, r.race, r.class_id, 0, 201, 3, stats, 2);
        EXPECT_EQ(statuses(conn.step()), std::vector<std::string>{r.text}) << r.what;
        EXPECT_FALSE(conn.pending_create) << r.what;
    }
    EXPECT_TRUE(sent_apps(login, conn).empty());

    conn.roster = {"Carla"};
    // Setting expansions to 1 is what makes race 128 acceptable below.
    conn.expansions = 1;
    conn.config.auto_enter = true;
    // The name is recased to one capital and lowercase letters before the check, so "bOBBY"
    // becomes "Bobby".
    conn.create_character_with_face("bOBBY", 128, 14, 1, 201, 3, stats, 2);
    EXPECT_EQ(statuses(conn.step()), std::vector<std::string>{"world: checking name 'Bobby'\u2026"});
    // The name check is 72 bytes: the name in a 64-byte field, race at 64 and class at 68.
    Bytes check(72, 0);
    std::copy_n("Bobby", 5, check.begin());
    check[64] = 128;
    check[68] = 14;
    EXPECT_EQ(login.expect_app(), (net::AppPacket{op::kNameCheck, check}));
    // Starting a creation turns auto_enter off and records when it was sent, which the creation
    // time-out below relies on.
    EXPECT_FALSE(conn.config.auto_enter);
    EXPECT_TRUE(conn.create_sent_at);
    ASSERT_TRUE(conn.pending_create && conn.pending_create->request);
    EXPECT_EQ(conn.pending_create->name, "Bobby");
    // The stored creation request is built with ByteWriter here to the same word order, so any
    // change in its layout fails this comparison.
    ByteWriter request;
    request.u32(14).u32(0).u32(0).u32(0).u32(1).u32(128).u32(3).u32(0).u32(201);
    for (auto s : stats) request.u32(s);
    request.u32(2).u32(0).u32(0).u32(0);
    EXPECT_EQ(*conn.pending_create->request, request.data());

    // One creation at a time.
    conn.create_character_with_face("Other", 1, 1, 0, 201, 3, stats, 0);
    // The second request is dropped without a status while the first is pending.
    EXPECT_TRUE(statuses(conn.step()).empty());
}

TEST_F(ConnectionTest, InWorldRequestsAndTheirRefusals) {
    in_zone(Phase::InWorld);
    // A 70-byte name shows, in the zone request below, that the name field is cut to 63 bytes.
    conn.config.character = std::string(70, 'n');

    // Refused before the world, while a return to bind awaits approval, and (camp and logout)
    // during an approved zone change.
    struct Block {
        const char* what;
        Phase::Kind phase;
        bool bind;
        bool zone_change;
    };
    for (const Block& b :
         {Block{"not in world", Phase::ZoneAwaitNewZone, false, false},
          Block{"bind pending", Phase::InWorld, true, false}, Block{"zone change", Phase::InWorld, false, true}}) {
        conn.phase = b.phase;
        // Only the condition under test is set in each pass, so one refusal cannot hide behind
        // another.
        conn.bind_requested_at = b.bind ? std::optional(clock.now()) : std::nullopt;
        conn.zone_change_approved = b.zone_change;
        EXPECT_FALSE(conn.begin_camp(1)) << b.what;
        EXPECT_FALSE(conn.logout()) << b.what;
        // During an approved zone change only camp and logout are refused, so the other requests
        // are checked just in the first two cases.
        if (!b.zone_change) {
            EXPECT_FALSE(conn.jump()) << b.what;
            EXPECT_FALSE(conn.select_target(5, true)) << b.what;
            EXPECT_FALSE(conn.send_local_transport_history(Bytes(51, 0))) << b.what;
        }
    }
    conn.phase = Phase::ZoneAwaitNewZone;
    // request_zone is refused outside InWorld, and the zone peer received nothing from any refused
    // request.
    EXPECT_FALSE(conn.request_zone(1, 0, 0, 0));
    EXPECT_TRUE(sent_apps(zone, conn).empty());

    conn.phase = Phase::InWorld;
    conn.bind_requested_at.reset();
    conn.zone_change_approved = false;

    EXPECT_TRUE(conn.begin_camp(3));
    // Camp sends its argument as one little-endian 32-bit word.
    EXPECT_EQ(zone.expect_app(), (net::AppPacket{op::kCamp, Bytes{3, 0, 0, 0}}));
    EXPECT_TRUE(conn.jump());
    EXPECT_EQ(zone.expect_app(), (net::AppPacket{op::kJump, {}}));

    EXPECT_TRUE(conn.request_zone(0x0102, 1.0f, 2.0f, 3.0f));
    ByteWriter zreq;
    // The request holds the name cut to 63 bytes plus a NUL, the zone id, a zero half-word, then y
    // before x, then z and eight zero bytes.
    zreq.fixed_string(std::string(63, 'n'), 64).u16(0x0102).u16(0).f32(2.0f).f32(1.0f).f32(3.0f).zeros(8);
    // Read as a raw datagram so its opcode, not just its application packet, can be checked.
    auto raw = zone.receive();
    ASSERT_TRUE(raw && raw->app);
    EXPECT_EQ(raw->op, 0);  // unsequenced
    EXPECT_EQ(*raw->app, (net::AppPacket{op::kZoneChange, zreq.data()}));

    EXPECT_TRUE(conn.select_target(0, true));  // id 0: the plain message, confirmed at once
    EXPECT_EQ(sent_apps(zone, conn), (std::vector<net::AppPacket>{{op::kTarget, Bytes(4, 0)}}));
    // The confirmation for id 0 arrives as an event on the next step.
    auto events = conn.step();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(events[0].is<Event::TargetConfirmed>());
    EXPECT_EQ(events[0].get_if<Event::TargetConfirmed>()->target_id, 0);
    // A nonzero id sends kTargetConfirm and waits for the server: pending_target is set and no
    // event fires yet.
    EXPECT_TRUE(conn.select_target(0x1234, true));
    EXPECT_EQ(sent_apps(zone, conn), (std::vector<net::AppPacket>{{op::kTargetConfirm, Bytes{0x34, 0x12, 0, 0}}}));
    EXPECT_EQ(conn.pending_target, 0x1234);
    EXPECT_TRUE(conn.step().empty());

    Bytes history(51, 0);
    // The history must be exactly 51 bytes with 4, 2 and 3 at offsets 12, 29 and 46; a missing
    // marker or a 50-byte copy sends nothing.
    EXPECT_FALSE(conn.send_local_transport_history(history));  // markers missing
    history[12] = 4;
    history[29] = 2;
    history[46] = 3;
    EXPECT_FALSE(conn.send_local_transport_history(Bytes(history.begin(), history.end() - 1)));
    EXPECT_TRUE(conn.send_local_transport_history(history));
    EXPECT_EQ(zone.expect_app(), (net::AppPacket{op::kTransportHistory, history}));

    // Logout moves to ZoneLogoutPending and drops any target still awaiting confirmation.
    EXPECT_TRUE(conn.logout());
    EXPECT_EQ(zone.expect_app(), (net::AppPacket{op::kLogout, {}}));
    EXPECT_EQ(conn.phase, Phase::ZoneLogoutPending);
    EXPECT_FALSE(conn.pending_target);
}

TEST_F(ConnectionTest, ResumingThroughTheWorldServer) {
    in_zone(Phase::InWorld);
    EXPECT_FALSE(conn.rezone());                      // no approved zone change
    EXPECT_FALSE(conn.return_to_character_select());  // not after a camp

    conn.zone_change_approved = true;
    // rezone returns true even when it fails for lack of an account id and key; the failure shows
    // only in the phase.
    EXPECT_TRUE(conn.rezone());  // no authenticated world session
    EXPECT_EQ(conn.phase, Phase::failed("[E-W2Z] Cannot resume zoning: missing authenticated world session"));

    conn.phase = Phase::ZoneLoggedOut;
    // Returning after a camp without a world session returns false and also fails the phase.
    EXPECT_FALSE(conn.return_to_character_select());
    EXPECT_EQ(conn.phase,
              Phase::failed("[E-W2C] Camp was confirmed, but the world session is missing. Please reconnect."));

    conn.account_id = 9;
    conn.login_key = "key";
    conn.world_addr = "10.9.9.9:9000";
    conn.config.world_addr = world.address();  // the override wins
    conn.phase = Phase::InWorld;
    conn.zone_change_approved = true;
    // rezone clears linkdead and sets zoning, so the world login that follows asks to resume.
    conn.linkdead = true;
    conn.step();
    EXPECT_TRUE(conn.rezone());
    EXPECT_EQ(conn.phase, Phase::WorldConnecting);
    EXPECT_TRUE(conn.zoning);
    EXPECT_FALSE(conn.linkdead);
    EXPECT_EQ(statuses(conn.step()),
              (std::vector<std::string>{"connecting to " + world.address(),
                                        "zoning \u2014 resuming through world with the existing session"}));

    conn.phase = Phase::ZoneLoggedOut;
    conn.roster = {"Bob"};
    conn.config.auto_enter = true;
    // A stale status is queued on purpose; the step below reports only the two new lines, so the
    // move cleared the inbox.
    conn.status("dropped");
    LoopbackPeer world2;
    conn.config.world_addr = world2.address();
    // After a confirmed camp the connection goes to the overridden world address and clears
    // zoning, auto_enter and the roster.
    EXPECT_TRUE(conn.return_to_character_select());
    EXPECT_EQ(conn.phase, Phase::WorldConnecting);
    EXPECT_FALSE(conn.zoning || conn.config.auto_enter);
    EXPECT_TRUE(conn.roster.empty());
    EXPECT_EQ(statuses(conn.step()), (std::vector<std::string>{"connecting to " + world2.address(),
                                                               "camp: returning to character selection"}));
}

TEST_F(ConnectionTest, RejectedZoneAssetsDropTheSession) {
    in_zone(Phase::ZoneAwaitExpZonein);
    // A stale status again; afterwards the inbox holds only the failure line, so the rejection
    // replaced what was queued.
    conn.status("stale");
    // The failure text matches Progress::asset_failure. The session is closed, and the zone peer
    // is told with a disconnect.
    conn.reject_zone_assets("qeynos", "terrain missing");
    const std::string text =
        "Cannot display zone 'qeynos': terrain missing. Repair the client assets before retrying. The previous zone "
        "will not be used.";
    EXPECT_EQ(conn.phase, Phase::failed(text));
    EXPECT_FALSE(conn.session);
    EXPECT_FALSE(conn.session_up);
    EXPECT_EQ(statuses(conn.inbox), std::vector<std::string>{"FAILED: " + text});
    EXPECT_TRUE(saw_disconnect(zone));
}

TEST_F(ConnectionTest, TimeOutsUnderAManualClock) {
    // Each case arranges one pending condition at t0. It steps at t0 + 24.999 s expecting no
    // change, then at t0 + 25 s expecting failure, so the limit is 25 s.
    struct Case {
        const char* what;
        Phase::Kind phase;
        std::function<void(Connection&, Clock::time_point)> arrange;
        Clock::duration quiet, fails;  // still fine after `quiet`, failed after `fails`
        std::string text;
    };
    // The stall case has nothing to mark, so its arrange step lets the connection take t0 as the
    // time it saw the new phase.
    const Case cases[] = {
        {"creation", Phase::WorldCharSelect,
         [](Connection& c, auto t) {
             c.pending_create = PendingCreate{"Bobby", {}};
             c.create_sent_at = t;
         },
         24999ms, 25s,
         "[E-W3-C] Character creation was not confirmed. Reconnect to refresh the server's character list before "
         "trying again; do not resubmit automatically."},
        {"deletion", Phase::WorldCharSelect,
         [](Connection& c, auto t) {
             c.pending_delete = PendingDelete{"Bob", t};
         },
         24999ms, 25s,
         "[E-W3-D] Character deletion was not confirmed. Reconnect to refresh the server's character list before "
         "trying again."},
        {"camp", Phase::ZoneLogoutPending, [](Connection& c, auto t) { c.phase_since = t; }, 24999ms, 25s,
         "[E-ZL] The server has not confirmed camp. Character selection will not open until logout is confirmed. "
         "Reconnect to recover your saved character."},
        {"bind", Phase::InWorld, [](Connection& c, auto t) { c.bind_requested_at = t; }, 24999ms, 25s,
         "[E-ZB] Server did not approve return to bind. Reconnect to recover the server-saved character."},
        {"stall", Phase::ZoneAwaitNewZone, [](Connection& c, auto) { c.step(); }, 24999ms, 25s,
         "[E-Z3] The zone handshake stalled at "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackPeer peer;
        // A fresh connection per case, so no pending state leaks from one case to the next; the
        // shared clock only moves forward.
        Connection fresh(make_config(), clock);
        fresh.packet_handler = [](Connection&, net::AppPacket) {};
        // Goes straight to a zone session; the fixture's peers are not used here.
        fresh.switch_to(peer.address(), Phase::ZoneConnecting);
        ASSERT_TRUE(peer.accept());
        pollfd p{fresh.session->native_handle(), POLLIN, 0};
        ::poll(&p, 1, 2000);
        fresh.step();
        fresh.phase = c.phase;
        const auto t0 = clock.now();
        c.arrange(fresh, t0);
        clock.set(t0 + c.quiet);
        fresh.step();
        EXPECT_EQ(fresh.phase, c.phase);
        clock.set(t0 + c.fails);
        auto events = fresh.step();
        ASSERT_EQ(fresh.phase, Phase::Failed);
        EXPECT_TRUE(fresh.phase.message.starts_with(c.text)) << fresh.phase.message;
        EXPECT_EQ(statuses(events).back(), "FAILED: " + fresh.phase.message);
        // Failing clears every pending marker, so a later reconnect cannot act on a stale one.
        EXPECT_FALSE(fresh.pending_create || fresh.pending_delete || fresh.bind_requested_at);
    }
}

TEST_F(ConnectionTest, LoginServerThatNeverAnswersStalls) {
    ASSERT_TRUE(conn.start().ok());  // the peer never accepts
    // After 24 s the connection is still trying; one more second reaches 25 s and fails with the
    // login reach message.
    clock.advance(24s);
    conn.step();
    EXPECT_EQ(conn.phase, Phase::LoginConnecting);
    clock.advance(1s);
    conn.step();
    EXPECT_EQ(conn.phase,
              Phase::failed("[E-L1] Can't reach the login server at " + login.address() +
                            ". It may be offline, or UDP isn't getting through (firewall / port forward)."));
}

// A server close fails the connection with a phase-specific message. The exceptions are an
// approved zone change, a confirmed camp, and a camp confirmation arriving in the same frame as
// the close.
TEST_F(ConnectionTest, ServerCloseByPhase) {
    struct Case {
        const char* what;
        Phase::Kind phase;
        bool linkdead, zone_change, confirm_camp;
        std::string text;  // empty: no failure
    };
    const std::string ld =
        "-LD] The server closed the connection. Your character is most likely still logged in "
        "(linkdead) from a previous attempt \u2014 close the client, wait ~60 seconds, then try again.";
    // Rows that fail give a message prefix; an empty text marks a close that must not fail the
    // connection.
    const Case cases[] = {
        {"waiting for the profile", Phase::ZoneAwaitProfile, false, false, false, "[E-Z2" + ld},
        {"linkdead while loading", Phase::ZoneAwaitNewZone, true, false, false, "[E-Z3" + ld},
        {"loading", Phase::ZoneAwaitNewZone, false, false, false, "[E-Z3-DC] The server closed the connection at "},
        {"in world", Phase::InWorld, false, false, false, "[E-OK-DC] The server closed the connection at "},
        {"in world, zone change approved", Phase::InWorld, false, true, false, ""},
        {"camp pending", Phase::ZoneLogoutPending, false, false, false,
         "[E-ZL-DC] The server closed the connection at "},
        {"camp confirmed in the same frame", Phase::ZoneLogoutPending, false, false, true, ""},
        {"after the camp", Phase::ZoneLoggedOut, false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoopbackPeer peer;
        Connection fresh(make_config(), clock);
        std::vector<std::uint16_t> seen;
        fresh.packet_handler = [&](Connection&, net::AppPacket p) { seen.push_back(p.opcode); };
        fresh.switch_to(peer.address(), Phase::ZoneConnecting);
        ASSERT_TRUE(peer.accept());
        pollfd p{fresh.session->native_handle(), POLLIN, 0};
        ::poll(&p, 1, 2000);
        fresh.step();
        peer.expect_app();
        fresh.phase = c.phase;
        fresh.linkdead = c.linkdead;
        fresh.zone_change_approved = c.zone_change;

        if (c.confirm_camp) {
            // The confirmation and the close in one datagram, so they land in the same frame.
            const std::uint16_t seq = peer.next_seq();
            peer.set_next_seq(static_cast<std::uint16_t>(seq + 1));
            const Bytes confirmation{0x00, 0x09, static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq),
                                     0xdc, 0x3c};
            peer.send(peer.combined({confirmation, Bytes{0x00, 0x05, 0, 0, 0, 0}}));
        } else {
            peer.send(peer.disconnect());
        }
        ::poll(&p, 1, 2000);
        fresh.step();
        // Every case ends with the session closed; only the phase tells expected and unexpected
        // closes apart.
        ASSERT_EQ(fresh.session->link(), net::Link::Closed);
        if (c.text.empty()) {
            EXPECT_NE(fresh.phase, Phase::Failed) << fresh.phase.debug_name();
            if (c.confirm_camp) {
                // In the same-frame case, the confirmation is dispatched before the close is
                // handled, which is why that close is accepted.
                EXPECT_EQ(seen, std::vector<std::uint16_t>{op::kLogoutConfirmed});
            }
        } else {
            ASSERT_EQ(fresh.phase, Phase::Failed);
            EXPECT_TRUE(fresh.phase.message.starts_with(c.text)) << fresh.phase.message;
            // When the close fails the connection, nothing was dispatched.
            EXPECT_TRUE(seen.empty());
        }
    }
}

TEST_F(ConnectionTest, AcknowledgementRepeatedEveryTwentiethFrameWhileConnecting) {
    open();
    login.send_app(0x0016, {});
    step_when_readable();
    login.collect(*conn.session);  // the acknowledgement of the greeting
    auto acks = [&] {
        auto sent = login.collect(*conn.session);
        return std::count_if(sent.begin(), sent.end(), [](const auto& d) { return d.op == 0x15; });
    };
    const std::uint32_t before = conn.ack_ticks;
    while (conn.ack_ticks + 1 < (before / kAckEveryFrames + 1) * kAckEveryFrames) conn.step();
    EXPECT_EQ(acks(), 0);
    conn.step();
    EXPECT_EQ(acks(), 1);

    conn.phase = Phase::InWorld;  // settled: no repeats
    for (std::uint32_t i = 0; i < kAckEveryFrames; ++i) conn.step();
    EXPECT_EQ(acks(), 0);
}

TEST_F(ConnectionTest, ProgressAndPeriodicDiagnostics) {
    // Before start there is no session, so there is no diagnostic.
    EXPECT_FALSE(conn.progress().diagnostic);
    open();
    clock.advance(1500ms);
    Progress p = conn.progress();
    EXPECT_EQ(p.code, "L2");
    // Seconds are measured on the manual clock from when the phase began.
    EXPECT_FLOAT_EQ(p.seconds, 1.5f);
    ASSERT_TRUE(p.diagnostic);
    EXPECT_TRUE(p.diagnostic->starts_with("L2 " + login.address() +
                                          " rx1/0KB seq0 buf0 ack0 \u00b7 frag0 sng0 cmb0 ka0 undec0 mx17"))
        << *p.diagnostic;

    // The diagnostic status every 120th frame while connecting.
    std::vector<std::string> lines;
    // 240 frames give two diagnostic statuses, one every 120 frames while the connection is not
    // yet settled.
    for (int i = 0; i < 240; ++i)
        for (auto& s : statuses(conn.step()))
            if (s.starts_with("net: ")) lines.push_back(s);
    ASSERT_EQ(lines.size(), 2u);
    // Two datagrams so far: the session response and the acknowledgement of 0x0001.
    EXPECT_EQ(lines[0], "net: LoginWaitChat \u2014 rx 2 dg/24B seq 0 buf 0 ackTx 0");

    // fail reports zero seconds, keeps the diagnostic, and starts it with the ERR code.
    conn.fail("x");
    p = conn.progress();
    EXPECT_TRUE(p.failed);
    EXPECT_EQ(p.failure, "x");
    EXPECT_EQ(p.seconds, 0.0f);
    ASSERT_TRUE(p.diagnostic);
    EXPECT_TRUE(p.diagnostic->starts_with("ERR "));
}

}  // namespace
}  // namespace ov::connect
