// The application's quick actions: the spell gems, learning, the spell book's clicks and the
// disciplines, forwarded to their actions with the game data, the client clock and the player's
// movement of this frame; and the hot bar's
// pointer and keys, forwarded to the hot-bar actions with the sources the interface registered.
#include "actions/discipline_actions.hpp"
#include "actions/hotbar_actions.hpp"
#include "actions/social_actions.hpp"
#include "actions/spell_actions.hpp"
#include "actions/spellbook_actions.hpp"
#include "app/state.hpp"
#include "common/log.hpp"
#include "frame/breath_stage.hpp"
#include "frame/frame.hpp"
#include "game/breath.hpp"
#include "game/db.hpp"
#include "net/connect.hpp"
#include "ui/ui.hpp"

namespace ov::app {
namespace {

// Gathers what the spell and spell-book actions read besides the parts: the game data, the client
// clock in both milliseconds and seconds, and the movement flags of this moment. It is rebuilt on
// every call, so each action sees the current clock.
spell_actions::Context spell_context(const State& s) {
    return {.db = s.db.get(),
            .now_ms = s.clocks.milliseconds_since_start(),
            .now_s = s.seconds_since_start(),
            .moving = s.movement.moving,
            .in_water = s.movement.in_water};
}

// The hot-bar actions get the clock in seconds, the fixed-pose flag as `placed` and whether the
// mouse is looking, all read at the moment of the call.
hotbar_actions::Context hotbar_context(const State& s) {
    return {.now_s = s.seconds_since_start(), .placed = s.movement.pose_fixed, .mouse_looking = s.mouse_looking()};
}

}  // namespace

// Each forwarding method takes a fresh `parts()` view of the state. It hands that view, with a
// freshly built context where the action needs one, to the matching action function, and keeps
// nothing between calls.
void State::cast_gem(std::uint8_t gem) {
    actions::Parts p = parts();
    spell_actions::cast_gem(p, spell_context(*this), gem);
}

void State::request_spell_update(std::uint32_t slot, std::uint32_t spell, std::uint32_t action) {
    actions::Parts p = parts();
    spell_actions::request_spell_update(p, spell_context(*this), slot, spell, action);
}

// Returns whatever the spell action reports. No context is built, since cancelling reads neither
// clock nor movement.
bool State::cancel_spell_learning() {
    actions::Parts p = parts();
    return spell_actions::cancel_spell_learning(p);
}

// Disciplines get their own context, built in place: the game data, the millisecond clock and the
// fixed-pose flag as `placed`.
void State::use_discipline(std::uint32_t id) {
    actions::Parts p = parts();
    discipline_actions::use_discipline(
        p, {.db = db.get(), .now_ms = clocks.milliseconds_since_start(), .placed = movement.pose_fixed}, id);
}

void State::place_discipline(std::uint32_t id) {
    actions::Parts p = parts();
    discipline_actions::place_discipline(p, id);
}

void State::spellbook_click(std::uint64_t slot) {
    actions::Parts p = parts();
    spellbook_actions::spellbook_click(p, spell_context(*this), slot);
}

void State::open_scroll(std::uint32_t slot) {
    actions::Parts p = parts();
    spellbook_actions::open_scroll(p, slot);
}

void State::arrange_spell(std::uint64_t slot) {
    actions::Parts p = parts();
    spellbook_actions::arrange_spell(p, spell_context(*this), slot);
}

void State::send_book_operation(const spellbook::Operation& operation) {
    actions::Parts p = parts();
    spellbook_actions::send_book_operation(p, spell_context(*this), operation);
}

// The posture follows the step frame's `moving`, not the movement state that spell_context also
// carries, so the frame's view decides.
void State::spell_posture(const StepFrame& f) {
    actions::Parts p = parts();
    spell_actions::sync_spellbook_posture(p, spell_context(*this), f.moving);
}

// Being blocked counts as moving here: learning is told to react when the player either moves or
// is blocked this frame.
void State::spell_learning(const StepFrame& f) {
    actions::Parts p = parts();
    spell_actions::learning_step(p, spell_context(*this), f.moving || f.blocked);
}

void State::activate_hotbar(std::size_t place) {
    actions::Parts p = parts();
    hotbar_actions::activate_hotbar(p, hotbar_context(*this), character_actions(), place);
}

void State::activate_button(const hotbar::Button& button) {
    actions::Parts p = parts();
    hotbar_actions::activate_button(p, hotbar_context(*this), character_actions(), button);
}

// Without a renderer the pointer is not taken and false is returned. Otherwise the hot-bar
// action's own answer is returned.
bool State::hotbar_pointer(bool pressed) {
    if (!interface.renderer) return false;
    actions::Parts p = parts();
    return hotbar_actions::hotbar_pointer(p, hotbar_context(*this), *interface.renderer, character_actions(), pressed);
}

void State::drop_hotbar() {
    // The drop needs the renderer, so without one nothing happens.
    if (!interface.renderer) return;
    actions::Parts p = parts();
    hotbar_actions::drop_hotbar(p, *interface.renderer, character_actions());
}

// When the player is not alive in the world, the pending press and drag are dropped so neither
// carries over. Otherwise a held press may be promoted to a drag by the clock.
void State::hotbar_step(bool in_world_alive) {
    if (!in_world_alive) {
        input.hot_press.reset();
        input.hot_drag.reset();
        return;
    }
    actions::Parts p = parts();
    hotbar_actions::promote_drag(p, seconds_since_start());
}

// When the player is not alive in the world, the running social is cancelled and its editor closed
// instead of ticking.
void State::social_step(bool in_world_alive) {
    actions::Parts p = parts();
    if (!in_world_alive) {
        session.social_runner.cancel();
        social_actions::close_social_editor(p);
        return;
    }
    social_actions::tick(p, seconds_since_start());
}

void State::open_hotbar_picker(std::uint64_t place) {
    actions::Parts p = parts();
    hotbar_actions::open_hotbar_picker(p, place);
}

void State::edit_ability(std::uint64_t slot) {
    actions::Parts p = parts();
    hotbar_actions::edit_ability(p, slot);
}

void State::assign_ability(std::optional<std::uint32_t> skill) {
    actions::Parts p = parts();
    hotbar_actions::assign_ability(p, skill);
}

void State::edit_social(std::uint64_t index, std::optional<std::uint64_t> place) {
    actions::Parts p = parts();
    social_actions::edit_social(p, index, place);
}

void State::save_social() {
    actions::Parts p = parts();
    social_actions::save_social(p);
}

// True when the social editor consumed the key, so the caller can stop handling it.
bool State::social_editor_takes_key(const actions::KeyEvent& key) {
    actions::Parts p = parts();
    return social_actions::social_editor_key(p, key);
}

// Feeds the breath step each frame from the options, health, air and environment. When the step
// reports damage, it sends the drowning packet for the own spawn.
void State::breath_meter(const frame::FrameContext& f, const frame::EnvironmentInputs& env) {
    frame::BreathInputs in;
    in.classic_breath = options.classic_breath;
    in.connected_in_world = front_door.connected_in_world();
    in.hp = session.player.hp;
    in.hp_max = session.player.hp_max;
    in.air = &session.character.air;
    // Frame seconds become whole milliseconds by truncation: 12.3456 s gives 12345.
    const auto now_ms = static_cast<std::uint64_t>(f.seconds_since_start * 1000.0);
    // Passed as a callable, so the breath effect is worked out only when breath_step asks for it,
    // from the profile, inventory, buffs and spell effects.
    const auto effective = [&]() -> Result<frame::BreathEffect> {
        // The step has checked the profile and the effect table before it asks.
        const auto& c = session.character;
        if (!c.profile || !env.spell_effects) return fail("waiting for player profile");
        auto e = breath::effective_with_types(*c.profile, session.inventory, c.buffs, c.buff_levels, c.buff_types,
                                              *env.spell_effects);
        if (!e) return fail(e.error());
        // Carries water breathing and the maximum air for the profile's race.
        return frame::BreathEffect{e->water_breathing, e->maximum(c.profile->race)};
    };
    const auto damage = frame::breath_step(environment.breath, env, in, effective, now_ms);
    // Nothing is sent without damage, without a known spawn id (0 means none) or without a
    // connection.
    if (!damage || session.player.spawn_id == 0 || !front_door.connection) return;
    // A failed send is only logged; the damage is not sent again.
    if (!front_door.connection->send_raw(breath::kDrowningOpcode,
                                         breath::drowning_packet(session.player.spawn_id, *damage)))
        log::get("ov_client").warn("breath: environmental damage send failed");
}

}  // namespace ov::app
