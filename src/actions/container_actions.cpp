/*
 * Carries out the container actions: each public function first passes a gate (may_combine or
 * may_click_object, plus the in-world connection), then queues one message and only after it was
 * queued records local state. A combine first asks crafting::Request whether the contents suit the
 * character's class and race; a refusal goes to the chat and the log instead of the server. A
 * queued combine sets combine.pending, and a queued click sets world_container.pending_open; both
 * gates refuse while either is set, so only one request of each kind is outstanding.
 */
#include "actions/container_actions.hpp"

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <string>
#include <variant>

#include "common/bytes.hpp"
#include "common/log.hpp"
#include "game/crafting.hpp"
#include "game/db.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "ui/interface_state.hpp"
#include "world/world_objects.hpp"
#include "world/zone_mesh.hpp"

namespace ov::container_actions {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

/// In world, the own actor known and alive, no combine waiting and no quantity prompt.
bool may_combine(const actions::Parts& p) {
    const game::Session& s = p.session;
    return p.door.in_world() && s.actors.find(s.player.spawn_id) && !s.player.dead && !s.combine.pending &&
           !p.interface.quantity_prompt;
}

// Id 0 means there is no server string, so the caller's fallback is used; with game data the
// string is formatted with no arguments; without it the line only names the number.
std::string refusal_text(const Context& c, std::uint32_t id, const char* without_text) {
    if (id == 0) return without_text;
    if (c.db) return c.db->format_ov_string(id, {});
    return fmt::format("Cannot combine (Vantrel message {}).", id);
}

/// A combine the client does not send: its reason in the chat and the log.
void refuse_combine(game::Session& s, std::string text) {
    app_log().info("combine refused: {}", text);
    s.chat.push(std::move(text));
}

/// In world, the own actor known and alive, no world container open or awaited, no combine
/// waiting: a ground object may be clicked.
bool may_click_object(const actions::Parts& p) {
    const game::Session& s = p.session;
    return p.door.in_world() && s.actors.find(s.player.spawn_id) && !s.player.dead && !s.world_container.open &&
           !s.world_container.pending_open && !s.combine.pending;
}

float squared(float v) { return v * v; }

/// Server axes (x, y, z up) to the zone mesh's (y, z, x).
std::array<float, 3> render_point(float x, float y, float z) { return {y, z, x}; }

// False when there is no connection or queueing failed; callers then leave all state unchanged.
bool send_combine(actions::Parts& p, std::uint32_t container) {
    return p.door.connection &&
           p.door.connection->send_raw(crafting::kCombineOpcode, ByteWriter().u32(container).take());
}

}  // namespace

void combine_bag(actions::Parts& p, const Context& c, std::uint32_t slot) {
    game::Session& s = p.session;
    // The slot must be the bag the interface has open; asking to combine in slot 3 while slot 5 is
    // open does nothing.
    if (!may_combine(p) || p.interface.open_bag != slot || !p.door.connected_in_world()) return;
    const net::InvItem* bag = s.inventory.find(slot);
    const auto& profile = s.character.profile;
    if (!bag || !profile) return;
    const auto asked =
        crafting::Request::bag(*bag, s.inventory.items, s.inventory.cursor.has_value(), profile->class_, profile->race);
    if (const auto* refused = std::get_if<crafting::Refusal>(&asked)) {
        refuse_combine(s, refusal_text(c, refused->string_id, kBagRefused));
        return;
    }
    const auto& request = std::get<crafting::Request>(asked);
    // State is set only once the send is queued, so a failed send leaves the combine free to
    // retry.
    if (!send_combine(p, slot)) return;
    app_log().info("manual combine queued: container={} item={}; no local inventory changes", slot, request.item);
    s.combine.pending = true;
    s.combine.last = request;
    p.host.cancel_input();
}

void combine_world(actions::Parts& p, const Context& c) {
    game::Session& s = p.session;
    const crafting::WorldState& w = s.world_container;
    const auto& profile = s.character.profile;
    // Range is judged from the context position, not from the eye height that a click uses.
    if (!may_combine(p) || !w.open || w.close_requested || !w.in_range(c.position[0], c.position[1], c.position[2]) ||
        !p.door.connected_in_world() || !profile)
        return;
    const auto asked = crafting::Request::world(*w.open, s.inventory.items, s.inventory.cursor.has_value(),
                                                profile->class_, profile->race);
    if (const auto* refused = std::get_if<crafting::Refusal>(&asked)) {
        refuse_combine(s, refusal_text(c, refused->string_id, kWorldRefused));
        return;
    }
    if (!send_combine(p, crafting::kWorldContainer)) return;
    app_log().info("manual world combine queued: container=1000 drop_id={}; no local inventory changes",
                   w.open->drop_id);
    s.combine.pending = true;
    s.combine.last = std::get<crafting::Request>(asked);
    p.host.cancel_input();
}

void close_world_container(actions::Parts& p) {
    crafting::WorldState& w = p.session.world_container;
    if (w.close_requested || !w.open || !p.door.connected_in_world()) return;
    // The flag is set only after queueing, so a failed send can be retried; once it is set, later
    // calls return early.
    if (!p.door.connection->send_raw(crafting::kWorldContainerOpcode, w.open->close_packet())) return;
    w.close_requested = true;
    p.host.cancel_input();
    app_log().info("world container close requested; remaining contents returned only by server packets");
}

void click_world_object(actions::Parts& p, const Reach& r, std::uint32_t object_id) {
    if (!may_click_object(p)) return;
    const auto& objects = p.session.zone_objects.objects;
    const auto found = objects.find(object_id);
    if (found == objects.end()) return;
    const net::ObjectInfo& o = found->second;
    // Reach is measured from the eye to a point just above the object's base.
    const std::array<float, 3> eye{r.position[0], r.position[1], r.position[2] + r.origin_offset};
    const float oz = o.z + 0.25f;
    // Squared distances are compared, so no root is taken: an object 30 units off in x and 40 in
    // y, with its raised base level with the eye, gives 900 + 1600 = 2500.
    const float d2 = squared(o.x - eye[0]) + squared(o.y - eye[1]) + squared(oz - eye[2]);
    // The negated form also rejects a NaN distance.
    if (!(d2 <= crafting::kReachSquared)) return;
    // The mesh counts axes as (y, z, x), so both ends of the sight line are converted.
    if (r.terrain && r.terrain->segment_occluded(render_point(eye[0], eye[1], eye[2]), render_point(o.x, o.y, oz)))
        return;
    auto& c = p.door.connection;
    if (!c || !p.door.connected_in_world() ||
        !c->send_raw(kClickObjectOpcode, net::build_click_object(object_id, p.session.player.spawn_id)))
        return;
    // The object's place and kind are kept so that the server's open answer can put the container
    // where it stands.
    p.session.world_container.pending_open =
        crafting::PendingOpen{.name = o.name, .drop_id = o.id, .x = o.x, .y = o.y, .z = o.z, .object_type = o.kind};
    app_log().info("world object clicked: id={} model={}", object_id, log::escaped(o.name));
}

void click_nearest_object(actions::Parts& p, const Reach& r) {
    if (!may_click_object(p) || !p.door.connected_in_world()) return;
    std::optional<std::uint32_t> best;
    // Starting at 100 makes only objects strictly nearer than 100 units count, and the strict
    // comparison keeps the first scanned of equal ones. This distance is from the model origin;
    // click_world_object then checks reach from the eye and line of sight, and may still drop the
    // click.
    float best_d = 100.0f;
    if (r.objects)
        for (const auto& [id, o] : p.session.zone_objects.objects) {
            // Without a scene no object qualifies, and the player is told there is nothing.
            if (!r.objects->contains(id)) continue;
            const float d =
                std::sqrt(squared(o.x - r.position[0]) + squared(o.y - r.position[1]) + squared(o.z - r.position[2]));
            if (d < best_d) {
                best = id;
                best_d = d;
            }
        }
    if (!best) return p.session.chat.push(kNothingToPickUp);
    click_world_object(p, r, *best);
}

}  // namespace ov::container_actions
