/*
 * Loads the start-up player model and derives its scale, box centre, lowest point and clip names
 * from the loaded model's bounds and best clips.
 */
#include "render/player_model.hpp"

#include <algorithm>
#include <cmath>

#include "common/log.hpp"
#include "render/skinned.hpp"

namespace ov::player_model {

// Even without a model, the action clip starts as the default attack clip.
PlayerModel::PlayerModel() : action_clip(Clips{}.attack) {}
PlayerModel::~PlayerModel() = default;
PlayerModel::PlayerModel(PlayerModel&&) noexcept = default;
PlayerModel& PlayerModel::operator=(PlayerModel&&) noexcept = default;

PlayerModel PlayerModel::load(const std::optional<std::string>& file) {
    PlayerModel p;
    if (!file) return p;
    auto loaded = skinned::SkinnedModel::load_gltf(*file);
    if (!loaded) {
        log::get("ov_client").warn("character load failed: {}", loaded.error());
        return p;
    }
    // These are references into the loaded model, so every use comes before the move into model
    // below.
    const auto& lo = loaded->bounds_min;
    const auto& hi = loaded->bounds_max;
    // A box of no (or no finite) height is drawn as if it were 0.001 tall.
    const float h = std::isfinite(hi[1] - lo[1]) ? hi[1] - lo[1] : 0.0f;
    // A box 2 units tall gives scale 3 and height 6; a flat box gives scale 6000 and keeps height
    // 0.
    p.scale = kModelHeight / std::max(h, 0.001f);
    p.height = h * p.scale;
    p.clips = Clips{loaded->best_idle(), loaded->best_move(), loaded->best_swim(), loaded->best_attack(),
                    loaded->best_death()};
    p.action_clip = p.clips.attack;
    p.centre = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    p.min_y = lo[1];
    p.model = std::make_unique<skinned::SkinnedModel>(std::move(*loaded));
    log::get("ov_client").info("character loaded ({:.2f} units tall)", p.height);
    return p;
}

}  // namespace ov::player_model
