// The player's animation clip, chosen every frame from the player's state: outside the world the
// idle clip; dead, the death clip; a still posture (sitting, lying) with its own clip; a one-shot
// action until its end time; swimming or treading water; standing, walking or running. A change
// of clip restarts the animation time; the same clip keeps running.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ov::skinned {
class SkinnedModel;
}

namespace ov::player_clip {

/// The action code of the treading-water clip.
inline constexpr std::uint8_t kTreadWaterAction = 25;

struct Input {
    bool in_world = false;                 ///< the phase is in world
    std::optional<std::uint8_t> own_pose;  ///< the own actor's posture when it is in the table
    bool dead = false;
    bool moving = false;
    bool in_water = false;
    bool run = false;           ///< the keys' run toggle
    double now = 0.0;           ///< seconds since start
    double action_until = 0.0;  ///< the one-shot action clip plays while `now` is below
    std::string_view action_clip;
    std::string_view idle_clip, move_clip, swim_clip, death_clip;
};

/// The clip the player is posed with; `model` is the loaded player model, if any.
std::string choose(const Input& in, const skinned::SkinnedModel* model);

/// The pose clip and when it last changed.
struct Pose {
    std::string clip;
    double started = 0.0;
};

/// Takes `chosen` when it differs from the current clip (restarting its time at `now`); true
/// when it changed.
bool update(Pose& pose, std::string_view chosen, double now);

}  // namespace ov::player_clip
