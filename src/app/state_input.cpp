// Provisional bodies of the entry points the window event handler calls into the key
// dispatcher, the hot bar, the inventory and the camera. Each keeps the contract the handler
// relies on with the little state that exists so far; the subsystems that own these behaviours
// replace the bodies as they arrive.
#include <algorithm>
#include <cmath>

#include "app/state.hpp"
#include "net/connect.hpp"

namespace ov::app {

void State::enter_world() {
    // A new login starts clean: a failure shown until now is forgotten.
    failure_progress.reset();
}

void State::back_to_login() {
    // Only from the server list, and only when the connection agrees to leave it.
    if (phase != kPhaseServerSelect || !connection) return;
    if (!connection->leave_frontend_selection()) return;
    connection.reset();
    phase = kPhaseLogin;
    cancel_input();
    servers.clear();
    creation_open = false;
    status_line.clear();
}

void State::on_key(std::uint8_t /*code*/, bool /*pressed*/, const std::optional<std::string>& /*text*/) {}

bool State::on_escape() {
    // Escape closes the topmost thing first; on the login screen with nothing open it ends the
    // program.
    if (options_open) {
        options_open = false;
        return false;
    }
    return phase == kPhaseLogin;
}

void State::cancel_input() {
    left_held = false;
    right_held = false;
    left_press.over_world = false;
    right_press.over_world = false;
    world_click.kind = ClickKind::None;
    mouse_look = false;
    sync_mouse_capture();
}

bool State::hotbar_pointer(bool /*pressed*/) { return false; }
void State::drop_hotbar() {}
bool State::hotbar_drag_active() const { return false; }
bool State::hotbar_button_dragged() const { return false; }
void State::cancel_hotbar_drag() {}
std::optional<std::uint32_t> State::hot_source_at(std::array<float, 2> /*pointer*/) const { return std::nullopt; }
void State::open_hotbar_picker(std::uint32_t /*slot*/) {}

std::optional<std::uint32_t> State::inventory_source_at_pointer() const { return std::nullopt; }
bool State::inventory_slot_has_item(std::uint32_t /*slot*/) const { return false; }
void State::inspect_inventory_item(std::uint32_t /*slot*/) {}
bool State::cursor_item_present() const { return false; }
bool State::item_press_active() const { return false; }
bool State::item_left_press_active() const { return false; }
void State::start_item_press(std::uint32_t, std::array<float, 2>, double) {}
void State::start_item_left_press(std::uint32_t, std::array<float, 2>, double) {}
void State::tick_item_press(bool /*released*/) {}
void State::tick_item_left_press(bool /*released*/) {}
void State::end_stack_slider_drag() {}

bool State::text_entry_active() const {
    // The chat line, the social editor and the quantity prompt also count once they exist.
    return phase == kPhaseLogin || (phase == kPhaseCharacterSelect && creation_open);
}

bool State::loading() const { return false; }
bool State::connection_present() const { return false; }
void State::logout() {}

bool State::world_pointer_available() const {
    // In world, with no window taking the pointer; the interface's own hit test joins later.
    return phase == kPhaseInWorld && !options_open && !loading();
}

bool State::mouse_looking() const {
    if (phase != kPhaseInWorld || options_open || loading()) return false;
    return mouse_look || (right_held && right_press.over_world);
}

void State::sync_mouse_capture() {}

void State::on_modifiers(std::uint32_t bits) { modifiers = bits; }

std::uint8_t State::camera_mode() const { return 6; }
bool State::camera_orbit(float /*yaw*/) { return false; }
bool State::camera_pitch(float /*delta*/) { return false; }

float State::orbit_pitch(bool invert, float pitch, float delta, float scale) const {
    float d = delta * scale;
    return std::clamp(invert ? pitch - d : pitch + d, -0.6f, 1.35f);
}

float State::wheel_orbit_pitch(bool invert, float pitch, float delta, float scale) const {
    if (!std::isfinite(pitch) || !std::isfinite(delta) || !std::isfinite(scale)) return pitch;
    float d = delta * scale;
    if (invert) d = -d;
    float v = std::clamp(0.22f - pitch - d, -1.4726216f, 0.7853982f);
    return 0.22f - v;
}

}  // namespace ov::app
