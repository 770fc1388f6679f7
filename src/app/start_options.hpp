// Start-up options and test modes: environment variables that open the client in a given
// situation without a server (the options window, a crowd of test actors, first person, a test
// walk or turn, an open game window, the character screens, a zone, a fixed pose, the server
// list). Start-up reads them once, in a fixed order, after the automatic login and before the
// event loop; the fullscreen setting is applied between the open window and character select.
// The character screens' own modes (FAKE_CHARSEL, FAKE_CREATE) are read where their samples are
// made (app/startup.hpp).
//
// A variable counts as set when it is present and valid text (the empty text too). Numbers are
// unsigned decimals with an optional leading "+"; anything else is not a number, and each
// variable says what that gives.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov::env {
class Environment;
}

namespace ov::app {

enum class Turn : std::uint8_t { Left, Right };

/// The variables as read, in their order.
struct StartOptions {
    std::optional<std::uint8_t> options_tab;  ///< OPEN_OPTIONS: at most 4; 0 for a value that is no number
    std::optional<std::uint32_t> crowd;       ///< FAKE_CROWD: 8 for a value that is no number
    bool first_person = false;                ///< FIRST_PERSON
    bool fake_move = false;                   ///< FAKE_MOVE
    std::optional<Turn> turn;                 ///< FAKE_TURN: exactly "left" or "right"
    std::optional<std::uint8_t> window;       ///< FAKE_WINDOW: a number 0..255
    std::optional<std::string> zone;          ///< FAKE_ZONE
    std::optional<std::string> pose;          ///< FAKE_POSE, read when applied
    bool serversel = false;                   ///< FAKE_SERVERSEL

    bool operator==(const StartOptions&) const = default;
};

StartOptions read_start_options(const env::Environment& env);

/// The crowd's count when FAKE_CROWD holds no number.
inline constexpr std::uint32_t kDefaultCrowd = 8;

/// One test actor of the crowd: actor i of n, placed around the player.
struct CrowdActor {
    std::uint16_t spawn_id = 0;  ///< i + 1
    std::string name;            ///< the template's label and i ("Gnoll0", "Human1")
    bool npc = false;            ///< even i
    std::uint32_t race = 0;
    std::uint8_t gender = 0;
    std::array<float, 2> offset{};  ///< from the player's x and y
};
CrowdActor crowd_actor(std::uint32_t i, std::uint32_t n);

/// The servers of FAKE_SERVERSEL.
struct SampleServer {
    const char* address;
    const char* name;
    std::uint32_t id;
    std::uint32_t players;
};
inline constexpr std::array<SampleServer, 2> kSampleServers = {{
    {"classic.quorvane.test", "Quorvane Classic", 1, 42},
    {"pvp.quorvane.test", "Quorvane PvP (Red)", 2, 7},
}};

/// The observer's stand-in when FAKE_POSE is given while observing.
inline constexpr std::uint16_t kPoseStandInId = 0xFFFF;

/// FAKE_POSE: "x,y,z,heading_degrees".
struct Pose {
    float x = 0, y = 0, z = 0;
    float heading_degrees = 0;
};
/// Four finite numbers separated by ",", each trimmed of white space; none otherwise.
std::optional<Pose> parse_pose(std::string_view text);
/// The heading in radians, reduced into 0 .. 2 pi.
float pose_heading_radians(float degrees);
/// The heading in game units (512 a turn) of the degrees reduced into 0 .. 360.
float pose_heading_units(float degrees);

}  // namespace ov::app
