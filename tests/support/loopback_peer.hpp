// A scripted server side of the session layer on 127.0.0.1, driven step by step by a test.
//
// The peer binds an ephemeral UDP port; the client under test connects a net::Session to
// `address()`. The test then accepts the session (the peer checks the 14-byte request and
// answers with a response choosing the key, validation and compression), builds datagrams in
// the framing in force (sequenced, fragmented, combined, compressed, acknowledgements ...) and
// sends them in any order, dropping or repeating some to play a lossy network. Everything the
// client sends is received, decoded and kept in `received()` for later assertions.
//
// Nothing here sleeps: receives wait on the socket only until a datagram is there (bounded by
// a time-out that only a failing test reaches). Loopback delivery is immediate, so a datagram
// sent by the client is readable as soon as its send call returns.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/bytes.hpp"
#include "net/frames.hpp"

namespace ov::net {
class Session;

/// Readable test failure messages: "0x1234[01 02]".
inline void PrintTo(const AppPacket& p, std::ostream* os) {
    static const char* hex = "0123456789abcdef";
    *os << "0x" << hex[p.opcode >> 12] << hex[(p.opcode >> 8) & 15] << hex[(p.opcode >> 4) & 15] << hex[p.opcode & 15]
        << "[";
    for (std::size_t i = 0; i < p.payload.size(); ++i)
        *os << (i ? " " : "") << hex[p.payload[i] >> 4] << hex[p.payload[i] & 15];
    *os << "]";
}
}  // namespace ov::net

namespace ov::test {

/// What the session response tells the client.
struct PeerFraming {
    std::uint32_t session_id = 0x0badcafe;
    std::array<std::uint8_t, 4> key{0x11, 0x22, 0x33, 0x44};
    bool validating = true;
    bool compressing = true;
};

/// One datagram the client sent, decoded with the framing in force when it arrived.
struct ClientDatagram {
    Bytes raw;
    /// Session op (0x01, 0x05, 0x09, 0x11, 0x15 ...), or 0 for an unsequenced application datagram.
    std::uint8_t op = 0;
    /// False when validation is on and the trailer does not match (or is missing).
    bool trailer_ok = true;
    /// Sequence of a sequenced packet or an acknowledgement.
    std::optional<std::uint16_t> seq;
    /// The application packet of a sequenced or unsequenced application datagram.
    std::optional<net::AppPacket> app;
    /// Session request fields: session id and announced largest datagram.
    std::uint32_t request_session_id = 0;
    std::uint32_t request_max_packet = 0;
};

class LoopbackPeer {
public:
    using Wait = std::chrono::milliseconds;
    static constexpr Wait kDefaultWait{2000};

    LoopbackPeer();
    /// Binds 127.0.0.1 on a given port (e.g. to stand in for a server that went away). A port
    /// that cannot be bound throws, the message naming `who`, the port and the system's reason:
    /// "login server: cannot bind 127.0.0.1:5998: Address already in use".
    explicit LoopbackPeer(std::uint16_t port, std::string_view who = "loopback peer");
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    /// "127.0.0.1:<port>", for net::Session::connect.
    std::string address() const;
    std::uint16_t port() const { return port_; }
    /// The socket, for a caller that waits on several peers at once.
    int native_handle() const { return fd_; }
    const PeerFraming& framing() const { return framing_; }
    /// Changes the framing used to build and read datagrams without telling the client.
    void set_framing(const PeerFraming& f) { framing_ = f; }

    // -- Handshake -------------------------------------------------------------------------

    /// Waits for the client's session request and answers with a session response carrying
    /// `framing`. Returns the request as received, or nothing when none arrived in time or
    /// the first datagram was not a 14-byte session request.
    std::optional<ClientDatagram> accept(const PeerFraming& framing = {}, Wait wait = kDefaultWait);
    /// The 17-byte session response for `framing`.
    static Bytes session_response(const PeerFraming& framing);

    // -- Building datagrams in the framing in force ---------------------------------------

    /// 00 op [flag] body [trailer]. The flag byte is 0xa5, or 0x5a with the body deflated when
    /// `compress` is set; it is written only while compressing.
    Bytes frame(std::uint8_t op, ByteSpan body, bool compress = false) const;
    /// One sequenced packet carrying application data (opcode and payload, or a container).
    Bytes sequenced(std::uint16_t seq, ByteSpan app_data, bool compress = false) const;
    /// The fragments of one packet of application data, starting at `first_seq`, each carrying
    /// at most `chunk` data bytes; the first one starts with the u32 total.
    std::vector<Bytes> fragments(std::uint16_t first_seq, ByteSpan app_data, std::size_t chunk) const;
    /// A combined datagram of the given sub-packets (each at most 255 bytes).
    Bytes combined(const std::vector<Bytes>& subpackets, bool compress = false) const;
    /// An unsequenced application datagram: the opcode's low byte, [flag], its high byte,
    /// payload, [trailer]. With `compress` the bytes after the flag are deflated.
    Bytes unsequenced(std::uint16_t opcode, ByteSpan payload, bool compress = false) const;
    Bytes ack(std::uint16_t seq) const { return seq_only(0x15, seq); }
    Bytes ack_one(std::uint16_t seq) const { return seq_only(0x11, seq); }
    Bytes disconnect() const;
    /// Application data of one packet: opcode little-endian, then the payload.
    static Bytes app_data(std::uint16_t opcode, ByteSpan payload);
    /// Application-combined container of entries (sizes in the shortest encoding).
    static Bytes app_container(const std::vector<Bytes>& entries);
    static Bytes deflate(ByteSpan data);
    /// Appends the trailer (while validating) to a datagram built by hand.
    void append_trailer(Bytes& datagram) const;

    // -- Sending -------------------------------------------------------------------------

    /// Sends one datagram to the client (to where its last datagram came from).
    void send(ByteSpan datagram);
    /// Sends to 127.0.0.1:`port` from now on, before anything was received from there.
    void talk_to(std::uint16_t port);
    /// Sends an application packet as the next sequenced packet of the peer's own outgoing
    /// sequence (fragmented when it does not fit `max_chunk`); returns its first sequence.
    std::uint16_t send_app(std::uint16_t opcode, ByteSpan payload, std::size_t max_chunk = 480);
    std::uint16_t next_seq() const { return out_seq_; }
    void set_next_seq(std::uint16_t seq) { out_seq_ = seq; }

    // -- Receiving what the client sent -----------------------------------------------------

    /// The next datagram from the client, waiting up to `wait` for it.
    std::optional<ClientDatagram> receive(Wait wait = kDefaultWait);
    /// Every datagram the client has sent that is already here, without waiting.
    std::vector<ClientDatagram> drain();
    /// Everything `client` has sent so far and not yet received here. Makes the client send a
    /// marker datagram and reads up to it, so nothing still on its way is missed even when the
    /// machine is busy; the marker itself is not returned (it stays in `received()`).
    std::vector<ClientDatagram> collect(net::Session& client, Wait wait = kDefaultWait);
    /// Opcode of that marker: an unsequenced application datagram the client sends.
    static constexpr std::uint16_t kMarkerOpcode = 0x7e7f;
    /// Waits for the next sequenced application packet, acknowledges it and returns it;
    /// other datagrams on the way are recorded and skipped.
    std::optional<net::AppPacket> expect_app(Wait wait = kDefaultWait);
    /// Every datagram received so far, in order.
    const std::vector<ClientDatagram>& received() const { return received_; }
    void clear_received() { received_.clear(); }
    /// How many datagrams the kernel has dropped on the way to this peer because its receive
    /// buffer was full, as of the last one received.
    std::uint32_t dropped() const { return dropped_; }

    /// Decodes a client datagram with the current framing.
    ClientDatagram decode(ByteSpan raw) const;

private:
    Bytes seq_only(std::uint8_t op, std::uint16_t seq) const;

    int fd_ = -1;
    std::uint16_t port_ = 0;
    PeerFraming framing_;
    bool have_client_ = false;
    Bytes client_addr_;  ///< sockaddr of the client, as received
    std::uint16_t out_seq_ = 0;
    std::vector<ClientDatagram> received_;
    std::uint32_t dropped_ = 0;
};

/// Waits until the session's socket is readable (up to `wait`), then polls it. Use it after the
/// peer has sent something, so the test does not depend on the delivery being instantaneous.
std::vector<net::AppPacket> poll_when_readable(net::Session& session,
                                               LoopbackPeer::Wait wait = LoopbackPeer::kDefaultWait);

}  // namespace ov::test
