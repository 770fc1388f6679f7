/*
 * Applies the server's world container and combine events to the client state. An open reply goes
 * through WorldState::reply first; only a matched reply changes anything or adds the busy message
 * to chat. A clear empties the container slots, and a combine acknowledgement only ends the
 * pending flag.
 */
#include "game/crafting_events.hpp"

#include "common/log.hpp"

namespace ov::crafting {
namespace {

spdlog::logger& logger() { return log::get("ov_client"); }

}  // namespace

bool apply(WorldState& container, inventory::Items& inventory, chat_log::Log& chat, std::uint8_t& open_window,
           const connect::Event::WorldContainerOpen& e, std::uint16_t own_id) {
    const bool opened = e.station.open;
    const std::uint32_t id = e.station.drop_id;
    // Unmatched replies are ignored silently. A matched busy reply has already consumed the
    // pending open by this point.
    if (!container.reply(e.station, own_id)) return false;
    if (!opened) {
        chat.push("Someone else is using that. Try again later.");
        return false;
    }
    // Clears slots left from an earlier container before the server sends the new contents.
    clear_slots(inventory);
    open_window = kInventoryWindow;
    logger().info("world container opened: id={}; authoritative station session", id);
    return true;
}

void apply(WorldState& container, inventory::Items& inventory, const connect::Event::WorldContainerCleared&) {
    if (!container.open) return;
    // Slots are emptied even when no close was requested, although cleared() then keeps the
    // container open.
    clear_slots(inventory);
    container.cleared();
    logger().info("world container cleared by server");
}

void apply(Combine& combine, const connect::Event::CombineResult&) {
    // An acknowledgement with no combine pending is ignored, apart from resetting the flag.
    const bool was_pending = combine.pending;
    combine.pending = false;
    if (was_pending) {
        logger().info("manual combine acknowledged; waiting for authoritative inventory and result messages");
    }
}

}  // namespace ov::crafting
