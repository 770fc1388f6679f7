/*
 * Runs one UDP session with a server over a nonblocking socket. connect resolves and connects the
 * socket, then sends the session request. The server's response sets the session id, the CRC key,
 * and whether datagrams carry a CRC trailer and a compression flag byte. poll resends
 * unacknowledged packets through tick, drains queued datagrams and routes each one by its op:
 * combined datagrams are split and fed back through handle_datagram with nested_ set, and
 * sequenced and fragment packets are put in order through in_seq_ and the hold table. Fragments
 * are gathered into one run, and whole application data goes through deliver into AppPackets,
 * while sent sequenced packets wait in resend_ until an ack covers them.
 */
#include "net/session.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>

#include "common/environment.hpp"
#include "common/log.hpp"

namespace ov::net {
namespace {

constexpr std::uint8_t kOpRequest = 0x01;
constexpr std::uint8_t kOpResponse = 0x02;
constexpr std::uint8_t kOpCombined = 0x03;
constexpr std::uint8_t kOpDisconnect = 0x05;
constexpr std::uint8_t kOpKeepAlive = 0x06;
constexpr std::uint8_t kOpSequenced = 0x09;
constexpr std::uint8_t kOpFragment = 0x0d;
constexpr std::uint8_t kOpAckOne = 0x11;
constexpr std::uint8_t kOpAck = 0x15;

// When compression is on, a flag byte follows the prefix: kFlagZlib marks content that must be
// inflated, and kFlagPlain marks content sent as is.
constexpr std::uint8_t kFlagZlib = 0x5a;
constexpr std::uint8_t kFlagPlain = 0xa5;

spdlog::logger& logger() { return log::get("ov_client::net"); }

Error errno_error(int err) { return fail(std::system_category().message(err)); }

// A datagram counts as application data when its first byte is nonzero, or when its second byte is
// 0x00 or 0x19. Every other datagram starts with 0 and a session op. Callers must pass at least
// two bytes.
bool is_app_datagram(ByteSpan d) { return d[0] != 0 || d[1] == 0x00 || d[1] == 0x19; }

/// Closes a descriptor on scope exit unless released.
struct FdGuard {
    int fd;
    ~FdGuard() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

/// Connects `fd` to "host:port", trying every address the host resolves to.
Result<void> connect_to(int fd, std::string_view address) {
    // Splits at the last colon and refuses an empty host or port; "localhost:9000" gives host
    // localhost and port 9000.
    const auto colon = address.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == address.size())
        return fail("invalid socket address: " + std::string(address));
    const std::string host(address.substr(0, colon));
    const std::string_view port_text = address.substr(colon + 1);
    // The port is a decimal u16; the resolver would take service names and wrap large numbers.
    std::uint16_t port = 0;
    // from_chars fails on values out of range, so "70000" is refused here. The end check refuses
    // trailing text such as "9000x".
    const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (ec != std::errc() || end != port_text.data() + port_text.size() || port_text.front() == '+')
        return fail("invalid port in socket address: " + std::string(address));

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    // AI_NUMERICSERV keeps getaddrinfo from looking the port up as a service name.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found); rc != 0)
        return fail(rc == EAI_SYSTEM ? std::system_category().message(errno) : std::string(::gai_strerror(rc)));
    // The first address that connects wins. If none does, the last connect error is returned, or
    // EADDRNOTAVAIL when the list held no address.
    int last_err = EADDRNOTAVAIL;
    bool connected = false;
    for (addrinfo* a = found; a && !connected; a = a->ai_next) {
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            connected = true;
        else
            last_err = errno;
    }
    ::freeaddrinfo(found);
    if (!connected) return errno_error(last_err);
    return {};
}

}  // namespace

SessionOptions SessionOptions::from(const env::Environment& env) {
    // An empty value falls back to kDefaultRecvBuf or kMinMaxPacket where it is used.
    return SessionOptions{env.u32("OV_RCVBUF"), env.u32("OV_MAX_PACKET")};
}

int set_recv_buf(int fd, const SessionOptions& options) {
    const std::uint32_t wanted = options.recv_buffer.value_or(kDefaultRecvBuf);
    // The option takes an int; values past INT_MAX are passed as the largest int.
    const int size = static_cast<int>(std::min<std::uint32_t>(wanted, 0x7fffffff));
    // Returns setsockopt's result, which connect ignores, so a refused size leaves the socket's
    // default in place.
    return ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

std::uint16_t session_crc(const std::array<std::uint8_t, 4>& key, ByteSpan data) {
    // Computes a CRC-32 over the four key bytes followed by the data and keeps only its low 16
    // bits. append_crc writes them high byte first, and payload_end reads them the same way.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    crc = ::crc32(crc, key.data(), static_cast<uInt>(key.size()));
    crc = ::crc32(crc, data.data(), static_cast<uInt>(data.size()));
    return static_cast<std::uint16_t>(crc & 0xffff);
}

// ---------------------------------------------------------------------------------------------
// Lifetime

Session::Session(int fd, std::uint32_t session_id, const Clock& clock)
    : fd_(fd),
      clock_(&clock),
      log_(&logger()),
      session_id_(session_id),
      link_(Link::Requested),
      rx_buffer_(kRecvBufferSize) {}

// Delegates to move assignment, which takes every member from other.
Session::Session(Session&& other) noexcept { *this = std::move(other); }

Session& Session::operator=(Session&& other) noexcept {
    if (this == &other) return *this;
    // Our own descriptor is closed before other's is taken. other is left with -1 and a closed
    // link, so its destructor closes nothing.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    clock_ = other.clock_;
    log_ = other.log_;
    outbox_ = std::move(other.outbox_);
    inflater_ = std::move(other.inflater_);
    max_packet_ = other.max_packet_;
    session_id_ = other.session_id_;
    crc_key_ = other.crc_key_;
    validating_ = other.validating_;
    compressing_ = other.compressing_;
    link_ = std::exchange(other.link_, Link::Closed);
    nested_ = other.nested_;
    out_seq_ = other.out_seq_;
    in_seq_ = other.in_seq_;
    base_seq_ = other.base_seq_;
    seq_started_ = other.seq_started_;
    resend_ = std::move(other.resend_);
    hold_ = std::move(other.hold_);
    held_bytes_ = std::exchange(other.held_bytes_, 0);
    run_ = std::exchange(other.run_, std::nullopt);
    stats_ = other.stats_;
    rx_buffer_ = std::move(other.rx_buffer_);
    scratch_ = std::move(other.scratch_);
    return *this;
}

Session::~Session() {
    if (fd_ >= 0) ::close(fd_);
}

Result<Session> Session::connect(std::string_view address, std::uint32_t session_id, const Clock& clock,
                                 const SessionOptions& options) {
    // FdGuard closes the socket on every early return; release at the end hands the socket to the
    // Session.
    FdGuard fd{::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)};
    if (fd.fd < 0) return errno_error(errno);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = 0;
    // Binding to port 0 on any IPv4 address lets the system pick the local port.
    if (::bind(fd.fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return errno_error(errno);
    if (auto r = connect_to(fd.fd, address); !r) return fail(r.error());
    (void)set_recv_buf(fd.fd, options);
    const int flags = ::fcntl(fd.fd, F_GETFL, 0);
    // Nonblocking mode lets poll stop at EAGAIN instead of waiting for a datagram.
    if (flags < 0 || ::fcntl(fd.fd, F_SETFL, flags | O_NONBLOCK) != 0) return errno_error(errno);

    Session session(fd.release(), session_id, clock);
    // An unset maximum packet size becomes kMinMaxPacket, and any value is clamped into
    // [kMinMaxPacket, kMaxMaxPacket].
    session.max_packet_ = std::clamp(options.max_packet.value_or(kMinMaxPacket), kMinMaxPacket, kMaxMaxPacket);
    // The request goes out before the Session is returned. If the send fails, the Session is
    // destroyed, and the socket with it.
    if (auto r = session.send_session_request(); !r) return fail(r.error());
    return session;
}

// ---------------------------------------------------------------------------------------------
// Sending

Result<void> Session::send_bytes(ByteSpan datagram) {
    // When an outbox is set, every datagram goes to it instead of the socket and counts as sent.
    if (outbox_) {
        outbox_(datagram);
        return {};
    }
    while (true) {
        // A send interrupted by a signal is retried; any other error is returned.
        if (::send(fd_, datagram.data(), datagram.size(), 0) >= 0) return {};
        if (errno != EINTR) return errno_error(errno);
    }
}

void Session::append_crc(Bytes& datagram) const {
    // With validation off the trailer is left out, the same as for every other datagram the
    // client writes: the server then reads none.
    if (!validating_) return;
    const std::uint16_t crc = session_crc(crc_key_, datagram);
    datagram.push_back(static_cast<std::uint8_t>(crc >> 8));
    datagram.push_back(static_cast<std::uint8_t>(crc & 0xff));
}

Result<void> Session::send_session_request() {
    const std::uint32_t max_packet = std::clamp(max_packet_, kMinMaxPacket, kMaxMaxPacket);
    ByteWriter w(14);
    // The request is 14 bytes: 0, the request op, u32 2, the session id and the clamped maximum
    // packet size, all big-endian. No CRC trailer is appended.
    w.u8(0).u8(kOpRequest).u32be(2).u32be(session_id_).u32be(max_packet);
    return send_bytes(w.data());
}

Result<void> Session::send_raw(std::uint16_t opcode, ByteSpan payload) {
    Bytes d;
    d.reserve(payload.size() + 5);
    // The opcode's low byte comes first and its high byte after the flag. With compression on, the
    // flag therefore sits at index 1, where handle_app_datagram looks for it when the first byte
    // is nonzero.
    d.push_back(static_cast<std::uint8_t>(opcode & 0xff));
    if (compressing_) d.push_back(kFlagPlain);
    d.push_back(static_cast<std::uint8_t>(opcode >> 8));
    d.insert(d.end(), payload.begin(), payload.end());
    append_crc(d);
    return send_bytes(d);
}

Result<void> Session::send_app(std::uint16_t opcode, ByteSpan payload) {
    // out_seq_ wraps at 65536, and a resend entry for a number is replaced when that number comes
    // round again.
    const std::uint16_t seq = out_seq_++;
    ByteWriter w(payload.size() + 9);
    w.u8(0).u8(kOpSequenced);
    if (compressing_) w.u8(kFlagPlain);
    // Layout: 0, the sequenced op, the optional flag, the sequence number big-endian, the opcode
    // little-endian, the payload, then the trailer.
    w.u16be(seq).u16(opcode).bytes(payload);
    Bytes d = w.take();
    append_crc(d);
    Resend& entry = resend_[seq];
    // The finished datagram, trailer included, is stored so that tick can resend it byte for byte
    // until an ack removes it.
    entry = Resend{d, clock_->now(), 0};
    return send_bytes(entry.datagram);
}

Result<void> Session::send_seq_only(std::uint8_t op, std::uint16_t seq) {
    // These datagrams are 4 to 7 bytes: 0, the op, the optional flag, the sequence number
    // big-endian and the optional trailer.
    ByteWriter w(7);
    w.u8(0).u8(op);
    if (compressing_) w.u8(kFlagPlain);
    w.u16be(seq);
    Bytes d = w.take();
    append_crc(d);
    return send_bytes(d);
}

Result<void> Session::send_ack(std::uint16_t seq) {
    auto r = send_seq_only(kOpAck, seq);
    if (r) ++stats_.tx_acks;
    return r;
}

void Session::resend_cumulative_ack() {
    // Sends nothing before the first sequenced packet, or while none has been taken since then.
    if (!seq_started_ || in_seq_ == base_seq_) return;
    // Nothing is ever held at in_seq_: what arrives there is delivered or taken into its run.
    (void)send_ack(static_cast<std::uint16_t>(in_seq_ - 1));
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> Session::fragment_progress() const {
    // Fragments that arrive in order are taken into the run at once, so nothing the run could
    // use waits in the hold table.
    if (!run_ || run_->oversized) return std::nullopt;
    // Returns the bytes gathered so far and the announced total. Nothing is returned while no run
    // is under way, or while the run is being skipped as oversized.
    return std::pair{static_cast<std::uint32_t>(run_->data.size()), run_->total};
}

void Session::disconnect() {
    ByteWriter w(8);
    w.u8(0).u8(kOpDisconnect).u32be(session_id_);
    Bytes d = w.take();
    append_crc(d);
    (void)send_bytes(d);
    // The link is marked closed whether or not the send succeeded.
    link_ = Link::Closed;
}

void Session::tick() {
    if (resend_.empty()) return;
    const Clock::time_point now = clock_->now();
    for (auto it = resend_.begin(); it != resend_.end();) {
        Resend& e = it->second;
        // A clock that has not moved past last_sent counts as no time elapsed, so a backward step
        // never triggers a resend.
        const Clock::duration since = now > e.last_sent ? now - e.last_sent : Clock::duration::zero();
        // Each entry is resent every kResendInterval, up to kMaxResends times. The next expiry
        // after that closes the link and removes the entry, and the loop still goes on to the
        // other entries.
        if (since < kResendInterval) {
            ++it;
        } else if (e.resends < kMaxResends) {
            e.last_sent = now;
            ++e.resends;
            (void)send_bytes(e.datagram);
            ++it;
        } else {
            logger().warn("session: sequenced packet {} unacknowledged after {} resends; link closed", it->first,
                          kMaxResends);
            link_ = Link::Closed;
            it = resend_.erase(it);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Receiving

std::vector<AppPacket> Session::poll() {
    tick();
    std::vector<AppPacket> out;
    // At most kMaxDrainPerPoll receive attempts are made per call, counting those that follow an
    // error, so a flood of datagrams cannot hold the caller.
    for (int i = 0; i < kMaxDrainPerPoll; ++i) {
        const ssize_t n = ::recv(fd_, rx_buffer_.data(), rx_buffer_.size(), 0);
        if (n < 0) {
            // A refused earlier datagram (ICMP port unreachable) is reported on a later receive;
            // it says nothing about the datagrams still queued.
            if (errno == ECONNREFUSED || errno == ECONNRESET || errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                logger().debug("session: receive failed: {}", std::system_category().message(errno));
            // EAGAIN means the queue is empty. Any other error ends this poll and is only logged.
            break;
        }
        handle_datagram(ByteSpan(rx_buffer_.data(), static_cast<std::size_t>(n)), out);
    }
    return out;
}

std::pair<bool, std::size_t> Session::payload_end(ByteSpan d) const {
    // Sub-packets of a combined datagram carry no trailer of their own, and without validation no
    // datagram has one.
    if (!validating_ || nested_) return {true, d.size()};
    if (d.size() < 2) return {false, 0};
    const std::size_t end = d.size() - 2;
    // For a 10-byte datagram, the CRC of bytes 0 to 7 must equal bytes 8 and 9 read big-endian.
    // The second value returned is where the content ends.
    const std::uint16_t want = static_cast<std::uint16_t>((d[end] << 8) | d[end + 1]);
    return {session_crc(crc_key_, d.first(end)) == want, end};
}

void Session::handle_datagram(ByteSpan d, std::vector<AppPacket>& out) {
    // Anything under two bytes has no op and is ignored.
    if (d.size() < 2) return;
    const bool top = !nested_;
    // Statistics count only datagrams from the socket, not the sub-packets of a combined one.
    if (top) {
        ++stats_.rx_dgrams;
        stats_.rx_bytes += d.size();
        stats_.max_dgram = std::max<std::uint64_t>(stats_.max_dgram, d.size());
    }
    if (is_app_datagram(d)) {
        handle_app_datagram(d, out);
        return;
    }
    const std::uint8_t op = d[1];
    log_->debug("dgram op=0x{:04x} len={}", op, d.size());
    switch (op) {
        case kOpResponse:
            apply_session_response(d);
            break;
        case kOpCombined:
            if (top) ++stats_.rx_combined;
            handle_combined(d, out);
            break;
        case kOpDisconnect:
            link_ = Link::Closed;
            break;
        case kOpKeepAlive:
            if (top) ++stats_.rx_keepalives;
            (void)send_bytes(d);
            break;
        case kOpSequenced:
        case kOpFragment:
            if (top) ++(op == kOpSequenced ? stats_.rx_sequenced : stats_.rx_fragments);
            handle_sequenced(op, d, out);
            break;
        case kOpAckOne:
            // A single ack removes only its own sequence number from the resend table.
            if (auto sb = seq_body(d)) resend_.erase(sb->seq);
            break;
        case kOpAck:
            handle_ack(d);
            break;
        default:  // 0x01 from a server, and every op the client does not know
            break;
    }
}

void Session::apply_session_response(ByteSpan d) {
    // Needs at least 17 bytes: the session id big-endian at 2, the four CRC key bytes at 6, the
    // validation bit 0x02 of byte 10 and the compression bit 0x01 of byte 11; the rest is not
    // read. Every datagram after this one is framed by these settings.
    if (d.size() < 17) return;
    ByteReader r(d.subspan(2));
    session_id_ = r.u32be();
    std::copy_n(d.begin() + 6, 4, crc_key_.begin());
    validating_ = (d[10] & 0x02) != 0;
    compressing_ = (d[11] & 0x01) != 0;
    link_ = Link::Up;
    logger().info("session up: validating={} compressing={} crc_key=[{:02x}, {:02x}, {:02x}, {:02x}]", validating_,
                  compressing_, crc_key_[0], crc_key_[1], crc_key_[2], crc_key_[3]);
}

void Session::drop(const char* why) {
    ++stats_.undecodable;
    logger().debug("session: dropped {}", why);
}

void Session::deliver(ByteSpan data, std::vector<AppPacket>& out) {
    // A decode failure removes any packets it had already added, so a malformed datagram
    // contributes nothing.
    const std::size_t before = out.size();
    if (!decode_app_frames(data, out, 0)) {
        out.resize(before);
        drop("malformed application data");
    }
}

void Session::handle_app_datagram(ByteSpan d, std::vector<AppPacket>& out) {
    const bool top = !nested_;
    // A nonzero first byte belongs to the data, and the prefix is that one byte; otherwise the two
    // leading bytes form the prefix.
    const std::size_t prefix = d[0] != 0 ? 1 : 2;
    std::size_t end = d.size();
    // The trailer is checked only at top level, and the content must still hold the whole prefix.
    if (top && validating_) {
        const auto [ok, content_end] = payload_end(d);
        if (!ok || content_end < prefix) {
            drop(ok ? "application datagram too short" : "application datagram with a bad trailer");
            return;
        }
        end = content_end;
    }
    // Sub-packets, and every datagram of an uncompressed session, carry no flag byte.
    if (!top || !compressing_) {
        deliver(d.first(end), out);
        return;
    }
    if (prefix >= end || (d[prefix] != kFlagPlain && d[prefix] != kFlagZlib)) {
        drop("application datagram without a valid flag byte");
        return;
    }
    // The data is the prefix followed by the content after the flag byte.
    scratch_.assign(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(prefix));
    const ByteSpan rest = d.subspan(prefix + 1, end - prefix - 1);
    // With prefix 1, [p0, 0xa5, p1, p2] becomes [p0, p1, p2] in scratch_. The zlib flag puts the
    // inflated bytes after p0 instead.
    if (d[prefix] == kFlagPlain) {
        scratch_.insert(scratch_.end(), rest.begin(), rest.end());
    } else {
        Result<ByteSpan> inflated = inflater_.run(rest);
        if (!inflated) {
            drop(inflated.error().c_str());
            return;
        }
        scratch_.insert(scratch_.end(), inflated->begin(), inflated->end());
    }
    deliver(scratch_, out);
}

void Session::handle_combined(ByteSpan d, std::vector<AppPacket>& out) {
    const bool top = !nested_;
    // payload_end skips the trailer check when nested, so a combined datagram inside another is
    // read whole.
    const auto [ok, end] = payload_end(d);
    if (!ok) {
        drop("combined datagram with a bad trailer");
        return;
    }
    if (end < 2) return;
    ByteSpan body = d.subspan(2, end - 2);
    if (top && compressing_ && end > 2) {
        if (d[2] == kFlagZlib) {
            // The sub-packets are never inflated themselves, so the inflater's buffer stays put
            // while they are read.
            Result<ByteSpan> r = inflater_.run(d.subspan(3, end - 3));
            if (!r) {  // a broken combined datagram is dropped without counting
                logger().debug("session: combined datagram dropped: {}", r.error());
                return;
            }
            body = *r;
        } else if (d[2] == kFlagPlain) {
            body = d.subspan(3, end - 3);
        }  // any other byte: the body starts at byte 2
    }
    // nested_ is saved and restored, not cleared, so a combined datagram inside a combined one
    // leaves its caller still nested.
    const bool saved = nested_;
    nested_ = true;
    std::size_t i = 0;
    while (i < body.size()) {
        const std::size_t n = body[i];
        // Each sub-packet is one length byte followed by that many bytes, so [3, a, b, c, 2, d, e]
        // gives two sub-packets. A zero length, or one that runs past the body, ends the walk and
        // drops what remains.
        if (n == 0 || n > body.size() - i - 1) break;
        handle_datagram(body.subspan(i + 1, n), out);
        i += 1 + n;
    }
    nested_ = saved;
}

std::optional<Session::SeqBody> Session::seq_body(ByteSpan d) {
    const bool top = !nested_;
    const auto [ok, end] = payload_end(d);
    if (!ok) return std::nullopt;
    const ByteSpan content = d.first(end);
    // The content must hold the two op bytes and a two-byte sequence number.
    if (content.size() < 4) return std::nullopt;
    SeqBody sb;
    ByteSpan rest = content.subspan(2);
    // At top level with compression, the flag byte is removed, or the rest is inflated. Any other
    // byte at index 2 is read as the start of the sequence number.
    if (top && compressing_) {
        if (content[2] == kFlagPlain) {
            rest = content.subspan(3);
        } else if (content[2] == kFlagZlib) {
            // The body then points into the inflater's buffer and holds only until the next run;
            // hold copies it before that.
            Result<ByteSpan> r = inflater_.run(content.subspan(3));
            if (!r) return std::nullopt;
            rest = *r;
        }
    }
    if (rest.size() < 2) return std::nullopt;
    sb.seq = static_cast<std::uint16_t>((rest[0] << 8) | rest[1]);
    sb.body = rest.subspan(2);
    return sb;
}

void Session::handle_ack(ByteSpan d) {
    const auto sb = seq_body(d);
    if (!sb) return;
    for (auto it = resend_.begin(); it != resend_.end();) {
        // An ack is cumulative: it removes its own number and every number that seq_before places
        // earlier.
        if (it->first == sb->seq || seq_before(it->first, sb->seq))
            it = resend_.erase(it);
        else
            ++it;
    }
}

void Session::hold(std::uint16_t seq, std::uint8_t op, ByteSpan body) {
    // The distance is taken modulo 65536: in_seq_ 65530 and seq 4 give 10. A packet too far ahead,
    // or past the byte budget, is not held, and acknowledge then sends no single ack for it.
    if (static_cast<std::uint16_t>(seq - in_seq_) >= kMaxHeldAhead) {
        logger().debug("session: packet {} is too far ahead of {}; not held", seq, in_seq_);
        return;
    }
    if (held_bytes_ + body.size() > kMaxHeldBytes) {
        logger().warn("session: {} bytes already held; packet {} not held", held_bytes_, seq);
        return;
    }
    held_bytes_ += body.size();
    // held_bytes_ tracks the size of each held body so that deliver_held can subtract it when the
    // body leaves.
    hold_.emplace(seq, Held{op, Bytes(body.begin(), body.end())});
}

void Session::handle_sequenced(std::uint8_t op, ByteSpan d, std::vector<AppPacket>& out) {
    std::optional<SeqBody> sb = seq_body(d);
    if (!sb) {
        drop("sequenced datagram with a bad trailer, flag byte or zlib stream, or too short");
        return;
    }
    const std::uint16_t s = sb->seq;
    // The first sequenced packet seen fixes both the next expected number and the base that marks
    // nothing taken yet.
    if (!seq_started_) {
        in_seq_ = base_seq_ = s;
        seq_started_ = true;
    }
    if (seq_before(s, in_seq_) || hold_.contains(s)) {
        // A repeat of something delivered, or of something already held: the first body stays.
    } else if (s == in_seq_) {
        // The common case, taken without passing through the hold table.
        take_next(op, sb->body, out);
    } else {
        hold(s, op, sb->body);
    }
    // Runs after every packet, since taking the expected one may close the gap to packets already
    // held.
    deliver_held(out);
    // Duplicates are acknowledged too, which repeats the cumulative ack.
    acknowledge(s);
}

void Session::deliver_held(std::vector<AppPacket>& out) {
    for (auto it = hold_.find(in_seq_); it != hold_.end(); it = hold_.find(in_seq_)) {
        // The entry is moved out and erased before take_next, which changes in_seq_ and may
        // deliver.
        const Held taken = std::move(it->second);
        hold_.erase(it);
        held_bytes_ -= taken.body.size();
        take_next(taken.op, taken.body, out);
    }
}

void Session::take_next(std::uint8_t op, ByteSpan body, std::vector<AppPacket>& out) {
    // in_seq_ moves on first, so in_seq_ - 1 is this packet's number, both for start_run and for
    // the log.
    ++in_seq_;
    if (run_ && op != kOpFragment) {
        // A server never puts a packet inside a fragment run; waiting for the fragment that
        // sequence should have carried would stall the session for good.
        logger().warn("session: fragment run {} cut short by packet {} after {} of {} bytes; dropped", run_->first,
                      static_cast<std::uint16_t>(in_seq_ - 1),
                      run_->oversized ? run_->skipped : std::uint64_t{run_->data.size()}, run_->total);
        if (!run_->oversized) ++stats_.undecodable;  // an oversized run was counted when it began
        run_.reset();
    }
    // A fragment with no run under way starts one, which is why a run cut short above must be
    // reset first.
    if (op == kOpSequenced)
        deliver(body, out);
    else if (run_)
        continue_run(body, out);
    else
        start_run(body, out);
}

void Session::start_run(ByteSpan body, std::vector<AppPacket>& out) {
    if (body.size() < 4) return;  // no room for the total: dropped
    const std::uint16_t first = static_cast<std::uint16_t>(in_seq_ - 1);
    // The first fragment begins with the total length, big-endian. Bytes 00 00 03 E8 announce
    // 1000, and a 500-byte first body then adds 496 bytes of data.
    const std::uint32_t total =
        static_cast<std::uint32_t>((body[0] << 24) | (body[1] << 16) | (body[2] << 8) | body[3]);
    // Assigned, not emplaced: inside the class's own optional a nested struct with member
    // initialisers does not count as default-constructible for every compiler.
    run_ = Run{.first = first, .total = total};
    if (total > kMaxReassembly) {
        // Passed over whole: its later fragments are counted off against the total, so none of
        // them is read as the start of another run.
        logger().warn("session: fragment run {} announces {} bytes (limit {}); dropped", first, total, kMaxReassembly);
        ++stats_.undecodable;
        run_->oversized = true;
    } else {
        run_->data.reserve(total);
    }
    // The rest of the first fragment is data and goes through continue_run like any later
    // fragment.
    continue_run(body.subspan(4), out);
}

void Session::continue_run(ByteSpan body, std::vector<AppPacket>& out) {
    Run& run = *run_;
    if (run.oversized) {
        run.skipped += body.size();
        // An oversized run ends once the skipped bytes reach its total; the fragment after that
        // starts a new run.
        if (run.skipped >= run.total) run_.reset();
        return;
    }
    // Bytes past the announced total are discarded.
    const std::size_t n = std::min<std::size_t>(body.size(), run.total - run.data.size());
    run.data.insert(run.data.end(), body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n));
    if (run.data.size() < run.total) return;
    // The data is moved out and the run cleared before delivery, so the next fragment starts
    // afresh.
    const Bytes packet = std::move(run.data);
    run_.reset();
    deliver(packet, out);
}

void Session::acknowledge(std::uint16_t s) {
    // Everything before in_seq_ has been delivered or taken into the fragment run under way,
    // and nothing is held at in_seq_ itself.
    const auto acked = static_cast<std::uint16_t>(in_seq_ - 1);
    // While in_seq_ still equals base_seq_ nothing has been taken, so no cumulative ack is sent.
    if (in_seq_ != base_seq_) (void)send_ack(acked);
    // A held packet also gets its own ack. With in_seq_ at 10, packet 12 arriving and being held
    // yields a cumulative ack of 9 and a single ack of 12.
    if (s != acked && hold_.contains(s)) (void)send_seq_only(kOpAckOne, s);
}

}  // namespace ov::net
