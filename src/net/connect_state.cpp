/*
 * Turns a phase into its code, screen label and progress stage through one constant table indexed
 * by the phase kind, builds the connection's settings from environment variables, and formats the
 * texts that logs and the connecting screen show: the settings line, the one-line session
 * diagnostic, progress, stall reasons and asset failures. endpoint_with_port normalises server
 * addresses using the local port check. Nothing here keeps state; each function works only from
 * its arguments and the table.
 */
#include "net/connect_state.hpp"

#include <fmt/format.h>

#include <array>

#include "common/ascii.hpp"
#include "common/environment.hpp"

namespace ov::connect {
namespace {

// One table row per phase: the name debug_name prints, the short code, the screen label and the
// stage from 0 to 10.
struct PhaseRow {
    std::string_view name;
    std::string_view code;
    std::string_view label;
    std::uint8_t stage;
};

// Indexed by Phase::Kind, in declaration order.
constexpr std::array<PhaseRow, 20> kPhases = {{
    {"Idle", "", "Idle", 0},
    {"LoginConnecting", "L1", "Connecting to login server", 1},
    {"LoginWaitChat", "L2", "Login server handshake", 2},
    {"LoginWaitAccepted", "L3", "Authenticating account", 2},
    {"LoginWaitServerList", "L4", "Requesting server list", 3},
    {"LoginWaitServerPick", "L5", "Choose a server", 3},
    {"LoginWaitPlay", "L6", "Joining server", 3},
    {"WorldConnecting", "W1", "Connecting to world server", 4},
    {"WorldWaitCharInfo", "W2", "Loading characters", 4},
    {"WorldWaitResume", "W2Z", "Resuming your character", 4},
    {"WorldCharSelect", "W3", "Choose a character", 4},
    {"WorldWaitZoneInfo", "W4", "Locating your zone", 5},
    {"ZoneConnecting", "Z1", "Connecting to zone server", 6},
    {"ZoneAwaitProfile", "Z2", "Receiving character data", 7},
    {"ZoneAwaitNewZone", "Z3", "Loading zone", 8},
    {"ZoneAwaitExpZonein", "Z4", "Spawning into the world", 9},
    {"InWorld", "OK", "In world", 10},
    {"ZoneLogoutPending", "ZL", "Waiting for camp confirmation", 10},
    {"ZoneLoggedOut", "ZL", "Camp confirmed", 10},
    {"Failed", "ERR", "Connection failed", 0},
}};
// Ties the table length to the enum, so a kind added without a row, or a row without a kind, stops
// compilation; rows in the wrong order still compile, so a new kind needs its row at the same
// position.
static_assert(kPhases.size() == static_cast<std::size_t>(Phase::Failed) + 1);

// No bounds check is needed here because every Kind value is below the table size the assertion
// pins.
const PhaseRow& row(Phase::Kind k) { return kPhases[static_cast<std::size_t>(k)]; }

using ascii::trim;

/// A 16-bit port: decimal digits with an optional leading '+', 0..65535.
bool is_port(std::string_view s) {
    // One leading '+' is dropped first, so "" and "+" both fail. The range is checked after every
    // digit, so the value never passes 65535 by more than one step and cannot overflow; "65536"
    // fails on its last digit, while "00080" passes.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    unsigned value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > 65535) return false;
    }
    return true;
}

}  // namespace

// Unset text variables become empty strings. SERVER_MATCH keeps the default when unset, and
// ZONE_HOST stays absent when unset or blank; a non-blank value is stored untrimmed.
Config config_from(const env::Environment& env, std::string login_endpoint, bool auto_enter) {
    Config c;
    c.login_endpoint = std::move(login_endpoint);
    c.world_addr = env.text("WORLD_ADDR").value_or("");
    c.account = env.text("OV_USER").value_or("");
    c.password = env.text("OV_PASS").value_or("");
    if (auto match = env.text("SERVER_MATCH")) c.server_match = std::move(*match);
    c.character = env.text("OV_CHAR").value_or("");
    if (auto host = env.text("ZONE_HOST"); host && !ascii::trim(*host).empty()) c.zone_host = std::move(*host);
    c.auto_enter = auto_enter;
    // The cipher key is read with the raw accessor, not the text one, so crypto::key_from gets the
    // variable as it is.
    c.cipher_key = crypto::key_from(env.raw(crypto::kKeyVariable));
    c.session = net::SessionOptions::from(env);
    return c;
}

// {:?} quotes and escapes each string. The cipher key is left out entirely, and the password shows
// only as "(set)" or "(empty)".
std::string describe(const Config& c) {
    return fmt::format(
        "Config {{ login_endpoint: {:?}, world_addr: {:?}, account: {:?}, password: {}, server_match: {:?}, "
        "character: {:?}, zone_host: {}, auto_enter: {} }}",
        c.login_endpoint, c.world_addr, c.account, c.password.empty() ? "(empty)" : "(set)", c.server_match,
        c.character, c.zone_host ? fmt::format("{:?}", *c.zone_host) : std::string("(none)"), c.auto_enter);
}

std::string_view Phase::code() const { return row(kind).code; }
std::string_view Phase::label() const { return row(kind).label; }
std::uint8_t Phase::stage() const { return row(kind).stage; }

// Only Failed shows its message, quoted, e.g. Failed("timed out").
std::string Phase::debug_name() const {
    if (kind != Failed) return std::string(row(kind).name);
    return fmt::format("Failed({:?})", message);
}

// The kilobyte count uses integer division, so 1536 received bytes show as 1KB.
std::string diagnostic_line(const Phase& phase, std::string_view server_addr, const SessionCounters& s) {
    return fmt::format("{} {} rx{}/{}KB seq{} buf{} ack{} \u00b7 frag{} sng{} cmb{} ka{} undec{} mx{}", phase.code(),
                       server_addr, s.rx_dgrams, s.rx_bytes / 1024, s.in_seq, s.held, s.tx_acks, s.rx_fragments,
                       s.rx_sequenced, s.rx_combined, s.rx_keepalives, s.undecodable, s.max_dgram);
}

std::string asset_failure_text(std::string_view zone, std::string_view reason) {
    return fmt::format(
        "Cannot display zone '{}': {}. Repair the client assets before retrying. The previous zone will not be used.",
        zone, reason);
}

// Stands apart from any phase: the stage stays 0 and the label and code are fixed.
Progress Progress::asset_failure(std::string_view zone, std::string_view reason) {
    Progress p;
    p.label = "Zone assets unavailable";
    p.code = "E-A1";
    p.failure = asset_failure_text(zone, reason);
    p.failed = true;
    return p;
}

// For Failed, seconds stays 0 and fragment stays empty whatever is passed; the diagnostic is kept
// for every phase.
Progress make_progress(const Phase& phase, float seconds, std::optional<FragmentProgress> fragment,
                       std::optional<std::string> diagnostic) {
    Progress p;
    p.label = std::string(phase.label());
    p.code = phase.code();
    p.stage = phase.stage();
    p.diagnostic = std::move(diagnostic);
    if (phase == Phase::Failed) {
        p.failure = phase.message;
        p.failed = true;
    } else {
        p.seconds = seconds;
        p.fragment = fragment;
    }
    return p;
}

// Phases that share a cause share a text. Kinds without a case (Idle, LoginWaitServerPick,
// WorldWaitResume, WorldCharSelect, InWorld, both logout phases and Failed) fall to the generic
// line, which reads "[E-]" for Idle because its code is empty.
std::string stall_reason(const Phase& phase, std::string_view server_addr, bool linkdead,
                         std::optional<FragmentProgress> fragment) {
    const std::string_view code = phase.code();
    switch (phase.kind) {
        case Phase::LoginConnecting:
        case Phase::LoginWaitChat:
        case Phase::LoginWaitAccepted:
            return fmt::format(
                "[E-{}] Can't reach the login server at {}. It may be offline, or UDP isn't getting through "
                "(firewall / port forward).",
                code, server_addr);
        case Phase::LoginWaitServerList:
        case Phase::LoginWaitPlay:
            return fmt::format("[E-{}] The login server stopped responding at {}.", code, server_addr);
        case Phase::WorldConnecting:
            return fmt::format("[E-{}] Can't reach the world server at {}.", code, server_addr);
        case Phase::WorldWaitCharInfo:
            return fmt::format("[E-{}] The world server isn't sending your character list ({}).", code, server_addr);
        case Phase::WorldWaitZoneInfo:
            return fmt::format("[E-{}] The world server didn't hand off a zone server ({}).", code, server_addr);
        case Phase::ZoneConnecting:
            return fmt::format("[E-{}] Can't reach the zone server at {}. The zone UDP port may not be open/forwarded.",
                               code, server_addr);
        case Phase::ZoneAwaitProfile:
            // The linkdead flag adds "-LD" to the code and replaces the packet-loss advice.
            if (linkdead) {
                return fmt::format(
                    "[E-{}-LD] Connected to the zone, but the server is sending world state instead of your character "
                    "profile \u2014 your character is still logged in (linkdead) from a previous attempt. Close the "
                    "client, wait ~60 seconds, then try again.",
                    code);
            }
            // When a fragment is known, its received and total bytes are appended, e.g. " (4096 of
            // 10000 bytes arrived)".
            return fmt::format(
                "[E-{}] Connected to the zone server but your character data stopped arriving{}. Likely packet loss, "
                "or "
                "your character is linkdead from a prior attempt (wait ~60s).",
                code, fragment ? fmt::format(" ({} of {} bytes arrived)", fragment->first, fragment->second) : "");
        case Phase::ZoneAwaitNewZone:
        case Phase::ZoneAwaitExpZonein:
            return fmt::format("[E-{}] The zone handshake stalled at {}.", code, server_addr);
        default:
            return fmt::format("[E-{}] Connection stalled at {}.", code, server_addr);
    }
}

std::string endpoint_with_port(std::string_view address) {
    std::string_view t = trim(address);
    if (t.empty()) return {};
    // "host:port", "1.2.3.4:port" and "[v6]:port" are already endpoints.
    if (t.front() == '[' && t.find(':') != std::string_view::npos) return std::string(t);
    // Two or more colons mean a bare IPv6 address; the brackets keep the appended port apart from
    // the address's own colons.
    std::size_t colons = 0;
    for (char c : t) colons += c == ':';
    if (colons >= 2) return fmt::format("[{}]:{}", t, kWorldPort);
    std::size_t last = t.rfind(':');
    // With at most one colon, the text after the last colon decides: a valid port keeps the
    // address unchanged.
    if (last != std::string_view::npos && is_port(t.substr(last + 1))) return std::string(t);
    return fmt::format("{}:{}", t, kWorldPort);
}

}  // namespace ov::connect
