// The operations of `State` that span more than one part: they read one part's state to decide
// what another part does. Single-part operations are one-line forwards in state.hpp.
#include "app/state.hpp"

namespace ov::app {

void State::back_to_login() {
    if (front_door.back_to_login()) cancel_input();
}

bool State::on_escape() {
    // Escape closes the topmost thing first; on the login screen with nothing open it ends the
    // program.
    if (interface.close_topmost()) return false;
    return phase() == Phase::Login;
}

void State::cancel_input() {
    input.cancel();
    // Capture follows mouse look once the window's capture is driven from here.
}

bool State::world_pointer_available() const {
    // The interface's own hit test joins when the HUD exists.
    return front_door.in_world() && !interface.blocks_world();
}

bool State::mouse_looking() const {
    if (!front_door.in_world() || interface.blocks_world()) return false;
    return input.mouse_look || (input.right_held && input.right_press.over_world);
}

}  // namespace ov::app
