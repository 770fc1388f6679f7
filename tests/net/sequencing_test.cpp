#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "net/guild_records.hpp"
#include "session_fixture.hpp"
#include "support/log_capture.hpp"

namespace ov::net {
namespace {

using test::LoopbackPeer;
using Acks = std::vector<std::string>;
using Packets = std::vector<AppPacket>;

Bytes app(std::uint16_t opcode, Bytes payload = {}) { return LoopbackPeer::app_data(opcode, payload); }

Bytes pattern(std::size_t n, std::uint8_t seed) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 31 + i / 7);
    return b;
}

TEST_F(SessionTest, FirstSequencedPacketFixesTheSequence) {
    open();
    EXPECT_EQ(exchange(peer.sequenced(100, app(0x0101, {0x01}))), (Packets{{0x0101, {0x01}}}));
    EXPECT_EQ(session->in_seq(), 101);
    EXPECT_EQ(session->base_seq(), 100);
    EXPECT_EQ(acks(), (Acks{"a100"}));
    EXPECT_EQ(session->stats().tx_acks, 1u);
    EXPECT_EQ(session->stats().rx_sequenced, 1u);

    // A repeat is dropped but acknowledged again.
    EXPECT_TRUE(exchange(peer.sequenced(100, app(0x0101, {0x01}))).empty());
    EXPECT_EQ(acks(), (Acks{"a100"}));
}

TEST_F(SessionTest, DeliversInOrderAcrossReordering) {
    open();
    EXPECT_EQ(exchange(peer.sequenced(0, app(0x1010))), (Packets{{0x1010, {}}}));
    EXPECT_EQ(acks(), (Acks{"a0"}));
    EXPECT_TRUE(exchange(peer.sequenced(3, app(0x1003, {0x01}))).empty());
    EXPECT_EQ(acks(), (Acks{"a0", "o3"}));
    // Repeated while still held: the first body is kept.
    EXPECT_TRUE(exchange(peer.sequenced(3, app(0x1003, {0x02}))).empty());
    EXPECT_EQ(acks(), (Acks{"a0", "o3"}));
    EXPECT_TRUE(exchange(peer.sequenced(2, app(0x1002), true)).empty());  // compressed
    EXPECT_EQ(acks(), (Acks{"a0", "o2"}));
    EXPECT_EQ(session->buffered(), 2u);
    EXPECT_EQ(exchange(peer.sequenced(1, app(0x1001))), (Packets{{0x1001, {}}, {0x1002, {}}, {0x1003, {0x01}}}));
    EXPECT_EQ(acks(), (Acks{"a3"}));
    EXPECT_EQ(session->buffered(), 0u);
    EXPECT_EQ(session->in_seq(), 4);
}

TEST_F(SessionTest, SequenceWrapsAround) {
    open();
    // Each packet carries its sequence number as payload.
    const auto numbered = [&](std::uint16_t seq) { return peer.sequenced(seq, app(0x0101, {std::uint8_t(seq)})); };
    const auto p = [](std::uint8_t n) { return AppPacket{0x0101, {n}}; };
    Packets got;
    for (std::uint16_t seq : {65534, 65535, 0, 1, 2}) {
        for (AppPacket& d : exchange(numbered(seq))) got.push_back(std::move(d));
    }
    EXPECT_EQ(got, (Packets{p(0xfe), p(0xff), p(0), p(1), p(2)}));
    EXPECT_EQ(session->in_seq(), 3);
    sent();
    // 65535 is now behind: a repeat, only acknowledged.
    EXPECT_TRUE(exchange(numbered(65535)).empty());
    EXPECT_EQ(acks(), (Acks{"a2"}));
    EXPECT_TRUE(exchange(numbered(4)).empty());
    EXPECT_EQ(exchange(numbered(3)), (Packets{p(3), p(4)}));
}

TEST_F(SessionTest, ReassemblesFragmentsWithProgress) {
    open();
    // One container of two packets, 3000 bytes in all, in fragments 7, 8, 9 of 1000 data bytes.
    const Bytes a = pattern(1400, 1), b = pattern(1588, 2);
    const Bytes data = LoopbackPeer::app_container({app(0x0a0a, a), app(0x0b0b, b)});
    ASSERT_EQ(data.size(), 3000u);
    const std::vector<Bytes> frags = peer.fragments(7, data, 1000);
    ASSERT_EQ(frags.size(), 3u);

    EXPECT_FALSE(session->fragment_progress());
    EXPECT_TRUE(exchange(frags[0]).empty());
    EXPECT_EQ(acks(), (Acks{"a7"}));
    EXPECT_EQ(session->fragment_progress(), (std::pair<std::uint32_t, std::uint32_t>{1000, 3000}));
    EXPECT_TRUE(exchange(frags[2]).empty());
    EXPECT_EQ(acks(), (Acks{"a7", "o9"}));
    EXPECT_EQ(session->fragment_progress(), (std::pair<std::uint32_t, std::uint32_t>{1000, 3000}));
    EXPECT_EQ(exchange(frags[1]), (Packets{{0x0a0a, a}, {0x0b0b, b}}));
    EXPECT_EQ(acks(), (Acks{"a9"}));
    EXPECT_EQ(session->in_seq(), 10);
    EXPECT_FALSE(session->fragment_progress());
    EXPECT_EQ(session->stats().rx_fragments, 3u);
}

TEST_F(SessionTest, FragmentProgressCountsTheUnbrokenRun) {
    open();
    const std::vector<Bytes> frags = peer.fragments(7, pattern(3000, 3), 1000);
    exchange(frags[0]);
    exchange(frags[1]);
    EXPECT_EQ(session->fragment_progress(), (std::pair<std::uint32_t, std::uint32_t>{2000, 3000}));
    EXPECT_EQ(acks(), (Acks{"a7", "a8"}));
}

TEST_F(SessionTest, FragmentRunLongerThanItsTotalIsCut) {
    open();
    // Total 5 but 2 + 4 data bytes: exactly 5 bytes are delivered.
    Bytes first{0x00, 0x00, 0x00, 0x00, 0x05, 0x21, 0x43};
    first[1] = 0x00;
    const auto frag = [&](std::uint16_t seq, Bytes body) {
        Bytes b{static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq)};
        b.insert(b.end(), body.begin(), body.end());
        return peer.frame(0x0d, b);
    };
    exchange(frag(20, {0x00, 0x00, 0x00, 0x05, 0x21, 0x43}));
    EXPECT_EQ(exchange(frag(21, {0x01, 0x02, 0x03, 0x04})), (Packets{{0x4321, {0x01, 0x02, 0x03}}}));
    EXPECT_EQ(session->in_seq(), 22);
}

TEST_F(SessionTest, MalformedSequencedDataStillAdvances) {
    open();
    // A payload the frame decoder rejects is counted, skipped and acknowledged.
    EXPECT_TRUE(exchange(peer.sequenced(0, Bytes{0x00, 0x19, 0x01, 0xaa})).empty());
    EXPECT_EQ(session->stats().undecodable, 1u);
    EXPECT_EQ(acks(), (Acks{"a0"}));
    // A fragment too short to carry its total is dropped the same way.
    const auto short_frag = [&](std::uint16_t seq) {
        Bytes b{static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq), 0x00, 0x01};
        return peer.frame(0x0d, b);
    };
    EXPECT_TRUE(exchange(short_frag(1)).empty());
    EXPECT_EQ(session->in_seq(), 2);
    EXPECT_EQ(exchange(peer.sequenced(2, app(0x2222))), (Packets{{0x2222, {}}}));
    // Too short to hold a sequence, or a broken zlib body: counted, not acknowledged.
    sent();
    EXPECT_TRUE(exchange(peer.frame(0x09, Bytes{0x00})).empty());
    Bytes bad_zlib{0x00, 0x09, 0x5a, 0x78, 0x9c, 0x01, 0x02};
    peer.append_trailer(bad_zlib);
    EXPECT_TRUE(exchange(bad_zlib).empty());
    EXPECT_EQ(session->stats().undecodable, 3u);
    EXPECT_EQ(acks(), (Acks{}));
}

TEST_F(SessionTest, ResendsEveryIntervalAndGivesUpAfterEightResends) {
    open();
    ASSERT_TRUE(session->send_app(0x0505, Bytes{0x05}));
    const Bytes first = peer.receive()->raw;
    int sends = 1;
    for (int step = 0; step < 9; ++step) {
        clock.advance(kResendInterval - std::chrono::milliseconds(1));
        session->poll();
        EXPECT_TRUE(sent().empty()) << "resent early at step " << step;
        clock.advance(std::chrono::milliseconds(1));
        session->poll();
        if (step < 8) {
            std::optional<test::ClientDatagram> again = peer.receive();
            ASSERT_TRUE(again) << "step " << step;
            EXPECT_EQ(again->raw, first);  // same sequence, same trailer
            ++sends;
            EXPECT_EQ(session->link(), Link::Up);
        }
    }
    EXPECT_EQ(sends, 9);
    EXPECT_EQ(session->link(), Link::Closed);
    EXPECT_EQ(session->unacked(), 0u);
    EXPECT_TRUE(sent().empty());
}

TEST_F(SessionTest, AcknowledgedAfterFiveResendsTheLinkStaysUp) {
    open();
    ASSERT_TRUE(session->send_app(0x0505, Bytes{}));
    ASSERT_TRUE(session->send_app(0x0606, Bytes{}));
    for (int i = 0; i < 5; ++i) {
        clock.advance(kResendInterval);
        session->poll();
    }
    EXPECT_EQ(sent().size(), 2u + 10u);
    exchange(peer.ack_one(1));  // acknowledges only sequence 1
    EXPECT_EQ(session->unacked(), 1u);
    exchange(peer.ack(0));
    EXPECT_EQ(session->unacked(), 0u);
    for (int i = 0; i < 10; ++i) {
        clock.advance(kResendInterval);
        session->poll();
    }
    EXPECT_EQ(session->link(), Link::Up);
    EXPECT_TRUE(sent().empty());
}

TEST_F(SessionTest, CumulativeAckCoversWrappedSequences) {
    open();
    // Bring the outgoing sequence to 65530, then send 65530 .. 6.
    for (int i = 0; i < 65530; ++i) {
        ASSERT_TRUE(session->send_app(0x0101, Bytes{}));
        if (i % 1024 == 1023 || i == 65529) exchange(peer.ack(static_cast<std::uint16_t>(i)));
    }
    ASSERT_EQ(session->unacked(), 0u);
    for (int i = 0; i < 13; ++i) ASSERT_TRUE(session->send_app(0x0101, Bytes{}));
    exchange(peer.ack(5));
    EXPECT_EQ(session->unacked(), 1u);  // only 6 is left
    exchange(peer.ack(6));
    EXPECT_EQ(session->unacked(), 0u);
}

TEST_F(SessionTest, RepeatedCumulativeAck) {
    open();
    session->resend_cumulative_ack();  // nothing received yet
    exchange(peer.sequenced(40, app(1)));
    sent();
    // A run of fragments 41 to 45; 42 and 43 come first and are held.
    const std::vector<Bytes> frags = peer.fragments(41, pattern(10, 1), 2);
    ASSERT_EQ(frags.size(), 5u);
    exchange(frags[1]);
    exchange(frags[2]);
    sent();
    session->resend_cumulative_ack();
    EXPECT_EQ(acks(), (Acks{"a40"}));  // 41 is missing
    exchange(frags[0]);                // the run, still incomplete, has taken 41 to 43
    sent();
    session->resend_cumulative_ack();
    EXPECT_EQ(acks(), (Acks{"a43"}));
}

TEST_F(SessionTest, HostileReassemblyIsBounded) {
    open();
    exchange(peer.sequenced(0, app(1)));
    // Too far ahead of the next expected sequence: not held, not acknowledged by itself.
    sent();
    exchange(peer.sequenced(static_cast<std::uint16_t>(1 + kMaxHeldAhead), app(2)));
    EXPECT_EQ(session->buffered(), 0u);
    EXPECT_EQ(acks(), (Acks{"a0"}));
    exchange(peer.sequenced(static_cast<std::uint16_t>(kMaxHeldAhead), app(2)));
    EXPECT_EQ(session->buffered(), 1u);

    // Exactly the limit is a legitimate announcement: taken in while it waits for more.
    ByteWriter first;
    first.u16be(1).u32be(kMaxReassembly).u8(0x01).u8(0x02);
    EXPECT_TRUE(exchange(peer.frame(0x0d, first.data())).empty());
    EXPECT_EQ(session->in_seq(), 2);
    EXPECT_EQ(session->fragment_progress(), (std::pair<std::uint32_t, std::uint32_t>{2, kMaxReassembly}));
    EXPECT_EQ(session->stats().undecodable, 0u);
}

// A guild roster of 20,000 members with their notes: about 3.5 MB in more fragments than the
// hold window spans, numbered across the wrap of the sequence.
TEST_F(SessionTest, RunOfMoreFragmentsThanTheHoldWindowArrivesWhole) {
    open();
    ByteWriter roster;
    roster.c_string("Wardens of the Reach").u32be(20000);
    for (int i = 0; i < 20000; ++i) {
        roster.c_string("Member" + std::to_string(i)).u32be(50).u32be(0).u32be(4).u32be(2).u32be(1).zeros(16);
        roster.c_string(std::string(110, static_cast<char>('a' + i % 26))).u8(0).u8(0).u16be(i % 7 ? 0 : 12);
    }
    const std::vector<Bytes> frags = peer.fragments(65000, app(0x147d, roster.data()), 480);
    ASSERT_GT(frags.size(), std::size_t{kMaxHeldAhead});
    Packets got;
    for (std::size_t i = 0; i < frags.size(); ++i) {
        if (i == 0) {
            EXPECT_FALSE(session->fragment_progress());
        }
        for (AppPacket& p : exchange(frags[i])) got.push_back(std::move(p));
        if (i == 5000) {
            const auto progress = session->fragment_progress().value_or(std::pair<std::uint32_t, std::uint32_t>{});
            EXPECT_EQ(progress, (std::pair<std::uint32_t, std::uint32_t>(480 * 5001, roster.data().size() + 2)));
        }
        if (i % 64 == 0) peer.drain();  // the acknowledgements, so the peer's socket never fills
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].opcode, 0x147d);
    const auto members = guild::parse_list(got[0].payload);
    ASSERT_TRUE(members);
    EXPECT_EQ(members->size(), 20000u);
    EXPECT_EQ(members->back().name, "Member19999");
    EXPECT_EQ(session->in_seq(), static_cast<std::uint16_t>(65000 + frags.size()));
    EXPECT_FALSE(session->fragment_progress());
    EXPECT_EQ(session->stats().undecodable, 0u);
    sent();
    EXPECT_EQ(exchange(peer.sequenced(session->in_seq(), app(0x2222))), (Packets{{0x2222, {}}}));
    EXPECT_EQ(acks(), (Acks{"a" + std::to_string(static_cast<std::uint16_t>(65000 + frags.size()))}));
}

// A run announcing more than the reassembly bound is passed over whole: its later fragments are
// not read as runs of their own (their data, all 0xff, would announce 4 GiB each), and the
// message after it arrives.
TEST_F(SessionTest, RunAnnouncingTooMuchIsDroppedWhole) {
    open();
    test::LogCapture log("ov_client::net");
    const std::vector<Bytes> frags = peer.fragments(10, Bytes(kMaxReassembly + 1, 0xff), 4000);
    for (std::size_t i = 0; i < frags.size(); ++i) {
        EXPECT_TRUE(exchange(frags[i]).empty()) << "fragment " << i;
        if (i % 64 == 0) peer.drain();
    }
    const auto next = static_cast<std::uint16_t>(10 + frags.size());
    EXPECT_EQ(session->in_seq(), next);
    EXPECT_EQ(exchange(peer.sequenced(next, app(0x3003, {0x07}))), (Packets{{0x3003, {0x07}}}));
    EXPECT_EQ(session->stats().undecodable, 1u);
    const std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u) << log.text();
    EXPECT_EQ(lines[0], "warning: session: fragment run 10 announces 16777217 bytes (limit 16777216); dropped");
}

// A server never puts a packet inside a fragment run; one that does ends the run, which is
// dropped, instead of stalling the session for a fragment that cannot come any more.
TEST_F(SessionTest, PacketInsideARunDropsTheRun) {
    open();
    test::LogCapture log("ov_client::net");
    const std::vector<Bytes> frags = peer.fragments(30, pattern(10, 4), 2);
    exchange(frags[0]);
    exchange(frags[1]);
    EXPECT_EQ(exchange(peer.sequenced(32, app(0x4004))), (Packets{{0x4004, {}}}));
    EXPECT_FALSE(session->fragment_progress());
    EXPECT_EQ(session->in_seq(), 33);
    EXPECT_EQ(session->stats().undecodable, 1u);
    EXPECT_EQ(log.text(), "warning: session: fragment run 30 cut short by packet 32 after 4 of 10 bytes; dropped\n");
}

}  // namespace
}  // namespace ov::net

namespace ov::net {
namespace {

TEST_F(SessionTest, RoundTripWithThePeersOwnSequencing) {
    open();
    // Client to server: the peer acknowledges, and the client forgets the packet.
    ASSERT_TRUE(session->send_app(0x2001, Bytes{0x01, 0x02}));
    EXPECT_EQ(peer.expect_app(), (AppPacket{0x2001, {0x01, 0x02}}));
    test::poll_when_readable(*session);
    EXPECT_EQ(session->unacked(), 0u);

    // Server to client: a small packet, then one large enough to be fragmented.
    peer.set_next_seq(65535);
    peer.send_app(0x3001, Bytes{0x07});
    EXPECT_EQ(test::poll_when_readable(*session), (Packets{{0x3001, {0x07}}}));
    const Bytes big = pattern(5000, 9);
    const std::uint16_t first = peer.send_app(0x3002, big);
    EXPECT_EQ(first, 0);
    Packets got;
    for (int i = 0; i < 20 && got.empty(); ++i) got = test::poll_when_readable(*session);
    EXPECT_EQ(got, (Packets{{0x3002, big}}));
    EXPECT_EQ(session->in_seq(), peer.next_seq());
}

}  // namespace
}  // namespace ov::net
