#include "actions/targeting.hpp"

#include "common/log.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/connect.hpp"

namespace ov::targeting {
namespace {

// The target leaving is remembered when it was somebody else.
void remember_other(entity::Player& player) {
    if (player.target && *player.target != player.spawn_id) player.last_other_target = player.target;
}

}  // namespace

void select_control_target(actions::Parts& p, std::optional<std::uint16_t> id) {
    entity::Player& player = p.session.player;
    const std::optional<std::uint16_t> next = id && p.session.actors.find(*id) ? id : std::nullopt;
    if (p.door.connection && !p.door.connection->select_target(next.value_or(0), false)) return;
    remember_other(player);
    player.target = next;
    if (next)
        log::get("ov_client").info("keyboard target: Some({})", *next);
    else
        log::get("ov_client").info("keyboard target: None");
}

void swap_self_target(actions::Parts& p) {
    const entity::Player& player = p.session.player;
    if (player.target && *player.target == player.spawn_id)
        select_control_target(p, player.last_other_target);
    else
        select_control_target(p, player.spawn_id);
}

void clear_target(actions::Parts& p) {
    remember_other(p.session.player);
    p.session.player.target.reset();
    if (p.door.connection) p.door.connection->select_target(0, false);
}

}  // namespace ov::targeting
