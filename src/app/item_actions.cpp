// The application's item moves, forwarded to the inventory actions with the player's position
// as the server counts it (the banker and world-container reach are measured from there).
#include "actions/inventory_actions.hpp"
#include "app/state.hpp"

namespace ov::app {
namespace {

inventory_actions::Context item_context(const State& s) {
    const auto& at = s.movement.position;
    return {.position = {at[0], at[1], at[2] + s.player_origin_offset()}};
}

}  // namespace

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

bool State::near_banker() const { return inventory_actions::near_banker(session.actors, item_context(*this).position); }

}  // namespace ov::app
