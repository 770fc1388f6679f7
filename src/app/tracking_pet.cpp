// Tracking and the pet as the application calls them: forwards to actions/tracking_actions and
// actions/pet_actions with what they read of the application (game data, clock, placement, the
// settings file).
#include "actions/pet_actions.hpp"
#include "actions/tracking_actions.hpp"
#include "app/state.hpp"
#include "game/db.hpp"

namespace ov::app {

void State::request_tracking() {
    auto p = parts();
    tracking_actions::request_tracking(p);
}

void State::start_tracking() {
    auto p = parts();
    tracking_actions::start_tracking(p, db.get(), clocks.milliseconds_since_start());
}

void State::set_tracking_options(const tracking::Options& options) {
    auto p = parts();
    tracking_actions::set_tracking_options(
        p, options, [this] { return settings::try_save_with_presets(settings, camera.presets(), settings_path); });
}

void State::tracking_notice(const tracking::Notice& notice) {
    auto p = parts();
    tracking_actions::tracking_notice(p, db.get(), notice);
}

void State::pet_action(std::uint32_t command) {
    auto p = parts();
    pet_actions::pet_action(p, movement.pose_fixed, command);
}

}  // namespace ov::app
