// The looks of the other actors, on the CPU side: which appearance keys the actors of the zone
// need, the loading and dressing of one key's model, the clips and metrics kept with it, which
// loaded look an actor is drawn with, and the memory of looks that failed to load. The renderers
// built from a look live with the actor stage (frame/actor_stage.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "render/skinned.hpp"

namespace ov::entity {
struct Entity;
struct World;
}  // namespace ov::entity

namespace ov::actor_looks {

/// The look every actor falls back to when its own is not loaded.
inline constexpr std::string_view kFallbackLook = "hum";
/// Looks kept per zone. Every distinct appearance key (face, skin, head, robe, nine tints) is a
/// look, so a hostile or careless server could otherwise make the client load and keep a model
/// and three renderers for every actor; past the cap an actor falls back (see `resolve`).
inline constexpr std::size_t kMaxLooks = 256;
/// A look that failed to load is not tried again for this long: a missing model file would
/// otherwise be searched for and logged in every frame.
inline constexpr float kRetrySeconds = 5.0f;

/// One loaded look: the dressed model, its chosen clips and its box metrics.
struct Look {
    skinned::SkinnedModel model;
    std::string idle_clip, move_clip, attack_clip, death_clip;
    float scale = 1.0f;               ///< draws the model 6 units tall
    std::array<float, 3> centre{};    ///< of the bind-pose box
    float min_y = 0.0f;               ///< lowest point of the box
    std::array<float, 3> dead_min{};  ///< the box of the last frame of the death clip, where
    std::array<float, 3> dead_max{};  ///< an actor that lies down is drawn
    float death_duration = 0.0f;
};

/// Whether an actor is drawn lying down, in the last frame of its look's death clip: a corpse,
/// the dead and the lying posture.
bool drawn_lying(const entity::Entity& e);

/// The clips and metrics of a loaded model.
Look make_look(skinned::SkinnedModel model);

/// Where the model files are, and the folders their buffers and textures must lie in.
struct ModelDirs {
    std::filesystem::path chars;                      ///< CHARS_DIR, else the assets' "chars"
    std::optional<std::filesystem::path> zone_chars;  ///< the current zone's "chars" folder
    const gltf::AssetFolders& folders;
};

/// Loads the model of an appearance key (its outfit file with the key's head variant and robe,
/// clips grafted from a donor when it has none) and dresses it with the key's body skin, face,
/// robe and tints, in that order. The error is the loader's text.
Result<Look> load_look(std::string_view key, const ModelDirs& dirs, std::filesystem::path* path_out = nullptr);

/// Whether a look may be loaded with `loaded` looks kept: the fallback always, others below the
/// cap.
constexpr bool may_load(std::string_view key, std::size_t loaded) { return key == kFallbackLook || loaded < kMaxLooks; }

/// The keys the zone's actors need that `loaded` does not hold: "hum" first when it is not
/// loaded, then every other actor's key with a model code (the player's own actor excepted),
/// each once, in ascending order.
std::vector<std::string> looks_needed(const entity::World& world, std::uint16_t own_spawn_id,
                                      const std::function<bool(std::string_view)>& loaded);

/// The key an actor is drawn with: its own when loaded, else the same key without its tint
/// block when that is loaded, else "hum" when loaded, else none (the actor is not drawn).
std::optional<std::string> resolve(std::string_view key, const std::function<bool(std::string_view)>& loaded);

/// The key without its "$" tint block.
std::string_view untinted(std::string_view key);

/// Looks that failed to load in this zone and when each may be tried again (never, for a look
/// whose renderers failed). Zone loads forget them all.
class FailedLooks {
public:
    /// Whether `key` may be loaded at clock seconds `now`.
    bool may_try(std::string_view key, float now) const;
    /// Records a failure at `now`.
    void failed(std::string_view key, float now);
    /// Records a failure that another try in this zone would repeat (the model loaded but its
    /// renderers could not be built): not tried again until the zone changes.
    void failed_for_zone(std::string_view key);
    void clear() { retry_at_.clear(); }
    std::size_t size() const { return retry_at_.size(); }

private:
    std::map<std::string, float, std::less<>> retry_at_;
};

}  // namespace ov::actor_looks
