// Program start-up, in its fixed order: logging, the optional self-update, the build line, the
// asset root and start-up models, the command line, the event loop and window, the application
// object, the automatic login, the fullscreen setting, and the event loop's run.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "common/environment.hpp"
#include "frame/environment_stage.hpp"

namespace ov::app {

/// The process environment, read once at start-up; every module takes its options from it
/// through the application, none reads the environment itself.
using EnvReader = env::Environment;
EnvReader process_env();

/// The update server's base address when UPDATE_URL is unset.
inline constexpr const char* kDefaultUpdateBase = "https://upd.quorvane.net/client/linux";
/// The character the automatic login enters when neither the record nor OV_CHAR names one.
inline constexpr const char* kDefaultCharacter = "Brannoc";

/// UPDATE_URL when set (unchanged), else the built-in address.
std::string update_base(const EnvReader& env);
/// Whether the update check runs: NO_UPDATE set to anything, even empty, skips it.
bool update_check_wanted(const EnvReader& env);

/// The running executable's path (from /proc/self/exe), when it can be read.
std::optional<std::filesystem::path> executable_path();

/// The executable's folder joined with "assets"; the relative "assets" when the path is unknown.
std::filesystem::path asset_root(const std::optional<std::filesystem::path>& executable);

/// The environment part's start-up options: OV_SKY_DIR (unchanged) or the assets' "sky",
/// OV_ACTOR_BOUNDS, REFERENCE_LIGHTING and OV_CLASSIC_WATER_FOG.
frame::EnvironmentOptions environment_options(const EnvReader& env, const std::filesystem::path& asset_root);

struct StartupFiles {
    std::string zone;
    std::optional<std::string> model;
};

/// The start-up files from the defaults and the command line (`args[0]` is the program name):
/// the first argument replaces the zone, the second the model; further arguments are ignored.
StartupFiles startup_files(const std::filesystem::path& asset_root, std::span<const std::string> args);

struct State;
/// The automatic login: with AUTO_LOGIN set (to anything), sets `auto_enter`, fills an empty
/// `character` from OV_CHAR (when set, even empty) or the built-in name, and starts the login.
/// Returns whether it did.
bool apply_auto_login(State& state, const EnvReader& env);

/// The sample characters of the character-select test modes: 9, 7 and 6 letters.
inline constexpr std::array<const char*, 3> kSampleCharacters = {"Corvallin", "Ysmerin", "Tavrik"};

/// FAKE_CHARSEL (set to anything): character select without a server, listing the three sample
/// characters (names and roster rows) with the first one chosen and previewed. Whether it did.
bool apply_fake_charsel(State& state, const EnvReader& env);
/// FAKE_CREATE (set to anything): the creation screen without a server over the first two sample
/// characters, race row 5 and class row 10 chosen, the third sample name typed, and the draft's
/// model in the preview. Whether it did.
bool apply_fake_create(State& state, const EnvReader& env);
/// FAKE_CROWD: `count` test actors around the player (replacing actors of their spawn ids), the
/// first of them targeted.
void place_crowd(State& state, std::uint32_t count);
/// FAKE_POSE: the player at a fixed pose (and, while observing, a stand-in for the observed
/// character there); an invalid text is logged and changes nothing. Whether it was applied.
bool apply_fake_pose(State& state, std::string_view text);
/// The start options and test modes read before the fullscreen setting, in their order:
/// OPEN_OPTIONS, FAKE_CROWD, FIRST_PERSON, FAKE_MOVE, FAKE_TURN, FAKE_WINDOW.
void apply_start_options(State& state, const EnvReader& env);
/// The test modes read after the fullscreen setting, in their order: FAKE_CHARSEL, FAKE_CREATE,
/// FAKE_ZONE, FAKE_POSE, FAKE_SERVERSEL.
void apply_test_screens(State& state, const EnvReader& env);

/// The whole start-up and run; the process exit status.
int run(int argc, char** argv);

}  // namespace ov::app
