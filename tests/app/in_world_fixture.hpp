// An application object whose connection stands in the world on a loopback zone server, with a
// pinned clock, for the per-frame step's and the zone flow's tests. Events are queued in the
// connection's inbox and the next `update` applies them; what the client sends reaches `zone`.
#pragma once

#include <poll.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "app/state.hpp"
#include "common/clock.hpp"
#include "net/connect.hpp"
#include "support/loopback_peer.hpp"

namespace ov::test {

struct InWorld {
    ManualClock clock;       ///< the application's clocks
    ManualClock link_clock;  ///< the connection's (kept still: no time-outs)
    LoopbackPeer login, zone;
    app::State s;

    InWorld() { s.clocks.start(&clock); }

    /// A connection in world on `zone`, its opening message read.
    connect::Connection& connect() {
        connect::Config config;
        config.login_endpoint = login.address();
        config.account = "alice";
        config.character = "Bob";
        auto conn = std::make_unique<connect::Connection>(config, link_clock);
        EXPECT_TRUE(conn->start().ok());
        EXPECT_TRUE(login.accept());
        step_when_readable(*conn);
        conn->switch_to(zone.address(), connect::Phase::ZoneConnecting);
        EXPECT_TRUE(zone.accept());
        step_when_readable(*conn);
        zone.expect_app();  // the session's opening message
        conn->phase = connect::Phase::InWorld;
        conn->inbox.clear();
        s.front_door.connection = std::move(conn);
        s.front_door.character = "Bob";
        return *s.front_door.connection;
    }

    static void step_when_readable(connect::Connection& conn) {
        pollfd p{conn.session->native_handle(), POLLIN, 0};
        ::poll(&p, 1, 2000);
        conn.step();
    }

    void queue(connect::Event e) { s.front_door.connection->inbox.push_back(std::move(e)); }

    /// Advances the clock by `seconds` and runs one step with that frame time.
    void frame(float seconds) {
        clock.advance(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
        s.update(std::min(seconds, 0.1f), seconds);
    }

    /// The unsequenced application messages the client sent since the last call, in order.
    std::vector<net::AppPacket> sent() {
        std::vector<net::AppPacket> out;
        if (!s.front_door.connection || !s.front_door.connection->session) return out;
        for (const ClientDatagram& d : zone.collect(*s.front_door.connection->session))
            if (d.op == 0 && d.app) out.push_back(*d.app);
        return out;
    }
    std::vector<net::AppPacket> sent(std::uint16_t opcode) {
        std::vector<net::AppPacket> out;
        for (auto& p : sent())
            if (p.opcode == opcode) out.push_back(std::move(p));
        return out;
    }
};

}  // namespace ov::test
