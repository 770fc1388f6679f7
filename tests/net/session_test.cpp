#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "common/environment.hpp"
#include "session_fixture.hpp"

namespace ov::net {
namespace {

using test::ClientDatagram;
using test::LoopbackPeer;
using test::PeerFraming;

// Trailers below are the low 16 bits of CRC-32 over the key 11 22 33 44 and the bytes before
// them, worked out independently of the code under test.

TEST_F(SessionTest, WireFormsAreByteExact) {
    connect_only();
    std::optional<ClientDatagram> request = peer.accept(PeerFraming{});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->raw,
              (Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x02, 0x00}));
    test::poll_when_readable(*session);
    ASSERT_EQ(session->link(), Link::Up);
    EXPECT_EQ(session->session_id(), 0x0badcafeu);

    ASSERT_TRUE(session->send_ack(5));
    EXPECT_EQ(peer.receive()->raw, (Bytes{0x00, 0x15, 0xa5, 0x00, 0x05, 0x1c, 0xab}));
    EXPECT_EQ(session->stats().tx_acks, 1u);

    const Bytes payload{0xaa, 0xbb};
    ASSERT_TRUE(session->send_raw(0x0201, payload));
    EXPECT_EQ(peer.receive()->raw, (Bytes{0x01, 0xa5, 0x02, 0xaa, 0xbb, 0xfa, 0x8c}));

    ASSERT_TRUE(session->send_app(0x0102, Bytes{0xaa}));
    EXPECT_EQ(peer.receive()->raw, (Bytes{0x00, 0x09, 0xa5, 0x00, 0x00, 0x02, 0x01, 0xaa, 0x50, 0x8d}));
    EXPECT_EQ(session->out_seq(), 1);

    session->disconnect();
    EXPECT_EQ(peer.receive()->raw, (Bytes{0x00, 0x05, 0x0b, 0xad, 0xca, 0xfe, 0x0b, 0xec}));
    EXPECT_EQ(session->link(), Link::Closed);
}

TEST_F(SessionTest, WithoutCompressionOrValidationNoFlagOrTrailerIsWritten) {
    open(PeerFraming{.validating = false, .compressing = false});
    ASSERT_TRUE(session->send_raw(0x0201, Bytes{0xaa}));
    ASSERT_TRUE(session->send_app(0x0102, Bytes{0xaa}));
    ASSERT_TRUE(session->send_ack(7));
    EXPECT_EQ(peer.receive()->raw, (Bytes{0x01, 0x02, 0xaa}));
    EXPECT_EQ(peer.receive()->raw, (Bytes{0x00, 0x09, 0x00, 0x00, 0x02, 0x01, 0xaa}));
    EXPECT_EQ(peer.receive()->raw, (Bytes{0x00, 0x15, 0x00, 0x07}));
}

TEST_F(SessionTest, AnnouncedLargestDatagramFollowsTheOptions) {
    const std::vector<std::pair<const char*, std::uint32_t>> cases = {
        {nullptr, 512}, {"100", 512}, {"4096", 2048}, {"+1024", 1024},      {" 1024", 512},
        {"1024 ", 512}, {"", 512},    {"++5", 512},   {"99999999999", 512}, {"2048", 2048},
    };
    for (const auto& [value, want] : cases) {
        env::Environment vars;
        if (value) vars.set("OV_MAX_PACKET", value);
        LoopbackPeer p;
        Result<Session> s = Session::connect(p.address(), 7, clock, SessionOptions::from(vars));
        ASSERT_TRUE(s) << s.error();
        std::optional<ClientDatagram> request = p.receive();
        ASSERT_TRUE(request);
        EXPECT_EQ(request->request_max_packet, want) << (value ? value : "(unset)");
        EXPECT_EQ(request->request_session_id, 7u);
    }
}

TEST(SessionEnv, ReceiveBufferFollowsTheOptions) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    const auto applied = [&] {
        int v = 0;
        socklen_t len = sizeof v;
        ::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &v, &len);
        return v;
    };
    {
        EXPECT_EQ(
            set_recv_buf(fd, SessionOptions::from(env::Environment(env::Environment::Vars{{"OV_RCVBUF", "+8192"}}))),
            0);
        EXPECT_EQ(applied(), 2 * 8192);  // the kernel doubles what it is given
    }
    {
        EXPECT_EQ(
            set_recv_buf(fd, SessionOptions::from(env::Environment(env::Environment::Vars{{"OV_RCVBUF", "lots"}}))), 0);
        EXPECT_GT(applied(), 2 * 8192);  // the default, 1 MiB (or the system's cap)
    }
    ::close(fd);
}

TEST_F(SessionTest, ConnectReportsUnusableAddresses) {
    // No name lookup that would go to the network: a test must not wait on a resolver.
    for (const char* address : {"127.0.0.1", "127.0.0.1:", ":5998", "127.0.0.1:x", "127.0.0.1:99999"}) {
        Result<Session> s = Session::connect(address, 1, clock);
        EXPECT_FALSE(s) << address;
        if (!s) {
            EXPECT_FALSE(s.error().empty());
        }
    }
}

TEST_F(SessionTest, SessionResponseNeedsSeventeenBytes) {
    connect_only();
    ASSERT_TRUE(peer.receive());
    Bytes response = LoopbackPeer::session_response(PeerFraming{});
    exchange(Bytes(response.begin(), response.begin() + 16));
    EXPECT_EQ(session->link(), Link::Requested);
    EXPECT_FALSE(session->validating());

    response[10] = 0x01;  // bit 1 clear: no trailer
    exchange(response);
    EXPECT_EQ(session->link(), Link::Up);
    EXPECT_FALSE(session->validating());
    EXPECT_TRUE(session->compressing());
    EXPECT_EQ(session->crc_key(), (std::array<std::uint8_t, 4>{0x11, 0x22, 0x33, 0x44}));

    response[10] = 0x02;
    response[11] = 0x00;
    exchange(response);  // a repeated response is applied again
    EXPECT_TRUE(session->validating());
    EXPECT_FALSE(session->compressing());
}

TEST_F(SessionTest, ShortDatagramsAreNotEvenCounted) {
    open();
    std::vector<AppPacket> out;
    const std::uint64_t before = session->stats().rx_dgrams;
    session->handle_datagram(Bytes{0x01}, out);
    session->handle_datagram(Bytes{}, out);
    EXPECT_EQ(session->stats().rx_dgrams, before);
    EXPECT_TRUE(out.empty());
}

TEST_F(SessionTest, BadTrailerIsCountedAndDropped) {
    open();
    Bytes good = peer.unsequenced(0x1234, Bytes{0x01, 0x02});
    Bytes bad = good;
    bad.back() ^= 0x01;
    EXPECT_TRUE(exchange(bad).empty());
    EXPECT_EQ(session->stats().undecodable, 1u);
    EXPECT_EQ(exchange(good), (std::vector<AppPacket>{{0x1234, {0x01, 0x02}}}));
    EXPECT_EQ(session->stats().undecodable, 1u);
    EXPECT_EQ(session->stats().rx_dgrams, 3u);  // response, bad, good

    Bytes seq = peer.sequenced(0, LoopbackPeer::app_data(0x10, {}));
    seq[3] ^= 0x40;
    EXPECT_TRUE(exchange(seq).empty());
    EXPECT_EQ(session->stats().undecodable, 2u);
    EXPECT_FALSE(session->seq_started());
    EXPECT_TRUE(acks().empty());  // a corrupt packet is not acknowledged

    Bytes combined = peer.combined({{0x10, 0x20, 0x30}});
    combined.back() ^= 0x01;
    EXPECT_TRUE(exchange(combined).empty());
    EXPECT_EQ(session->stats().undecodable, 3u);

    // Other session ops are acted on without a trailer check.
    const Bytes keepalive{0x00, 0x06, 0xde, 0xad};
    exchange(keepalive);
    EXPECT_EQ(peer.receive()->raw, keepalive);
    exchange(Bytes{0x00, 0x05});
    EXPECT_EQ(session->link(), Link::Closed);
    EXPECT_EQ(session->stats().undecodable, 3u);
    EXPECT_EQ(session->stats().rx_keepalives, 1u);
}

TEST_F(SessionTest, FlagByteOfApplicationDatagrams) {
    open(PeerFraming{.validating = false, .compressing = true});
    // 01 a5 02 ...: the flag byte sits after the one-byte prefix.
    EXPECT_EQ(exchange(Bytes{0x01, 0xa5, 0x02, 0x07}), (std::vector<AppPacket>{{0x0201, {0x07}}}));
    // Zero prefix 00 00 and the flag: the data is 00 00 34 12, opcode from bytes 1 and 2.
    EXPECT_EQ(exchange(Bytes{0x00, 0x00, 0xa5, 0x34, 0x12}), (std::vector<AppPacket>{{0x3400, {0x12}}}));
    // A compressed body.
    EXPECT_EQ(exchange(peer.unsequenced(0x4321, Bytes(300, 0x09), true)),
              (std::vector<AppPacket>{{0x4321, Bytes(300, 0x09)}}));
    // A container inside a flagged datagram: prefix 00 19, flag, entries.
    const Bytes entries = LoopbackPeer::app_container({{0x11, 0x22, 0x01}, {0x33, 0x44}});
    Bytes container{0x00, 0x19, 0xa5};
    container.insert(container.end(), entries.begin() + 2, entries.end());
    EXPECT_EQ(exchange(container), (std::vector<AppPacket>{{0x2211, {0x01}}, {0x4433, {}}}));
    EXPECT_EQ(session->stats().undecodable, 0u);

    // Bad flag bytes, a missing flag byte and a broken zlib stream are counted.
    for (const Bytes& bad : {Bytes{0x01, 0x77, 0x02}, Bytes{0x00, 0x00}, Bytes{0x01, 0x5a, 0x78, 0x9c, 0x01}}) {
        EXPECT_TRUE(exchange(bad).empty());
    }
    EXPECT_EQ(session->stats().undecodable, 3u);

    // Without compression the same bytes are plain data.
    Bytes off = LoopbackPeer::session_response(PeerFraming{.validating = false, .compressing = false});
    exchange(off);
    EXPECT_EQ(exchange(Bytes{0x01, 0xa5, 0x02, 0x07}), (std::vector<AppPacket>{{0xa501, {0x02, 0x07}}}));
}

TEST_F(SessionTest, CompressedDatagramInflatesUpToTheCap) {
    open();
    // The inflated bytes are the opcode's high byte and the payload.
    const Bytes at_cap(kInflateLimit - 1, 0x33);
    std::vector<AppPacket> got = exchange(peer.unsequenced(0x0101, at_cap, true));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].payload.size(), at_cap.size());
    EXPECT_TRUE(exchange(peer.unsequenced(0x0101, Bytes(kInflateLimit, 0x33), true)).empty());
    EXPECT_EQ(session->stats().undecodable, 1u);
}

TEST_F(SessionTest, MalformedApplicationDataDeliversNothingOfTheDatagram) {
    open();
    // The first entry is fine, the second runs past the end: neither is delivered.
    Bytes data{0x00, 0x19, 0x02, 0x10, 0x20, 0x09, 0x01};
    Bytes d{0x00, 0x19, 0xa5};
    d.insert(d.end(), data.begin() + 2, data.end());
    peer.append_trailer(d);
    EXPECT_TRUE(exchange(d).empty());
    EXPECT_EQ(session->stats().undecodable, 1u);
}

TEST_F(SessionTest, CombinedDatagrams) {
    open();
    // Sub-packets are bare: no flag byte, no trailer. A keep-alive inside is echoed bare, and a
    // zero length byte ends the run.
    const Bytes keepalive{0x00, 0x06, 0xaa};
    Bytes body{0x03, 0x00, 0x06, 0xaa, 0x00, 0x02, 0x55, 0x66};
    Bytes d{0x00, 0x03, 0xa5};
    d.insert(d.end(), body.begin(), body.end());
    peer.append_trailer(d);
    EXPECT_TRUE(exchange(d).empty());
    EXPECT_EQ(peer.receive()->raw, keepalive);
    EXPECT_EQ(session->stats().rx_keepalives, 0u);  // counted at top level only
    EXPECT_EQ(session->stats().rx_combined, 1u);

    // Application datagrams and sequenced packets mixed, compressed as a whole.
    const Bytes seq0{0x00, 0x09, 0x00, 0x00, 0x01, 0x10, 0xee};
    const Bytes app{0x02, 0x20, 0xdd};
    EXPECT_EQ(exchange(peer.combined({seq0, app}, true)), (std::vector<AppPacket>{{0x1001, {0xee}}, {0x2002, {0xdd}}}));
    EXPECT_EQ(acks(), std::vector<std::string>{"a0"});
    EXPECT_EQ(session->stats().rx_sequenced, 0u);

    // A sub-packet running past the end stops the run; what came before it stands.
    Bytes cut{0x00, 0x03, 0xa5, 0x03, 0x03, 0x30, 0x01, 0x09, 0x04, 0x40};
    peer.append_trailer(cut);
    EXPECT_EQ(exchange(cut), (std::vector<AppPacket>{{0x3003, {0x01}}}));

    // An unknown flag byte: the body starts at byte 2.
    Bytes raw_body{0x00, 0x03, 0x03, 0x05, 0x50, 0x01};
    peer.append_trailer(raw_body);
    EXPECT_EQ(exchange(raw_body), (std::vector<AppPacket>{{0x5005, {0x01}}}));

    // Four bytes while validating and compressing: the trailer leaves an empty body, although
    // the third byte (the trailer's first) is not a flag byte.
    Bytes tiny{0x00, 0x03};
    peer.append_trailer(tiny);
    EXPECT_TRUE(exchange(tiny).empty());
    // A broken zlib body is dropped without counting.
    Bytes broken{0x00, 0x03, 0x5a, 0x78, 0x9c, 0x00};
    peer.append_trailer(broken);
    EXPECT_TRUE(exchange(broken).empty());
    EXPECT_EQ(session->stats().undecodable, 0u);
}

TEST_F(SessionTest, StatisticsCountTopLevelDatagrams) {
    open();
    const std::uint64_t base = session->stats().rx_bytes;  // the session response
    const Bytes big = peer.unsequenced(0x0101, Bytes(900, 0x01));
    exchange(big);
    exchange(peer.unsequenced(0x0101, Bytes{}));
    const SessionStats& s = session->stats();
    EXPECT_EQ(s.rx_dgrams, 3u);
    EXPECT_EQ(s.rx_bytes, base + big.size() + 5);
    EXPECT_EQ(s.max_dgram, big.size());
}

TEST(SessionDrain, RefusedEarlierSendDoesNotEndTheDrain) {
    ManualClock clock;
    std::optional<LoopbackPeer> server(std::in_place);
    const std::uint16_t port = server->port();
    Result<Session> r = Session::connect(server->address(), 1, clock);
    ASSERT_TRUE(r) << r.error();
    Session session = std::move(r).value();
    ASSERT_TRUE(server->accept(PeerFraming{.validating = false, .compressing = false}));
    test::poll_when_readable(session);

    // The server goes away: the next datagram is refused by the host, which the kernel reports
    // on a later receive. A new server on the same port then sends a packet.
    server.reset();
    ASSERT_TRUE(session.send_raw(0x0101, Bytes{}));
    LoopbackPeer again(port);
    again.set_framing(PeerFraming{.validating = false, .compressing = false});
    sockaddr_in local{};
    socklen_t len = sizeof local;
    ASSERT_EQ(::getsockname(session.native_handle(), reinterpret_cast<sockaddr*>(&local), &len), 0);
    again.talk_to(ntohs(local.sin_port));
    again.send(again.unsequenced(0x4242, Bytes{0x01}));
    EXPECT_EQ(test::poll_when_readable(session), (std::vector<AppPacket>{{0x4242, {0x01}}}));
}

}  // namespace
}  // namespace ov::net
