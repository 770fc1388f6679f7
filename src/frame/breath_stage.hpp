// The classic breath meter, run by the environment stage: while the player's head is under water
// (and the character cannot breathe there) the air drops by one a second, then every second
// deals an eighth of the maximum hit points as drowning damage; surfacing fills the air at once.
// Which items and buffs let a character breathe under water, and the air maximum, are the breath
// rules' (`BreathEffect`, computed by the caller); the countdown and its eligibility are here.
#pragma once

#include <cstdint>
#include <optional>

#include "common/function_ref.hpp"
#include "common/result.hpp"
#include "frame/environment_stage.hpp"
#include "game/character.hpp"

namespace ov::frame {

/// What the breath rules say of the player's equipment, buffs and race.
struct BreathEffect {
    bool water_breathing = false;
    std::uint32_t maximum = 0;  ///< the air maximum
};

// BreathMeter and BreathState, kept by the environment, are in frame/environment_stage.hpp.

/// What the breath step reads this frame besides the environment inputs.
struct BreathInputs {
    bool classic_breath = true;       ///< OV_CLASSIC_BREATH
    bool connected_in_world = false;  ///< a connection in world with no zone change outstanding
    std::int32_t hp = 0;
    std::int32_t hp_max = 0;
    /// The breath state: the profile's air and, as `received_ms`, the time of the last tick.
    std::optional<character::Air>* air = nullptr;
};

/// Races that breathe under water whatever they wear.
bool water_breathing_race(std::uint32_t race);

/// One frame of the breath meter at `now_ms` (milliseconds since start). `effective` runs the
/// breath rules over the worn items, the buffs and the race once the checks before it passed; its
/// error is the reason. Returns the drowning damage to send this frame, when the air ran out and
/// the damage is above 0.
std::optional<std::uint32_t> breath_step(BreathState& state, const EnvironmentInputs& env, const BreathInputs& in,
                                         FunctionRef<Result<BreathEffect>()> effective, std::uint64_t now_ms);

}  // namespace ov::frame
