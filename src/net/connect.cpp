/*
 * Drives the client through its login, world and zone sessions as a phase machine. It also turns
 * user requests into game messages and reports everything back as queued events. The caller calls
 * `start` once and then `step` every frame. `step` polls the session and reacts once when the link
 * comes up. It judges a server close, passes packets to `packet_handler`, then runs the
 * acknowledgement, timeout, stall and diagnostic checks, and returns the events gathered in
 * `inbox`. Requests check the phase before sending. A pending create or delete blocks the other
 * front-end actions. `fail` is the single exit: it clears pending requests, records the message
 * and disconnects.
 */
#include "net/connect.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <utility>

#include "common/ascii.hpp"
#include "net/character_list.hpp"
#include "net/connect_log.hpp"
#include "net/creation_name.hpp"
#include "net/login.hpp"

namespace ov::connect {
namespace {

constexpr std::size_t kNameField = 64;  // fixed text fields: at most 63 bytes and a zero
constexpr std::size_t kTransportHistorySize = 51;

using ascii::iequals;
using ascii::trim;

/// Whole seconds from `since` to `now` (0 when the clock reads earlier).
std::int64_t whole_seconds(Clock::time_point since, Clock::time_point now) {
    // Also returns 0 when less than one whole second has passed, because the cast truncates.
    return now < since ? 0 : std::chrono::duration_cast<std::chrono::seconds>(now - since).count();
}

/// Connecting phases: the stall watch, the repeated acknowledgement and the diagnostics run
/// in them; a server close in them fails the connection.
bool is_handshake(Phase::Kind k) { return k >= Phase::LoginConnecting && k <= Phase::ZoneAwaitExpZonein; }

}  // namespace

std::uint32_t session_id_at(std::chrono::system_clock::time_point now) {
    const auto since_epoch = now.time_since_epoch();
    // A clock before the epoch yields a fixed id instead of mixing negative counts.
    if (since_epoch.count() < 0) return 0x1234ABCD;
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - secs).count();
    // Example: 1 s and 5 ns since the epoch give rotl(1, 13) = 8192, and 8192 ^ 5 = 8197.
    return std::rotl(static_cast<std::uint32_t>(secs.count()), 13) ^ static_cast<std::uint32_t>(nanos);
}

Connection::Connection(Config cfg, const Clock& clock) : config(std::move(cfg)), clock_(&clock) {
    // Both timers start now, so the stall watch measures from construction until the first phase
    // change.
    phase_since = progress_at = now();
}

// -- Pumping -------------------------------------------------------------------------------

Result<void> Connection::start() {
    // Clears state left over from an earlier connection. A session that fails to open returns the
    // error and leaves the phase untouched.
    zoning = false;
    pending_create.reset();
    create_sent_at.reset();
    roster.clear();
    pending_delete.reset();
    expansions = 0;
    // Expansions are reset to 0 and announced, so the UI does not keep an expansion set from a
    // previous account.
    inbox.emplace_back(Event::ExpansionMask{0});
    zone_change_approved = false;
    bind_requested_at.reset();
    pending_target.reset();

    auto opened = net::Session::connect(config.login_endpoint, session_id_at(std::chrono::system_clock::now()), *clock_,
                                        config.session);
    if (!opened.ok()) return ov::fail(opened.error());
    session.emplace(std::move(opened).value());
    session_up = false;
    phase = Phase::LoginConnecting;
    server_addr = config.login_endpoint;
    mark_phase_entered();
    status(fmt::format("connecting to login {}", server_addr));
    return {};
}

void Connection::switch_to(std::string_view address, Phase next) {
    // The old session is disconnected before the new one opens. If the open fails, `fail` moves to
    // Failed and the old object stays in place, disconnected.
    if (session) session->disconnect();
    auto opened =
        net::Session::connect(address, session_id_at(std::chrono::system_clock::now()), *clock_, config.session);
    if (!opened.ok()) {
        fail(fmt::format("connect {}: {}", address, opened.error()));
        return;
    }
    session.emplace(std::move(opened).value());
    session_up = false;
    phase = std::move(next);
    server_addr = std::string(address);
    mark_phase_entered();
    status(fmt::format("connecting to {}", server_addr));
}

void Connection::mark_phase_entered() {
    phase_since = progress_at = now();
    progress_phase = phase.debug_name();
}

std::vector<Event> Connection::step() {
    // Without a session (never started, left, or assets rejected), nothing is polled and no events
    // are returned.
    if (!session) return {};
    std::vector<net::AppPacket> packets = session->poll();

    // `session_up` makes `on_session_up` run once per session, on the first frame the link reads
    // Up.
    if (session->link() == net::Link::Up && !session_up) {
        session_up = true;
        on_session_up();
    }
    // When the close has failed the connection, the packets of this frame are dropped. Otherwise
    // they are still dispatched, for example a logout confirmation arriving with the close.
    if (session->link() == net::Link::Closed && session_up && handle_session_closed(packets))
        return std::exchange(inbox, {});

    for (auto& packet : packets) on_packet(std::move(packet));

    // Pre-increment: the acknowledgement is resent on frames kAckEveryFrames, 2×kAckEveryFrames
    // and so on, and only while connecting.
    if (session_up && phase != Phase::Idle && phase != Phase::InWorld && phase != Phase::Failed) {
        if (++ack_ticks % kAckEveryFrames == 0 && session) session->resend_cumulative_ack();
    }
    check_timeouts();
    watch_progress();
    periodic_diagnostic();
    return std::exchange(inbox, {});
}

void Connection::on_session_up() {
    // These phase changes skip `mark_phase_entered`. `watch_progress` notices the new phase name
    // and restarts the stall clock itself.
    switch (phase.kind) {
        case Phase::LoginConnecting:
            send(op::kSessionReady, Bytes(12, 0));
            status("login: session up, waiting for greeting");
            phase = Phase::LoginWaitChat;
            break;
        case Phase::WorldConnecting:
            send(op::kWorldLogin, login::build_send_login_info_with_zoning(account_id, login_key, zoning));
            status(zoning ? "world: sent zoning login info" : "world: sent login info");
            // A zoning login waits for a resume; a fresh login waits for the character list.
            phase = zoning ? Phase::WorldWaitResume : Phase::WorldWaitCharInfo;
            break;
        case Phase::ZoneConnecting: {
            if (trim(config.character).empty()) {
                fail(
                    "E-Z5 no character name for zone entry (internal: entered-world name was not propagated to "
                    "ZoneEntry)");
                break;
            }
            ByteWriter entry(68);
            // Four zero bytes, then the name cut to 63 bytes in a 64-byte field, which keeps a
            // terminating zero.
            entry.zeros(4).fixed_string(std::string_view(config.character).substr(0, kNameField - 1), kNameField);
            send(op::kZoneEntry, entry.data());
            status(fmt::format("zone: sent zone entry as '{}'", config.character));
            phase = Phase::ZoneAwaitProfile;
            break;
        }
        default:
            break;
    }
}

// Returns true only when the close has failed the connection; `step` then returns early.
bool Connection::handle_session_closed(const std::vector<net::AppPacket>& packets) {
    const std::string_view code = phase.code();
    if (phase == Phase::ZoneLogoutPending) {
        // The server may confirm the camp and close the session in the same frame.
        bool confirmed = std::any_of(packets.begin(), packets.end(),
                                     [](const net::AppPacket& p) { return p.opcode == op::kLogoutConfirmed; });
        if (confirmed) return false;
    } else if (phase == Phase::InWorld) {
        // A zone server that goes away leaves the player frozen unless it is reported; only a
        // zone change already approved expects the zone session to end.
        if (zone_change_approved) return false;
    } else if (!is_handshake(phase.kind)) {
        return false;
    }
    // A close while waiting for the profile, or with `linkdead` set, gets the linkdead advice. Any
    // other close is a plain disconnect at `server_addr`.
    if (phase == Phase::ZoneAwaitProfile || linkdead) {
        fail(
            fmt::format("[E-{}-LD] The server closed the connection. Your character is most likely still logged in "
                        "(linkdead) from a previous attempt \u2014 close the client, wait ~60 seconds, then try again.",
                        code));
    } else {
        fail(fmt::format("[E-{}-DC] The server closed the connection at {}.", code, server_addr));
    }
    return true;
}

void Connection::on_packet(net::AppPacket packet) {
    if (packet_handler) packet_handler(*this, std::move(packet));
}

void Connection::check_timeouts() {
    const Instant t = now();
    // With `> count - 1` on whole seconds, the check fires once whole seconds reach
    // kStallTimeout's count. Only one branch of this chain can fail per call.
    if (phase == Phase::WorldCharSelect && pending_create && create_sent_at &&
        whole_seconds(*create_sent_at, t) > kStallTimeout.count() - 1) {
        pending_create.reset();
        create_sent_at.reset();
        fail(
            "[E-W3-C] Character creation was not confirmed. Reconnect to refresh the server's character list "
            "before trying again; do not resubmit automatically.");
    } else if (phase == Phase::WorldCharSelect && pending_delete &&
               whole_seconds(pending_delete->since, t) > kStallTimeout.count() - 1) {
        pending_delete.reset();
        fail(
            "[E-W3-D] Character deletion was not confirmed. Reconnect to refresh the server's character list "
            "before trying again.");
    } else if (phase == Phase::ZoneLogoutPending && whole_seconds(phase_since, t) >= kStallTimeout.count()) {
        fail(
            "[E-ZL] The server has not confirmed camp. Character selection will not open until logout is "
            "confirmed. Reconnect to recover your saved character.");
    } else if (phase == Phase::InWorld && bind_requested_at && t - *bind_requested_at >= kStallTimeout) {
        bind_requested_at.reset();
        fail("[E-ZB] Server did not approve return to bind. Reconnect to recover the server-saved character.");
    }
}

void Connection::watch_progress() {
    switch (phase.kind) {
        // These phases either wait on the user or need no stall watch, so they never stall.
        case Phase::Idle:
        case Phase::InWorld:
        case Phase::Failed:
        case Phase::ZoneLogoutPending:
        case Phase::ZoneLoggedOut:
            return;
        // Keeping the timers at now while the player chooses means the first connecting phase
        // after the choice starts with a fresh stall clock.
        case Phase::LoginWaitServerPick:
        case Phase::WorldCharSelect:
            progress_at = phase_since = now();
            progress_phase = phase.debug_name();
            return;
        default:
            break;
    }
    std::string name = phase.debug_name();
    const std::uint16_t seq = session ? session->in_seq() : 0;
    std::uint64_t frag = 0;
    if (session) {
        if (auto f = session->fragment_progress()) frag = f->first;
    }
    // Progress means a new phase, a changed inbound sequence, or more fragment bytes. Only
    // kStallTimeout without any of these fails the connection.
    if (name != progress_phase || seq != progress_seq || frag > progress_frag_bytes) {
        progress_phase = std::move(name);
        progress_seq = seq;
        progress_frag_bytes = frag;
        progress_at = now();
    } else if (now() - progress_at >= kStallTimeout) {
        fail(stall_reason());
    }
}

void Connection::periodic_diagnostic() {
    if (phase == Phase::Idle || phase == Phase::InWorld || phase == Phase::Failed) return;
    // `diag_ticks` only counts frames in diagnostic phases, so the first report comes
    // kDiagEveryFrames of those frames after they begin.
    if (++diag_ticks % kDiagEveryFrames != 0 || !session) return;
    const net::SessionStats& s = session->stats();
    const std::string name = phase.debug_name();
    status(fmt::format("net: {} \u2014 rx {} dg/{}B seq {} buf {} ackTx {}", name, s.rx_dgrams, s.rx_bytes,
                       session->in_seq(), session->buffered(), s.tx_acks));
    logger().info("diag: phase={} rx_dgrams={} rx_bytes={} in_seq={} buffered={} tx_acks={} stage_up={}", name,
                  s.rx_dgrams, s.rx_bytes, session->in_seq(), session->buffered(), s.tx_acks, session_up);
}

// -- State reporting -----------------------------------------------------------------------

void Connection::status(std::string text) {
    logger().debug("status: {}", text);
    // Status text goes both to the debug log and to the caller as an event.
    inbox.emplace_back(Event::Status{std::move(text)});
}

void Connection::fail(std::string message) {
    // Pending requests are cleared first so no timeout fires later for a failed connection. The
    // session is disconnected but kept, so `step` still polls it.
    bind_requested_at.reset();
    pending_target.reset();
    pending_delete.reset();
    pending_create.reset();
    create_sent_at.reset();
    logger().warn("connection failed: {}", message);
    status("FAILED: " + message);
    phase = Phase::failed(std::move(message));
    if (session) session->disconnect();
}

std::string Connection::stall_reason() const {
    std::optional<FragmentProgress> frag;
    if (session) {
        if (auto f = session->fragment_progress()) frag = FragmentProgress{f->first, f->second};
    }
    return connect::stall_reason(phase, server_addr, linkdead, frag);
}

Progress Connection::progress() const {
    std::optional<std::string> diagnostic;
    std::optional<FragmentProgress> frag;
    if (session) {
        const net::SessionStats& s = session->stats();
        SessionCounters c;
        c.rx_dgrams = s.rx_dgrams;
        c.rx_bytes = s.rx_bytes;
        c.in_seq = session->in_seq();
        c.held = session->buffered();
        c.tx_acks = s.tx_acks;
        c.rx_fragments = s.rx_fragments;
        c.rx_sequenced = s.rx_sequenced;
        c.rx_combined = s.rx_combined;
        c.rx_keepalives = s.rx_keepalives;
        c.undecodable = s.undecodable;
        c.max_dgram = s.max_dgram;
        diagnostic = diagnostic_line(phase, server_addr, c);
        if (auto f = session->fragment_progress()) frag = FragmentProgress{f->first, f->second};
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now() - progress_at);
    // Whole seconds and the remainder are converted separately to keep float precision. Example:
    // 2,500,000,000 ns gives 2 + 0.5 = 2.5. A negative span gives 0.
    const float seconds = elapsed.count() < 0 ? 0.0f
                                              : static_cast<float>(elapsed.count() / 1'000'000'000) +
                                                    static_cast<float>(elapsed.count() % 1'000'000'000) / 1e9f;
    return make_progress(phase, seconds, frag, std::move(diagnostic));
}

// -- Sending -------------------------------------------------------------------------------

void Connection::send(std::uint16_t opcode, ByteSpan payload) {
    // Any error from the session is ignored here. Callers that need the result use `send_checked`
    // or `send_raw`.
    if (session) (void)session->send_app(opcode, payload);
}

bool Connection::send_checked(std::uint16_t opcode, ByteSpan payload) {
    return session && session->send_app(opcode, payload).ok();
}

bool Connection::send_raw(std::uint16_t opcode, ByteSpan payload) {
    return session && session->send_raw(opcode, payload).ok();
}

// -- Front-door requests -------------------------------------------------------------------

void Connection::select_server(std::uint32_t id) {
    if (phase != Phase::LoginWaitServerPick) return;
    server_id = id;
    auto it = server_addrs.find(id);
    // An id that is not in `server_addrs` leaves `world_addr` empty, and the play request is still
    // sent.
    world_addr = it == server_addrs.end() ? std::string() : endpoint_with_port(it->second);
    send(op::kPlayRequest, login::build_play_request(5, id));
    phase = Phase::LoginWaitPlay;
    status("login: connecting to world\u2026");
}

void Connection::enter_character(std::string_view name) {
    if (phase != Phase::WorldCharSelect || pending_create || pending_delete) return;
    // The chosen name is stored in `config.character`. The zone-entry message and `request_zone`
    // take the name from there.
    config.character = std::string(name);
    send(op::kEnterWorld, login::build_enter_world(name, false, false));
    phase = Phase::WorldWaitZoneInfo;
    status(fmt::format("world: entering as '{}'", name));
}

bool Connection::delete_character(std::string_view name) {
    if (phase != Phase::WorldCharSelect || pending_create || pending_delete) return false;
    // The roster must contain this exact name, compared with case.
    if (std::find(roster.begin(), roster.end(), name) == roster.end()) return false;
    auto body = character_select::delete_packet(name);
    if (!body) return false;
    // The name and start time let `check_timeouts` fail the connection if no deletion result
    // arrives.
    pending_delete = PendingDelete{std::string(name), now()};
    send(op::kDeleteCharacter, *body);
    status(fmt::format("world: awaiting deletion result for '{}'", name));
    return true;
}

void Connection::create_character_with_face(std::string_view name, std::uint32_t race, std::uint32_t class_id,
                                            std::uint32_t gender, std::uint32_t deity, std::uint32_t start_city,
                                            const std::array<std::uint32_t, 7>& stats, std::uint8_t face) {
    if (phase != Phase::WorldCharSelect || pending_create || pending_delete) return;
    // Race 128 is accepted only when bit 0 of `expansions` is set; races 1..12 always are.
    const bool race_ok = (race >= 1 && race <= 12) || (race == 128 && (expansions & 1) != 0);
    if (class_id < 1 || class_id > 14 || !race_ok) {
        status("That race or class is not available in Quorvane's active era.");
        return;
    }
    auto normalized = creation::normalized_name(name);
    if (!normalized) {
        status("Use a name of 4-15 letters.");
        return;
    }
    if (roster.size() >= kMaxCharacters) {
        status("All character slots are occupied. Select an existing character.");
        return;
    }
    // Compared ignoring case, so a name differing only in case from a roster entry is refused.
    if (std::any_of(roster.begin(), roster.end(), [&](const std::string& n) { return iequals(n, *normalized); })) {
        status("That character is already on your roster. Choose another name.");
        return;
    }

    // The creation request, all u32: class, three zeros, gender, race, start city, zero,
    // deity, the seven statistics, face, three zeros (80 bytes).
    ByteWriter request(80);
    // Sizes: 4 + 12 + 5×4 = 36 bytes, then 28 bytes of statistics, then 4 + 12, for 80 in all.
    request.u32(class_id).zeros(12).u32(gender).u32(race).u32(start_city).u32(0).u32(deity);
    for (std::uint32_t s : stats) request.u32(s);
    request.u32(face).zeros(12);

    ByteWriter check(72);
    // The name check is the 64-byte name field plus race and class, 72 bytes. It is the only
    // message sent here.
    check.fixed_string(*normalized, kNameField).u32(race).u32(class_id);

    config.auto_enter = false;
    create_sent_at = now();
    // The creation request is kept with the name, not sent. `create_sent_at` starts the
    // confirmation timeout, and the pending create blocks entering and deleting.
    pending_create = PendingCreate{*normalized, request.take()};
    send(op::kNameCheck, check.data());
    status(fmt::format("world: checking name '{}'\u2026", *normalized));
}

bool Connection::leave_frontend_selection() {
    // Refused while a create or delete is pending, so an unanswered request is never abandoned
    // silently.
    if (phase != Phase::LoginWaitServerPick && phase != Phase::WorldCharSelect) return false;
    if (pending_create || pending_delete) return false;
    if (session) session->disconnect();
    session.reset();
    phase = Phase::Idle;
    session_up = false;
    // Events still queued are discarded along with the session.
    inbox.clear();
    roster.clear();
    server_addrs.clear();
    world_addr.clear();
    return true;
}

// -- In-world requests ---------------------------------------------------------------------

bool Connection::begin_camp(std::uint8_t kind) {
    // Refused once a zone change is approved, because the zone session is then expected to end.
    if (!in_world_unblocked() || zone_change_approved) return false;
    ByteWriter w(4);
    w.u32(kind);
    return send_checked(op::kCamp, w.data());
}

bool Connection::logout() {
    if (!in_world_unblocked() || zone_change_approved) return false;
    if (!send_checked(op::kLogout, {})) return false;
    // The phase changes only after the logout request was actually sent, so a failed send leaves
    // the player in world.
    phase = Phase::ZoneLogoutPending;
    mark_phase_entered();
    pending_target.reset();
    return true;
}

bool Connection::jump() {
    if (!in_world_unblocked()) return false;
    return send_checked(op::kJump, {});
}

bool Connection::request_zone(std::uint16_t zone, float x, float y, float z) {
    // Only the phase is checked here, unlike most in-world requests.
    if (phase != Phase::InWorld) return false;
    ByteWriter w(88);
    // 64-byte name, u16 zone, u16 zero, then y before x and z, and 8 zero bytes: 88 bytes.
    w.fixed_string(std::string_view(config.character).substr(0, kNameField - 1), kNameField)
        .u16(zone)
        .u16(0)
        .f32(y)
        .f32(x)
        .f32(z)
        .zeros(8);
    return send_raw(op::kZoneChange, w.data());
}

std::string Connection::resume_address() const {
    // A non-blank configured world address takes precedence over the one learned from the server
    // list.
    return trim(config.world_addr).empty() ? world_addr : config.world_addr;
}

bool Connection::rezone() {
    // Returns false only when the precondition fails. A failed resume still returns true, after
    // moving to Failed.
    if (phase != Phase::InWorld || !zone_change_approved) return false;
    const std::string address = resume_address();
    if (account_id != 0 && !login_key.empty() && !address.empty()) {
        linkdead = false;
        // With `zoning` set, `on_session_up` sends the zoning login and waits for a resume instead
        // of the character list.
        zoning = true;
        switch_to(address, Phase::WorldConnecting);
        status("zoning \u2014 resuming through world with the existing session");
    } else {
        fail("[E-W2Z] Cannot resume zoning: missing authenticated world session");
    }
    return true;
}

bool Connection::select_target(std::uint16_t target_id, bool confirm) {
    if (!in_world_unblocked()) return false;
    pending_target.reset();
    ByteWriter w(4);
    w.u32(target_id);
    // A nonzero id with `confirm` waits for the server and keeps `pending_target`. Every other
    // case confirms at once, once the message is sent.
    if (target_id != 0 && confirm) {
        pending_target = target_id;
        return send_raw(op::kTargetConfirm, w.data());
    }
    if (!send_raw(op::kTarget, w.data())) return false;
    inbox.emplace_back(Event::TargetConfirmed{target_id});
    return true;
}

bool Connection::send_local_transport_history(ByteSpan payload) {
    if (!in_world_unblocked()) return false;
    // Three position records, each opened by its marker byte.
    if (payload.size() != kTransportHistorySize || payload[12] != 4 || payload[29] != 2 || payload[46] != 3)
        return false;
    return send_checked(op::kTransportHistory, payload);
}

// -- After camp, and unusable zone assets --------------------------------------------------

bool Connection::return_to_character_select() {
    if (phase != Phase::ZoneLoggedOut) return false;
    const std::string address = resume_address();
    if (account_id == 0 || login_key.empty() || address.empty()) {
        fail("[E-W2C] Camp was confirmed, but the world session is missing. Please reconnect.");
        return false;
    }
    // Resets the world front-end state and clears `zoning`, so the new world session sends a plain
    // login and lists characters again.
    config.auto_enter = false;
    zoning = linkdead = zone_change_approved = false;
    bind_requested_at.reset();
    roster.clear();
    pending_create.reset();
    create_sent_at.reset();
    pending_delete.reset();
    inbox.clear();
    switch_to(address, Phase::WorldConnecting);
    status("camp: returning to character selection");
    // `switch_to` reports a failed connect only through the phase, so the phase is checked here.
    return phase != Phase::Failed;
}

void Connection::reject_zone_assets(std::string_view zone, std::string_view reason) {
    // Events queued earlier are discarded, so only the failure status remains. The session object
    // is dropped after `fail` has disconnected it.
    inbox.clear();
    fail(asset_failure_text(zone, reason));
    session.reset();
    session_up = false;
}

}  // namespace ov::connect
