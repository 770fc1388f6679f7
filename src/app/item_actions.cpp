// The application's item moves, presses and uses, forwarded to the inventory and item-use
// actions with the player's position as the server counts it (the banker and world-container
// reach are measured from there), the client clock and the item sources drawn last frame.
#include "actions/container_actions.hpp"
#include "actions/inventory_actions.hpp"
#include "actions/item_use_actions.hpp"
#include "actions/spell_actions.hpp"
#include "app/state.hpp"
#include "game/appearance_origin.hpp"
#include "game/profile.hpp"

namespace ov::app {
namespace {

// Both positions share the movement x and y and differ only in height: `position` is raised by the
// player's origin offset, while `banker_position` is raised by the appearance offset for the
// profile's race and the model scale. Race 1 stands in until a profile is known.
inventory_actions::Context item_context(const State& s) {
    const auto& at = s.movement.position;
    const auto& profile = s.session.character.profile;
    const float banker_raise =
        appearance::server_origin_offset(profile ? profile->race : 1u, s.player_model_scale()).offset;
    return {.position = {at[0], at[1], at[2] + s.player_origin_offset()},
            .banker_position = {at[0], at[1], at[2] + banker_raise}};
}

// Built anew on each call, so the clock, the position and the UI renderer pointer are the current
// ones. `ui` is null when no interface renderer exists.
item_use_actions::Context use_context(const State& s) {
    return {.now_s = s.seconds_since_start(), .ui = s.interface.renderer.get(), .inventory = item_context(s)};
}

// Unlike `item_context`, the raw movement position and the origin offset go separately. `objects`
// is null while the zone has no objects loaded.
container_actions::Reach object_reach(const State& s) {
    return {.position = s.movement.position,
            .origin_offset = s.player_origin_offset(),
            .terrain = &s.zone.terrain,
            .objects = s.zone.objects ? &*s.zone.objects : nullptr};
}

}  // namespace

// Each action below follows the same pattern: it takes a fresh `parts()` bundle and forwards to
// the action module with a context computed at the moment of the call.
void State::inventory_click(std::uint32_t slot) {
    actions::Parts p = parts();
    inventory_actions::inventory_click(p, item_context(*this), slot);
}

void State::commit_stack(stack_quantity::Request request) {
    actions::Parts p = parts();
    inventory_actions::commit_stack(p, item_context(*this), std::move(request));
}

void State::reveal_cursor_queue() {
    actions::Parts p = parts();
    inventory_actions::reveal_cursor_queue(p);
}

// The banker reach is measured from `banker_position`, not from the origin-raised player position.
bool State::near_banker() const {
    return inventory_actions::near_banker(session.actors, item_context(*this).banker_position);
}

bool State::alt_inspect_item() {
    actions::Parts p = parts();
    return item_use_actions::alt_inspect(p, use_context(*this));
}

// `left` picks the left-button press and otherwise the right one. Both get the same use context.
bool State::start_item_press(bool left) {
    actions::Parts p = parts();
    return left ? item_use_actions::start_left_press(p, use_context(*this))
                : item_use_actions::start_right_press(p, use_context(*this));
}

void State::tick_item_press(bool released) {
    actions::Parts p = parts();
    item_use_actions::tick_item_press(p, use_context(*this), released);
}

void State::tick_item_left_press(bool released) {
    actions::Parts p = parts();
    item_use_actions::tick_item_left_press(p, use_context(*this), released);
}

void State::activate_inventory_item(std::uint32_t slot, std::uint32_t item) {
    actions::Parts p = parts();
    item_use_actions::activate_inventory_item(p, use_context(*this), slot, item);
}

// The game data may be null here. The position is the origin-raised one from `item_context`.
void State::combine_bag(std::uint32_t slot) {
    actions::Parts p = parts();
    container_actions::combine_bag(p, {db.get(), item_context(*this).position}, slot);
}

// Same inputs as `combine_bag`, without a bag slot.
void State::combine_world() {
    actions::Parts p = parts();
    container_actions::combine_world(p, {db.get(), item_context(*this).position});
}

void State::close_world_container() {
    actions::Parts p = parts();
    container_actions::close_world_container(p);
}

void State::click_world_object(std::uint32_t object_id) {
    actions::Parts p = parts();
    container_actions::click_world_object(p, object_reach(*this), object_id);
}

void State::click_nearest_object() {
    actions::Parts p = parts();
    container_actions::click_nearest_object(p, object_reach(*this));
}

void State::inspect_item_details(item_details::Inspection inspection) {
    actions::Parts p = parts();
    item_use_actions::inspect_item_details(p, std::move(inspection));
}

}  // namespace ov::app
