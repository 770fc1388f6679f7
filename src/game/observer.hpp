// Observer mode: the client watches a group of characters that other programs play. Those
// programs keep a status file up to date (a JSON document: the observed player's view, the
// "mentor", and the group's members, the "bots"); this module reads it into the member rows, the
// group's current target and a status line, decides when the observer follows the mentor into
// another zone, and finds where the observer's own character must stand to keep the server
// sending the observed character's surroundings.
//
// The application calls it from its per-frame step and applies what it answers (the zone command,
// the player's pose); the file is read through a reader the caller passes in, so tests pin it.
// Nothing here touches the connection, the window or the interface.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/function_ref.hpp"
#include "net/spectator_recovery.hpp"

namespace ov::entity {
struct World;
}

namespace ov::observer {

/// The programs that write the status file keep it small; the cap bounds what a damaged or
/// hostile file can make the client read every 0.75 s.
inline constexpr std::uint64_t kMaxStatusFileBytes = 1u << 20;
/// Seconds between reads of the status file.
inline constexpr float kReadInterval = 0.75f;
/// Seconds between checks of the mentor's zone.
inline constexpr float kFollowInterval = 5.0f;
/// The follow timer after a zone command: the next check comes 30 s later, which gives the
/// server time to move the character before it is asked again.
inline constexpr float kFollowPause = -25.0f;
/// The nearest fighter counts only within this horizontal distance of the mentor ...
inline constexpr double kFighterReach = 90.0;
/// ... and this height difference.
inline constexpr double kFighterHeight = 24.0;
/// Beyond this gap the move of the observer into the observed character's place is logged.
inline constexpr float kFollowLogGap = 100.0f;
/// The status line before the first read.
inline constexpr const char* kInitialStatus = "OBSERVING";

/// One row of the observed group.
struct SpectateMember {
    std::string name;
    std::string class_name = "Adventurer";
    float hp = 1.0f;  ///< hit-point fraction, 0..1
    bool in_combat = false;
    std::uint8_t level = 0;

    bool operator==(const SpectateMember&) const = default;
};

/// A position of the status file (x, y horizontal, z up).
using Position = std::array<double, 3>;

/// A target as a member of the status file names it; the id is 0 when not given.
struct Target {
    std::string name;  ///< trimmed, never empty
    std::uint16_t id = 0;

    bool operator==(const Target&) const = default;
};

/// One element of "bots" as read (every key optional; a key of the wrong type counts as absent).
struct Bot {
    std::optional<std::string> name;
    bool offline = false;  ///< "online" is false
    std::optional<std::string> zone_short;
    double hp_pct = 100.0;
    std::uint8_t level = 0;  ///< the low 8 bits of "level"
    std::string class_name = "Adventurer";
    bool in_combat = false;
    std::optional<Position> position;  ///< when "x", "y" and "z" are all numbers
    std::optional<Target> target;
};

/// "mentor_view" as read.
struct Mentor {
    std::optional<std::string> zone_short;
    bool in_combat = false;
    std::optional<Position> position;
    std::optional<std::string> status;
};

struct StatusFile {
    Mentor mentor;
    std::vector<Bot> bots;
};

/// The status file's text read; none when it is not one JSON value. Anything other than the
/// keys this module knows is ignored; a top level that is not an object reads as an empty file.
std::optional<StatusFile> parse_status(std::string_view text);

/// What one read of the status file gives the observer.
struct Reading {
    std::vector<SpectateMember> members;
    std::optional<std::uint16_t> target;     ///< absent also for a target without an id
    std::optional<std::string> target_name;  ///< as the file names it (trimmed)
    std::string status;

    bool operator==(const Reading&) const = default;
};

/// The members (online, in the mentor's zone when it names one, with a name), the group's target
/// (the followed member's, else the nearest fighting member's near the mentor) and the status
/// line. The followed member is the one named `spectate_target` exactly, or without one the
/// first with a name.
Reading read_group(const StatusFile& file, const std::optional<std::string>& spectate_target);

/// Reads a whole file as text; none when it is missing, unreadable or too large.
using FileReader = FunctionRef<std::optional<std::string>(const std::string& path)>;
/// The status file from disk, at most kMaxStatusFileBytes.
std::optional<std::string> read_status_file(const std::string& path);

/// Where the observer's own character stands to follow the observed one.
struct FollowPose {
    std::uint16_t spawn_id = 0;     ///< the observed character's
    std::array<float, 3> position;  ///< its x, y and z, less its model origin's offset
    float heading = 0.0f;           ///< radians
    float gap = 0.0f;               ///< horizontal distance from where the player stood
};

/// The living player actor named `target` (trimmed, letters compared without case) and the pose
/// the observer takes on it; none when the table has no such actor.
std::optional<FollowPose> follow_pose(const entity::World& actors, std::string_view target,
                                      const std::array<float, 3>& player_position);

/// The observer's state between frames. Observer mode has no switch of its own: it is on while
/// an observed character or a status file is configured.
struct Observer {
    std::optional<std::string> fleet_file;  ///< the status file's path (SPECTATE_FLEET_FILE)
    std::vector<SpectateMember> members;    ///< the last successful read's
    std::optional<std::uint16_t> target;
    std::optional<std::string> target_name;
    std::string status = kInitialStatus;
    float fleet_timer = 0.0f;          ///< seconds towards the next read
    float mentor_follow_timer = 0.0f;  ///< seconds towards the next zone check
    spectator_recovery::Recovery recovery;
    /// The last mentor zone refused as unsafe, so that it is logged once.
    std::optional<std::string> refused_zone;

    /// Every kReadInterval of `dt`: reads the status file and, when it parses, replaces the
    /// members, the target and the status line. A missing or malformed file changes nothing.
    void step_status(float dt, const std::optional<std::string>& spectate_target, FileReader read);

    /// The zone check: the timer grows by `dt`; at kFollowInterval in world it reads the file and
    /// answers the mentor's zone when it differs from `zone_name` (not empty), pausing the checks
    /// for 30 s. A zone that is not a safe zone short name is never answered (logged once). Out
    /// of world the timer keeps growing and fires on the first frame in world.
    std::optional<std::string> step_follow(float dt, bool in_world, std::string_view zone_name, FileReader read);
};

}  // namespace ov::observer
