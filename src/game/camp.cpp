/*
 * Maps the camp command's argument to a destination, names destinations for logs, and decides each
 * frame whether a running countdown is cancelled, dropped or due.
 */
#include "game/camp.hpp"

#include "common/ascii.hpp"
#include "common/utf8.hpp"

namespace ov::camp {

std::string_view debug_name(Destination d) {
    switch (d) {
        case Destination::Characters:
            return "Characters";
        case Destination::Desktop:
            return "Desktop";
        case Destination::Servers:
            return "Servers";
    }
    // Reached only for a value outside the three enumerators; the log then names it as the
    // characters.
    return "Characters";
}

Destination from_argument(std::string_view argument) {
    // Typed text is UTF-8 already; the repair only keeps the trim safe on anything else.
    const std::string text = utf8::lossy(argument);
    const std::string word = ascii::to_lower(utf8::trim(text).substr(0, 4));
    if (word == "desk") return Destination::Desktop;
    if (word == "serv") return Destination::Servers;
    return Destination::Characters;
}

Tick tick(const Countdown& c, double now, bool moving, bool auto_attack, bool dead, bool in_world) {
    if (!c.deadline) return Tick::None;
    // Cancel is tested before the world test, so a dead player out of the world still gets Cancel,
    // not Forget.
    if (moving || auto_attack || dead) return Tick::Cancel;
    if (!in_world) return Tick::Forget;
    return now >= *c.deadline ? Tick::Deadline : Tick::None;
}

}  // namespace ov::camp
