/*
 * Implements the target actions, with select_control_target as the one path that sets a target
 * from an actor id: it drops ids missing from the actor table, waits for the connection to accept
 * the choice, and saves the outgoing target for swap_self_target. The other actions read the
 * session's player, actors, group list and zone doors, and send consider and door-click messages
 * through the front door's connection.
 */
#include "actions/targeting.hpp"

#include <cmath>
#include <limits>
#include <string>

#include "actions/inspect.hpp"
#include "actions/loot_actions.hpp"
#include "actions/not_built.hpp"
#include "common/log.hpp"
#include "game/entity_names.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "world/zone_mesh.hpp"

namespace ov::targeting {
namespace {

// NPC classes the use of a target treats apart.
constexpr std::uint8_t kBankerClass = 40;
constexpr std::uint8_t kMerchantClass = 41;

spdlog::logger& app_log() { return log::get("ov_client"); }

// The target leaving is remembered when it was somebody else.
void remember_other(entity::Player& player) {
    // Only a target other than the player is kept, so swapping back from self never lands on self.
    if (player.target && *player.target != player.spawn_id) player.last_other_target = player.target;
}

const entity::Entity* target_actor(const actions::Parts& p) {
    const auto& target = p.session.player.target;
    return target ? p.session.actors.find(*target) : nullptr;
}

float squared(float x) { return x * x; }

bool living(const entity::Entity& e) { return !e.dead && !e.corpse; }

// Whether a render-axes point is in front of the camera and inside the sides of its view.
bool on_screen(const std::array<float, 16>& m, const std::array<float, 3>& v) {
    // Multiplies the column-major matrix by (x, y, z, 1): column c starts at m[c * 4], so each
    // clip component sums one row across the four columns.
    std::array<float, 4> clip{};
    for (int row = 0; row < 4; ++row)
        clip[row] = m[0 * 4 + row] * v[0] + m[1 * 4 + row] * v[1] + m[2 * 4 + row] * v[2] + m[3 * 4 + row];
    const auto [cx, cy, cz, cw] = clip;
    // Visible means w is positive and x and y lie within plus or minus w; depth is tested only on
    // the near side, so distance is limited by the reach rather than a far plane.
    return cw > 0.0f && cz >= 0.0f && std::fabs(cx) <= cw && std::fabs(cy) <= cw;
}

}  // namespace

void select_control_target(actions::Parts& p, std::optional<std::uint16_t> id) {
    entity::Player& player = p.session.player;
    const std::optional<std::uint16_t> next = id && p.session.actors.find(*id) ? id : std::nullopt;
    // A connection's refusal aborts before any local change; with no connection the target changes
    // locally only, and an unknown id is sent as 0.
    if (p.door.connection && !p.door.connection->select_target(next.value_or(0), false)) return;
    remember_other(player);
    player.target = next;
    if (next)
        app_log().info("keyboard target: Some({})", *next);
    else
        app_log().info("keyboard target: None");
}

void swap_self_target(actions::Parts& p) {
    const entity::Player& player = p.session.player;
    // Returning to the saved target goes through select_control_target, so it becomes nobody if
    // that actor has since left the table.
    if (player.target && *player.target == player.spawn_id)
        select_control_target(p, player.last_other_target);
    else
        select_control_target(p, player.spawn_id);
}

void clear_target(actions::Parts& p) {
    // Unlike select_control_target, the local target is cleared whatever the connection answers.
    remember_other(p.session.player);
    p.session.player.target.reset();
    if (p.door.connection) p.door.connection->select_target(0, false);
}

void hail_target(actions::Parts& p) {
    const entity::Entity* e = target_actor(p);
    const std::string name = e ? entity::clean_name(e->name) : std::string();
    p.host.send_chat(name.empty() ? std::string("/say Hail") : "/say Hail, " + name);
}

void consider_target(actions::Parts& p) {
    const auto& target = p.session.player.target;
    auto& c = p.door.connection;
    if (!c || !target) return;
    const std::uint16_t own = p.session.player.spawn_id;
    if (c->send_raw(kConsiderOpcode, net::build_consider(own, *target)))
        app_log().info("consider request: target={}", *target);
}

void interact_target(actions::Parts& p) {
    const entity::Entity* e = target_actor(p);
    if (!e) return;
    // Order matters: a corpse is looted even if it was an NPC, and a player that is not a corpse
    // is inspected.
    if (e->corpse) return loot_actions::loot_target(p);
    if (!e->npc) return inspecting::request_inspection(p, e->spawn_id);
    // Beside a banker the bank window (6) opens, else kBankerTooFar is said.
    if (e->class_id == kBankerClass) return actions::not_built("near_banker");
    if (e->class_id == kMerchantClass) return p.host.open_merchant();
    consider_target(p);
}

void target_party_slot(actions::Parts& p, std::uint8_t slot) {
    const game::Session& s = p.session;
    const std::uint16_t own = s.player.spawn_id;
    std::uint16_t chosen = own;
    if (slot > 0) {
        const auto& members = s.social.group_members;
        // Slot n maps to group_members[n - 1]; slot 2 with one member returns at once, as does a
        // member not found living in the actor table.
        if (slot > members.size()) return;
        const entity::Entity* member = s.actors.living_player_by_name(members[slot - 1]);
        if (!member) return;
        chosen = member->spawn_id;
    }
    // For slot 0 the session's pet state is asked; for a member a default-constructed State is
    // asked with the member's spawn id. Without a result the same actor is selected again.
    if (s.player.target == chosen) {
        // Pressed again: the pet of the player, or the one living actor the member owns.
        const pet::State none;
        const entity::Entity* pet = (slot == 0 ? s.pet : none).primary(s.actors, chosen);
        if (pet) chosen = pet->spawn_id;
    }
    select_control_target(p, chosen);
}

std::optional<std::uint16_t> nearest_visible(const actions::Parts& p, const Sight& sight, bool npc) {
    const game::Session& s = p.session;
    std::optional<std::uint16_t> best;
    float best_d2 = std::numeric_limits<float>::infinity();
    for (const auto& [id, e] : s.actors.actors) {
        if (id == s.player.spawn_id || e.npc != npc || !living(e)) continue;
        const float d2 =
            squared(e.x - sight.player[0]) + squared(e.y - sight.player[1]) + squared(e.z - sight.player[2]);
        // Written negated so a NaN distance is rejected too; an actor 150 units away gives 22500,
        // inside 200 * 200 = 40000.
        if (!(d2 <= kNearestReach * kNearestReach)) continue;
        // Candidates no nearer than the best are skipped before the costlier screen and terrain
        // tests; on a tie the lower spawn id wins whatever the map's order.
        if (d2 > best_d2 || (d2 == best_d2 && best && *best < id)) continue;
        const std::array<float, 3> drawn{e.y, e.z, e.x};
        if (!on_screen(sight.view_projection, drawn)) continue;
        if (sight.terrain && sight.terrain->segment_occluded(sight.eye, drawn)) continue;
        best = id;
        best_d2 = d2;
    }
    return best;
}

void target_nearest_visible(actions::Parts& p, const std::optional<Sight>& sight, bool npc) {
    if (!sight) return;
    if (const auto id = nearest_visible(p, *sight, npc)) select_control_target(p, *id);
}

std::optional<std::size_t> nearest_door(const actions::Parts& p, const std::array<float, 3>& player) {
    const auto& doors = p.session.zone_objects.doors;
    std::optional<std::size_t> best;
    // Starting at the reach with a strict comparison excludes a door exactly 100 away and keeps
    // the earlier door on a tie.
    float best_d = kDoorReach;
    for (std::size_t i = 0; i < doors.size(); ++i) {
        const net::DoorInfo& d = doors[i];
        // Doors of these three open types are never offered.
        if (d.open_type == 50 || d.open_type == 53 || d.open_type == 54) continue;
        const float dist = std::sqrt(squared(d.x - player[0]) + squared(d.y - player[1]) + squared(d.z - player[2]));
        if (dist < best_d) {
            best = i;
            best_d = dist;
        }
    }
    return best;
}

void click_nearest_door(actions::Parts& p, const std::array<float, 3>& player) {
    const auto found = nearest_door(p, player);
    if (!found) return p.session.chat.push(kNoDoor);
    const net::DoorInfo& door = p.session.zone_objects.doors[*found];
    auto& c = p.door.connection;
    if (c && c->send_raw(kDoorClickOpcode, net::build_click_door(door.door_id, p.session.player.spawn_id)))
        app_log().info("door click: id={}", door.door_id);
}

}  // namespace ov::targeting
