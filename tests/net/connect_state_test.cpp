/*
 * Tests the connection-state helpers that need no socket. These are the Phase kinds with their
 * codes, labels and stages, the Progress snapshot, the diagnostic line, the stall message per
 * phase, port defaulting for endpoints, and Config read from an environment. Every table row is
 * checked against the helper under test, and the failure output carries the row's name or input so
 * a failing row names itself.
 */
#include "net/connect_state.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/environment.hpp"

namespace ov {
namespace {

using connect::Phase;

TEST(Phase, CodesLabelsStagesAndNames) {
    struct Row {
        Phase::Kind kind;
        const char* name;
        const char* code;
        const char* label;
        int stage;
    };
    // Rows follow enum order, and the loop checks that each row's index equals its Kind's value,
    // so a kind added mid-enum breaks this table. ZoneLogoutPending and ZoneLoggedOut share code
    // ZL, while Idle and Failed both report stage 0.
    const Row rows[] = {
        {Phase::Idle, "Idle", "", "Idle", 0},
        {Phase::LoginConnecting, "LoginConnecting", "L1", "Connecting to login server", 1},
        {Phase::LoginWaitChat, "LoginWaitChat", "L2", "Login server handshake", 2},
        {Phase::LoginWaitAccepted, "LoginWaitAccepted", "L3", "Authenticating account", 2},
        {Phase::LoginWaitServerList, "LoginWaitServerList", "L4", "Requesting server list", 3},
        {Phase::LoginWaitServerPick, "LoginWaitServerPick", "L5", "Choose a server", 3},
        {Phase::LoginWaitPlay, "LoginWaitPlay", "L6", "Joining server", 3},
        {Phase::WorldConnecting, "WorldConnecting", "W1", "Connecting to world server", 4},
        {Phase::WorldWaitCharInfo, "WorldWaitCharInfo", "W2", "Loading characters", 4},
        {Phase::WorldWaitResume, "WorldWaitResume", "W2Z", "Resuming your character", 4},
        {Phase::WorldCharSelect, "WorldCharSelect", "W3", "Choose a character", 4},
        {Phase::WorldWaitZoneInfo, "WorldWaitZoneInfo", "W4", "Locating your zone", 5},
        {Phase::ZoneConnecting, "ZoneConnecting", "Z1", "Connecting to zone server", 6},
        {Phase::ZoneAwaitProfile, "ZoneAwaitProfile", "Z2", "Receiving character data", 7},
        {Phase::ZoneAwaitNewZone, "ZoneAwaitNewZone", "Z3", "Loading zone", 8},
        {Phase::ZoneAwaitExpZonein, "ZoneAwaitExpZonein", "Z4", "Spawning into the world", 9},
        {Phase::InWorld, "InWorld", "OK", "In world", 10},
        {Phase::ZoneLogoutPending, "ZoneLogoutPending", "ZL", "Waiting for camp confirmation", 10},
        {Phase::ZoneLoggedOut, "ZoneLoggedOut", "ZL", "Camp confirmed", 10},
        {Phase::Failed, "Failed(\"\")", "ERR", "Connection failed", 0},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(static_cast<std::size_t>(r.kind), i);
        Phase p(r.kind);
        EXPECT_EQ(p.debug_name(), r.name);
        EXPECT_EQ(p.code(), r.code) << r.name;
        EXPECT_EQ(p.label(), r.label) << r.name;
        EXPECT_EQ(p.stage(), r.stage) << r.name;
    }
    // debug_name wraps the failure message in quotes and escapes quotes inside it with
    // backslashes.
    EXPECT_EQ(Phase::failed("no \"route\"").debug_name(), R"(Failed("no \"route\""))");
}

TEST(Progress, IdleFailedAndAssetFailure) {
    // Idle keeps its elapsed seconds and reports no failure and no diagnostic.
    auto idle = connect::make_progress(Phase::Idle, 2.5f, std::nullopt, std::nullopt);
    EXPECT_EQ(idle.code, "");
    EXPECT_EQ(idle.label, "Idle");
    EXPECT_EQ(idle.stage, 0);
    EXPECT_FLOAT_EQ(idle.seconds, 2.5f);
    EXPECT_FALSE(idle.diagnostic);
    EXPECT_FALSE(idle.failed);
    EXPECT_FALSE(idle.failure);

    // A failed phase reports zero seconds and drops fragment progress. It keeps the diagnostic
    // given and exposes the phase's message as the failure.
    auto failed = connect::make_progress(Phase::failed("x"), 7.0f, connect::FragmentProgress{1, 2}, "diag");
    EXPECT_EQ(failed.label, "Connection failed");
    EXPECT_EQ(failed.code, "ERR");
    EXPECT_EQ(failed.stage, 0);
    EXPECT_EQ(failed.seconds, 0.0f);
    EXPECT_FALSE(failed.fragment);
    EXPECT_EQ(failed.failure, "x");
    EXPECT_EQ(failed.diagnostic, "diag");
    EXPECT_TRUE(failed.failed);

    // Outside failure the fragment progress passes through unchanged.
    auto zone = connect::make_progress(Phase::ZoneAwaitProfile, 1.0f, connect::FragmentProgress{512, 4096}, "d");
    EXPECT_EQ(zone.stage, 7);
    EXPECT_EQ(zone.fragment, (connect::FragmentProgress{512, 4096}));

    // An asset failure is a Progress on its own, with code E-A1, stage 0 and no diagnostic, and
    // its text tells the user the previous zone is not reused.
    auto asset = connect::Progress::asset_failure("qeynos", "terrain missing");
    EXPECT_EQ(asset.label, "Zone assets unavailable");
    EXPECT_EQ(asset.code, "E-A1");
    EXPECT_EQ(asset.stage, 0);
    EXPECT_TRUE(asset.failed);
    EXPECT_FALSE(asset.diagnostic);
    EXPECT_EQ(asset.failure,
              "Cannot display zone 'qeynos': terrain missing. Repair the client assets before "
              "retrying. The previous zone will not be used.");
}

TEST(Progress, DiagnosticLine) {
    connect::SessionCounters c;
    c.rx_dgrams = 12;
    c.rx_bytes = 5000;
    c.in_seq = 9;
    c.held = 2;
    c.tx_acks = 7;
    c.rx_fragments = 3;
    c.rx_sequenced = 4;
    c.rx_combined = 5;
    c.rx_keepalives = 6;
    c.undecodable = 1;
    c.max_dgram = 512;
    // rx_bytes of 5000 shows as 4KB, so bytes are divided by 1024 and truncated. The fields keep a
    // fixed order, and a middle dot separates the session counters from the per-kind packet
    // counters.
    EXPECT_EQ(connect::diagnostic_line(Phase::ZoneAwaitProfile, "1.2.3.4:7000", c),
              "Z2 1.2.3.4:7000 rx12/4KB seq9 buf2 ack7 \u00b7 frag3 sng4 cmb5 ka6 undec1 mx512");
}

TEST(StallReason, TextPerPhase) {
    const std::string a = "h:1";
    struct Case {
        Phase::Kind kind;
        bool linkdead;
        std::optional<connect::FragmentProgress> frag;
        std::string text;
    };
    // Each message starts with [E-<code>]. L1 and L3 share the reachability text. Z2 switches to
    // the linkdead text when linkdead is set, and adds the received and total byte counts when
    // fragment progress is known. Phases without their own text, InWorld with linkdead included,
    // get the generic stall line.
    const Case cases[] = {
        {Phase::LoginConnecting,
         false,
         {},
         "[E-L1] Can't reach the login server at h:1. It may be offline, or UDP isn't getting through (firewall / port "
         "forward)."},
        {Phase::LoginWaitAccepted,
         false,
         {},
         "[E-L3] Can't reach the login server at h:1. It may be offline, or UDP isn't getting through (firewall / port "
         "forward)."},
        {Phase::LoginWaitServerList, false, {}, "[E-L4] The login server stopped responding at h:1."},
        {Phase::LoginWaitPlay, false, {}, "[E-L6] The login server stopped responding at h:1."},
        {Phase::WorldConnecting, false, {}, "[E-W1] Can't reach the world server at h:1."},
        {Phase::WorldWaitCharInfo, false, {}, "[E-W2] The world server isn't sending your character list (h:1)."},
        {Phase::WorldWaitZoneInfo, false, {}, "[E-W4] The world server didn't hand off a zone server (h:1)."},
        {Phase::ZoneConnecting,
         false,
         {},
         "[E-Z1] Can't reach the zone server at h:1. The zone UDP port may not be open/forwarded."},
        {Phase::ZoneAwaitProfile, true, connect::FragmentProgress{1, 2},
         "[E-Z2-LD] Connected to the zone, but the server is sending world state instead of your character profile "
         "\u2014 your character is still logged in (linkdead) from a previous attempt. Close the client, wait ~60 "
         "seconds, then try again."},
        {Phase::ZoneAwaitProfile,
         false,
         {},
         "[E-Z2] Connected to the zone server but your character data stopped arriving. Likely packet loss, or your "
         "character is linkdead from a prior attempt (wait ~60s)."},
        {Phase::ZoneAwaitProfile, false, connect::FragmentProgress{1024, 9000},
         "[E-Z2] Connected to the zone server but your character data stopped arriving (1024 of 9000 bytes arrived). "
         "Likely packet loss, or your character is linkdead from a prior attempt (wait ~60s)."},
        {Phase::ZoneAwaitNewZone, false, {}, "[E-Z3] The zone handshake stalled at h:1."},
        {Phase::ZoneAwaitExpZonein, false, {}, "[E-Z4] The zone handshake stalled at h:1."},
        {Phase::Idle, false, {}, "[E-] Connection stalled at h:1."},
        {Phase::WorldWaitResume, false, {}, "[E-W2Z] Connection stalled at h:1."},
        {Phase::ZoneLoggedOut, false, {}, "[E-ZL] Connection stalled at h:1."},
        {Phase::InWorld, true, {}, "[E-OK] Connection stalled at h:1."},
    };
    for (const Case& c : cases) EXPECT_EQ(connect::stall_reason(c.kind, a, c.linkdead, c.frag), c.text);
}

TEST(EndpointWithPort, Table) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Input is trimmed first, and whitespace-only input becomes empty. An existing port of up to
    // 65535 is kept, a leading plus included. Otherwise ":9000" is appended to the whole string,
    // so "example:70000" gains a second colon. Bare IPv6 gets brackets, a bracketed address with a
    // port is kept, and an unclosed bracket comes back as is.
    const Case cases[] = {
        {"  10.0.0.5 ", "10.0.0.5:9000"},
        {"10.0.0.5:7000", "10.0.0.5:7000"},
        {"example:70000", "example:70000:9000"},
        {"example:65535", "example:65535"},
        {"example:+80", "example:+80"},
        {"example:", "example::9000"},
        {"example:+", "example:+:9000"},
        {"example:-1", "example:-1:9000"},
        {"example:http", "example:http:9000"},
        {"::1", "[::1]:9000"},
        {"fe80::1:2", "[fe80::1:2]:9000"},
        {"[::1]:5998", "[::1]:5998"},
        {"[::1", "[::1"},
        {"world.example", "world.example:9000"},
        {"", ""},
        {" \t ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(connect::endpoint_with_port(c.in), c.out) << c.in;
}

TEST(ConnectConfig, FromEnvironmentAndRedactedDescription) {
    env::Environment vars(
        {{"OV_USER", "alice"}, {"OV_PASS", "hunter2-secret"}, {"OV_CHAR", "Bob"}, {"ZONE_HOST", "  "}});
    // ZONE_HOST made only of spaces counts as unset. With SERVER_MATCH absent, a default server
    // name is used.
    auto c = connect::config_from(vars, "login:5998", true);
    EXPECT_EQ(c.login_endpoint, "login:5998");
    EXPECT_EQ(c.account, "alice");
    EXPECT_EQ(c.password, "hunter2-secret");
    EXPECT_EQ(c.server_match, "quorvane");
    EXPECT_EQ(c.character, "Bob");
    EXPECT_EQ(c.world_addr, "");
    EXPECT_FALSE(c.zone_host);  // blank counts as unset
    EXPECT_TRUE(c.auto_enter);

    // describe must name the account but never contain the password.
    std::string text = connect::describe(c);
    EXPECT_EQ(text.find("hunter2"), std::string::npos) << text;
    EXPECT_NE(text.find("alice"), std::string::npos) << text;

    vars.set("ZONE_HOST", " z.example ");
    vars.set("SERVER_MATCH", "");
    auto d = connect::config_from(vars, "", false);
    EXPECT_EQ(d.zone_host, " z.example ");  // kept with its spacing
    EXPECT_EQ(d.server_match, "");          // set but empty counts as set
}

TEST(ConnectConfig, CipherKeyAndSessionOptionsFromEnvironment) {
    auto plain = connect::config_from(env::Environment{}, "", false);
    // Without OV_LOGIN_KEY the built-in key is used and both session limits stay unset.
    EXPECT_EQ(plain.cipher_key, crypto::kBuiltInKey);
    EXPECT_FALSE(plain.session.recv_buffer);
    EXPECT_FALSE(plain.session.max_packet);

    // OV_RCVBUF accepts a leading plus, while a non-numeric OV_MAX_PACKET is ignored instead of
    // failing the whole config.
    env::Environment vars({{"OV_LOGIN_KEY", "0123456789abcdef"}, {"OV_RCVBUF", "+8192"}, {"OV_MAX_PACKET", "lots"}});
    auto c = connect::config_from(vars, "", false);
    EXPECT_EQ(c.cipher_key, crypto::parse_key("0123456789abcdef"));
    EXPECT_EQ(c.session.recv_buffer, 8192u);
    EXPECT_FALSE(c.session.max_packet);
    // describe leaves the cipher key out as well as the password.
    EXPECT_EQ(connect::describe(c).find("0123456789"), std::string::npos);
}

}  // namespace
}  // namespace ov
