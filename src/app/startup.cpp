/*
 * Starts the client. run reads the process environment, sets up logging and the optional update
 * check, finds the assets beside the executable, and requires the window system to be X11 before
 * it opens the window and builds the application state. It then applies, in order, the automatic
 * login, the start options, the fullscreen setting and the test screens, each of which may change
 * the phase or open windows. Finally it hands the state to the event handler for the loop. Every
 * start-up failure goes through fatal, which prints one line on stderr and returns 1 as the exit
 * status.
 */
#include "app/startup.hpp"

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/event_handler.hpp"
#include "app/start_options.hpp"
#include "app/state.hpp"
#include "common/build_info.hpp"
#include "common/log.hpp"
#include "frame/renderers.hpp"
#include "net/character_list.hpp"
#include "net/update.hpp"
#include "platform/window.hpp"
#include "world/asset_path.hpp"

namespace ov::app {
namespace {

namespace fs = std::filesystem;

constexpr const char* kWindowTitle = "Quorvane — native client";
constexpr std::uint32_t kWindowWidth = 1280, kWindowHeight = 720;
constexpr std::uint32_t kWindowMinWidth = 800, kWindowMinHeight = 480;

// The GPU library builds surfaces from Xlib windows only: in a Wayland session that runs no X
// server, no window of ours could be drawn into, so start-up ends before one opens.
constexpr const char* kNoXServer =
    "surface: this build draws only into X11 windows, and this Wayland session runs no X server: enable the "
    "session's XWayland (mainstream Wayland desktops start it on demand and set DISPLAY), then start the client again";
// Where the client can run, outside a Wayland session.
constexpr const char* kWhereToRun = "start the client on an X11 desktop, or on a Wayland desktop with its XWayland";
// No X server answers, and the driver SDL_VIDEODRIVER names is neither X11 nor Wayland: in a
// Wayland session its XWayland is still the way to run.
std::string other_driver(const std::string& driver, bool wayland_session) {
    // Used when the window system is neither X11 nor Wayland; the advice depends on whether a
    // Wayland session is running.
    return "surface: this build draws only into X11 windows, no X server answers, and the '" + driver +
           "' video driver that SDL_VIDEODRIVER names cannot carry the GPU surface: " +
           (wayland_session ? "enable this Wayland session's XWayland (mainstream Wayland desktops start it on demand "
                              "and set DISPLAY), then start the client again"
                            : kWhereToRun);
}
// Neither an X server nor a Wayland session: `why` says that no X server answers, with the
// window library's own reason.
std::string no_display(const std::string& why) { return "window: no display: " + why + ": " + kWhereToRun; }

// A start-up failure: its word (and the reason) on stderr, and a non-zero status.
int fatal(const std::string& what) {
    std::fprintf(stderr, "ov_client: %s\n", what.c_str());
    return 1;
}

// Paths become text with invalid byte sequences replaced by U+FFFD.
std::string lossy_text(const fs::path& p) {
    const std::string& in = p.native();
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        auto c = static_cast<unsigned char>(in[i]);
        // The lead byte sets the length: below 0x80 one byte, 0xC2..0xDF two, 0xE0..0xEF three,
        // and 0xF0..0xF4 four. Any other lead, such as 0xC0 or 0xFF, is invalid.
        std::size_t len = c < 0x80                        ? 1
                          : (c >> 5) == 0x6 && c >= 0xC2  ? 2
                          : (c >> 4) == 0xE               ? 3
                          : (c >> 3) == 0x1E && c <= 0xF4 ? 4
                                                          : 0;
        bool ok = len != 0 && i + len <= in.size();
        // Each following byte must have the form 10xxxxxx.
        for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        if (ok) {
            out.append(in, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // A bad or truncated sequence costs one byte, replaced by U+FFFD, and decoding resumes
            // at the next byte: 'a\xFFb' becomes 'a', U+FFFD, 'b'.
            ++i;
        }
    }
    return out;
}

// The sample roster of the test modes: the first `count` sample characters with a level, class,
// race, last zone and deity each, so that every line of the roster and its details shows.
std::vector<character_select::Character> sample_roster(std::size_t count) {
    struct Sample {
        std::uint8_t level, class_id;
        std::uint32_t race;
        std::uint8_t gender;
        std::uint32_t zone, deity;
    };
    constexpr Sample kSamples[] = {{24, 3, 1, 0, 133, 201}, {12, 12, 5, 1, 23, 211}, {7, 10, 9, 0, 20, 208}};
    std::vector<character_select::Character> roster;
    // Stops at `count` or at the number of sample names; the callers ask for 3 and 2.
    for (std::size_t i = 0; i < count && i < kSampleCharacters.size(); ++i) {
        character_select::Character c;
        c.slot = static_cast<std::uint8_t>(i);
        c.name = kSampleCharacters[i];
        c.level = kSamples[i].level;
        c.class_id = kSamples[i].class_id;
        c.race = kSamples[i].race;
        c.gender = kSamples[i].gender;
        c.zone = kSamples[i].zone;
        c.deity = kSamples[i].deity;
        roster.push_back(std::move(c));
    }
    return roster;
}

// Character select with the first `count` sample characters listed.
void show_samples(State& state, std::size_t count) {
    front_door::FrontDoor& door = state.front_door;
    door.phase = Phase::CharacterSelect;
    door.roster = sample_roster(count);
    door.character_names.clear();
    for (const auto& c : door.roster) door.character_names.push_back(c.name);
    // The first listed character is selected.
    door.selected_character = 0;
}

}  // namespace

std::optional<fs::path> executable_path() {
    std::error_code ec;
    // The symlink names the running executable. Any error or an empty path gives none.
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec || p.empty()) return std::nullopt;
    return p;
}

EnvReader process_env() {
    env::Environment::Vars vars;
    // environ is the process's own list, and entries without '=' are skipped.
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        const auto eq = entry.find('=');
        // The first of two entries of one name is the one a lookup by name would find.
        if (eq != std::string_view::npos) vars.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    return env::Environment(std::move(vars));
}

std::string update_base(const EnvReader& env) {
    auto v = env.raw("UPDATE_URL");
    return v ? std::string(*v) : std::string(kDefaultUpdateBase);
}

// Any NO_UPDATE, whatever its value, skips the check.
bool update_check_wanted(const EnvReader& env) { return !env.has("NO_UPDATE"); }

fs::path asset_root(const std::optional<fs::path>& executable) {
    // Without a known executable directory, 'assets' resolves against the working directory.
    if (!executable || !executable->has_parent_path()) return "assets";
    return executable->parent_path() / "assets";
}

frame::EnvironmentOptions environment_options(const EnvReader& env, const fs::path& root) {
    frame::EnvironmentOptions o;
    o.assets = root;
    const auto sky_dir = env.raw("OV_SKY_DIR");  // used unchanged: any bytes make a path
    o.sky_dir = sky_dir ? fs::path(std::string(*sky_dir)) : root / "sky";
    if (const auto bounds = env.raw("OV_ACTOR_BOUNDS")) o.actor_bounds = std::string(*bounds);
    // Not valid text: as if unset, without a message.
    o.reference_lighting = env.text("REFERENCE_LIGHTING");
    const auto water_fog = env.raw("OV_CLASSIC_WATER_FOG");
    // On when unset or exactly '1', so '0' or 'yes' turn it off.
    o.classic_water_fog = !water_fog || *water_fog == "1";
    return o;
}

StartupFiles startup_files(const fs::path& root, std::span<const std::string> args) {
    auto defaults = asset_path::startup_models(root);
    StartupFiles f;
    // args[0] is the program, args[1] names the zone and args[2] the player model. When they are
    // absent, the defaults under the asset root are turned into text.
    f.zone = args.size() >= 2 ? args[1] : lossy_text(defaults.zone);
    if (args.size() >= 3)
        f.model = args[2];
    else if (defaults.player)
        f.model = lossy_text(*defaults.player);
    return f;
}

bool apply_auto_login(State& state, const EnvReader& env) {
    // Presence is enough; the value is not read.
    if (!env.has("AUTO_LOGIN")) return false;
    state.front_door.auto_enter = true;
    // A character already chosen is kept; otherwise OV_CHAR is used, else the default name.
    if (state.front_door.character.empty()) {
        auto ch = env.raw("OV_CHAR");
        state.front_door.character = ch ? std::string(*ch) : std::string(kDefaultCharacter);
    }
    state.enter_world();
    return true;
}

bool apply_fake_charsel(State& state, const EnvReader& env) {
    // Set here means present as valid text, an empty value included.
    if (!env.text("FAKE_CHARSEL")) return false;
    show_samples(state, 3);
    state.front_door.character = kSampleCharacters[0];
    // As when a server's list arrives: the preview shows the chosen character.
    state.sync_roster_preview();
    return true;
}

bool apply_fake_create(State& state, const EnvReader& env) {
    if (!env.text("FAKE_CREATE")) return false;
    front_door::FrontDoor& door = state.front_door;
    // Two samples are listed and the creation screen opens with fixed race and class indices. The
    // third sample's name becomes the character being made.
    show_samples(state, 2);
    door.creation_open = true;
    door.creation_race_index = 5;
    door.creation_class_index = 10;
    door.character = kSampleCharacters[2];
    state.sync_creation_preview();
    return true;
}

void place_crowd(State& state, std::uint32_t count) {
    // Actors stand at the player's height, offset in x and y from where the player stands now.
    const auto& at = state.movement.position;
    for (std::uint32_t i = 0; i < count; ++i) {
        CrowdActor a = crowd_actor(i, count);
        state.session.actors.add_test(a.spawn_id, std::move(a.name), a.npc, a.race, at[0] + a.offset[0],
                                      at[1] + a.offset[1], at[2], a.gender);
    }
    // Spawn id 1 is crowd actor 0, the one just in front of the player.
    if (count > 0) state.session.player.target = 1;
}

bool apply_fake_pose(State& state, std::string_view text) {
    const auto pose = parse_pose(text);
    if (!pose) {
        log::get("ov_client").warn("ignoring invalid FAKE_POSE '{}'; expected x,y,z,heading_degrees", text);
        return false;
    }
    state.movement.position = {pose->x, pose->y, pose->z};
    state.camera.player_heading = pose_heading_radians(pose->heading_degrees);
    // The fixed pose is what the hot-bar and discipline actions read as `placed`.
    state.movement.pose_fixed = true;
    if (const auto& target = state.camera.spectate_target) {
        auto& actors = state.session.actors;
        actors.add_test(kPoseStandInId, *target, false, 1, pose->x, pose->y, pose->z, 0);
        actors.actors[kPoseStandInId].heading = pose_heading_units(pose->heading_degrees);
    }
    log::get("ov_client")
        .info("verification pose: ({:.2f}, {:.2f}, {:.2f}) heading {:.1f} deg", pose->x, pose->y, pose->z,
              pose->heading_degrees);
    return true;
}

void apply_start_options(State& state, const EnvReader& env) {
    // Options, crowd, camera, turning and window come before fullscreen in run; the screens
    // applied afterwards may still change the phase.
    const StartOptions o = read_start_options(env);
    if (o.options_tab) {
        state.interface.open_options();
        state.interface.options_tab = *o.options_tab;
    }
    if (o.crowd) place_crowd(state, *o.crowd);
    if (o.first_person) state.camera.controls.first_person = true;
    if (o.fake_move) state.options.fake_move = true;
    if (o.turn == Turn::Right) state.input.keys.turn_right = true;
    if (o.turn == Turn::Left) state.input.keys.turn_left = true;
    if (o.window) state.interface.open_window = *o.window;
}

void apply_test_screens(State& state, const EnvReader& env) {
    // Applied in order, so the later one wins the phase: the server list over a loaded zone, and a
    // loaded zone over character select.
    const StartOptions o = read_start_options(env);
    apply_fake_charsel(state, env);
    apply_fake_create(state, env);
    // The phase becomes in-world only if the zone loads.
    if (o.zone && state.load_zone(*o.zone)) state.front_door.phase = Phase::InWorld;
    if (o.pose) apply_fake_pose(state, *o.pose);
    if (o.serversel) {
        state.front_door.phase = Phase::ServerSelect;
        auto& servers = state.front_door.servers;
        servers.clear();
        for (const SampleServer& s : kSampleServers) servers.push_back({s.address, s.name, s.id, s.players});
    }
}

int run(int argc, char** argv) {
    // Text handed to the window system (the title) is UTF-8, whatever the user's locale.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    const EnvReader env = process_env();
    log::Options log_options;
    // An unset OV_LOG gives an empty filter, and the style defaults to 'auto'.
    log_options.filter = env.raw("OV_LOG").value_or("");
    log_options.style = env.raw("OV_LOG_STYLE").value_or("auto");
    log::init(log_options);
    auto& out = log::get("ov_client");

    std::string base = update_base(env);
    update::CheckOptions update_options;
    update_options.allow_insecure = env.text("ALLOW_INSECURE_UPDATE").has_value();
    // The update check runs before any window exists.
    if (update_check_wanted(env)) update::check_and_update(base, update_options);

    out.info("ov-client build {}", kBuildId);

    fs::path root = asset_root(executable_path());
    std::vector<std::string> args;
    // A null argv entry becomes empty text.
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
    StartupFiles files = startup_files(root, args);

    auto loop = platform::EventLoop::create();
    if (!loop) return fatal("event loop: " + loop.error());
    const auto system = (*loop)->window_system();
    // If the window system cannot be determined, a Wayland session gets the XWayland advice and
    // any other the window library's reason.
    if (!system) return fatal((*loop)->wayland_session() ? kNoXServer : no_display(system.error()));
    if (*system == platform::WindowSystem::Wayland) return fatal(kNoXServer);
    if (*system == platform::WindowSystem::Other)
        return fatal(other_driver((*loop)->driver(), (*loop)->wayland_session()));
    // SDL_VIDEODRIVER asked for another driver but X11 was used; this is only logged.
    if (const auto& asked = (*loop)->driver_request_passed_over())
        out.info("window: X11, not the '{}' that SDL_VIDEODRIVER asks for: this build draws only into X11 windows",
                 *asked);
    auto window =
        (*loop)->create_window({kWindowTitle, kWindowWidth, kWindowHeight, kWindowMinWidth, kWindowMinHeight});
    if (!window) return fatal("window: " + window.error());

    auto state = State::create(*window, State::Startup{files.zone, files.model, env, executable_path()});
    if (!state) return fatal(state.error());

    // Its result is not needed here: without AUTO_LOGIN nothing changes.
    apply_auto_login(**state, env);
    apply_start_options(**state, env);
    (*state)->apply_fullscreen((*state)->settings.fullscreen, **window);
    apply_test_screens(**state, env);

    // The redraw callback keeps its own handle, so the window stays alive as long as the handler
    // may call it.
    std::shared_ptr<platform::Window> handle = *window;
    EventHandler handler(std::move(*state), handle->id(), [handle] { handle->request_redraw(); });
    auto ran = (*loop)->run(handler);
    // An event-loop error ends with status 1; a normal end returns 0.
    if (!ran) return fatal("event loop: " + ran.error());
    return 0;
}

}  // namespace ov::app
