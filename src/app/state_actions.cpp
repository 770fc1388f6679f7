// The player actions as the application calls them, and what the actions call back: the one
// place where `State` meets actions/ (key dispatch, chat line, front door, targeting).
#include <utility>

#include "actions/chat_input.hpp"
#include "actions/combat.hpp"
#include "actions/commands.hpp"
#include "actions/front_door_actions.hpp"
#include "actions/inspect.hpp"
#include "actions/key_dispatch.hpp"
#include "actions/options_input.hpp"
#include "actions/targeting.hpp"
#include "app/app_log.hpp"
#include "app/state.hpp"
#include "frame/renderers.hpp"
#include "net/connect.hpp"
#include "platform/gpu_context.hpp"
#include "platform/window.hpp"
#include "settings/options_rows.hpp"
#include "ui/roster_action.hpp"
#include "world/zone_mesh.hpp"

namespace ov::app {
namespace {

// Builds the snapshot that commands::send_chat reads, anew on every call, so a chat command sees
// the player's movement, camera and game data as they are when the line is sent. `db` is passed as
// the raw pointer from `db.get()`.
commands::Context command_context(const State& s) {
    return {.now_s = s.seconds_since_start(),
            .placed = s.movement.pose_fixed,
            .moving = s.movement.moving,
            .in_water = s.movement.in_water,
            .mouse_looking = s.mouse_looking(),
            .position = s.movement.position,
            .heading = s.camera.player_heading,
            .origin_offset = s.player_origin_offset(),
            .db = s.db.get()};
}

// What the nearest-target keys see: the last drawn world camera, none before one was drawn.
std::optional<targeting::Sight> sight(const State& s) {
    // Before the first world frame there is no camera, so the nearest-target keys get no sight at
    // all. The player point is the blended render position rather than the stored fixed-step one,
    // so it agrees with the camera that drew the frame.
    const auto& camera = s.camera.memory.last_world_camera;
    if (!camera) return std::nullopt;
    return targeting::Sight{.view_projection = camera->view_projection,
                            .eye = camera->eye,
                            .player = s.movement.ground.render_position(s.movement.position),
                            .terrain = &s.zone.terrain};
}

}  // namespace

// Gathers the parts the action functions work on, plus `*this` so they can call back into `State`.
// It is built again on each call, and every forward below keeps it in a local `p`, because the
// actions take it as a named argument.
actions::Parts State::parts() {
    return actions::Parts{front_door, input, settings, interface, session, chat_input, audio, *this};
}

// ---- Key dispatch and chat ---------------------------------------------------------------------

void State::on_key(keys::Code code, bool pressed, std::optional<std::string> text) {
    auto p = parts();
    // The typed text is moved into the event, since the dispatcher is its last user here.
    key_dispatch::on_key(p, actions::KeyEvent{code, pressed, std::move(text)});
}

bool State::on_escape() {
    auto p = parts();
    // The dispatcher's answer is passed back unchanged to the caller of `on_escape`.
    return key_dispatch::on_escape(p);
}

void State::select_control_target(std::optional<std::uint16_t> id) {
    auto p = parts();
    targeting::select_control_target(p, id);
}

void State::send_chat(std::string line) {
    auto p = parts();
    // The command context is taken at this moment, not when the line was typed.
    commands::send_chat(p, command_context(*this), line);
}

// ---- Targeting and combat ----------------------------------------------------------------------

void State::set_auto_attack(bool on) {
    auto p = parts();
    // Auto-attack is also told whether the pose is fixed, which it reads from movement.
    combat::set_auto_attack(p, movement.pose_fixed, on);
}

void State::hail_target() {
    auto p = parts();
    targeting::hail_target(p);
}

void State::consider_target() {
    auto p = parts();
    targeting::consider_target(p);
}

void State::request_inspection(std::uint16_t spawn_id) {
    auto p = parts();
    inspecting::request_inspection(p, spawn_id);
}

void State::interact_target() {
    auto p = parts();
    targeting::interact_target(p);
}

void State::target_party_slot(std::uint8_t slot) {
    auto p = parts();
    targeting::target_party_slot(p, slot);
}

void State::target_nearest_visible(bool npc) {
    auto p = parts();
    // `sight` may be empty before the first frame, and the targeting code then receives no camera
    // to test visibility against.
    targeting::target_nearest_visible(p, sight(*this), npc);
}

// ---- Front door ------------------------------------------------------------------------------

void State::enter_world() {
    auto p = parts();
    front_door_actions::enter_world(p);
}

void State::pick_server(std::size_t index) {
    auto p = parts();
    front_door_actions::pick_server(p, index);
}

void State::back_to_login() {
    auto p = parts();
    front_door_actions::back_to_login(p);
}

void State::abandon_to_login() {
    auto p = parts();
    front_door_actions::abandon_to_login(p);
}

void State::retry_login() {
    auto p = parts();
    front_door_actions::retry_login(p);
}

void State::handle_char_action(const screens::RosterAction& action) {
    auto p = parts();
    front_door_actions::handle_char_action(p, action);
}

void State::sync_roster_preview() {
    auto p = parts();
    front_door_actions::sync_roster_preview(p);
}

void State::sync_creation_preview() {
    auto p = parts();
    front_door_actions::sync_creation_preview(p);
}

// ---- What the actions call back ----------------------------------------------------------------

void State::cancel_input() {
    // The spell book's delete question and selection, and the spell held for a gem.
    session.spellbook.confirm_delete = false;
    session.spellbook.selection.reset();
    session.spell_requests.pick.reset();
    // Only the slider hold is dropped; an open quantity prompt itself stays open.
    if (auto& prompt = interface.quantity_prompt) prompt->slider_held = false;
    // The item presses; the hot-bar press and drag go with the pointer input.
    interface.item_press.reset();
    interface.item_left_press.reset();
    // Held movement and held keys are cleared too, so nothing keeps moving the player after input
    // is cancelled.
    movement.ground.clear();
    input.keys.clear();
    input.cancel();
    // The press distances go back to zero along with the pressed state.
    input.left_press.distance = 0.0;
    input.right_press.distance = 0.0;
    // This runs last, so the cursor capture is decided from the input state just cleared.
    sync_mouse_capture();
}

void State::apply_fullscreen() {
    // Does nothing until a window exists; the two-argument overload does the actual work.
    if (window) apply_fullscreen(settings.fullscreen, *window);
}

Result<std::unique_ptr<connect::Connection>> State::open_connection(const connect::Config& config) {
    // The connection runs on the shared clock. If `start` fails, its error is returned and the
    // connection is destroyed; on success the caller owns it.
    auto connection = std::make_unique<connect::Connection>(config, *clocks.clock);
    if (auto started = connection->start(); !started) return fail(started.error());
    return connection;
}

void State::restart_connection_clock() { clocks.restart_session(); }

void State::place_player_offline() {
    // Offline, the player stands at the zone's start position, found from the terrain, and faces
    // heading 0.
    movement.position = zone_world::start_position(zone.terrain);
    camera.player_heading = 0.0f;
}

bool State::preview_ready() const {
    // The avatar's model with its preview renderer: what the preview pass draws.
    return renderers && renderers->avatar.model && renderers->avatar.preview;
}

void State::step_camera_mode() {
    // While spectating, F9 only switches the first-person view: the mode does not step, nothing is
    // saved and nothing is logged.
    if (camera.spectate_target) {
        // Observing: only the view from the eyes turns on or off.
        camera.controls.first_person = !camera.controls.first_person;
        return;
    }
    camera.step_mode();
    // Wheel notches gathered under the old mode are dropped, so they do not move the camera in the
    // new one.
    input.wheel_lines = 0.0f;
    // The new mode is saved with the settings at once.
    save_settings();
    app_log().info("player camera: F9 mode={}", camera.mode());
}

void State::reset_camera_pitch() { camera.controls.look_pitch = key_dispatch::kRestPitch; }

void State::options_input(const actions::KeyEvent& key) {
    // Key releases are ignored. The camera is told the new distance only when `on_key` returns
    // true.
    if (!key.pressed) return;
    if (options_input::on_key(interface, settings, key.code)) camera.camera_distance_changed(settings.cam_distance);
}

void State::close_options() {
    interface.options_open = false;
    interface.options_drag_row.reset();
    interface.rebinding.reset();
    // Settings are saved first; then vsync, fullscreen, window size, render scale and volumes are
    // applied.
    save_settings();
    if (gpu) gpu->set_vsync(settings.vsync);
    // Fullscreen is applied before the resize check, which then runs only for windowed mode.
    apply_fullscreen();
    if (window && !settings.fullscreen) {
        const auto wanted = settings.resolution();
        const auto monitor = window->monitor_size();
        // A resolution larger than the monitor is logged and skipped, so the window keeps its
        // current size.
        if (options_rows::exceeds_monitor(wanted, monitor))
            app_log().info("resolution {}x{} exceeds monitor {}x{}; keeping current size", wanted.first, wanted.second,
                           monitor->first, monitor->second);
        else
            window->set_inner_size(wanted.first, wanted.second);
    }
    apply_render_scale();
    audio.set_levels(settings.master_vol, settings.music_vol, settings.sfx_vol, settings.ambient_vol);
    app_log().info("options closed: settings saved and applied (render scale {}%, volumes {}/{}/{}/{})",
                   settings.render_scale, settings.master_vol, settings.music_vol, settings.sfx_vol,
                   settings.ambient_vol);
    audio.close();
    // Capture is synced after the options window is marked closed, so mouse look can resume.
    sync_mouse_capture();
}

bool State::prompt_takes_key(const actions::KeyEvent& key) {
    auto& prompt = interface.quantity_prompt;
    // Returning false is the only way a key gets past this check, and that happens only when no
    // prompt is open.
    if (!prompt) return false;
    // While a prompt is open it swallows every key. Releases are consumed and do nothing.
    if (!key.pressed) return true;
    if (key.code == keys::kEnter || key.code == keys::kNumpadEnter) {
        commit_quantity_prompt();
        return true;
    }
    // An unidentified key reaches the prompt with no code but still with its text, so typed
    // characters still arrive.
    const std::optional<keys::Code> code =
        key.code == keys::kUnidentified ? std::nullopt : std::optional<keys::Code>(key.code);
    prompt->input(code, key.text ? std::optional<std::string_view>(*key.text) : std::nullopt, input.modifier_bits);
    return true;
}

bool State::key_blocking_view_open() const {
    // Any of these three views being open counts as blocking keys.
    return session.spellbook.confirm_delete || session.books.view.has_value() || interface.item_inspection.has_value();
}

bool State::escape_overlay() {
    // Each check closes one thing and returns true, so one Escape press closes only the first
    // match in this order. The function returns false when nothing was open.
    if (interface.quantity_prompt) {
        interface.quantity_prompt.reset();
        return true;
    }
    if (session.spellbook.confirm_delete) {
        session.spellbook.confirm_delete = false;
        return true;
    }
    if (session.books.view) {
        session.books.view.reset();
        return true;
    }
    if (interface.item_left_press) {
        interface.item_left_press.reset();
        return true;
    }
    if (interface.item_press) {
        interface.item_press.reset();
        return true;
    }
    if (interface.item_inspection) {
        interface.item_inspection.reset();
        return true;
    }
    if (session.world_container.open) {
        // Only the close is asked, again on every press, until the server's answer clears it.
        close_world_container();
        return true;
    }
    if (interface.open_bag) {
        interface.open_bag.reset();
        return true;
    }
    if (input.hot_press || input.hot_drag) {
        input.hot_press.reset();
        input.hot_drag.reset();
        return true;
    }
    if (interface.social_editor) {
        interface.social_editor.reset();
        if (interface.open_window == window_code::kSocialEditor) interface.open_window = window_code::kNone;
        return true;
    }
    return false;
}

bool State::escape_spell_choice() {
    // Cancelling spell learning takes priority over everything else here.
    if (cancel_spell_learning()) return true;
    if (session.spellbook.selection) {
        session.spellbook.selection.reset();
        // Dropping the selection also drops any delete question about it.
        session.spellbook.confirm_delete = false;
        return true;
    }
    if (session.spell_requests.pick) {
        session.spell_requests.pick.reset();
        return true;
    }
    return false;
}

void State::ask_delete_selected_spell() {
    const auto& profile = session.character.profile;
    spellbook::State& book = session.spellbook;
    // Asks nothing without a profile, or while a spell-book update, a pending change or a stale
    // book is outstanding.
    if (!profile || session.spell_requests.update || book.pending || book.stale) return;
    const auto& chosen = book.selection;
    // The selection must still match the book. For example, with the selection at slot 3 holding
    // spell 200, the question is asked only if `spell_book[3]` is still 200; a zero spell, a slot
    // past the end or a changed entry clears `confirm_delete` instead.
    const bool still_there = chosen && chosen->spell != 0 && chosen->slot < profile->spell_book.size() &&
                             profile->spell_book[chosen->slot] == chosen->spell;
    book.confirm_delete = still_there;
    if (!still_there) return;
    // Held keys and mouse buttons are released so nothing keeps acting while the question is open.
    input.keys.clear();
    input.left_held = false;
    input.right_held = false;
    input.left_press.distance = 0.0;
    input.right_press.distance = 0.0;
}

}  // namespace ov::app
