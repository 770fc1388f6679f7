/*
 * Asks the server what a spawn wears and, once the request is queued, opens the inspect window
 * waiting on that spawn's answer.
 */
#include "actions/inspect.hpp"

#include "common/log.hpp"
#include "game/front_door.hpp"
#include "game/inspection.hpp"
#include "game/session.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "ui/interface_state.hpp"

namespace ov::inspecting {

void request_inspection(actions::Parts& p, std::uint16_t spawn_id) {
    auto& connection = p.door.connection;
    if (!connection) return;
    // A refused send returns before any state changes, so the previous inspection stays shown.
    if (!connection->send_raw(kInspectOpcode, net::build_inspect(spawn_id, p.session.player.spawn_id))) return;
    inspection::State& asked = p.session.inspection;
    asked.target = spawn_id;
    asked.equipment.clear();
    asked.note = kWaiting;
    p.interface.open_window = inspection::kInspectWindow;
    log::get("ov_client").info("inspect request: target={}", spawn_id);
}

}  // namespace ov::inspecting
