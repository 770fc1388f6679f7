/*
 * Plays the server side of the client's session protocol over a UDP socket on 127.0.0.1. accept()
 * answers the session request and stores the framing (session id, key, validation, compression).
 * Every later builder and decode() read that framing, so accept() must come before any framed
 * traffic. receive() decodes and records each datagram and learns the client's address from it,
 * which send() needs unless talk_to() set one.
 */
#include "loopback_peer.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "net/session.hpp"

namespace ov::test {
namespace {

// Retries when a signal interrupts the poll; returns false on timeout or any other error.
bool wait_readable(int fd, LoopbackPeer::Wait wait) {
    pollfd p{fd, POLLIN, 0};
    while (true) {
        const int rc = ::poll(&p, 1, static_cast<int>(wait.count()));
        if (rc >= 0) return rc > 0;
        if (errno != EINTR) return false;
    }
}

// The receive buffer a peer asks for. A scripted server in a sanitized build on a busy machine may
// not run for seconds while the client goes on acknowledging what it was sent; at the system's
// default of about 200 KB the buffer then fills within a few seconds and the kernel drops what
// comes next, unsequenced requests (a line said aloud) included. Forced past net.core.rmem_max
// where the test may (as root), else as much of it as that allows.
constexpr int kReceiveBuffer = 4 * 1024 * 1024;

std::uint32_t be32(ByteSpan b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

}  // namespace

LoopbackPeer::LoopbackPeer() : LoopbackPeer(0) {}

// With port 0 the kernel picks a port, and getsockname reads it back into port_. On failure the
// socket is closed before throwing.
LoopbackPeer::LoopbackPeer(std::uint16_t port, std::string_view who) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error(fmt::format("{}: cannot open a socket: {}", who, std::strerror(errno)));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    socklen_t len = sizeof a;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        const int error = errno;
        ::close(fd_);
        throw std::runtime_error(fmt::format("{}: cannot bind 127.0.0.1:{}: {}", who, port, std::strerror(error)));
    }
    port_ = ntohs(a.sin_port);
    // SO_RCVBUFFORCE needs privilege; if refused, SO_RCVBUF asks for the same size, which the
    // kernel caps.
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer, sizeof kReceiveBuffer) != 0)
        (void)::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    // Each datagram then tells how many the kernel has dropped on this socket so far.
    const int on = 1;
    (void)::setsockopt(fd_, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on);
}

LoopbackPeer::~LoopbackPeer() {
    if (fd_ >= 0) ::close(fd_);
}

std::string LoopbackPeer::address() const { return "127.0.0.1:" + std::to_string(port_); }

// -- Handshake ------------------------------------------------------------------------------

Bytes LoopbackPeer::session_response(const PeerFraming& f) {
    ByteWriter w(17);
    w.u8(0).u8(0x02).u32be(f.session_id);
    w.bytes(f.key);
    w.u8(f.validating ? 0x02 : 0x00).u8(f.compressing ? 0x01 : 0x00);
    w.zeros(5);  // not read by the client
    return w.take();
}

std::optional<ClientDatagram> LoopbackPeer::accept(const PeerFraming& framing, Wait wait) {
    std::optional<ClientDatagram> request = receive(wait);
    // Any datagram other than a 14-byte op 0x01 fails the test. framing_ is stored only after the
    // reply goes out, and every later builder uses it.
    if (!request || request->op != 0x01 || request->raw.size() != 14) {
        ADD_FAILURE() << "loopback peer: expected a 14-byte session request";
        return std::nullopt;
    }
    send(session_response(framing));
    framing_ = framing;
    return request;
}

// -- Building -------------------------------------------------------------------------------

Bytes LoopbackPeer::deflate(ByteSpan data) {
    uLongf len = ::compressBound(static_cast<uLong>(data.size()));
    Bytes out(len);
    if (::compress(out.data(), &len, data.data(), static_cast<uLong>(data.size())) != Z_OK)
        throw std::runtime_error("loopback peer: compress failed");
    out.resize(len);
    return out;
}

void LoopbackPeer::append_trailer(Bytes& d) const {
    if (!framing_.validating) return;
    const std::uint16_t crc = net::session_crc(framing_.key, d);
    d.push_back(static_cast<std::uint8_t>(crc >> 8));
    d.push_back(static_cast<std::uint8_t>(crc & 0xff));
}

// A zero byte and op, then a flag byte (0x5a deflated, 0xa5 plain) only when the framing
// compresses, then the body and the trailer. With compression off, `compress` is ignored.
Bytes LoopbackPeer::frame(std::uint8_t op, ByteSpan body, bool compress) const {
    Bytes d{0x00, op};
    if (framing_.compressing) {
        d.push_back(compress ? 0x5a : 0xa5);
        if (compress) {
            const Bytes z = deflate(body);
            d.insert(d.end(), z.begin(), z.end());
        } else {
            d.insert(d.end(), body.begin(), body.end());
        }
    } else {
        d.insert(d.end(), body.begin(), body.end());
    }
    append_trailer(d);
    return d;
}

Bytes LoopbackPeer::sequenced(std::uint16_t seq, ByteSpan app, bool compress) const {
    ByteWriter w(app.size() + 2);
    w.u16be(seq).bytes(app);
    return frame(0x09, w.data(), compress);
}

// One 0x0d frame per chunk, with consecutive sequence numbers; only the first carries the 4-byte
// total length. E.g. 2500 bytes with chunk 1000 give frames of 1000, 1000 and 500. The do-while
// yields one frame even for empty `app`.
std::vector<Bytes> LoopbackPeer::fragments(std::uint16_t first_seq, ByteSpan app, std::size_t chunk) const {
    std::vector<Bytes> out;
    std::size_t at = 0;
    std::uint16_t seq = first_seq;
    do {
        const std::size_t n = std::min(chunk, app.size() - at);
        ByteWriter w(n + 6);
        w.u16be(seq);
        if (at == 0) w.u32be(static_cast<std::uint32_t>(app.size()));
        w.bytes(app.subspan(at, n));
        out.push_back(frame(0x0d, w.data()));
        at += n;
        ++seq;
    } while (at < app.size());
    return out;
}

// Each sub-packet is prefixed by its one-byte length, hence the 1..255 limit.
Bytes LoopbackPeer::combined(const std::vector<Bytes>& subs, bool compress) const {
    Bytes body;
    for (const Bytes& s : subs) {
        if (s.empty() || s.size() > 255) throw std::invalid_argument("loopback peer: sub-packet of 1..255 bytes");
        body.push_back(static_cast<std::uint8_t>(s.size()));
        body.insert(body.end(), s.begin(), s.end());
    }
    return frame(0x03, body, compress);
}

// No zero byte leads. The opcode's low byte comes first, then the flag byte, then the high byte
// with the payload, so compression covers the high byte too.
Bytes LoopbackPeer::unsequenced(std::uint16_t opcode, ByteSpan payload, bool compress) const {
    Bytes d{static_cast<std::uint8_t>(opcode & 0xff)};
    Bytes rest{static_cast<std::uint8_t>(opcode >> 8)};
    rest.insert(rest.end(), payload.begin(), payload.end());
    if (framing_.compressing) {
        d.push_back(compress ? 0x5a : 0xa5);
        if (compress) rest = deflate(rest);
    }
    d.insert(d.end(), rest.begin(), rest.end());
    append_trailer(d);
    return d;
}

Bytes LoopbackPeer::seq_only(std::uint8_t op, std::uint16_t seq) const {
    const std::uint8_t body[2] = {static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq & 0xff)};
    return frame(op, body);
}

Bytes LoopbackPeer::disconnect() const {
    ByteWriter w(8);
    w.u8(0).u8(0x05).u32be(framing_.session_id);
    Bytes d = w.take();
    append_trailer(d);
    return d;
}

Bytes LoopbackPeer::app_data(std::uint16_t opcode, ByteSpan payload) {
    ByteWriter w(payload.size() + 2);
    w.u16(opcode).bytes(payload);
    return w.take();
}

// Prefix per entry: one byte below 255; 0xff plus a big-endian u16 below 65535; otherwise 0xff,
// 0xffff and a u32. E.g. 300 bytes give ff 01 2c.
Bytes LoopbackPeer::app_container(const std::vector<Bytes>& entries) {
    ByteWriter w;
    w.u8(0x00).u8(0x19);
    for (const Bytes& e : entries) {
        if (e.size() < 0xff) {
            w.u8(static_cast<std::uint8_t>(e.size()));
        } else if (e.size() < 0xffff) {
            w.u8(0xff).u16be(static_cast<std::uint16_t>(e.size()));
        } else {
            w.u8(0xff).u16be(0xffff).u32be(static_cast<std::uint32_t>(e.size()));
        }
        w.bytes(e);
    }
    return w.take();
}

// -- Sending --------------------------------------------------------------------------------

void LoopbackPeer::send(ByteSpan datagram) {
    // Without a known client address the test fails here instead of throwing.
    if (!have_client_) {
        ADD_FAILURE() << "loopback peer: nothing received from the client yet, no address to send to";
        return;
    }
    const ssize_t n =
        ::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(client_addr_.data()),
                 static_cast<socklen_t>(client_addr_.size()));
    if (n != static_cast<ssize_t>(datagram.size()))
        ADD_FAILURE() << "loopback peer: send failed: " << std::strerror(errno);
}

void LoopbackPeer::talk_to(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const auto* p = reinterpret_cast<const std::uint8_t*>(&a);
    client_addr_.assign(p, p + sizeof a);
    have_client_ = true;
}

// Application data that fits in max_chunk, opcode included, goes as one sequenced frame; larger
// data goes as fragments with one number each. Returns the first number used.
std::uint16_t LoopbackPeer::send_app(std::uint16_t opcode, ByteSpan payload, std::size_t max_chunk) {
    const std::uint16_t first = out_seq_;
    const Bytes app = app_data(opcode, payload);
    if (app.size() <= max_chunk) {
        send(sequenced(out_seq_++, app));
    } else {
        for (const Bytes& f : fragments(out_seq_, app, max_chunk)) {
            send(f);
            ++out_seq_;
        }
    }
    return first;
}

// -- Receiving ------------------------------------------------------------------------------

ClientDatagram LoopbackPeer::decode(ByteSpan raw) const {
    ClientDatagram c;
    c.raw.assign(raw.begin(), raw.end());
    if (raw.size() < 2) return c;
    // Application data keeps op 0, which collect() uses to spot the marker.
    const bool app = raw[0] != 0 || raw[1] == 0x00 || raw[1] == 0x19;
    c.op = app ? 0 : raw[1];
    if (c.op == 0x01) {  // the session request: never a flag byte or trailer
        if (raw.size() >= 14) {
            c.request_session_id = be32(raw, 6);
            c.request_max_packet = be32(raw, 10);
        }
        return c;
    }
    ByteSpan content = raw;
    // With validation, anything too short for a trailer is marked bad. Otherwise the last two
    // bytes are checked and stripped.
    if (framing_.validating) {
        if (raw.size() < 2 + 2) {
            c.trailer_ok = false;
            return c;
        }
        content = raw.first(raw.size() - 2);
        const std::uint16_t want = static_cast<std::uint16_t>((raw[raw.size() - 2] << 8) | raw[raw.size() - 1]);
        c.trailer_ok = net::session_crc(framing_.key, content) == want;
    }
    if (app) {
        // Rejoins the opcode's low byte with the bytes after the client's flag byte, undoing the
        // layout unsequenced() builds.
        Bytes data{content[0]};
        std::size_t at = 1;
        if (framing_.compressing) ++at;  // the client's flag byte, always 0xa5
        if (at <= content.size())
            data.insert(data.end(), content.begin() + static_cast<std::ptrdiff_t>(at), content.end());
        c.app = net::AppPacket::parse(data);
        return c;
    }
    if (c.op == 0x09 || c.op == 0x11 || c.op == 0x15) {
        // The sequence number follows the op bytes, and the flag byte when compressing; only op
        // 0x09 carries application data after it.
        const std::size_t at = framing_.compressing ? 3 : 2;
        if (content.size() >= at + 2) {
            c.seq = static_cast<std::uint16_t>((content[at] << 8) | content[at + 1]);
            if (c.op == 0x09) c.app = net::AppPacket::parse(content.subspan(at + 2));
        }
    }
    return c;
}

std::optional<ClientDatagram> LoopbackPeer::receive(Wait wait) {
    if (!wait_readable(fd_, wait)) return std::nullopt;
    Bytes buf(65536);
    sockaddr_storage from{};
    iovec data{buf.data(), buf.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(std::uint32_t))];
    msghdr m{};
    m.msg_name = &from;
    m.msg_namelen = sizeof from;
    m.msg_iov = &data;
    m.msg_iovlen = 1;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    // Non-blocking because the poll already waited.
    const ssize_t n = ::recvmsg(fd_, &m, MSG_DONTWAIT);
    if (n < 0) return std::nullopt;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL)
            std::memcpy(&dropped_, CMSG_DATA(c), sizeof dropped_);
    buf.resize(static_cast<std::size_t>(n));
    const auto* p = reinterpret_cast<const std::uint8_t*>(&from);
    // Each datagram resets the reply address, so send() answers whoever spoke last.
    client_addr_.assign(p, p + m.msg_namelen);
    have_client_ = true;
    received_.push_back(decode(buf));
    return received_.back();
}

std::vector<ClientDatagram> LoopbackPeer::drain() {
    std::vector<ClientDatagram> out;
    while (auto d = receive(Wait{0})) out.push_back(std::move(*d));
    return out;
}

std::vector<ClientDatagram> LoopbackPeer::collect(net::Session& client, Wait wait) {
    std::vector<ClientDatagram> out;
    // The client sends a marker after what it already queued. Datagrams up to the marker are
    // returned, and the marker itself is dropped.
    if (!client.send_raw(kMarkerOpcode, {})) {
        ADD_FAILURE() << "loopback peer: the client could not send the marker";
        return out;
    }
    while (std::optional<ClientDatagram> d = receive(wait)) {
        if (d->op == 0 && d->app && d->app->opcode == kMarkerOpcode) return out;
        out.push_back(std::move(*d));
    }
    ADD_FAILURE() << "loopback peer: the marker datagram never arrived";
    return out;
}

std::optional<net::AppPacket> LoopbackPeer::expect_app(Wait wait) {
    // One deadline bounds the whole wait; each receive gets what is left. Datagrams that are not
    // sequenced application packets are skipped, though still recorded.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        const auto left = std::chrono::duration_cast<Wait>(deadline - std::chrono::steady_clock::now());
        std::optional<ClientDatagram> d = receive(left.count() > 0 ? left : Wait{0});
        if (!d) return std::nullopt;
        if (d->op == 0x09 && d->seq && d->app) {
            send(ack(*d->seq));
            return d->app;
        }
    }
}

// Polls once whether or not the wait saw data.
std::vector<net::AppPacket> poll_when_readable(net::Session& session, LoopbackPeer::Wait wait) {
    wait_readable(session.native_handle(), wait);
    return session.poll();
}

}  // namespace ov::test
