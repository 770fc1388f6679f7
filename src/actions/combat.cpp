/*
 * Sends the player's combat requests. ready is the shared gate: in world, placed, alive and
 * connected. set_auto_attack refuses with a status line, while send_ability and combat_ability
 * stay silent when the gate fails. Local state and echo lines change only after send_raw reports
 * the message queued.
 */
#include "actions/combat.hpp"

#include <string>

#include "common/log.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"

namespace ov::combat {
namespace {

spdlog::logger& app_log() { return log::get("ov_client"); }

}  // namespace

bool ready(const actions::Parts& p, bool placed) {
    // connected_in_world is checked last; callers then use p.door.connection, relying on it being
    // present whenever this returns true.
    return p.door.in_world() && placed && !p.session.player.dead && p.door.connected_in_world();
}

void set_auto_attack(actions::Parts& p, bool placed, bool on) {
    if (!p.door.in_world() || p.session.player.dead || !placed) {
        p.door.status_line = kCannotAttack;
        return;
    }
    // Short-circuit: nothing is sent unless connected in world, and a refused send gives the same
    // status as no connection.
    if (!p.door.connected_in_world() || !p.door.connection->send_raw(kAutoAttackOpcode, net::build_auto_attack(on))) {
        p.door.status_line = kNotConnected;
        return;
    }
    // The flag flips only after the request was queued, so a failed send leaves it as it was.
    p.session.player.auto_attack = on;
    if (on) p.host.cancel_camp();
    std::string line = on ? "auto-attack ON" : "auto-attack off";
    p.door.status_line = line;
    p.session.chat.push(std::move(line));
    app_log().info("auto-attack request: {}", on ? "on" : "off");
}

void send_ability(actions::Parts& p, bool placed, std::uint16_t opcode, ByteSpan payload, std::string_view echo) {
    if (!ready(p, placed)) return;
    // A refused send returns before the log and the echo, so the player sees nothing.
    if (!p.door.connection->send_raw(opcode, payload)) return;
    app_log().info("ability request: opcode=0x{:04x} bytes={}", opcode, payload.size());
    p.session.chat.push(std::string(echo));
}

void combat_ability(actions::Parts& p, bool placed, std::uint32_t skill) {
    if (!ready(p, placed)) return;
    const auto& target = p.session.player.target;
    // With no target, the prompt goes to the chat log and no message is sent.
    if (!target) return p.session.chat.push(kSelectTarget);
    if (p.door.connection->send_raw(kCombatAbilityOpcode, net::build_combat_ability(*target, skill)))
        app_log().info("combat ability request: skill={} target={}", skill, *target);
}

}  // namespace ov::combat
