// The loot, merchant, bank and trade actions as the application calls them: one-line forwards
// to actions/.
#include "actions/loot_actions.hpp"
#include "app/state.hpp"

namespace ov::app {

void State::loot_target() {
    auto p = parts();
    loot_actions::loot_target(p);
}

void State::loot_item(std::uint16_t slot) {
    auto p = parts();
    loot_actions::loot_item(p, slot);
}

void State::end_loot() {
    auto p = parts();
    loot_actions::end_loot(p);
}

}  // namespace ov::app
