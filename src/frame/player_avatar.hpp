// The player's own avatar: the skinned model chosen by race and gender and dressed with the
// player's face, robe and equipment tints; its world renderer and the renderer of the 512 x 640
// character preview ("char:preview"); and per hand the item model with its world and preview
// renderers and its grip. Here also the player's part of the actor stage (the pose of the body
// and of the held items in each frame) and the pose of the preview before its pass.
//
// Loading and rebuilding happen when the appearance or the equipment changes; a model that is
// missing or does not load keeps the current avatar (or leaves the hand empty). Nothing here is
// loaded twice for an unchanged item number.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "frame/actor_stage.hpp"
#include "render/skinned.hpp"
#include "render/skinned_renderer.hpp"

namespace ov::player_avatar {

using Mat4 = render::Mat4;

/// Side of the character preview target.
inline constexpr std::uint32_t kPreviewWidth = 512;
inline constexpr std::uint32_t kPreviewHeight = 640;
/// Hand indices.
inline constexpr std::size_t kRightHand = 0;
inline constexpr std::size_t kLeftHand = 1;
inline constexpr std::string_view kHandMounts[2] = {"r_point", "l_point"};

/// The box metrics of a model: drawn 6 units tall.
struct Metrics {
    float scale = 1.0f;  ///< 6 / max(height, 0.001)
    std::array<float, 3> centre{};
    float min_y = 0.0f;
    float height = 6.0f;  ///< scale x the model's height

    static Metrics of(const skinned::SkinnedModel& model);
    bool operator==(const Metrics&) const = default;
};

/// The player model's clip names; a model that did not load keeps these.
struct Clips {
    std::string idle = "p01";
    std::string move = "l01";
    std::string swim = "p06";
    std::string attack = "c05";
    std::string action = "c05";  ///< the current one-shot action clip, the attack clip at first
    std::string death = "d05";
    bool operator==(const Clips&) const = default;
};

/// Race, gender and face of the player.
struct Identity {
    std::uint32_t race = 0;
    std::uint8_t gender = 0;
    std::uint8_t face = 0;
};

/// What the avatar is built with.
struct Build {
    const gpu::Context& gpu;
    const shadow::Sun& sun;          ///< the world's
    const shadow::Sun& preview_sun;  ///< the preview's, shadows off
    bool zvf_source_shaders = false;
    std::filesystem::path chars_dir;
    std::optional<std::filesystem::path> zone_chars;
    std::filesystem::path weapons_dir;
    const gltf::AssetFolders& folders;  ///< where the models' buffers and textures must lie
};

struct Hand {
    std::uint32_t item = 0;  ///< item model number shown; 0 empty
    std::optional<skinned::SkinnedModel> model;
    std::optional<render::SkinnedRenderer> renderer;  ///< world
    std::optional<render::SkinnedRenderer> preview;
    Mat4 grip = render::kIdentityMat4;
};

/// What the player's pose reads of the frame.
struct PoseInputs {
    Mat4 model_matrix = render::kIdentityMat4;  ///< placed by the renderer-state stage
    std::string_view clip;                      ///< the player's current clip
    float elapsed = 0.0f;                       ///< seconds since that clip started
    std::optional<std::uint8_t> own_pose;       ///< the own actor's pose byte, when in the table
    bool dead = false;
    std::optional<render::ActorColors> colors;  ///< the player's lighting colours this frame
    actor_stage::View view;
};

/// What the preview pass poses.
struct PreviewInputs {
    float heading = 0.0f;
    std::string_view clip;
    float seconds = 0.0f;    ///< since start
    bool held_items = true;  ///< false on the creation screen
};

class PlayerAvatar {
public:
    std::optional<skinned::SkinnedModel> model;
    std::optional<render::SkinnedRenderer> renderer;
    std::optional<render::SkinnedRenderer> preview;
    Metrics metrics;
    Clips clips;
    std::string pose_clip = "p01";  ///< the clip whose first frame poses a freshly built renderer
    std::array<std::uint32_t, 9> equipment{};
    std::array<std::uint32_t, 9> tints{};
    std::array<Hand, 2> hands;
    /// Model files of this zone that were missing or failed to load: an illusion or an equipment
    /// change naming one again neither reloads nor logs it until the zone changes.
    std::set<std::string, std::less<>> unusable_models;

    /// The start-up avatar from `file`: on success its metrics and clips, the world renderer in
    /// the first frame of "p01" seen through `camera`, and the preview renderer ("character
    /// loaded ({:.2} units tall)"); on failure the warning "character load failed: {}" and no
    /// avatar.
    void load_startup(const Build& b, const std::string& file, const glm::mat4& camera);
    /// Replaces the avatar with the model of this race and gender, dressed; keeps the current
    /// one when the race has no model or its file is missing or broken (with a warning).
    void set_player_model(const Build& b, const Identity& who);
    /// Re-applies appearance (when `who` is known) and equipment: both renderers rebuilt from the
    /// model, then both hands set from slots 7 and 8.
    void refresh_equipment(const Build& b, const std::optional<Identity>& who);
    /// Shows item model `number` (0: empty) in a hand; an unchanged number loads nothing.
    void set_weapon(const Build& b, std::size_t hand, std::uint32_t number);

    /// The player's part of the actor stage: body, then right and left held items.
    void pose(WGPUQueueImpl* queue, const PoseInputs& in);
    /// Poses the preview and its held items; the renderers to draw in the preview pass, in order.
    std::vector<const render::SkinnedRenderer*> pose_preview(WGPUQueueImpl* queue, const PreviewInputs& in);

    /// The world pass's share: the body, then the held items of the model's mounts unless dead.
    std::vector<const render::SkinnedRenderer*> drawn(bool dead) const;
    void set_time(float seconds);

private:
    void build_renderers(const Build& b, const glm::mat4& camera = glm::mat4(1.0f));
    void adopt(skinned::SkinnedModel loaded);
    skinned::PoseScratch scratch_;
    std::vector<Mat4> palette_;
};

/// The clip time of the player's pose: held for a posture clip that is the current clip, and
/// when dead.
float pose_time(const skinned::SkinnedModel& model, std::string_view clip, float elapsed,
                std::optional<std::uint8_t> own_pose, bool dead);

/// The renderer of the character preview: `model` in `clip` at time 0, centred and scaled by
/// the preview matrix at heading 0, seen through the preview camera.
Result<render::SkinnedRenderer> build_char_preview(const gpu::Context& gpu, const skinned::SkinnedModel& model,
                                                   const std::array<float, 3>& centre, float scale,
                                                   std::string_view clip,
                                                   const std::optional<std::array<std::uint32_t, 9>>& worn,
                                                   const shadow::Sun& preview_sun, bool zvf_source_shaders);

/// The preview heading after a frame: turning by 0.6 rad/s of `dt` wrapped into 0..2 pi when
/// the roster rotates it, kept when not; elsewhere (0.6 x seconds) mod 2 pi.
float preview_heading(float heading, bool roster, bool rotating, float dt, float seconds);

/// The height of the player's model origin above the server position: the own actor's race
/// and size (its race's when unusable), else the profile race (1 without) at the model height.
float player_origin_offset(const entity::Entity* own, std::optional<std::uint32_t> profile_race, float model_height);

/// The model's clip for an action code, else `fallback`.
std::string vantrel_action_clip(const skinned::SkinnedModel& model, std::uint8_t action, std::string_view fallback);

}  // namespace ov::player_avatar
