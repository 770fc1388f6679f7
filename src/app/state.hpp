// The application object: the one owner of every long-lived part of the client, built once at
// start-up and handed to the window event handler, which calls it for every event and frame.
//
// It composes, it does not accumulate: each concern is a part owned by value and living in its
// subsystem's folder, with its own tests and operations.
//
//   part        type                        folder     what it holds
//   front_door  front_door::FrontDoor       game       phase, login fields, servers, connection,
//                                                      stored failure, status line
//   input       input::PointerInput         settings   modifiers and keys, the one pointer and its
//                                                      clicks, presses, world click, wheel, capture
//   camera      camera_state::CameraState   frame      camera cycle and mode, wheel, first person,
//                                                      look pitch, placement memory, observed name
//   session     game::Session               game       what the servers told us (game-state modules)
//   chat_input  chat_input::ChatInput       actions    the chat line being typed and its history
//   interface   ui::Interface               ui         interface renderer, open window, options
//   audio       audio::imp::Audio           audio      effects, loops, music, zone ambience; muted
//                                                      until start-up opens the output device
//   clocks      frame::Clocks               frame      started, last frame, world clock
//   gpu         gpu::Context                platform   device, surface (absent in tests that run
//                                                      without a display)
//   renderers   frame::Renderers            frame      sun, blobs, post-processing and scene
//                                                      targets, the zone's world renderers (with gpu)
//   zone_mesh   zone::ZoneMesh              world      the current zone's terrain
//
// A new game-state module adds its state to `game::Session` and its event handlers to the event
// table (app/event_table.cpp); it does not add members here. Operation names other code calls on
// `State` stay here as one-line forwards to the owning part. Keep this header light: GPU,
// window-library and network types stay behind forward declarations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "actions/chat_input.hpp"
#include "actions/host.hpp"
#include "audio/audio.hpp"
#include "common/environment.hpp"
#include "common/result.hpp"
#include "frame/camera_state.hpp"
#include "frame/clocks.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "settings/pointer_input.hpp"
#include "settings/settings.hpp"
#include "ui/interface_state.hpp"

namespace ov::platform {
class Window;
class PointerGrab;
}  // namespace ov::platform
namespace ov::gpu {
enum class SurfaceError : std::uint8_t;
struct Context;
}  // namespace ov::gpu
namespace ov::zone {
class ZoneMesh;
}
namespace ov::connect {
struct Event;
}
namespace ov::frame {
struct FrameContext;
struct Renderers;
struct SceneInputs;
struct ActorView;
}  // namespace ov::frame
namespace ov::screens {
struct RosterAction;
}

namespace ov::app {

using front_door::Phase;
using input::ClickKind;
using input::Press;
using input::WorldClick;

struct State final : actions::Host {
    State();
    ~State() override;
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    /// Builds the application object for the window and the start-up zone and model files. The
    /// error text starts with the start-up failure's word ("load zone mesh", "surface",
    /// "no GPU adapter", "device",
    /// "font" when a stored interface face cannot be parsed). `icons_dir` holds the icon sheets
    /// and the skin atlas; empty reads no file. `env` is the environment read at start-up (the
    /// account, the character and the login address come from it).
    static Result<std::unique_ptr<State>> create(std::shared_ptr<platform::Window> window, const std::string& zone_file,
                                                 const std::optional<std::string>& model_file,
                                                 const std::string& icons_dir = {},
                                                 const env::Environment& env = env::Environment{});

    // ---- Window and GPU (released before the window: members die in reverse order) ----------
    std::shared_ptr<platform::Window> window;
    /// The window's pointer grab (the window itself; a fake in tests). Without one, capture is
    /// only the flag.
    std::shared_ptr<platform::PointerGrab> pointer_grab;
    std::unique_ptr<gpu::Context> gpu;                   ///< absent only in tests that run without a display
    std::unique_ptr<frame::Renderers> renderers;         ///< the 3-D picture's renderers (with `gpu`)
    std::pair<std::uint32_t, std::uint32_t> size{0, 0};  ///< physical inner size last applied

    settings::Settings settings;     ///< the live record; every change is saved to settings_path
    std::string settings_path;       ///< "settings.json" beside the executable
    std::uint32_t msaa_samples = 1;  ///< 1, 2, 4 or 8, from the settings at start-up

    // ---- Parts -------------------------------------------------------------------------------
    front_door::FrontDoor front_door;
    input::PointerInput input;
    camera_state::CameraState camera;
    game::Session session;
    chat_input::ChatInput chat_input;
    ui::Interface interface;  ///< declared after `gpu`: its renderer's GPU objects go first
    /// Built muted; `create` replaces it with the engine on the default device at the
    /// settings' levels.
    ov::audio::imp::Audio audio{ov::audio::imp::Options{.open_output = nullptr}};
    frame::Clocks clocks;

    std::unique_ptr<zone::ZoneMesh> zone_mesh;  ///< the current zone's terrain
    std::string zone_dir;                       ///< its folder: texture paths are relative to it
    /// The player's feet in game coordinates (x, y horizontal, z up); the scene has it at
    /// (y, z, x). Placed by the offline walk or the server.
    std::array<float, 3> player_position{};

    bool quit = false;  ///< the program ends after this frame
    /// Tests without a display: every swap-chain acquisition fails with this error.
    std::optional<gpu::SurfaceError> forced_surface_error;

    // ---- Entry points from the event loop ----------------------------------------------------

    /// Reconfigures the surface and the size-dependent targets; a zero side is ignored.
    void resize(std::uint32_t width, std::uint32_t height);
    /// Borderless fullscreen on the window's monitor, or windowed.
    void apply_fullscreen(bool on, platform::Window& w);
    /// Draws one frame as the stages of frame/frame.hpp. The error is the acquisition's, for the
    /// handler to treat; pending clicks then stay for the next frame.
    std::optional<gpu::SurfaceError> render();
    /// The interface of the current phase, drawn between `begin` and `flush`: the front-door
    /// screen of the phase with its results applied, or the connecting overlay in its place.
    void draw_interface(ui::UiRenderer& ui);
    /// The interface stage: `begin` on the one pointer, the phase's interface, `flush` into the
    /// frame's encoder and image (recording nothing without them); the pending clicks are
    /// cleared afterwards, taken or not.
    void interface_stage(frame::FrameContext& f);
    /// The zone's world renderer from `zone_mesh` and `zone_dir` (the zone load cycle calls it
    /// after it replaced them); without a GPU nothing is built.
    Result<void> build_zone_renderers();
    /// What the renderer-state stage reads this frame; `actors` holds the other actors' views
    /// the result points into.
    frame::SceneInputs scene_inputs(std::vector<frame::ActorView>& actors) const;
    /// The per-frame simulation step, with the frame time limited to 0.1 s and the raw one: the
    /// connection's events of this frame through `handle_net_event`, then the timers.
    void update(float dt, float raw_dt);
    /// Applies one server event through the event table (app/event_table.cpp).
    void handle_net_event(const connect::Event& event);

    // ---- Forwards to the parts ---------------------------------------------------------------
    Phase phase() const { return front_door.phase; }
    bool connecting_overlay_shown() const { return front_door.connecting_overlay_shown(); }
    bool connection_present() const { return front_door.connection_present(); }
    /// Sends the logout when connected (it goes only in world).
    void logout() { front_door.logout(); }
    bool text_entry_active() const;
    /// The scene targets at the `render_scale` setting, rebuilt only when it changed.
    void apply_render_scale();
    /// In world, with no window taking the pointer.
    bool world_pointer_available() const;
    /// In world, with no window taking the pointer and the connection settled, and the mouse
    /// look toggled on or a right drag that began over the world.
    bool mouse_looking() const;
    /// Makes tracking options the ones in force (a Ranger's sort and colour filters; the players
    /// option for everyone) and saves them at once; a failed save is reported in the chat log.
    void set_tracking_options(const tracking::Options& options);
    /// What the camera stage reads of the other parts this frame.
    camera_placement::Input camera_input() const;
    /// A modifier change: the bits are kept and the keyboard state derived again.
    void on_modifiers(std::uint32_t bits) { input.set_modifiers(bits, settings.keybinds); }
    double seconds_since_start() const { return clocks.seconds_since_start(); }
    /// The parts the player actions change, and this object behind them.
    actions::Parts parts();

    // ---- Key dispatch and chat (actions/key_dispatch, actions/chat_input) --------------------
    /// Every key event but a press of Escape; `text` is what the key typed.
    void on_key(keys::Code code, bool pressed, std::optional<std::string> text);
    /// Escape closes the topmost thing first; true when the program should end (Escape on the
    /// login screen with nothing left to close).
    bool on_escape();
    /// Targets an actor of the actor table, or nobody; asks the server first when connected.
    void select_control_target(std::optional<std::uint16_t> id);
    /// Opens the chat line holding `text`.
    void enter_chat(std::string text);
    /// Appends a sentence to the chat log (the newest 200 are kept).
    void push_chat(std::string line) { session.chat.push(std::move(line)); }

    // ---- Front door (actions/front_door_actions) ---------------------------------------------
    /// The login action; without an account name, the offline walk.
    void enter_world();
    void pick_server(std::size_t index);
    /// From the server list back to the login screen, when the connection lets go of it.
    void back_to_login();
    /// The connecting overlay's Retry.
    void retry_login();
    void handle_char_action(const screens::RosterAction& action);
    void enter_selected_character();
    void submit_character_create();
    void cycle_creation_class(bool forward);
    void sync_roster_preview();
    void sync_creation_preview();

    // ---- What the actions call back (actions::Host) -----------------------------------------
    /// Drops presses, held keys and buttons, the world click and mouse look, then releases the
    /// pointer.
    void cancel_input() override;
    /// Grabs or releases the pointer to follow mouse_looking; once a frame and after the right
    /// button changes.
    void sync_mouse_capture() override;
    void apply_fullscreen() override;
    /// Saves the live settings with the camera's presets; a failure is logged.
    void save_settings() override;
    std::pair<std::uint32_t, std::uint32_t> window_size() const override { return size; }
    void clear_zone_runtime(std::string_view reason) override;
    Result<std::unique_ptr<connect::Connection>> open_connection(const connect::Config& config) override;
    void restart_connection_clock() override;
    void place_player_offline() override;
    bool set_player_model(std::uint32_t race, std::uint8_t gender, std::uint8_t face) override;
    void set_weapon(std::uint8_t hand, std::uint32_t model) override;
    void drop_player_model() override;
    bool preview_ready() const override;
    /// The command interpreter's entry: speech and slash commands.
    void send_chat(std::string line) override;
    void step_camera_mode() override;
    void reset_camera_pitch() override;
    /// A key in the open options window: the rows' navigation; a new camera distance moves the
    /// wheel camera.
    void options_input(const actions::KeyEvent& key) override;
    /// Closes the options window: saves the settings, then applies what they say to the
    /// presentation mode, fullscreen, the windowed size (unless the monitor is too small), the
    /// render scale and the sound levels, and plays the closing sound.
    void close_options() override;
};

}  // namespace ov::app
