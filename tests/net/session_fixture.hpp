// A client session connected to a loopback peer, with a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/clock.hpp"
#include "net/session.hpp"
#include "support/loopback_peer.hpp"

namespace ov::net {

class SessionTest : public ::testing::Test {
protected:
    static constexpr std::uint32_t kClientSessionId = 0x01020304;

    /// Connects and completes the handshake with `framing`.
    void open(const test::PeerFraming& framing = {}) {
        connect_only();
        ASSERT_TRUE(peer.accept(framing));
        test::poll_when_readable(*session);
        ASSERT_EQ(session->link(), Link::Up);
    }
    void connect_only() {
        Result<Session> r = Session::connect(peer.address(), kClientSessionId, clock);
        ASSERT_TRUE(r) << r.error();
        session.emplace(std::move(r).value());
    }
    /// The peer sends one datagram; the session polls it.
    std::vector<AppPacket> exchange(const Bytes& datagram) {
        peer.send(datagram);
        return test::poll_when_readable(*session);
    }
    /// Everything the client sent since the last look.
    std::vector<test::ClientDatagram> sent() { return peer.collect(*session); }
    /// The sequence numbers of the acknowledgements (op 0x15 or 0x11) the client sent since the
    /// last call, in order, as "a7" / "o9" strings.
    std::vector<std::string> acks() {
        std::vector<std::string> out;
        for (const test::ClientDatagram& d : sent()) {
            if (d.op == 0x15 && d.seq) out.push_back("a" + std::to_string(*d.seq));
            if (d.op == 0x11 && d.seq) out.push_back("o" + std::to_string(*d.seq));
        }
        return out;
    }

    ManualClock clock;
    test::LoopbackPeer peer;
    std::optional<Session> session;
};

}  // namespace ov::net
