/*
 * Checks whether a discipline may be used and sends the request, and lets a learned discipline be
 * carried onto a button. use_discipline runs its checks in a fixed order: the player may act and
 * the server lists the id as learned, then the reuse timer has run out, then a payload exists,
 * then the send succeeds. Camp is cancelled only after a send that succeeds. place_discipline only
 * fills the pointer input's `hot_drag` and opens a window; the hotbar drop code consumes that drag
 * later.
 */
#include "actions/discipline_actions.hpp"

#include <algorithm>
#include <string>

#include "common/log.hpp"
#include "game/discipline.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "settings/pointer_input.hpp"
#include "ui/interface_state.hpp"

namespace ov::discipline_actions {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

bool learned(const game::Session& s, std::uint32_t id) {
    const auto& profile = s.character.profile;
    return profile && discipline::learned(profile->disciplines, id);
}

}  // namespace

void use_discipline(actions::Parts& p, const Context& c, std::uint32_t id) {
    game::Session& s = p.session;
    if (!p.door.in_world() || s.player.dead || !c.placed || !s.character.profile ||
        std::find(s.character.profile->disciplines.begin(), s.character.profile->disciplines.end(), id) ==
            s.character.profile->disciplines.end()) {
        s.chat.push(kCannotUse);
        return;
    }
    // An absent remaining time, or one of zero or less, lets the use go on.
    if (const auto remaining = discipline::remaining_ms(s.discipline_reuse, c.db, id, c.now_ms);
        remaining && *remaining > 0) {
        s.chat.push("That discipline's reuse timer has " + std::to_string(discipline::whole_seconds(*remaining)) +
                    " seconds remaining.");
        return;
    }
    // Without a target the discipline is aimed at the player's own spawn id.
    const std::uint16_t target = s.player.target.value_or(s.player.spawn_id);
    const auto payload = net::build_discipline(id, target);
    if (!payload) return;  // an empty entry of the list: nothing to ask
    if (!p.door.connected_in_world() || !p.door.connection->send_raw(kCastOpcode, *payload)) {
        s.chat.push(kNotSent);
        return;
    }
    p.host.cancel_camp();
    app_log().info("discipline requested: spell={} target={}; waiting for server confirmation", id, target);
}

void place_discipline(actions::Parts& p, std::uint32_t id) {
    if (!learned(p.session, id)) return;
    // A source with no slot marks the drag as coming from outside the bar, so a drop sets the
    // target button instead of swapping two places.
    p.input.hot_drag =
        hotbar::Source{.slot = std::nullopt, .button = hotbar::Button{hotbar::ButtonKind::Discipline, id}};
    p.interface.open_window = kCombatAbilitiesWindow;
    p.session.chat.push(kPlaceHint);
}

}  // namespace ov::discipline_actions
