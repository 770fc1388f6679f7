/*
 * Builds the CPU side of actor looks and decides which look each actor uses. make_look chooses a
 * model's idle, move, attack and death clips and measures its box, while load_look finds an
 * appearance key's outfit file and dresses the loaded model. looks_needed lists the unloaded keys
 * of the zone's actors, resolve falls back from a key to its untinted form and then to the
 * fallback look, and FailedLooks stores a retry time for each key that failed to load.
 */
#include "frame/actor_looks.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tuple>

#include "game/appearance_key.hpp"
#include "game/entity.hpp"
#include "game/entity_names.hpp"
#include "world/asset_path.hpp"

namespace ov::actor_looks {

Look make_look(skinned::SkinnedModel model) {
    Look look;
    // The clips and box are read before the model is moved into the look, because the look then
    // owns it.
    look.idle_clip = model.best_idle();
    look.move_clip = model.best_move();
    look.attack_clip = model.best_attack();
    look.death_clip = model.best_death();
    const auto& lo = model.bounds_min;
    const auto& hi = model.bounds_max;
    const float h = std::isfinite(hi[1] - lo[1]) ? hi[1] - lo[1] : 0.0f;
    // Example: a box 2 units tall gives a scale of 3. A non-finite height counts as 0, and the
    // 0.001 floor then gives a scale of 6000 rather than a division by zero.
    look.scale = 6.0f / std::max(h, 0.001f);
    look.centre = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    look.min_y = lo[1];
    look.death_duration = model.animation_duration(look.death_clip);
    // The dead box is the posed box at the death clip's full length, which is its last frame.
    std::tie(look.dead_min, look.dead_max) = model.posed_bounds(look.death_clip, look.death_duration);
    look.model = std::move(model);
    return look;
}

bool drawn_lying(const entity::Entity& e) { return e.corpse || e.dead || e.pose == entity::kPoseLying; }

Result<Look> load_look(std::string_view key, const ModelDirs& dirs, std::filesystem::path* path_out) {
    const appearance::FullKey full = appearance::split_full_key(key);
    const std::uint32_t robe = appearance::key_robe(key);
    const std::filesystem::path path =
        asset_path::character_outfit_path(dirs.chars, dirs.zone_chars, full.model, full.head, robe);
    // The path is reported before loading, so callers can log it on failure too.
    if (path_out) *path_out = path;
    auto model = skinned::SkinnedModel::load_gltf_animated(path.string(), dirs.chars, dirs.folders);
    if (!model) return fail(model.error());
    // The dressing steps run in this order: body skin, face, robe, then equipment tints.
    model->set_classic_body_skin(full.skin);
    model->set_classic_face(full.face);
    model->set_classic_robe(robe);
    model->apply_equipment_tints(appearance::key_tints(key));
    return make_look(std::move(*model));
}

std::vector<std::string> looks_needed(const entity::World& world, std::uint16_t own_spawn_id,
                                      const std::function<bool(std::string_view)>& loaded) {
    std::vector<std::string> out;
    // The fallback comes first so that resolve can fall back to it as soon as possible.
    if (!loaded(kFallbackLook)) out.emplace_back(kFallbackLook);
    std::set<std::string> keys;
    for (const auto& [id, e] : world.actors) {
        // Actors whose race and gender have no model are not asked for.
        if (id == own_spawn_id || !entity::race_model(e.race, e.gender)) continue;
        std::string key = e.appearance_key();
        // The std::set removes duplicate keys and sorts them. The fallback is left out here
        // because it was already added first.
        if (key != kFallbackLook && !loaded(key)) keys.insert(std::move(key));
    }
    out.insert(out.end(), keys.begin(), keys.end());
    return out;
}

// Without a "$", find returns npos and the whole key is kept.
std::string_view untinted(std::string_view key) { return key.substr(0, key.find('$')); }

std::optional<std::string> resolve(std::string_view key, const std::function<bool(std::string_view)>& loaded) {
    if (loaded(key)) return std::string(key);
    // The size check avoids asking for the same key twice when it has no tint block.
    if (const std::string_view plain = untinted(key); plain.size() != key.size() && loaded(plain))
        return std::string(plain);
    if (loaded(kFallbackLook)) return std::string(kFallbackLook);
    return std::nullopt;
}

bool FailedLooks::may_try(std::string_view key, float now) const {
    const auto it = retry_at_.find(key);
    // Written as !(now < at), so a retry time of infinity never allows another try.
    return it == retry_at_.end() || !(now < it->second);
}

void FailedLooks::failed_for_zone(std::string_view key) {
    constexpr float kNever = std::numeric_limits<float>::infinity();
    // A failure for the zone replaces any timed retry for the key.
    if (auto it = retry_at_.find(key); it != retry_at_.end())
        it->second = kNever;
    else
        retry_at_.emplace(std::string(key), kNever);
}

void FailedLooks::failed(std::string_view key, float now) {
    // A later failure overwrites the earlier time, so the 5 second wait restarts from this
    // failure.
    const float at = now + kRetrySeconds;
    if (auto it = retry_at_.find(key); it != retry_at_.end())
        it->second = at;
    else
        retry_at_.emplace(std::string(key), at);
}

}  // namespace ov::actor_looks
