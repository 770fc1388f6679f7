// connect::Connection: carries the player from the login server through a world server to a
// zone server and keeps the zone session while in the world.
//
// It owns at most one net::Session, pumps it once per frame (`step`), moves it from server to
// server (`switch_to`), makes the requests the game state asks for, and collects what happened
// as connect::Event values for the game state. Every server message goes through one seam,
// `packet_handler` (by default connect::on_packet, the message dispatch), which reads and
// changes the fields below; this module only decides when the handshake's own requests go out,
// when a phase has timed out or stalled, and what the connecting screen shows.
//
// The game state reads `phase`, `bind_requested_at`, `pending_create` and `pending_delete`
// directly. Nothing here ever logs or reports the password or the credential block.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.hpp"
#include "common/clock.hpp"
#include "common/result.hpp"
#include "net/connect_state.hpp"
#include "net/event.hpp"
#include "net/frames.hpp"
#include "net/session.hpp"

namespace ov::connect {

class Connection;

/// Handles one server message for the connection (see Connection::packet_handler).
using PacketHandler = std::function<void(Connection&, net::AppPacket)>;

/// The message dispatch: answers the handshake, moves the phase and turns server messages
/// into events.
void on_packet(Connection& connection, net::AppPacket packet);

/// The 32-bit id of a new session: the Unix seconds (truncated to 32 bits) rotated left by 13,
/// exclusive-or the nanoseconds; 0x1234ABCD for a clock before the epoch.
std::uint32_t session_id_at(std::chrono::system_clock::time_point now);

// Opcodes of the requests this module sends itself.
namespace op {
inline constexpr std::uint16_t kSessionReady = 0x0001;
inline constexpr std::uint16_t kPlayRequest = 0x000d;
inline constexpr std::uint16_t kWorldLogin = 0x4dd0;
inline constexpr std::uint16_t kZoneEntry = 0x7213;
inline constexpr std::uint16_t kEnterWorld = 0x7cba;
inline constexpr std::uint16_t kDeleteCharacter = 0x26c9;
inline constexpr std::uint16_t kNameCheck = 0x3ea6;
inline constexpr std::uint16_t kCamp = 0x78c1;
inline constexpr std::uint16_t kLogout = 0x61ff;
inline constexpr std::uint16_t kLogoutConfirmed = 0x3cdc;
inline constexpr std::uint16_t kJump = 0x0797;
inline constexpr std::uint16_t kZoneChange = 0x5dd8;
inline constexpr std::uint16_t kTargetConfirm = 0x1477;
inline constexpr std::uint16_t kTarget = 0x6c47;
inline constexpr std::uint16_t kTransportHistory = 0x6a1b;
}  // namespace op

/// Time without progress (or without an answer to a pending request) before a phase fails.
inline constexpr std::chrono::seconds kStallTimeout{25};
/// The cumulative acknowledgement is repeated every this many frames while connecting.
inline constexpr std::uint32_t kAckEveryFrames = 20;
/// A diagnostic status line every this many frames while connecting.
inline constexpr std::uint32_t kDiagEveryFrames = 120;
/// The account holds at most this many characters.
inline constexpr std::size_t kMaxCharacters = 8;

/// A character creation waiting for the server: first for its name check, then (with the
/// request consumed) for the character list.
struct PendingCreate {
    std::string name;
    std::optional<Bytes> request;  ///< the 80-byte creation request, until it is sent
};

struct PendingDelete {
    std::string name;
    Clock::time_point since;
};

class Connection {
public:
    using Instant = Clock::time_point;

    /// An idle connection. `clock` must outlive it (its sessions use it too).
    explicit Connection(Config config, const Clock& clock = Clock::steady());

    /// The connection's clock.
    Instant now() const { return clock_->now(); }

    Config config;
    std::vector<Event> inbox;  ///< gathered since the last step
    Phase phase;
    std::optional<net::Session> session;
    std::string server_addr;  ///< the server the current session was opened to
    std::string login_key;    ///< session key from the login server's accept reply
    std::uint32_t account_id = 0;
    std::uint32_t server_id = 0;
    std::string world_addr;  ///< derived from the chosen server's address
    std::map<std::uint32_t, std::string> server_addrs;
    std::vector<std::string> roster;
    std::uint32_t expansions = 0;  ///< bit 0 allows race 128 in creation
    std::optional<PendingCreate> pending_create;
    std::optional<Instant> create_sent_at;
    std::optional<PendingDelete> pending_delete;
    std::optional<std::uint16_t> pending_target;
    std::optional<Instant> bind_requested_at;
    bool session_up = false;
    bool linkdead = false;
    bool zone_change_approved = false;
    bool zoning = false;
    Instant phase_since;
    Instant progress_at;
    std::string progress_phase;
    std::uint16_t progress_seq = 0;
    std::uint64_t progress_frag_bytes = 0;
    std::uint32_t ack_ticks = 0;
    std::uint32_t diag_ticks = 0;
    std::set<std::uint16_t> unhandled_opcodes;

    /// Where every server message goes; tests put their own dispatch here.
    PacketHandler packet_handler = &connect::on_packet;

    // -- Pumping ---------------------------------------------------------------------------

    /// Opens the login session. A connect error is returned and the phase stays as it was.
    Result<void> start();
    /// The per-frame pump: polls the session, reacts to it coming up or closing, dispatches
    /// the messages, runs the time-outs and the stall watch. Returns the inbox, emptied.
    std::vector<Event> step();
    /// Moves to another server: a new session to `address` in `next` (or a failure).
    void switch_to(std::string_view address, Phase next);
    /// Hands one message to `packet_handler`.
    void on_packet(net::AppPacket packet);

    // -- State reporting -------------------------------------------------------------------

    void status(std::string text);
    /// The one way the connection fails: forgets pending requests, reports "FAILED: {message}",
    /// enters Failed and disconnects the session (which stays in place, closed).
    void fail(std::string message);
    std::string stall_reason() const;
    Progress progress() const;

    // -- Sending ---------------------------------------------------------------------------

    /// Sequenced; errors dropped (the session resends), nothing without a session.
    void send(std::uint16_t opcode, ByteSpan payload);
    /// Unsequenced; false without a session or on a socket error.
    bool send_raw(std::uint16_t opcode, ByteSpan payload);

    // -- Front-door requests (each does nothing unless its phase and preconditions hold) -----

    void select_server(std::uint32_t server_id);
    void enter_character(std::string_view name);
    bool delete_character(std::string_view name);
    void create_character_with_face(std::string_view name, std::uint32_t race, std::uint32_t class_id,
                                    std::uint32_t gender, std::uint32_t deity, std::uint32_t start_city,
                                    const std::array<std::uint32_t, 7>& stats, std::uint8_t face);
    bool leave_frontend_selection();

    // -- In-world requests -----------------------------------------------------------------

    bool begin_camp(std::uint8_t kind);
    bool logout();
    bool jump();
    bool request_zone(std::uint16_t zone, float x, float y, float z);
    bool rezone();
    bool select_target(std::uint16_t target_id, bool confirm);
    bool send_local_transport_history(ByteSpan payload);

    // -- After camp, and unusable zone assets ----------------------------------------------

    bool return_to_character_select();
    void reject_zone_assets(std::string_view zone, std::string_view reason);

private:
    /// Sequenced send that reports whether it went out.
    bool send_checked(std::uint16_t opcode, ByteSpan payload);
    void on_session_up();
    /// True when the session's closing was handled (the connection failed).
    bool handle_session_closed(const std::vector<net::AppPacket>& packets);
    void check_timeouts();
    void watch_progress();
    void periodic_diagnostic();
    /// The world server to go back through: WORLD_ADDR when not blank, else the chosen one.
    std::string resume_address() const;
    /// Both instants now and the progress marker on the current phase.
    void mark_phase_entered();
    bool in_world_unblocked() const { return phase == Phase::InWorld && !bind_requested_at; }

    const Clock* clock_;
};

}  // namespace ov::connect
