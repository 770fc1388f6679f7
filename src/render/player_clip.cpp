/*
 * Picks the player's clip by a fixed order of rules, each of which returns, and records clip
 * changes with their start time.
 */
#include "render/player_clip.hpp"

#include "render/skinned.hpp"

namespace ov::player_clip {

std::string choose(const Input& in, const skinned::SkinnedModel* model) {
    if (!in.in_world) return std::string(in.idle_clip);
    if (in.dead) return std::string(in.death_clip);
    std::optional<std::string> posture;
    // Postures are looked up only when a model is loaded.
    if (in.own_pose && model) posture = model->appearance_clip(*in.own_pose);
    // A posture shows while still; starting to move leaves it in the same frame.
    if (posture && !in.moving) return *posture;
    if (in.now < in.action_until) return std::string(in.action_clip);
    if (in.in_water) {
        if (in.moving) return std::string(in.swim_clip);
        // Standing still in water uses the model's treading clip when it has one, else the swim
        // clip.
        if (model)
            if (auto tread = model->action_clip(kTreadWaterAction)) return *tread;
        return std::string(in.swim_clip);
    }
    if (!in.moving) return std::string(in.idle_clip);
    // Running needs a model for its run clip; without one it falls back to the move clip.
    if (in.run && model) return model->best_run();
    return std::string(in.move_clip);
}

bool update(Pose& pose, std::string_view chosen, double now) {
    // Choosing the same clip again leaves started unchanged, so the animation keeps playing rather
    // than restarting.
    if (pose.clip == chosen) return false;
    pose.clip = std::string(chosen);
    pose.started = now;
    return true;
}

}  // namespace ov::player_clip
