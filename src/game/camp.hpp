// The camp: a countdown the camp command starts, where a confirmed camp leads, and the frame's
// test of the countdown. Cancelling it and sending the logout at its deadline are the
// application's (they stand the player up and reach the connection); this module decides.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ov::camp {

/// Where a confirmed camp leads.
enum class Destination : std::uint8_t { Characters = 0, Desktop = 1, Servers = 2 };

/// "Characters", "Desktop" or "Servers", as the logs name a destination.
std::string_view debug_name(Destination d);

/// The destination the camp command's argument asks for (everything after the command word).
/// Only the first four bytes of the trimmed text count: "desk..." is the desktop, "serv..." the
/// server list (ASCII letters in any case), anything else, empty text included, the characters.
Destination from_argument(std::string_view argument);

/// The running countdown and the destination of the camp.
struct Countdown {
    std::optional<double> deadline;  ///< clock seconds at which the countdown ends
    Destination destination = Destination::Characters;

    bool running() const { return deadline.has_value(); }
};

/// What the frame does with the countdown this frame.
enum class Tick : std::uint8_t {
    None,      ///< nothing to do
    Cancel,    ///< moving, fighting or dead: the camp is cancelled (with its sentence)
    Forget,    ///< out of the world: the countdown goes without a word
    Deadline,  ///< in world and the deadline is reached: the countdown is over, send the logout
};

/// The frame's decision for a countdown at clock second `now`. A cancel comes first; a countdown
/// cancelled this frame is not tested further.
Tick tick(const Countdown& c, double now, bool moving, bool auto_attack, bool dead, bool in_world);

}  // namespace ov::camp
