// The application object: the one owner of every long-lived object of the client, built once at
// start-up and handed to the window event handler, which calls its methods for every event and
// frame. Other subsystems add their members here as they arrive; keep this header light: GPU,
// window-library and other heavy types stay behind forward declarations.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/clock.hpp"
#include "common/result.hpp"
#include "net/connect_state.hpp"
#include "net/login_server.hpp"
#include "settings/settings.hpp"

namespace ov::platform {
class Window;
}
namespace ov::gpu {
enum class SurfaceError : std::uint8_t;
struct Context;
}  // namespace ov::gpu
namespace ov::render {
class Scene;
}
namespace ov::ui {
class UiRenderer;
}
namespace ov::connect {
class Connection;
}
struct WGPUCommandEncoderImpl;
struct WGPUTextureViewImpl;

namespace ov::app {

/// A press that may turn into a click in the world.
struct Press {
    bool over_world = false;
    std::array<float, 2> position{};
    double distance = 0.0;  ///< pixels dragged since the press; infinite once it can no longer click
};

enum class ClickKind : std::uint8_t { Left = 0, Right = 1, None = 2 };

/// A click in the world waiting for the frame to pick what is under it.
struct WorldClick {
    std::array<float, 2> position{};
    ClickKind kind = ClickKind::None;
};

/// The pointer as the interface sees it: its position and the clicks waiting for the next frame's
/// widgets. (Moves into the interface renderer when it exists.)
struct UiPointer {
    std::array<float, 2> position{};
    std::optional<std::array<float, 2>> left_click;
    std::optional<std::array<float, 2>> right_click;
    void clear_clicks() {
        left_click.reset();
        right_click.reset();
    }
};

/// Application phases.
inline constexpr std::uint8_t kPhaseLogin = 0;
inline constexpr std::uint8_t kPhaseServerSelect = 1;
inline constexpr std::uint8_t kPhaseCharacterSelect = 2;
inline constexpr std::uint8_t kPhaseInWorld = 3;

struct State {
    State();
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    /// Builds the application object for the window and the start-up zone and model files. The
    /// error text starts with the start-up failure's word ("load zone mesh", "surface",
    /// "no GPU adapter", "device",
    /// "font" when a stored interface face cannot be parsed). `icons_dir` holds the icon sheets
    /// and the skin atlas; empty reads no file.
    static Result<std::unique_ptr<State>> create(std::shared_ptr<platform::Window> window, const std::string& zone_file,
                                                 const std::optional<std::string>& model_file,
                                                 const std::string& icons_dir = {});

    // ---- Window and GPU (released before the window: members die in reverse order) ----------
    std::shared_ptr<platform::Window> window;
    std::unique_ptr<gpu::Context> gpu;                   ///< absent only in tests that run without a display
    std::unique_ptr<render::Scene> scene;                ///< the world's targets and their composite (with `gpu`)
    std::pair<std::uint32_t, std::uint32_t> size{0, 0};  ///< physical inner size last applied

    settings::Settings settings;     ///< the live record; every change is saved to settings_path
    std::string settings_path;       ///< "settings.json" beside the executable
    std::uint32_t msaa_samples = 1;  ///< 1, 2, 4 or 8, from the settings at start-up

    /// The interface renderer (built with the GPU; tests may give it a drawing-only one).
    std::unique_ptr<ui::UiRenderer> ui_renderer;

    // ---- Phase and front-end flags -----------------------------------------------------------
    std::uint8_t phase = kPhaseLogin;
    bool creation_open = false;
    std::uint8_t open_window = 0;
    bool options_open = false;
    std::uint8_t options_drag_row = 255;
    bool ui_hidden = false;
    bool quit = false;
    bool first_person = false;

    // ---- Login ----------------------------------------------------------------------------
    std::string login_endpoint;               ///< host:port of the login server (LOGIN_ADDR, ovhost.txt or built in)
    std::string character;                    ///< the character to enter (OV_CHAR)
    bool auto_enter = false;                  ///< the login started automatically and enters without asking
    std::string account;                      ///< the account name of the login screen
    std::string password;                     ///< only counted on screen, never drawn
    std::uint8_t login_focus = 0;             ///< 0 account field, 1 password field (any other: neither)
    std::string status_line;                  ///< the newest connection status text
    std::vector<login::LoginServer> servers;  ///< the last server list
    std::size_t selected_server = 0;          ///< may lie beyond the list
    std::unique_ptr<connect::Connection> connection;  ///< at most one
    /// A failure found on this side (a zone whose files cannot be used), shown in place of the
    /// connection's progress until the next login or back to the login screen.
    std::optional<connect::Progress> failure_progress;

    // ---- Input and pointer -------------------------------------------------------------------
    std::uint32_t modifiers = 0;
    std::array<float, 2> cursor{};
    UiPointer ui;
    bool cursor_captured = false;
    float wheel_lines = 0.0f;  ///< kept within -32767..32767
    bool mouse_look = false;
    bool left_held = false;
    bool right_held = false;
    Press left_press;
    Press right_press;
    WorldClick world_click;
    std::optional<std::string> spectate_target;

    // ---- Camera and player -------------------------------------------------------------------
    float look_pitch = 0.22f;
    float player_heading = 0.0f;

    // ---- Clocks ------------------------------------------------------------------------------
    const Clock* clock = &Clock::steady();
    Clock::time_point started{};
    Clock::time_point last_frame{};
    double last_frame_seconds = 0.0;  ///< the raw elapsed time of the last frame
    /// Minute of the game day (0 <= m < 1440) once the server has sent the time of day.
    std::optional<float> world_clock;
    /// Tests without a display: every swap-chain acquisition fails with this error.
    std::optional<gpu::SurfaceError> forced_surface_error;

    // ---- Entry points from the event loop ----------------------------------------------------

    /// Reconfigures the surface and the size-dependent targets; a zero side is ignored.
    void resize(std::uint32_t width, std::uint32_t height);
    /// Borderless fullscreen on the window's monitor, or windowed.
    void apply_fullscreen(bool on, platform::Window& w);
    /// Draws one frame: time step and simulation, the world stages, then (when the swap-chain
    /// image is acquired) the passes, the interface, submit and present. The error is the
    /// acquisition's, for the handler to treat; pending clicks then stay for the next frame.
    std::optional<gpu::SurfaceError> render();
    /// The interface of the current phase, drawn between `begin` and `flush`: the front-door
    /// screen of the phase with its results applied, or the connecting overlay in its place.
    void draw_interface(ui::UiRenderer& ui);
    /// Whether the connecting overlay replaces the phase's screens: a stored failure, or a
    /// connection that is on its way somewhere, has failed, or waits for a zone change.
    bool connecting_overlay_shown() const;
    /// Interface stage and flush; the pending clicks are cleared afterwards.
    void draw_and_flush_interface(WGPUCommandEncoderImpl* encoder, WGPUTextureViewImpl* target);
    /// The per-frame simulation step, with the frame time limited to 0.1 s and the raw one.
    void update(float dt, float raw_dt);

    // ---- Player actions (provisional bodies until the key dispatcher and actions exist) ------
    /// The login action: builds the connection and starts the login.
    void enter_world();
    /// From the server list back to the login screen, when the connection lets go of it.
    void back_to_login();
    void on_key(std::uint8_t code, bool pressed, const std::optional<std::string>& text);
    bool on_escape();
    void cancel_input();
    bool hotbar_pointer(bool pressed);
    void drop_hotbar();
    bool hotbar_drag_active() const;
    bool hotbar_button_dragged() const;
    void cancel_hotbar_drag();
    std::optional<std::uint32_t> hot_source_at(std::array<float, 2> pointer) const;
    void open_hotbar_picker(std::uint32_t slot);
    /// The inventory slot under the pointer, when it names one.
    std::optional<std::uint32_t> inventory_source_at_pointer() const;
    bool inventory_slot_has_item(std::uint32_t slot) const;
    void inspect_inventory_item(std::uint32_t slot);
    bool cursor_item_present() const;
    bool item_press_active() const;
    bool item_left_press_active() const;
    void start_item_press(std::uint32_t slot, std::array<float, 2> at, double seconds);
    void start_item_left_press(std::uint32_t slot, std::array<float, 2> at, double seconds);
    void tick_item_press(bool released);
    void tick_item_left_press(bool released);
    void end_stack_slider_drag();

    // ---- Pointer capture and camera (provisional until the camera modules exist) -------------
    bool world_pointer_available() const;
    bool mouse_looking() const;
    void sync_mouse_capture();
    bool text_entry_active() const;
    /// Whether the frame is loading (mouse look is off then).
    bool loading() const;
    bool connection_present() const;
    void logout();
    void on_modifiers(std::uint32_t bits);
    std::uint8_t camera_mode() const;
    bool camera_orbit(float yaw);
    bool camera_pitch(float delta);
    float orbit_pitch(bool invert, float pitch, float delta, float scale) const;
    float wheel_orbit_pitch(bool invert, float pitch, float delta, float scale) const;

    double seconds_since_start() const;
};

}  // namespace ov::app
