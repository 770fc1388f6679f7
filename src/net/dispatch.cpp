// The message dispatch of the connection: the generic rules only. TODO(#8): the per-opcode
// handling (handshake replies and every server message that becomes an event).
#include <fmt/format.h>

#include "common/log.hpp"
#include "net/connect.hpp"

namespace ov::connect {

void on_packet(Connection& c, net::AppPacket packet) {
    if (c.phase == Phase::ZoneLoggedOut) return;  // after a confirmed camp nothing more is read
    auto& log = log::get("ov_client::connect");
    const std::string phase = c.phase.debug_name();
    log.debug("  rx op {:#06x} ({} B) in {}", packet.opcode, packet.payload.size(), phase);
    if (c.unhandled_opcodes.insert(packet.opcode).second) {
        log.warn("unhandled Vantrel application opcode {:#06x} ({} B) in {}", packet.opcode, packet.payload.size(),
                 phase);
    }
}

}  // namespace ov::connect
