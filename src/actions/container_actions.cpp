#include "actions/container_actions.hpp"

#include <fmt/format.h>

#include <string>
#include <variant>

#include "common/bytes.hpp"
#include "common/log.hpp"
#include "game/crafting.hpp"
#include "game/db.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/connect.hpp"
#include "ui/interface_state.hpp"

namespace ov::container_actions {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

/// In world, the own actor known and alive, no combine waiting and no quantity prompt.
bool may_combine(const actions::Parts& p) {
    const game::Session& s = p.session;
    return p.door.in_world() && s.actors.find(s.player.spawn_id) && !s.player.dead && !s.combine.pending &&
           !p.interface.quantity_prompt;
}

std::string refusal_text(const Context& c, std::uint32_t id, const char* without_text) {
    if (id == 0) return without_text;
    if (c.db) return c.db->format_ov_string(id, {});
    return fmt::format("Cannot combine (Vantrel message {}).", id);
}

bool send_combine(actions::Parts& p, std::uint32_t container) {
    return p.door.connection &&
           p.door.connection->send_raw(crafting::kCombineOpcode, ByteWriter().u32(container).take());
}

}  // namespace

void combine_bag(actions::Parts& p, const Context& c, std::uint32_t slot) {
    game::Session& s = p.session;
    if (!may_combine(p) || p.interface.open_bag != slot || !p.door.connected_in_world()) return;
    const net::InvItem* bag = s.inventory.find(slot);
    const auto& profile = s.character.profile;
    if (!bag || !profile) return;
    const auto asked =
        crafting::Request::bag(*bag, s.inventory.items, s.inventory.cursor.has_value(), profile->class_, profile->race);
    if (const auto* refused = std::get_if<crafting::Refusal>(&asked)) {
        s.chat.push(refusal_text(c, refused->string_id, kBagRefused));
        return;
    }
    const auto& request = std::get<crafting::Request>(asked);
    if (!send_combine(p, slot)) return;
    app_log().info("manual combine queued: container={} item={}; no local inventory changes", slot, request.item);
    s.combine.pending = true;
    p.host.cancel_input();
}

void combine_world(actions::Parts& p, const Context& c) {
    game::Session& s = p.session;
    const crafting::WorldState& w = s.world_container;
    const auto& profile = s.character.profile;
    if (!may_combine(p) || !w.open || w.close_requested || !w.in_range(c.position[0], c.position[1], c.position[2]) ||
        !p.door.connected_in_world() || !profile)
        return;
    const auto asked = crafting::Request::world(*w.open, s.inventory.items, s.inventory.cursor.has_value(),
                                                profile->class_, profile->race);
    if (const auto* refused = std::get_if<crafting::Refusal>(&asked)) {
        s.chat.push(refusal_text(c, refused->string_id, kWorldRefused));
        return;
    }
    if (!send_combine(p, crafting::kWorldContainer)) return;
    app_log().info("manual world combine queued: container=1000 drop_id={}; no local inventory changes",
                   w.open->drop_id);
    s.combine.pending = true;
    p.host.cancel_input();
}

void close_world_container(actions::Parts& p) {
    crafting::WorldState& w = p.session.world_container;
    if (w.close_requested || !w.open || !p.door.connected_in_world()) return;
    if (!p.door.connection->send_raw(crafting::kWorldContainerOpcode, w.open->close_packet())) return;
    w.close_requested = true;
    p.host.cancel_input();
    app_log().info("world container close requested; remaining contents returned only by server packets");
}

}  // namespace ov::container_actions
