// What the player actions work on: the parts of the application they change directly, and the
// application's own operations they call but cannot hold from this folder (the window, the
// camera, the models, the zone runtime).
//
// The application object implements `Host` and hands every action a `Parts` of references to
// its parts. Operations whose module has not been built yet keep a default that does nothing
// (or answers "nothing open"), so the dispatch can name them today and the module that owns
// them overrides them in the application when it lands.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "common/result.hpp"
#include "platform/keys.hpp"

namespace ov::connect {
class Connection;
struct Config;
}  // namespace ov::connect
namespace ov::front_door {
struct FrontDoor;
}
namespace ov::input {
struct PointerInput;
}
namespace ov::settings {
struct Settings;
}
namespace ov::ui {
struct Interface;
}
namespace ov::game {
struct Session;
}
namespace ov::audio::imp {
class Audio;
}
namespace ov::chat_input {
struct ChatInput;
}
namespace ov::tracking {
struct Options;
struct Notice;
}  // namespace ov::tracking

namespace ov::actions {

/// One key event as the window layer delivers it.
struct KeyEvent {
    keys::Code code = keys::kUnidentified;  ///< 255: a key the window system cannot identify
    bool pressed = true;                    ///< false for a release
    std::optional<std::string> text;        ///< what the key typed, possibly several characters
};

class Host {
public:
    virtual ~Host() = default;

    // ---- Input and the window ----------------------------------------------------------
    /// Drops every transient input: presses, held keys and buttons, drags, the world click,
    /// mouse look; then re-applies the pointer capture.
    virtual void cancel_input() = 0;
    /// Grabs or releases the pointer to follow mouse look.
    virtual void sync_mouse_capture() = 0;
    /// Applies the settings' fullscreen flag to the window.
    virtual void apply_fullscreen() = 0;
    /// Saves the live settings; a failure is logged.
    virtual void save_settings() = 0;
    /// Saves the live settings; a failure is the caller's to report.
    virtual Result<void> try_save_settings() = 0;
    /// The window's inner size in pixels.
    virtual std::pair<std::uint32_t, std::uint32_t> window_size() const = 0;

    // ---- Front door --------------------------------------------------------------------
    /// Resets everything that belongs to the current zone; `reason` is logged.
    virtual void clear_zone_runtime(std::string_view reason) = 0;
    /// A new connection with `config`, started (its login session opened). The error is the
    /// start's own text.
    virtual Result<std::unique_ptr<connect::Connection>> open_connection(const connect::Config& config) = 0;
    /// Movement reports count their time stamps from now on.
    virtual void restart_connection_clock() = 0;
    /// The offline walk: the player stands at the centre of the zone on its floor, heading 0.
    virtual void place_player_offline() = 0;
    /// Loads the player's model for a race, gender and face; whether a model resulted.
    virtual bool set_player_model(std::uint32_t race, std::uint8_t gender, std::uint8_t face) = 0;
    /// Puts a held-item model in a hand (0 primary, 1 secondary); model 0 empties it.
    virtual void set_weapon(std::uint8_t hand, std::uint32_t model) = 0;
    /// Drops the player's skinned model, its renderer and the preview renderer.
    virtual void drop_player_model() = 0;
    /// Whether the character preview can be drawn.
    virtual bool preview_ready() const = 0;

    // ---- In world ----------------------------------------------------------------------
    /// One line for the command interpreter (speech, or a command beginning with "/").
    virtual void send_chat(std::string line) = 0;
    /// The first-person key: the next camera mode (or, while observing, first person only).
    virtual void step_camera_mode() = 0;
    /// Home and Numpad 5: the camera's orbit pitch back to its rest.
    virtual void reset_camera_pitch() = 0;
    /// The options window's rows take a key; and its closing.
    virtual void options_input(const KeyEvent& /*key*/) {}
    virtual void close_options() = 0;
    /// Asks the server to start or stop auto-attacking (refusals on the status line).
    virtual void set_auto_attack(bool on) = 0;
    /// Says a hail to the target; asks the server to consider the target.
    virtual void hail_target() = 0;
    virtual void consider_target() = 0;
    /// F1..F6: the player or a group member, or their pet when already targeted.
    virtual void target_party_slot(std::uint8_t slot) = 0;
    /// The nearest visible NPC (`npc`) or other player in the last drawn view.
    virtual void target_nearest_visible(bool npc) = 0;
    /// Ends a running camp countdown (and stands the player up); nothing when none runs.
    virtual void cancel_camp() = 0;
    /// Makes tracking options the ones in force and saves them; one tracking notice as a chat line.
    virtual void set_tracking_options(const tracking::Options& options) = 0;
    virtual void tracking_notice(const tracking::Notice& notice) = 0;
    /// Ends looting (the loot window's Done, Escape).
    virtual void end_loot() = 0;
    /// Asks the target for its shop; ends the open shop (the merchant key, Escape).
    virtual void open_merchant() = 0;
    virtual void close_merchant() = 0;
    /// Cancels the open trade (Escape); when the cancel could not be queued the trade stays.
    virtual void trade_cancel() = 0;
    /// Whether a living banker stands within reach of the player.
    virtual bool near_banker() const = 0;
    /// Uses a discipline by spell id, or refuses with a chat line.
    virtual void use_discipline(std::uint32_t id) = 0;
    /// Clicks the nearest placed ground object within reach, or says there is none.
    virtual void click_nearest_object() = 0;

    // ---- Operations of modules still to come (nothing until they land) -----------------
    /// A modal prompt (the quantity prompt) takes every key; true when one is open.
    virtual bool prompt_takes_key(const KeyEvent& /*key*/) { return false; }
    /// A view that swallows keys is open (item inspection, book reader, spell delete
    /// confirmation).
    virtual bool key_blocking_view_open() const { return false; }
    /// The social editor takes the key when it is open; true when it did.
    virtual bool social_editor_takes_key(const KeyEvent& /*key*/) { return false; }
    /// Delete in the spell book: ask to delete the selected learned spell.
    virtual void ask_delete_selected_spell() {}
    /// Escape, first round: closes the first open prompt, view, press or editor above the
    /// world (quantity prompt .. social editor); true when it closed one.
    virtual bool escape_overlay() { return false; }
    /// Escape after the chat line: ends a spell learning not yet sent, the selected learned
    /// spell or the pending gem choice; true when it ended one.
    virtual bool escape_spell_choice() { return false; }
    /// Leaving an open window that holds a session (merchant, loot, trade) ends the session.
    virtual bool merchant_session_open() const { return false; }
    virtual void cast_gem(std::uint8_t /*gem*/) {}
    /// A left click on an item slot (picks up, puts down, swaps).
    virtual void inventory_click(std::uint32_t /*slot*/) {}
    virtual void activate_hotbar(std::size_t /*slot*/) {}
    /// Uses the item at an inventory slot when it is still the item with that id.
    virtual void activate_inventory_item(std::uint32_t /*slot*/, std::uint32_t /*item*/) {}
    /// Starts scribing the scroll at an inventory slot (the spell book's learning).
    virtual void open_scroll(std::uint32_t /*slot*/) {}
};

/// The parts every action may change, by reference, and the application behind them.
struct Parts {
    front_door::FrontDoor& door;
    input::PointerInput& input;
    settings::Settings& settings;
    ui::Interface& interface;
    game::Session& session;
    chat_input::ChatInput& chat_input;
    audio::imp::Audio& audio;
    Host& host;
};

}  // namespace ov::actions
