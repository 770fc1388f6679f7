// The client side of one reliable-datagram session over UDP with a game server.
//
// Wire layout (session-layer integers big-endian, application opcodes little-endian):
//
//   application datagram   byte 0 != 0, or bytes 0..1 = 00 00 / 00 19; the "prefix" is byte 0
//                          alone when non-zero, else bytes 0..1
//   session datagram       00 op ...
//     0x01 request    00 01 | u32 2 | u32 session_id | u32 max datagram length   (14 bytes, bare)
//     0x02 response   00 02 | u32 session_id | 4 key bytes | flags (bit 1 = CRC) | bit 0 = zlib
//     0x03 combined   00 03 [flag] { u8 n (1..255), n bytes }... [crc]
//     0x05 disconnect 00 05 | u32 session_id [crc]                     (never a flag byte)
//     0x06 keep-alive anything; echoed back unchanged
//     0x09 sequenced  00 09 [flag] u16 seq | application data [crc]
//     0x0d fragment   00 0d [flag] u16 seq | (first of a run: u32 total) data [crc]
//     0x11 ack one    00 11 [flag] u16 seq [crc]
//     0x15 ack upto   00 15 [flag] u16 seq [crc]
//
// [flag] is present while compression is on: 0x5a = zlib stream follows, 0xa5 = plain (the
// client only writes 0xa5); in an application datagram it sits right after the prefix.
// [crc] is present while validation is on: the low 16 bits of CRC-32 over the 4 key bytes and
// then every byte before the trailer, high byte first. Sub-packets of a combined datagram carry
// neither, and are not counted in the statistics.
//
// No thread of its own: the owner calls poll() once per frame; the socket is non-blocking.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/bytes.hpp"
#include "common/clock.hpp"
#include "common/result.hpp"
#include "net/frames.hpp"
#include "net/session_options.hpp"

namespace spdlog {
class logger;
}

namespace ov::net {

enum class Link : std::uint8_t {
    Closed = 0,     ///< never opened, disconnected by either side, or given up after resends
    Requested = 1,  ///< session request sent, no response yet
    Up = 2,         ///< session response applied
};

/// Counters shown in the connection's diagnostic lines. "Top level" means a datagram read from
/// the socket, as opposed to a sub-packet of a combined datagram.
struct SessionStats {
    std::uint64_t rx_dgrams = 0;      ///< top-level datagrams of at least 2 bytes
    std::uint64_t rx_bytes = 0;       ///< their total length
    std::uint64_t max_dgram = 0;      ///< the longest of them
    std::uint64_t rx_combined = 0;    ///< top-level op 0x03
    std::uint64_t rx_keepalives = 0;  ///< top-level op 0x06
    std::uint64_t rx_sequenced = 0;   ///< top-level op 0x09
    std::uint64_t rx_fragments = 0;   ///< top-level op 0x0d
    std::uint64_t tx_acks = 0;        ///< cumulative acknowledgements sent without a socket error
    std::uint64_t undecodable = 0;    ///< datagrams or packets dropped as malformed
};

/// Default socket receive buffer, replaced by OV_RCVBUF.
inline constexpr std::uint32_t kDefaultRecvBuf = 1048576;
/// Largest datagram announced in the session request: OV_MAX_PACKET clamped to this range.
inline constexpr std::uint32_t kMinMaxPacket = 512;
inline constexpr std::uint32_t kMaxMaxPacket = 2048;
/// An unacknowledged sequenced packet is sent again this long after its last send ...
inline constexpr Clock::duration kResendInterval = std::chrono::seconds(15);
/// ... at most this many times; the next time it falls due the link is given up.
inline constexpr std::uint8_t kMaxResends = 8;
/// Reassembly bounds against hostile servers. A fragment run is copied into one buffer of its
/// announced total as its fragments come in order, so a run of any number of fragments up to
/// kMaxReassembly bytes completes; a run announcing more is passed over whole (its fragments
/// counted off against its total, nothing kept). Incoming packets further than kMaxHeldAhead
/// past the next expected sequence are not held (the server resends them once the gap closes),
/// and kMaxHeldBytes caps the bodies held out of order in all, since a compressed fragment may
/// inflate to a megabyte.
inline constexpr std::uint32_t kMaxReassembly = 16u * 1024 * 1024;
inline constexpr std::uint16_t kMaxHeldAhead = 4096;
inline constexpr std::size_t kMaxHeldBytes = 32u * 1024 * 1024;
/// Per-poll limits: one receive buffer, and a bounded drain so one frame cannot starve.
inline constexpr std::size_t kRecvBufferSize = 4096;
inline constexpr int kMaxDrainPerPoll = 50000;

/// Sets the socket's receive buffer from the options; returns setsockopt's result.
int set_recv_buf(int fd, const SessionOptions& options);

/// True when 16-bit sequence a comes before b, with wrap-around (signed difference < 0).
constexpr bool seq_before(std::uint16_t a, std::uint16_t b) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(a - b)) < 0;
}

/// Low 16 bits of CRC-32 over the key bytes and then `data`: the datagram trailer.
std::uint16_t session_crc(const std::array<std::uint8_t, 4>& key, ByteSpan data);

class Session {
public:
    /// Opens a UDP socket bound to 0.0.0.0:0, connects it to `address` ("host:port"; every
    /// address the host resolves to is tried in turn), makes it non-blocking and sends the
    /// session request. Returns the system's error text of the failing step.
    static Result<Session> connect(std::string_view address, std::uint32_t session_id,
                                   const Clock& clock = Clock::steady(), const SessionOptions& options = {});

    Session(Session&& other) noexcept;
    Session& operator=(Session&& other) noexcept;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();  ///< closes the socket

    /// Runs the resend check, then drains the socket (at most kMaxDrainPerPoll datagrams) and
    /// returns the application packets decoded since the last call, in arrival order.
    std::vector<AppPacket> poll();

    /// Decodes one datagram as if read from the socket; decoded packets are appended to `out`.
    void handle_datagram(ByteSpan datagram, std::vector<AppPacket>& out);

    /// Sends the 14-byte session request, announcing the options' largest datagram.
    Result<void> send_session_request();
    /// Sends one unsequenced application datagram; nothing is kept for resend.
    Result<void> send_raw(std::uint16_t opcode, ByteSpan payload);
    /// Sends one sequenced application packet and keeps it until acknowledged. The packet
    /// stays queued for resend also when this send fails.
    Result<void> send_app(std::uint16_t opcode, ByteSpan payload);
    /// Sends the cumulative acknowledgement of `seq`.
    Result<void> send_ack(std::uint16_t seq);
    /// Repeats the cumulative acknowledgement of everything delivered or held in one run.
    void resend_cumulative_ack();
    /// Hands every outgoing datagram to `outbox` instead of the socket (an empty function gives
    /// the socket back): for tests and benchmarks that look at the session without the system's
    /// sends.
    void send_to(std::function<void(ByteSpan)> outbox) { outbox_ = std::move(outbox); }
    /// Sends the disconnect datagram (send errors dropped) and marks the link closed.
    void disconnect();
    /// The resend check (also run by poll): resends what is due, gives the link up after
    /// kMaxResends resends of one packet.
    void tick();

    /// Bytes received so far and the announced total of the fragment run under way, or nothing
    /// when none is (a run being passed over for its size shows none).
    std::optional<std::pair<std::uint32_t, std::uint32_t>> fragment_progress() const;

    Link link() const { return link_; }
    const SessionStats& stats() const { return stats_; }
    /// Incoming packets held back until earlier ones arrive ("buffered" in diagnostics).
    std::size_t buffered() const { return hold_.size(); }
    /// Outgoing sequenced packets not yet acknowledged.
    std::size_t unacked() const { return resend_.size(); }
    std::uint32_t session_id() const { return session_id_; }
    const std::array<std::uint8_t, 4>& crc_key() const { return crc_key_; }
    bool validating() const { return validating_; }
    bool compressing() const { return compressing_; }
    std::uint16_t out_seq() const { return out_seq_; }
    std::uint16_t in_seq() const { return in_seq_; }
    std::uint16_t base_seq() const { return base_seq_; }
    bool seq_started() const { return seq_started_; }
    /// The socket descriptor, for waiting on readability (tests, or an idle loop).
    int native_handle() const { return fd_; }

private:
    struct Resend {
        Bytes datagram;  ///< exactly as first sent, flag byte and trailer included
        Clock::time_point last_sent;
        std::uint8_t resends = 0;
    };
    struct Held {
        std::uint8_t op = 0;  ///< 0x09 or 0x0d
        Bytes body;           ///< the bytes after the sequence number
    };
    struct SeqBody {
        std::uint16_t seq = 0;
        ByteSpan body;  ///< into the datagram, or into the inflater's buffer
    };
    /// The fragment run whose fragments so far have been taken in order.
    struct Run {
        std::uint16_t first = 0;    ///< sequence of its first fragment, for the log
        std::uint32_t total = 0;    ///< as announced
        Bytes data;                 ///< the packet so far; empty while the run is passed over
        std::uint64_t skipped = 0;  ///< bytes passed over of a run announcing more than kMaxReassembly
        bool oversized = false;
    };

    Session(int fd, std::uint32_t session_id, const Clock& clock);

    std::pair<bool, std::size_t> payload_end(ByteSpan datagram) const;
    std::optional<SeqBody> seq_body(ByteSpan datagram);
    void handle_app_datagram(ByteSpan datagram, std::vector<AppPacket>& out);
    void handle_combined(ByteSpan datagram, std::vector<AppPacket>& out);
    void handle_sequenced(std::uint8_t op, ByteSpan datagram, std::vector<AppPacket>& out);
    void handle_ack(ByteSpan datagram);
    void apply_session_response(ByteSpan datagram);
    void hold(std::uint16_t seq, std::uint8_t op, ByteSpan body);
    void deliver_held(std::vector<AppPacket>& out);
    /// Takes the packet or fragment of sequence in_seq_, which then advances.
    void take_next(std::uint8_t op, ByteSpan body, std::vector<AppPacket>& out);
    void start_run(ByteSpan body, std::vector<AppPacket>& out);
    void continue_run(ByteSpan body, std::vector<AppPacket>& out);
    void deliver(ByteSpan data, std::vector<AppPacket>& out);
    /// Counts an undecodable datagram or packet and says why at debug level.
    void drop(const char* why);
    void acknowledge(std::uint16_t received);
    /// 00 op [flag] u16 seq [crc]: the two kinds of acknowledgement.
    Result<void> send_seq_only(std::uint8_t op, std::uint16_t seq);
    void append_crc(Bytes& datagram) const;
    Result<void> send_bytes(ByteSpan datagram);

    int fd_ = -1;
    const Clock* clock_ = nullptr;
    spdlog::logger* log_ = nullptr;         ///< looked up once: the hot path logs at debug level
    std::function<void(ByteSpan)> outbox_;  ///< replaces the socket's sends when set
    Inflater inflater_;
    std::uint32_t max_packet_ = 0;  ///< announced in the session request

    std::uint32_t session_id_ = 0;
    std::array<std::uint8_t, 4> crc_key_{};
    bool validating_ = false;
    bool compressing_ = false;
    Link link_ = Link::Closed;
    bool nested_ = false;

    std::uint16_t out_seq_ = 0;
    std::uint16_t in_seq_ = 0;  ///< the next sequence to deliver or take into the run under way
    std::uint16_t base_seq_ = 0;
    bool seq_started_ = false;
    std::map<std::uint16_t, Resend> resend_;
    std::unordered_map<std::uint16_t, Held> hold_;
    std::size_t held_bytes_ = 0;
    std::optional<Run> run_;

    SessionStats stats_;
    Bytes rx_buffer_;
    Bytes scratch_;  ///< prefix + content of a flagged application datagram
};

}  // namespace ov::net
