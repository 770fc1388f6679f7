/*
 * Turns a pet order into one pet command message, or into the targeting of the pet itself.
 * pet_action checks in order: in world, placed, alive and connected; then code 0, which targets
 * the pet and sends nothing; then the attack order's need for a living target; then the send. Each
 * refusal pushes one fixed chat sentence and returns, so a call sends at most one message, and
 * only a queued send is logged.
 */
#include "actions/pet_actions.hpp"

#include <array>

#include "actions/targeting.hpp"
#include "common/log.hpp"
#include "game/front_door.hpp"
#include "game/pet.hpp"
#include "game/session.hpp"
#include "net/connect.hpp"

namespace ov::pet_actions {
namespace {

constexpr std::string_view kNotInWorld = "No pet command sent: you must be alive and connected in world.";
constexpr std::string_view kNoPet = "No active pet is available to target.";
constexpr std::string_view kNoLivingTarget = "Select a living target before ordering your pet to attack.";
constexpr std::string_view kNotQueued = "Pet command could not be queued.";

/// Names by code; 0 and 15 name no command.
constexpr std::array<std::string_view, 20> kNames{
    "",      "BackOff", "Dismiss", "AsYouWere", "Health",   "Guard", "GuardMe", "Attack", "Follow", "Sit",
    "Stand", "Taunt",   "Hold",    "TauntOn",   "TauntOff", "",      "Leader",  "Feign",  "NoCast", "Focus"};

// An attack needs somebody else to attack who is still alive.
bool attackable(const game::Session& s, std::uint16_t target) {
    // Target 0 stands for no target (pet_action passes value_or(0)), and the player's own spawn id
    // is refused, so the pet is never ordered at the player.
    if (target == 0 || target == s.player.spawn_id) return false;
    const entity::Entity* actor = s.actors.find(target);
    return actor && !actor->dead && !actor->corpse;
}

}  // namespace

std::string_view command_name(std::uint32_t code) {
    // Codes past the table, as well as 0 and 15, fall to "Unknown": code 7 gives "Attack", code 15
    // gives "Unknown".
    if (code < kNames.size() && !kNames[code].empty()) return kNames[code];
    return "Unknown";
}

void pet_action(actions::Parts& p, bool placed, std::uint32_t code) {
    game::Session& s = p.session;
    if (!p.door.in_world() || !placed || s.player.dead || !p.door.connected_in_world()) {
        s.chat.push(std::string(kNotInWorld));
        return;
    }
    if (code == kTargetPet) {
        if (const entity::Entity* pet = s.pet.primary(s.actors, s.player.spawn_id))
            targeting::select_control_target(p, pet->spawn_id);
        else
            s.chat.push(std::string(kNoPet));
        return;
    }
    // With no current target the message carries 0 as its target field, which the attack check
    // below refuses.
    const std::uint16_t target = s.player.target.value_or(0);
    if (code == kAttack && !attackable(s, target)) {
        s.chat.push(std::string(kNoLivingTarget));
        return;
    }
    const auto record = pet::packet(static_cast<pet::Command>(code), target);
    if (!p.door.connection->send_raw(kPetCommandOpcode, record)) {
        s.chat.push(std::string(kNotQueued));
        return;
    }
    log::get("ov_client").info("pet command queued: {} wire={} target={}", command_name(code), code, target);
}

}  // namespace ov::pet_actions
