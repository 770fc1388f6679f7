// Socials as they run: a social's five lines compiled into timed steps, the one runner that
// hands out a running social's next command line frame by frame, the %-codes expanded just
// before a line is said, and the arguments of the hot-button and ability commands.
//
// A social may only issue slash commands, and never one that runs or rewrites socials and hot
// buttons. What the %-codes put into a line is server data (an actor's name), so it can neither
// choose the command (a %-code in a line's first word is refused when the social is compiled)
// nor carry a slash or a control character into the line (both are dropped from the names).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "settings/character_actions.hpp"

namespace ov::hotbar {

/// One compiled line: the command to say (empty for a line that only waits) and the seconds the
/// next step waits after it.
struct Step {
    std::string command;
    double pause = 0.0;
    bool operator==(const Step&) const = default;
};

/// The longest /pause, in tenths of a second.
inline constexpr std::uint32_t kMaxPauseTenths = 600;

/// The steps of a social's non-blank lines, or the sentence naming the first bad line.
Result<std::vector<Step>> compile(const Social& social);

/// The one social running at a time, one step per tick.
struct Runner {
    std::deque<Step> queue;  ///< the steps still to run, first in front
    double next_at = 0.0;    ///< client-clock seconds from which the next step may run
    bool running = false;

    /// Starts a social at `now`: refused while another runs (also during its last pause) or when
    /// it does not compile. A social of blank lines starts nothing and succeeds.
    Result<void> start(const Social& social, double now);
    /// The next due command, taking at most one step: none before `next_at`, for a pause step,
    /// for a clock that is not finite, or when idle.
    std::optional<std::string> tick(double now);
    /// Stops the running social and forgets its remaining steps.
    void cancel();
};

/// What the %-codes of a line stand for when it is said.
struct Expansion {
    std::string_view target;  ///< %t: the target's name, "yourself" without one
    std::string_view pet;     ///< %m: the pet's name, "pet" without one
    std::uint8_t gender = 2;  ///< %s %o %p: 0 male, 1 female, anything else neuter
    std::string_view race;    ///< %r: a player target's race, empty otherwise
};

/// The line with %t, %m, %r, %s, %o and %p (either case) replaced; any other percent sign is
/// copied as it is. The names lose slashes and control characters on the way in.
std::string expand(std::string_view line, const Expansion& names);

/// The social the hot-button command's argument describes ("name /command" or "\"a name\"
/// /command"), compiled to check it; or the sentence saying what is wrong.
Result<Social> from_command(std::string_view argument);

/// The ability command's argument: a number 1..10 gives ability slot 0..9.
std::optional<std::uint64_t> ability_index(std::string_view argument);

inline constexpr const char* kAlreadyRunning = "A social is already running. Use /stopsocial to cancel it.";
inline constexpr const char* kBadLine = "Social lines must be at most 128 characters, without control characters.";
inline constexpr const char* kPauseUsage = "Use /pause 1\u2013600, optionally followed by a comma and command.";
inline constexpr const char* kPausedNotSlash = "The command after /pause must start with /.";
inline constexpr const char* kPausedForbidden =
    "A paused command cannot invoke socials, rewrite hotbuttons or nest pauses.";
inline constexpr const char* kNotSlash = "Social commands must start with /.";
inline constexpr const char* kRecursive = "A social cannot recursively invoke or rewrite hotbuttons.";
inline constexpr const char* kCodeInWord = "A social's %-codes cannot stand in a command's first word.";
inline constexpr const char* kHotbuttonUsage = "Usage: /hotbutton name /command";
inline constexpr const char* kHotbuttonQuote = "Close the quoted hotbutton name.";
inline constexpr const char* kHotbuttonName = "Hotbutton names must contain 1\u201315 characters.";

}  // namespace ov::hotbar
