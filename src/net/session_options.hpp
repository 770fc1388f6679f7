// How a session uses its socket: plain options the application reads from the environment at
// start-up (OV_RCVBUF, OV_MAX_PACKET) and hands to the connection.
#pragma once

#include <cstdint>
#include <optional>

namespace ov::env {
class Environment;
}

namespace ov::net {

struct SessionOptions {
    std::optional<std::uint32_t> recv_buffer;  ///< the socket's receive buffer; default 1048576
    std::optional<std::uint32_t> max_packet;   ///< the largest datagram announced, clamped to 512..2048

    /// OV_RCVBUF and OV_MAX_PACKET read as unsigned decimal numbers (anything else is unset).
    static SessionOptions from(const env::Environment& env);
};

}  // namespace ov::net
