/*
 * Sends the three loot requests over the front-door connection and keeps the client side of a loot
 * in the session's loot state: the corpse id as the open session, the listed items, and the one
 * pending item request. loot_target sets the session before any answer comes, loot_item needs a
 * listed slot and no waiting request, and end_loot resets all three and closes the loot window.
 */
#include "actions/loot_actions.hpp"

#include <algorithm>

#include "common/log.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "ui/interface_state.hpp"
#include "ui/window_codes.hpp"

namespace ov::loot_actions {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

/// Spawn ids are 16 bits on the wire builders; the loot state keeps them widened.
std::uint16_t id16(std::uint32_t id) { return static_cast<std::uint16_t>(id); }

}  // namespace

void loot_target(actions::Parts& p) {
    loot::State& loot = p.session.loot;
    // A loot already open is ended first, so the old corpse is told to the server and the state is
    // empty before the new session is set.
    if (loot.session != 0) end_loot(p);
    const auto target = p.session.player.target;
    if (!target) return p.session.chat.push(kNoTarget);
    // The session is set before the send and stays set when no connection exists or the send
    // fails.
    loot.session = *target;
    loot.list.clear();
    if (auto& c = p.door.connection) {
        const bool sent = c->send_raw(kLootRequestOpcode, net::build_loot_request(*target));
        if (sent) app_log().info("loot request: corpse={}", *target);
    }
}

void loot_item(actions::Parts& p, std::uint16_t slot) {
    loot::State& loot = p.session.loot;
    // One item request at a time: a click while one waits does nothing.
    if (loot.pending.waiting()) return;
    const auto entry =
        std::find_if(loot.list.begin(), loot.list.end(), [&](const loot::LootItem& e) { return e.slot == slot; });
    if (entry == loot.list.end()) return;
    auto& c = p.door.connection;
    if (!c || loot.session == 0) return;
    const std::uint16_t own = p.session.player.spawn_id;
    if (!c->send_raw(kLootItemOpcode, net::build_loot_item(id16(loot.session), own, slot, 0))) return;
    // The pending request is recorded only after the send was queued, so a failed send leaves
    // nothing waiting.
    loot.pending = loot::PendingLoot{loot.session, own, entry->item_id, slot, false, loot::Stage::Requested};
    app_log().info("loot item request: corpse={} slot={} item={}", loot.session, slot, entry->item_id);
}

void end_loot(actions::Parts& p) {
    loot::State& loot = p.session.loot;
    // Only the stage is reset; Idle is enough to drop the waiting request, and its other fields
    // stay as they were.
    loot.pending.stage = loot::Stage::Idle;
    // Reading and zeroing the session in one step means a second end_loot finds 0 and sends
    // nothing.
    const std::uint32_t corpse = std::exchange(loot.session, 0);
    if (auto& c = p.door.connection; corpse != 0 && c)
        c->send_raw(kEndLootOpcode, net::build_end_loot_request(id16(corpse)));
    loot.list.clear();
    if (p.interface.open_window == window_code::kLoot) p.interface.open_window = window_code::kNone;
}

}  // namespace ov::loot_actions
