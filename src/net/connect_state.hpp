// What the connection works on and reports, apart from the state machine itself: its
// settings (`Config`), the phase with its code, label and stage, what the connecting screen
// draws (`Progress`), the user-facing text of a stalled phase, and server address
// normalisation. Knows nothing of sockets: the session counters arrive as plain numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "net/crypto.hpp"
#include "net/session_options.hpp"

namespace ov::env {
class Environment;
}

namespace ov::connect {

/// The connection's settings, owned by the connection once given to it.
struct Config {
    std::string login_endpoint;  ///< host and port of the login server
    std::string world_addr;      ///< WORLD_ADDR: when not blank, replaces the server list's address unchanged
    std::string account;         ///< OV_USER
    std::string password;        ///< OV_PASS; never printed
    std::string server_match = "quorvane";         ///< SERVER_MATCH: ASCII case-insensitive part of a server name
    std::string character;                         ///< OV_CHAR, later the name entered or as the server spells it
    std::optional<std::string> zone_host;          ///< ZONE_HOST: absent when unset or blank, else kept as given
    bool auto_enter = false;                       ///< pick the server and character without asking (AUTO_LOGIN)
    crypto::Key cipher_key = crypto::kBuiltInKey;  ///< the credential cipher's key (OV_LOGIN_KEY); never printed
    net::SessionOptions session;                   ///< OV_RCVBUF, OV_MAX_PACKET
};

/// The settings from WORLD_ADDR, OV_USER, OV_PASS, SERVER_MATCH, OV_CHAR, ZONE_HOST,
/// OV_LOGIN_KEY, OV_RCVBUF and OV_MAX_PACKET; a text variable that is not valid text counts as
/// unset.
Config config_from(const env::Environment& env, std::string login_endpoint, bool auto_enter);

/// One line for logs and debugging; the password shows only whether it is set.
std::string describe(const Config& config);

/// The connection phase. `Failed` carries the failure message; every other phase nothing.
struct Phase {
    enum class Kind : std::uint8_t {
        Idle,
        LoginConnecting,
        LoginWaitChat,
        LoginWaitAccepted,
        LoginWaitServerList,
        LoginWaitServerPick,
        LoginWaitPlay,
        WorldConnecting,
        WorldWaitCharInfo,
        WorldWaitResume,
        WorldCharSelect,
        WorldWaitZoneInfo,
        ZoneConnecting,
        ZoneAwaitProfile,
        ZoneAwaitNewZone,
        ZoneAwaitExpZonein,
        InWorld,
        ZoneLogoutPending,
        ZoneLoggedOut,
        Failed,
    };
    using enum Kind;

    Kind kind = Idle;
    std::string message;  ///< the failure text; empty unless `Failed`

    Phase() = default;
    Phase(Kind k) : kind(k) {}  // NOLINT: a phase without payload reads as its kind
    static Phase failed(std::string message) {
        Phase p(Failed);
        p.message = std::move(message);
        return p;
    }

    bool operator==(Kind k) const { return kind == k; }
    bool operator==(const Phase&) const = default;

    /// Short code for screens and error texts ("L1", "W2Z", "OK", "ERR"; empty for Idle).
    std::string_view code() const;
    /// What the connecting screen says ("Connecting to login server").
    std::string_view label() const;
    /// 0..10, for a progress bar of ten steps.
    std::uint8_t stage() const;
    /// The variant's name; `Failed("message")` for a failure.
    std::string debug_name() const;
};

/// Bytes received and total size of a fragmented message being reassembled.
using FragmentProgress = std::pair<std::uint64_t, std::uint64_t>;

/// The session counters shown in the one-line diagnostic.
struct SessionCounters {
    std::uint64_t rx_dgrams = 0;
    std::uint64_t rx_bytes = 0;
    std::uint16_t in_seq = 0;
    std::uint64_t held = 0;
    std::uint64_t tx_acks = 0;
    std::uint64_t rx_fragments = 0;
    std::uint64_t rx_sequenced = 0;
    std::uint64_t rx_combined = 0;
    std::uint64_t rx_keepalives = 0;
    std::uint64_t undecodable = 0;
    std::uint64_t max_dgram = 0;
};

/// "{code} {server} rx{dgrams}/{KiB}KB seq{} buf{} ack{} · frag{} sng{} cmb{} ka{} undec{} mx{}".
std::string diagnostic_line(const Phase& phase, std::string_view server_addr, const SessionCounters& counters);

/// What the connecting screen draws.
struct Progress {
    std::string label;
    std::string_view code;  ///< static text
    std::uint8_t stage = 0;
    float seconds = 0;  ///< since progress was last seen
    std::optional<FragmentProgress> fragment;
    std::optional<std::string> failure;
    std::optional<std::string> diagnostic;  ///< present whenever a session exists
    bool failed = false;

    /// A zone whose files cannot be used: shown in place of the connection's progress.
    static Progress asset_failure(std::string_view zone, std::string_view reason);
};

/// The progress of `phase`. A failed phase reports its message with zero seconds and no
/// fragment; any other phase the given seconds and fragment.
Progress make_progress(const Phase& phase, float seconds, std::optional<FragmentProgress> fragment,
                       std::optional<std::string> diagnostic);

/// "Cannot display zone '{zone}': {reason}. Repair the client assets before retrying. ..."
std::string asset_failure_text(std::string_view zone, std::string_view reason);

/// The user-facing failure text of a phase that stopped progressing at `server_addr`.
std::string stall_reason(const Phase& phase, std::string_view server_addr, bool linkdead,
                         std::optional<FragmentProgress> fragment);

/// Default port added to a world server address without one.
inline constexpr std::uint16_t kWorldPort = 9000;

/// A server address with a port: trimmed; kept when it already ends in a valid port or is
/// bracketed IPv6; a bare IPv6 address is bracketed; otherwise ":9000" is appended.
std::string endpoint_with_port(std::string_view address);

}  // namespace ov::connect
