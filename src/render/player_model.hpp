// The player's own model as the application keeps it: the skinned model (when one loaded), the
// scale that draws it 6 units tall, its box metrics, and the clip names the player's animation
// choice picks from. The renderers that draw it and the preview are built from it elsewhere.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace ov::skinned {
class SkinnedModel;
}

namespace ov::player_model {

/// Every skinned model is drawn this tall.
inline constexpr float kModelHeight = 6.0f;

/// The clip names of the player's model (the defaults of a model without clips).
struct Clips {
    std::string idle = "p01";
    std::string move = "l01";
    std::string swim = "p06";
    std::string attack = "c05";
    std::string death = "d05";
    bool operator==(const Clips&) const = default;
};

struct PlayerModel {
    PlayerModel();
    ~PlayerModel();
    PlayerModel(PlayerModel&&) noexcept;
    PlayerModel& operator=(PlayerModel&&) noexcept;

    std::unique_ptr<skinned::SkinnedModel> model;  ///< absent when none loaded
    float scale = 1.0f;                            ///< makes the model kModelHeight tall
    float height = kModelHeight;                   ///< the drawn height
    std::array<float, 3> centre{};                 ///< of the model's box, model coordinates
    float min_y = 0.0f;                            ///< lowest point of the box on the vertical axis
    Clips clips;
    std::string pose_clip = "p01";  ///< the clip of the renderer's first pose
    std::string action_clip;        ///< the current one-shot action clip (the attack clip at first)

    /// The start-up model: `file` loaded (logging "character loaded ({:.2} units tall)"), or
    /// the default metrics and clips with a warning "character load failed: {}" when it does
    /// not load; without a file, the defaults silently.
    static PlayerModel load(const std::optional<std::string>& file);
};

}  // namespace ov::player_model
