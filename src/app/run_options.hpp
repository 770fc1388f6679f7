// Switches the application reads once at start-up and keeps for the run: the classic swimming
// and breath rules and the test motion of the actors. (The classic underwater fog is the
// environment's; the observer's status file is the observer's, `game::Session::observer`.)
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ov::env {
class Environment;
}

namespace ov::app {

struct RunOptions {
    bool classic_swim = true;    ///< OV_CLASSIC_SWIM
    bool classic_breath = true;  ///< OV_CLASSIC_BREATH
    bool fake_move = false;      ///< FAKE_MOVE: every actor walks the test circle
};

/// A classic switch: on when the variable is unset (or not text), otherwise on only for exactly
/// "1".
bool classic_switch(const env::Environment& env, std::string_view name);

/// The observed character: SPECTATE_TARGET trimmed of white space, none when unset or blank.
std::optional<std::string> spectate_target(const env::Environment& env);

}  // namespace ov::app
