// The in-world layer of the interface stage: the HUD's inputs gathered from the parts, drawn by
// frame/hud_stage, and what the player clicked applied here, in the same frame; the target frame,
// drawn after the world click was picked.
#include "app/state.hpp"
#include "frame/hud_stage.hpp"
#include "game/db.hpp"
#include "game/endurance.hpp"
#include "net/builders.hpp"
#include "net/connect.hpp"
#include "ui/ui.hpp"

namespace ov::app {

// Looks up this character's hotbar actions in the settings under a key built from the login
// endpoint, account and character name. `try_emplace` adds an entry only when the key is new, and
// only a new entry gets the defaults, so actions a character already has are never reset. The
// reference points into `settings.character_actions`.
hotbar::CharacterActions& State::character_actions() {
    const std::string key = hotbar::character_key(front_door.login_endpoint, front_door.account, front_door.character);
    auto [it, inserted] = settings.character_actions.try_emplace(key);
    if (inserted) it->second = hotbar::CharacterActions::defaults();
    return it->second;
}

// Gathers the HUD's inputs, draws the HUD and applies what was clicked, all in one call. With the
// interface hidden, nothing is drawn and no HUD click is applied this frame.
void State::world_interface(ui::UiRenderer& ui) {
    if (interface.hidden) return;
    hotbar::CharacterActions& actions = character_actions();
    frame::HudInputs in{session, actions};
    in.db = db.get();
    in.zone_label = session.zone.display_name;
    in.weather = session.zone.weather;
    // The endurance maximum is computed only when the character has both a profile and an
    // endurance value; otherwise `in.endurance_max` keeps its default. Spell effects are passed
    // only when the database and its effect table both exist, else null.
    if (const auto& profile = session.character.profile; profile && session.character.endurance)
        in.endurance_max =
            endurance::maximum(*profile, session.inventory, session.character.buffs, session.character.buff_levels,
                               db && db->spell_effects ? &*db->spell_effects : nullptr);
    if (const auto& meter = environment.breath.meter) in.breath = *meter;
    // Only with the classic breath option is the suspension reason handed over for display.
    if (options.classic_breath) in.breath_unavailable = environment.breath.suspension.reason;
    // A held hotbar press and a drag in progress are reported by slot so the HUD can mark those
    // slots.
    if (input.hot_press) in.held_slot = input.hot_press->source.slot;
    if (input.hot_drag) in.dragged_slot = input.hot_drag->slot;
    in.w = static_cast<float>(size.first);
    in.h = static_cast<float>(size.second);
    in.character_name = front_door.character;
    in.world_clock = clocks.world_clock;
    in.now_s = clocks.seconds_since_start();
    in.now_ms = clocks.milliseconds_since_start();
    in.open_window = interface.open_window;
    in.show_radar = settings.show_radar;
    in.run_mode = settings.run_mode;
    in.status_line = front_door.status_line;
    // The compass follows the character the camera follows: while observing, its smoothed heading.
    in.heading = camera.memory.followed_heading.value_or(camera.player_heading);
    in.position = std::array<float, 2>{movement.position[0], movement.position[1]};
    if (camera.spectate_target) in.spectate_target = *camera.spectate_target;
    // `typed` is declared at function scope so the text it holds still exists when `draw_hud`
    // reads the inputs below.
    std::string typed;
    if (chat_input.line) {
        // The chat line is cut to what fits the chat input width, with widths measured by the
        // renderer at size 13.
        typed = chat_input.line->measured_view(frame::kChatInputWidth,
                                               [&ui](std::string_view s) { return ui.measure(s, 13.0f); });
        in.chat_input = typed;
    }
    apply_hud(frame::draw_hud(ui, in));
}

// Each result is optional and handled on its own, in this order: hotbar page, buff removal, spell
// gem, window button. Several can apply in one frame.
void State::apply_hud(const frame::HudResults& r) {
    if (r.hotbar_page) set_hotbar_page(*r.hotbar_page);
    if (r.buff_removal) remove_buff(*r.buff_removal);
    if (r.gem) {
        // `gem_action` decides from the clicked gem and the session what the click means. Casting
        // takes the gem index narrowed to 8 bits. Memorize and forget send a spell update with the
        // index widened to 32 bits.
        const frame::GemAction a = frame::gem_action(*r.gem, session);
        const auto gem = static_cast<std::uint32_t>(a.gem);
        switch (a.kind) {
            case frame::GemAction::Kind::Cast:
                cast_gem(static_cast<std::uint8_t>(a.gem));
                break;
            case frame::GemAction::Kind::Memorize:
                request_spell_update(gem, a.spell, spell_ready::kMemorize);
                break;
            case frame::GemAction::Kind::Forget:
                request_spell_update(gem, a.spell, spell_ready::kForget);
                break;
            case frame::GemAction::Kind::OpenSpellbook:
                interface.open_window = frame::kSpellbookWindow;
                break;
        }
    }
    if (r.window_button) {
        // Inspection and tracking leave `open_window` unchanged here. Every other button press
        // sets the open window to whatever `press_window_button` returns.
        const frame::WindowChange c = frame::press_window_button(interface.open_window, *r.window_button);
        if (c.request == frame::WindowChange::Request::Inspection) {
            // The target, or the player with nothing targeted; the window opens once asked.
            request_inspection(session.player.target.value_or(session.player.spawn_id));
        } else if (c.request == frame::WindowChange::Request::Tracking) {
            request_tracking();  // opens the window
        } else {
            interface.open_window = c.open;
        }
    }
}

void State::target_frame(ui::UiRenderer& ui) {
    std::optional<std::string_view> observed;
    if (camera.spectate_target) observed = *camera.spectate_target;
    // The observed name is passed only while spectating, and the frame is laid out against the
    // window width.
    if (!frame::draw_target_frame(ui, session, static_cast<float>(size.first), observed))
        session.player.target.reset();  // its actor has left
}

// Asks the server to remove a buff. The payload is built from the player's spawn id, the buff's
// spell, its duration converted to 32 bits and its slot, and is sent under the buff-removal
// opcode.
void State::remove_buff(const character::Buff& buff) {
    auto& connection = front_door.connection;
    if (!connection) return;  // nothing to tell; no message is shown
    const Bytes payload = net::build_buff_remove(session.player.spawn_id, buff.spell,
                                                 static_cast<std::uint32_t>(buff.duration), buff.slot);
    connection->send_raw(frame::kBuffRemoveOpcode, payload);
}

}  // namespace ov::app
