#include "game/camp.hpp"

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
    return "Characters";
}

Tick tick(const Countdown& c, double now, bool moving, bool auto_attack, bool dead, bool in_world) {
    if (!c.deadline) return Tick::None;
    if (moving || auto_attack || dead) return Tick::Cancel;
    if (!in_world) return Tick::Forget;
    return now >= *c.deadline ? Tick::Deadline : Tick::None;
}

}  // namespace ov::camp
