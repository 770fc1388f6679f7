// The application object: the one owner of every long-lived part of the client, built once at
// start-up and handed to the window event handler, which calls it for every event and frame.
//
// It composes, it does not accumulate: each concern is a part owned by value and living in its
// subsystem's folder, with its own tests and operations.
//
//   part          type                        folder     what it holds
//   front_door    front_door::FrontDoor       game       phase, login fields, servers, character
//                                                        lists, connection, stored failure, status
//   input         input::PointerInput         settings   modifiers and keys, the one pointer and its
//                                                        clicks, presses, world click, wheel, capture
//   camera        camera_state::CameraState   frame      camera cycle and mode, wheel, first person,
//                                                        look pitch, placement memory, observed name,
//                                                        the player's heading
//   session       game::Session               game       what the servers told us (game-state
//                                                        modules, the zone's description, the camp,
//                                                        the observed group)
//   chat_input    chat_input::ChatInput       actions    the chat line being typed and its history
//   zone          zone_world::ZoneWorld       world      terrain, its folder, the collision copy
//   movement      movement::State             world      the player's position, movement and
//                                                        position-message timer
//   actor_motion  actor_motion::State         world      where the other actors are drawn
//   db            db::Db (optional)           game       the game data tables
//   interface     ui::Interface               ui         interface renderer, open window, options
//   audio         audio::imp::Audio           audio      effects, loops, music, zone ambience; muted
//                                                        until start-up opens the output device
//   clocks        frame::Clocks               frame      started, last frame, session, world clock
//   options       app::RunOptions             app        start-up switches: classic rules, test
//                                                        motion
//   environment   frame::Environment          frame      sky, reference lighting, radii sources, water
//                                                        fog, source lighting, frame rate
//   gpu           gpu::Context                platform   device, surface (absent in tests that run
//                                                        without a display)
//   renderers     frame::Renderers            frame      sun, blobs, post-processing and scene
//                                                        targets, the zone's world renderers, the
//                                                        player's avatar and preview, the crowd's
//                                                        renderers (with gpu)
//
// A new game-state module adds its state to `game::Session` and its event handlers to the event
// table (app/event_table.cpp); it does not add members here. Operation names other code calls on
// `State` stay here as one-line forwards to the owning part. Keep this header light: GPU,
// window-library and network types stay behind forward declarations.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "actions/chat_input.hpp"
#include "actions/host.hpp"
#include "app/run_options.hpp"
#include "audio/audio.hpp"
#include "common/bytes.hpp"
#include "common/environment.hpp"
#include "common/result.hpp"
#include "frame/camera_state.hpp"
#include "frame/clocks.hpp"
#include "frame/environment_stage.hpp"
#include "game/front_door.hpp"
#include "game/session.hpp"
#include "game/zone_flow.hpp"
#include "render/player_clip.hpp"
#include "settings/pointer_input.hpp"
#include "settings/settings.hpp"
#include "ui/interface_state.hpp"
#include "world/actor_motion.hpp"
#include "world/movement.hpp"
#include "world/zone_world.hpp"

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
namespace ov::net {
struct ZonePlayerToBind;
}
namespace ov::db {
struct Db;
}
namespace ov::tracking {
struct Notice;
}
namespace ov::frame {
struct FrameContext;
struct HudResults;
struct Renderers;
struct SceneInputs;
struct ActorView;
}  // namespace ov::frame
namespace ov::screens {
struct RosterAction;
struct UiAction;
}  // namespace ov::screens
namespace ov::player_avatar {
struct Build;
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

    /// What the application is built from besides the window.
    struct Startup {
        std::string zone_file;                  ///< the start-up zone's terrain
        std::optional<std::string> model_file;  ///< the start-up player model
        env::Environment env;                   ///< the environment read at start-up
        /// The running executable (its folder holds the settings and the assets); none when it
        /// cannot be read, and the relative "assets" and "settings.json" are used.
        std::optional<std::filesystem::path> executable;
    };

    /// Builds the application object in its fixed order (app/construction.cpp). The error text
    /// starts with the start-up failure's word ("load zone mesh", "surface", "no GPU adapter",
    /// "device", "font" when a stored interface face cannot be parsed). Without a window (tests
    /// and tools without a display) every GPU step is left out and the rest is built the same.
    static Result<std::unique_ptr<State>> create(std::shared_ptr<platform::Window> window, const Startup& startup);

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
    ov::audio::imp::Audio audio{
        ov::audio::imp::Options{.asset_root = {}, .clock = &ov::Clock::steady(), .open_output = nullptr}};
    frame::Clocks clocks;
    /// Declared after `gpu`: the sky's GPU objects go first.
    frame::Environment environment;

    zone_world::ZoneWorld zone;
    movement::State movement;  ///< the player's position (game axes at the model origin) and movement
    actor_motion::State actor_motion;
    std::unique_ptr<db::Db> db;  ///< absent when the game data could not be loaded
    RunOptions options;
    std::filesystem::path chars_dir;    ///< character models (CHARS_DIR, else the assets' "chars")
    std::filesystem::path weapons_dir;  ///< the assets' "weapons" folder

    /// The clip the player is posed with and when it last changed (chosen every frame).
    player_clip::Pose player_pose;

    bool quit = false;  ///< the program ends after this frame
    /// Tests without a display: every swap-chain acquisition fails with this error.
    std::optional<gpu::SurfaceError> forced_surface_error;

    // ---- Entry points from the event loop ----------------------------------------------------

    /// Reconfigures the surface and the size-dependent targets; a zero side is ignored.
    void resize(std::uint32_t width, std::uint32_t height);
    /// `resize` with the size the window really has (the given one without a window): a size
    /// event may carry the size the window library asked for rather than the one it got.
    void resize_to_window(std::uint32_t width, std::uint32_t height);
    /// Asks for borderless fullscreen on the window's monitor, or windowed, and lays the frame
    /// out for the size the window then has (a size event follows whatever the window system
    /// does later).
    void apply_fullscreen(bool on, platform::Window& w);
    /// Draws one frame as the stages of frame/frame.hpp. The error is the acquisition's, for the
    /// handler to treat; pending clicks then stay for the next frame.
    std::optional<gpu::SurfaceError> render();
    /// The interface of the current phase, drawn between `begin` and `flush`: the front-door
    /// screen of the phase with its results applied, or the connecting overlay in its place.
    void draw_interface(ui::UiRenderer& ui);
    /// The in-world layer (app/world_interface.cpp): the HUD up to the radar from the parts'
    /// state, and what the player clicked on it applied; nothing while the interface is hidden.
    void world_interface(ui::UiRenderer& ui);
    /// The target frame, after the world click was picked; a target whose actor has left is
    /// cleared.
    void target_frame(ui::UiRenderer& ui);
    /// The interface stage: `begin` on the one pointer, the phase's interface, `flush` into the
    /// frame's encoder and image (recording nothing without them); the pending clicks are
    /// cleared afterwards, taken or not.
    void interface_stage(frame::FrameContext& f);
    /// The classic breath meter after the environment stage: the air counted down under water
    /// and the drowning damage reported to the server (app/quick_actions.cpp).
    void breath_meter(const frame::FrameContext& f, const frame::EnvironmentInputs& env);
    /// The in-world layer's view into the scene: the world click picked (applied when no window
    /// is open), then the name plates. Before the HUD, which lies over the plates, and the
    /// target frame.
    void world_layer(ui::UiRenderer& ui, const frame::FrameContext& f);

    // ---- Game windows (app/window_stage.cpp, app/ui_action_table.cpp, app/overlays.cpp) ------
    /// The one window of the open-window code with its request applied, the open bag and the
    /// world container with theirs, then the item on the cursor. In world, interface shown.
    void window_stage(ui::UiRenderer& ui);
    void bag_window(ui::UiRenderer& ui, float w, float h);
    void world_container_window(ui::UiRenderer& ui, float w, float h);
    void cursor_item(ui::UiRenderer& ui);
    /// Applies what the open window asked for, through the table indexed by the request's tag.
    void apply_ui_action(const screens::UiAction& action);
    /// The prompts and overlays over the phase's layer, in every phase, in their order.
    void overlays(ui::UiRenderer& ui);
    void quantity_prompt_overlay(ui::UiRenderer& ui, float w, float h);
    void options_overlay(ui::UiRenderer& ui, float w, float h);
    void hot_button_overlay(ui::UiRenderer& ui, float w, float h);
    void item_details_overlay(ui::UiRenderer& ui, float w, float h);
    void spell_delete_overlay(ui::UiRenderer& ui, float w, float h);
    void book_reader_overlay(ui::UiRenderer& ui, float w, float h);
    /// The quantity prompt still applies: cursor empty, its window open, its stack unchanged,
    /// the player alive and in world.
    bool quantity_prompt_valid() const;
    /// What the quantity dialog asked for (tags 24..27).
    void apply_quantity_request(const screens::UiAction& request);
    /// Takes the prompt out and commits it, when its amount is valid; else it stays open.
    void commit_quantity_prompt();
    /// Opens the Item Details view on a subject: transient input cancelled, the book reader
    /// closed, the subject replacing any other.
    void inspect_item_details(item_details::Inspection inspection);
    /// The current character's hot-bar page (at most 9), saved.
    void set_hotbar_page(std::uint64_t page);
    /// Runs one button of the current character's record.
    void activate_button(const hotbar::Button& button);
    /// Applies a click on an actor: the target selection (which a connection must accept), the
    /// log line, the most recent other target and the click sound.
    void pick_actor_target(std::uint16_t spawn_id, bool interact);
    /// What the renderer-state stage reads this frame; `actors` holds the other actors' views
    /// the result points into.
    frame::SceneInputs scene_inputs(std::vector<frame::ActorView>& actors) const;
    /// The per-frame simulation step, with the frame time limited to 0.1 s and the raw one: the
    /// stages below, in their order (app/update.cpp).
    void update(float dt, float raw_dt);
    /// Applies one server event through the event table (app/event_table.cpp).
    void handle_net_event(const connect::Event& event);

    // ---- Stages of the per-frame step, in order (app/update.cpp) -----------------------------

    /// What the stages of one step hand on to the later ones.
    struct StepFrame {
        bool in_world = false;  ///< connected in world, no return to the bind point pending
        bool blocked = false;   ///< the keyboard is blocked by loading this frame
        zone::MoveInput intent;
        bool moving = false;  ///< forward, back, strafe or jump in the intent
    };
    void clear_spellbook_selection();                    ///< 1. the book window is not open
    void spellbook_reply_timeout();                      ///< 2. the once-only late line at 15.0 s
    void book_text_timeout();                            ///< 3. the book text request dropped after 10 s
    void check_merchant();                               ///< 4. the transaction time-out; closing (actions)
    void apply_network_events();                         ///< 5. with the batch stop rules
    void rebuild_ground_objects();                       ///< 6. when the object set changed
    void tick_doors(float raw_dt);                       ///< 7. with the upload and collision
    void spectator_recovery();                           ///< 8. a failed observer login, retried
    bool in_world_now() const;                           ///< 9. the frame's in-world flag
    void check_world_container_range();                  ///< 10. (player actions: the close request)
    void world_presence(bool in_world);                  ///< 11. leaving the world, or the in-world ticks
    bool loading_block(bool in_world);                   ///< 12. keys blocked by loading; tracking
    void movement_intent(StepFrame& f);                  ///< 14. intent, moving, standing up
    void spell_posture(const StepFrame& f);              ///< 14. the spell book's posture
    void spell_learning(const StepFrame& f);             ///< 15. a learning's step
    void camp_countdown(const StepFrame& f);             ///< 16. with its sentences
    void front_end_phase();                              ///< 17. server list and character select
    void observer_status(float dt, bool in_world);       ///< 18. status file, mentor's zone
    void move_actors(float dt);                          ///< 19. test motion, tracking and smoothing
    void place_own_spawn(bool in_world);                 ///< 20. on the own actor, once per zone
    void move_player(const StepFrame& f, float raw_dt);  ///< 21. with its sounds
    void observer_follow();                              ///< 22a. on the observed character
    void send_position(float dt);                        ///< 22b. the pair 0x14cb, 0x6a1b every 0.1 s
    void zone_line_test(float raw_dt);                   ///< 22c. zone request or same-zone transport
    void choose_player_clip();                           ///< 23. into `player_pose`

    // ---- Session and zone flow (app/session_flow.cpp) ----------------------------------------

    // ---- Zone load cycle (app/zone_load.cpp) -------------------------------------------------

    /// Loads the named zone (ASCII case ignored): its terrain, lights, renderer, ambience and
    /// music; the zone already on screen is kept as it is. False when it failed, after
    /// `fail_zone_load`; the previous terrain then stays until a later zone loads.
    bool load_zone(const std::string& short_name);
    /// A zone whose files cannot be used: logged, the failure overlay (E-A1), the connection
    /// failed naming the zone and closed, back to login, the zone runtime cleared, ambience and
    /// music stopped.
    void fail_zone_load(const std::string& zone_name, std::string_view reason);
    /// The door scene, its renderer and the collision copy from the zone's door list.
    void load_doors();
    /// The collision copy of the door and ground-object meshes (never the terrain).
    void refresh_dynamic_collision();
    /// The door and ground-object scenes, their renderers and the collision copy dropped.
    void drop_zone_scenes();
    /// The server's door motion (2 opens, 3 closes) on the door scene when there is one; logged
    /// ("door motion: id={} action={}") either way.
    void move_door(std::uint8_t door_id, std::uint8_t action);
    /// A click on a door asks the server to move it (nothing without a connection).
    void click_door(std::uint8_t door_id);

    /// Ends a running camp countdown, stands the player up, and says so.
    void cancel_camp() override;
    /// Stands the player's own actor up (pose 100), on the server too when connected.
    void stand_up();
    /// The new-zone event: the zone's state reset and the zone loaded.
    void on_new_zone(const std::string& short_name, const std::string& long_name);
    /// The camp confirmed: quit, or back to character select or the server list.
    void on_logout_confirmed();
    void on_zone_change_approved(std::uint16_t zone_id);
    void on_zone_request(std::uint16_t zone_id, float x, float y, float z);
    void on_return_to_bind(const net::ZonePlayerToBind& bind);
    void on_movement_hold(std::uint32_t milliseconds);
    /// The player's own corpse at `at` (server coordinates): the player lies there, lowered to
    /// the model origin, and a jump in progress ends.
    void move_to_corpse(const std::array<float, 3>& at);
    /// The sky learns the zone and whether it is drawn.
    void apply_sky_zone(const zone_flow::SkyZone& sky);
    /// Dresses the player model in the stored equipment, its model first replaced by the one of
    /// the own actor's race, gender and face (else the profile's) when that loads.
    void refresh_player_equipment();
    /// The player model's attack clip (also the current action clip) for the player's actions.
    void adopt_player_clips();
    /// What the player's avatar is built with; none without a GPU.
    std::optional<player_avatar::Build> avatar_build() const;
    /// The height of the player's model origin above the position the server reports.
    float player_origin_offset() const;
    /// The player model's drawn height (6 without a model).
    float player_model_height() const;
    /// The scale that draws the player model 6 units tall (1 without a model).
    float player_model_scale() const;
    /// The player's own actor in the table: by the own spawn id once placed, else by name.
    const entity::Entity* own_actor() const;
    /// One tracking notice as a chat line.
    void tracking_notice(const tracking::Notice& notice) override;
    /// Whether the chat line, the quantity prompt or the social editor takes the keys.
    bool text_line_open() const {
        return chat_input.line.has_value() || interface.quantity_prompt.has_value() ||
               interface.social_editor.has_value();
    }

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
    /// The current character's hot-bar record, a default one inserted when it has none.
    hotbar::CharacterActions& character_actions();
    /// Applies what the player clicked on the HUD.
    void apply_hud(const frame::HudResults& results);
    // ---- Spell gems and learning (app/quick_actions.cpp, forwards to actions/spell_actions) --
    /// Casts the spell memorised in a gem, or refuses.
    void cast_gem(std::uint8_t gem) override;
    /// Forgets a gem (action 2) or starts memorising a spell into it (action 1).
    void request_spell_update(std::uint32_t slot, std::uint32_t spell, std::uint32_t action);
    /// Ends a learning in progress without sending; true when there was one.
    bool cancel_spell_learning();
    /// Uses a learned discipline, or refuses (actions/discipline_actions).
    void use_discipline(std::uint32_t id) override;
    /// Carries a learned discipline to a combat or hot-bar button (actions/discipline_actions).
    void place_discipline(std::uint32_t id);
    // ---- Item moves (app/item_actions.cpp, forwards to actions/inventory_actions) -----------
    /// A left click on an item slot: picks up, puts down, merges, swaps, or opens the quantity
    /// prompt on a stack.
    void inventory_click(std::uint32_t slot) override;
    /// Moves the chosen part of the stack onto the cursor.
    void commit_stack(stack_quantity::Request request);
    /// When the cursor is empty, the next batch the server sent for it goes to the inventory.
    void reveal_cursor_queue();
    /// A living banker within 200 units of the player.
    bool near_banker() const override;
    // ---- Item presses and use (app/item_actions.cpp, forwards to actions/item_use_actions) ---
    /// A left button going down: Alt over a filled cell inspects its item; true when it did.
    bool alt_inspect_item();
    /// A button going down over a source starts its press; true when one started.
    bool start_item_press(bool left);
    /// Poll the right (use, inspect) and left (move, hot-bar drag) presses; `released`: the
    /// button was let go.
    void tick_item_press(bool released);
    void tick_item_left_press(bool released);
    /// Uses the item at a slot when it is still that item (bag, book, scroll, click effect).
    void activate_inventory_item(std::uint32_t slot, std::uint32_t item) override;
    // ---- Combines and world containers (app/item_actions.cpp, actions/container_actions) -----
    /// Combines in the bag open at `slot`; in the open world container.
    void combine_bag(std::uint32_t slot);
    void combine_world();
    /// Asks the server to close the open world container (once).
    void close_world_container();
    /// Clicks a ground object in reach and sight (opens a world container); /pickup clicks the
    /// nearest one or says there is none.
    void click_world_object(std::uint32_t object_id);
    void click_nearest_object() override;
    // ---- The spell book (app/quick_actions.cpp, forwards to actions/spellbook_actions) -------
    /// A left click on a book slot: scribes the cursor's scroll or picks the spell for a gem.
    void spellbook_click(std::uint64_t slot);
    /// Picks up the scroll in an inventory slot and opens the book to scribe it.
    void open_scroll(std::uint32_t slot) override;
    /// A right click on a book slot: selects, swaps or moves.
    void arrange_spell(std::uint64_t slot);
    /// Sends a swap or delete of the book and keeps it pending.
    void send_book_operation(const spellbook::Operation& operation);
    // ---- Hot bar (app/quick_actions.cpp, forwards to actions/hotbar_actions) ----------------
    /// Runs place 0..107 of the current record (the hot-bar keys).
    void activate_hotbar(std::size_t place) override;
    /// A left press or release for the hot bar first; true when it took the event.
    bool hotbar_pointer(bool pressed);
    /// Drops the carried button on the slot under the pointer.
    void drop_hotbar();
    /// The frame step's share: a press held or moved far enough becomes a drag; out of the world
    /// or dead, the press and the drag are dropped.
    void hotbar_step(bool in_world_alive);
    /// The frame step's share of socials: the running social's next line said; out of the world
    /// or dead, the social stops and its editor closes.
    void social_step(bool in_world_alive);
    /// The pickers and the social editor, opened and saved (actions/hotbar_actions,
    /// actions/social_actions).
    void open_hotbar_picker(std::uint64_t place);
    void edit_ability(std::uint64_t slot);
    void assign_ability(std::optional<std::uint32_t> skill);
    void edit_social(std::uint64_t index, std::optional<std::uint64_t> place);
    void save_social();
    /// Asks the server to remove a buff record of the player (nothing without a connection).
    void remove_buff(const character::Buff& buff);
    // ---- Tracking and the pet (app/tracking_pet.cpp, forwards to actions/tracking_actions and
    // actions/pet_actions) ----------------------------------------------------------------------
    /// Opens the tracking window and asks the server for the list of trackable spawns.
    void request_tracking();
    /// Tracks the tracking window's selection.
    void start_tracking();
    /// Makes tracking options the ones in force (a Ranger's sort and colour filters; the players
    /// option for everyone) and saves them at once; a failed save is reported in the chat log.
    void set_tracking_options(const tracking::Options& options) override;
    /// Orders the pet (a pet command code) at the current target; 0 targets the pet.
    void pet_action(std::uint32_t command);
    /// What the camera stage reads of the other parts this frame; `own_model_code` is the own
    /// actor's model code (it must outlive the stage).
    camera_placement::Input camera_input(const std::optional<std::string>& own_model_code) const;
    /// The own actor's three-letter model code, when the table has the actor and the race a model.
    std::optional<std::string> own_model_code() const;
    /// What the environment stage reads of the other parts this frame; `actors` and `worn` hold
    /// the actor samples and the worn items the result points into.
    frame::EnvironmentInputs environment_inputs(std::vector<frame::ActorSample>& actors,
                                                std::vector<frame::WornItem>& worn) const;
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
    /// Appends a sentence to the chat log (the newest 200 are kept).
    void push_chat(std::string line) { session.chat.push(std::move(line)); }

    // ---- Front door (actions/front_door_actions) ---------------------------------------------
    /// The login action; without an account name, the offline walk.
    void enter_world();
    void pick_server(std::size_t index);
    /// From the server list back to the login screen, when the connection lets go of it.
    void back_to_login();
    /// The connecting overlay's Back to login, with the zone's sounds stopped.
    void abandon_to_login();
    /// The connecting overlay's Retry.
    void retry_login();
    void handle_char_action(const screens::RosterAction& action);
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
    Result<void> try_save_settings() override;
    std::pair<std::uint32_t, std::uint32_t> window_size() const override { return size; }
    void clear_zone_runtime(std::string_view reason) override;
    Result<std::unique_ptr<connect::Connection>> open_connection(const connect::Config& config) override;
    void restart_connection_clock() override;
    void place_player_offline() override;
    bool set_player_model(std::uint32_t race, std::uint8_t gender, std::uint8_t face) override;
    void set_weapon(std::uint8_t hand, std::uint32_t model) override;
    void drop_player_model() override;
    bool preview_ready() const override;
    /// The command interpreter's entry: speech and slash commands (actions/commands).
    void send_chat(std::string line) override;
    // ---- Targeting and combat (actions/targeting, actions/combat) --------------------------------
    void set_auto_attack(bool on) override;
    void hail_target() override;
    void consider_target() override;
    void target_party_slot(std::uint8_t slot) override;
    void target_nearest_visible(bool npc) override;
    /// The use of the target: loot, inspect, bank, shop, or consider.
    void interact_target();
    /// Asks what a player wears and opens the inspect window to wait for it (actions/inspect).
    void request_inspection(std::uint16_t spawn_id);
    void step_camera_mode() override;
    void reset_camera_pitch() override;
    /// A key in the open options window: the rows' navigation; a new camera distance moves the
    /// wheel camera.
    void options_input(const actions::KeyEvent& key) override;
    /// Closes the options window: saves the settings, then applies what they say to the
    /// presentation mode, fullscreen, the windowed size (unless the monitor is too small), the
    /// render scale and the sound levels, and plays the closing sound.
    void close_options() override;
    bool prompt_takes_key(const actions::KeyEvent& key) override;
    bool social_editor_takes_key(const actions::KeyEvent& key) override;
    bool key_blocking_view_open() const override;
    bool escape_overlay() override;
    bool escape_spell_choice() override;
    void ask_delete_selected_spell() override;
    bool merchant_session_open() const override { return session.merchant.open; }
    // ---- Loot, merchants, bank and trade (app/commerce_actions.cpp, forwards to actions/) -----------
    void open_merchant() override;
    void close_merchant() override;
    void buy_item(std::uint32_t stock_slot, std::uint32_t quantity);
    void sell_item(std::uint32_t slot, std::uint32_t quantity);
    void bank_move(bool deposit, std::size_t denomination, std::uint32_t amount);
    void trade_cancel() override;
    void trade_offer_coin(std::size_t denomination, std::uint32_t amount);
    void loot_item(std::uint16_t slot);
    void end_loot() override;
};

}  // namespace ov::app
