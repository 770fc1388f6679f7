// Random and mutated datagrams against the session's decoder. Run under the sanitizer build
// this finds crashes, leaks and out-of-bounds reads; here it also checks the bounds that must
// hold whatever arrives. Deterministic seed, bounded count.
#include <gtest/gtest.h>

#include <random>

#include "session_fixture.hpp"

namespace ov::net {
namespace {

using test::LoopbackPeer;
using test::PeerFraming;

/// Well-formed datagrams of every kind, for the mutator to start from.
std::vector<Bytes> seeds(const LoopbackPeer& peer) {
    const Bytes app1 = LoopbackPeer::app_data(0x1234, Bytes{1, 2, 3});
    const Bytes nested = LoopbackPeer::app_container(
        {app1, LoopbackPeer::app_container({app1, LoopbackPeer::app_data(0x0101, Bytes(300, 7))})});
    std::vector<Bytes> out = {
        LoopbackPeer::session_response(peer.framing()),
        peer.unsequenced(0x4321, Bytes{9, 9}),
        peer.unsequenced(0x4321, Bytes(200, 1), true),
        peer.sequenced(0, app1),
        peer.sequenced(1, nested),
        peer.sequenced(2, nested, true),
        peer.combined({Bytes{0x00, 0x09, 0x00, 0x03, 0x01, 0x01}, Bytes{0x00, 0x06, 0xaa}, app1}),
        peer.combined({Bytes{0x00, 0x0d, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0x01, 0x02}}, true),
        peer.ack(3),
        peer.ack_one(2),
        peer.disconnect(),
        Bytes{0x00, 0x06, 0x01},
    };
    for (const Bytes& f : peer.fragments(4, nested, 100)) out.push_back(f);
    return out;
}

Bytes mutate(Bytes d, std::mt19937& rng, const LoopbackPeer& peer) {
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const int edits = 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits; ++e) {
        switch (pick(6)) {
            case 0:
                if (!d.empty()) d[pick(d.size())] ^= static_cast<std::uint8_t>(1u << pick(8));
                break;
            case 1:
                if (!d.empty()) d[pick(d.size())] = static_cast<std::uint8_t>(pick(256));
                break;
            case 2:
                d.insert(d.begin() + static_cast<std::ptrdiff_t>(pick(d.size() + 1)),
                         static_cast<std::uint8_t>(pick(256)));
                break;
            case 3:
                if (!d.empty()) d.erase(d.begin() + static_cast<std::ptrdiff_t>(pick(d.size())));
                break;
            case 4:
                d.resize(pick(d.size() + 1));
                break;
            case 5:  // interesting values where lengths and sequence numbers live
                if (d.size() > 4) {
                    const std::uint8_t v[] = {0x00, 0x01, 0x7f, 0x80, 0xfe, 0xff, 0x19, 0x5a, 0xa5};
                    d[2 + pick(d.size() - 2)] = v[pick(sizeof v)];
                }
                break;
        }
    }
    // Most mutations would fail the trailer check; re-sign half of them to reach deeper.
    if (peer.framing().validating && d.size() >= 2 && pick(2) == 0) {
        d.resize(d.size() - 2);
        peer.append_trailer(d);
    }
    return d;
}

TEST_F(SessionTest, SurvivesRandomAndMutatedDatagrams) {
    const std::vector<PeerFraming> framings = {
        {.validating = true, .compressing = true},
        {.validating = false, .compressing = true},
        {.validating = false, .compressing = false},
    };
    std::mt19937 rng(20261214);
    for (const PeerFraming& framing : framings) {
        LoopbackPeer server;
        Result<Session> r = Session::connect(server.address(), 1, clock);
        ASSERT_TRUE(r) << r.error();
        Session s = std::move(r).value();
        ASSERT_TRUE(server.accept(framing));
        test::poll_when_readable(s);
        const std::vector<Bytes> corpus = seeds(server);
        std::vector<AppPacket> out;
        for (int i = 0; i < 6000; ++i) {
            Bytes d;
            if (i % 10 == 0) {
                d.resize(std::uniform_int_distribution<std::size_t>(0, 64)(rng));
                for (auto& b : d) b = static_cast<std::uint8_t>(rng());
            } else {
                d = mutate(corpus[rng() % corpus.size()], rng, server);
            }
            // Keep the framing fixed: a mutated session response would switch it.
            if (d.size() >= 2 && d[0] == 0x00 && d[1] == 0x02) d[1] = 0x04;
            s.handle_datagram(d, out);
            out.clear();
            ASSERT_LE(s.buffered(), kMaxHeldAhead);
            if (i % 500 == 0) {
                clock.advance(kResendInterval);
                s.tick();
            }
        }
        EXPECT_GT(s.stats().undecodable, 0u);
    }
}

}  // namespace
}  // namespace ov::net
