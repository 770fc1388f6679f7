// The other actors on screen: the caches of renderers built from their looks, and the actor
// stage of the frame that fills and uploads them.
//
// Every actor but the player is drawn through shared renderers, never one per actor: a crowd
// race per loaded look (idle, moving and down renderers), an appearance set per look worn with
// equipment materials, an action renderer per look, equipment, action and speed, and one rigid
// model per held item. Each frame, in this order (`ActorStage::run`):
//
//   1. looks needed by the zone's actors are loaded and their crowd races built (a look that
//      fails to load waits kRetrySeconds before the next try; one whose renderers fail is not
//      tried again in the zone). A missing model is logged at debug level only, since its actors
//      are drawn with the fallback look; a model file refused by the asset rules (a file outside
//      the asset folders, or past the read budget) is warned of once per file for the run;
//   2. server actions past their lifetime expire;
//   3. every actor is grouped (frame/actor_groups.hpp);
//   4. appearance sets and action renderers the groups newly need are built, within their caps;
//   5. every renderer uploads its group's pose, instances and lighting, or is cleared;
//   6. held-item models newly needed are loaded (once per run each, missing ones included; a
//      refused one is warned of);
//   7. every held-item renderer uploads its instances.
//
// Loading happens synchronously on the main thread, in the frame that first needs a model; only
// the start-up looks (`CrowdFiles`) are read at start-up on threads of their own. A zone load
// empties the first three caches (`clear_zone`); the held-item models live for the run.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "frame/actor_groups.hpp"
#include "frame/actor_looks.hpp"
#include "render/skinned.hpp"
#include "render/skinned_renderer.hpp"
#include "world/environment.hpp"

struct WGPUQueueImpl;
struct WGPURenderPassEncoderImpl;

namespace ov::gpu {
struct Context;
}
namespace ov::shadow {
class Sun;
}
namespace ov::actor_motion {
struct State;
}

namespace ov::actor_stage {

using Mat4 = render::Mat4;
/// The source lighting's colours of this frame, by spawn id.
using ActorColorMap = std::map<std::uint16_t, environment::Colors>;

/// The renderer's form of an actor's colours.
render::ActorColors actor_colors(const environment::Colors& c);

/// The rotation by a half turn about z, in single precision, that turns an item model lying
/// along x into the hand: used when its box is more than 1.5 times as long in x as in y.
inline constexpr Mat4 kHalfTurnZ{-1.0f, -8.742278e-8f, 0, 0, 8.742278e-8f, -1.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
Mat4 mount_correction(const std::array<float, 3>& bounds_min, const std::array<float, 3>& bounds_max);

/// What renderers are built with.
struct Builder {
    const gpu::Context& gpu;
    const shadow::Sun& sun;
    render::SkinTarget target;
    bool zvf_source_shaders = false;

    /// A renderer of `model` in `pose`, at the identity, seen through `camera`, dressed in `worn`.
    Result<render::SkinnedRenderer> make(const skinned::SkinnedModel& model, std::span<const Mat4> pose,
                                         const glm::mat4& camera,
                                         const std::optional<std::array<std::uint32_t, 9>>& worn) const;
};

/// The three renderers of a look: idle and moving start in the idle clip's first frame, down
/// in the death clip's last.
struct RendererSet {
    render::SkinnedRenderer idle, moving, down;
};

struct CrowdRace {
    actor_looks::Look look;
    RendererSet renderers;
};

struct CrowdAction {
    render::SkinnedRenderer renderer;
    std::string clip;  ///< the model's clip of the action, else the look's attack clip
};

struct HeldItemModel {
    render::SkinnedRenderer renderer;
    Mat4 mount = render::kIdentityMat4;
};

/// The three renderers of a look worn with `worn` (none: no armour textures).
Result<RendererSet> build_renderer_set(const Builder& b, const actor_looks::Look& look, const glm::mat4& camera,
                                       const std::optional<std::array<std::uint32_t, 9>>& worn);

/// The start-up looks "hum", "dwm", "ske", "daf" of a character-model folder being read from
/// their files, each with its donor clips, on a thread of its own, while the caller goes on
/// (the renderers are built on the caller's thread, by `load_crowd_races`). Destroying it waits
/// for the reads still running.
class CrowdFiles {
public:
    struct File {
        std::string code;
        std::filesystem::path path;
        Result<actor_looks::Look> look;
    };

    /// Starts the four reads; the models' buffers and textures must lie inside `folders`.
    static CrowdFiles read(const std::filesystem::path& chars_dir, const gltf::AssetFolders& folders);

    CrowdFiles(CrowdFiles&&) noexcept;
    CrowdFiles& operator=(CrowdFiles&&) noexcept;
    ~CrowdFiles();

    /// Waits for every read: the files in the order of the codes above (none after the first
    /// call).
    std::vector<File> take();

private:
    CrowdFiles();
    struct Reads;
    std::unique_ptr<Reads> reads_;
};

/// The start-up looks' crowd races from their files, undressed: a model that does not load is
/// left out with a warning "crowd race '{}' ({:?}): {}", each loaded one logged "crowd race '{}'
/// loaded", in the order of the codes. Never fails.
std::map<std::string, CrowdRace, std::less<>> load_crowd_races(const Builder& b, CrowdFiles files,
                                                               const glm::mat4& camera);
/// The same, reading the files of `chars_dir` first.
std::map<std::string, CrowdRace, std::less<>> load_crowd_races(const Builder& b, const std::filesystem::path& chars_dir,
                                                               const gltf::AssetFolders& folders,
                                                               const glm::mat4& camera);

/// The lighting of one group: with `defaults` (the zone environment's actor colours), each
/// instance gets its entry of `colors` or the defaults and the group is uploaded lit (a refusal
/// is logged "crowd lighting: {}" and the group uploaded with the sun's colours); without, the
/// sun's colours. Reuses `models` and `lit` as scratch.
void upload_actor_group(render::SkinnedRenderer& r, WGPUQueueImpl* queue, std::span<const Mat4> palette,
                        const actor_groups::Instances& group, const ActorColorMap& colors,
                        const std::optional<environment::Colors>& defaults, std::vector<Mat4>& models,
                        std::vector<render::ActorColors>& lit);

/// The frame's camera and fog, handed to every renderer that was uploaded.
struct View {
    glm::mat4 view_proj{1.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 fog_color{0.0f};
    float fog_start = 0.0f, fog_end = 0.0f;
    bool fog_enabled = false;

    void apply(render::SkinnedRenderer& r, WGPUQueueImpl* queue) const;
};

/// What the actor stage reads of the frame and the application.
struct FrameInputs {
    const entity::World& world;
    std::uint16_t own_spawn_id = 0;
    entity::AnimationRecords& actions;  ///< expired records are removed
    const actor_motion::State& motion;
    const zone::ZoneMesh* terrain = nullptr;
    float now = 0.0f;  ///< seconds since start
    View view;
    const ActorColorMap& colors;
    std::optional<environment::Colors> default_colors;  ///< the zone environment's, when known
    actor_looks::ModelDirs dirs;
    std::filesystem::path weapons_dir;
};

class ActorStage {
public:
    std::map<std::string, CrowdRace, std::less<>> races;
    std::map<actor_groups::DefaultKey, RendererSet> sets;
    std::map<actor_groups::ActionKey, CrowdAction> actions;
    std::map<std::uint32_t, std::optional<HeldItemModel>> held;  ///< none: no loadable model
    actor_looks::FailedLooks failed;
    actor_groups::FrameGroups groups;  ///< this frame's

    /// The whole stage for one frame (see the top of this file).
    void run(const Builder& b, FrameInputs& in);
    /// Every renderer's texture-animation clock.
    void set_time(float seconds);
    /// A zone load: the looks, sets, action renderers and failed looks are forgotten.
    void clear_zone();

    /// Casters of the sun shadow pass: every crowd race, appearance set and action renderer.
    void for_each_caster(const std::function<void(const render::SkinnedRenderer&)>& fn) const;
    /// The world pass's actor renderers in drawing order: the casters, then the held items.
    void for_each_drawn(const std::function<void(const render::SkinnedRenderer&)>& fn) const;

    /// The loaded look of a key, or null.
    const actor_looks::Look* look(std::string_view key) const;

    /// Model files whose refusal is warned of at most once each; past this many, further
    /// refusals stay at debug level (a server can name any number of looks).
    static constexpr std::size_t kMaxWarnedFiles = 64;

private:
    void load_looks(const Builder& b, const FrameInputs& in);
    void build_new(const Builder& b, const FrameInputs& in);
    void upload(const FrameInputs& in, WGPUQueueImpl* queue);
    void load_held(const Builder& b, const FrameInputs& in);
    void upload_held(const FrameInputs& in, WGPUQueueImpl* queue);
    void upload_set(RendererSet& set, const actor_looks::Look& look, const actor_groups::DefaultGroup* group,
                    const FrameInputs& in, WGPUQueueImpl* queue);
    void upload_one(render::SkinnedRenderer& r, const actor_groups::Instances* list, std::span<const Mat4> palette,
                    const FrameInputs& in, WGPUQueueImpl* queue);

    std::set<std::filesystem::path> warned_;  ///< refused model files already warned of (kept for the run)
    skinned::PoseScratch scratch_;
    std::vector<Mat4> palette_, models_;
    std::vector<render::ActorColors> lit_;
};

}  // namespace ov::actor_stage
