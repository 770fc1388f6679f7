// skinned::SkinnedModel: an animated actor model (player, other actors, creatures, the
// character-select preview) read once from a glTF file into plain memory: one vertex and one
// index list with draw ranges per material, the node hierarchy with its rest pose, the single
// skin, the mount points and the named clips. Posing, clip choice, clip borrowing from a donor
// model and re-dressing of the materials (faces, skins, robes, tints) are operations on it.
// Nothing here knows the GPU: the skinned renderer uploads `vertices`, `indices` and the joint
// palettes computed here.
//
// Clip names are matched exactly; an empty clip name means "no clip" and poses the rest pose.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "common/result.hpp"
#include "render/appearance_textures.hpp"
#include "world/zone_mesh.hpp"

namespace ov::skinned {

using Vec3 = std::array<float, 3>;
using Quat = std::array<float, 4>;   ///< x, y, z, w
using Mat4 = std::array<float, 16>;  ///< column-major

/// The skinned renderer's palette holds this many joints; a model with more does not load.
inline constexpr std::size_t kMaxJoints = 256;

inline constexpr Mat4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

/// The skin vertex, uploaded unchanged into the skinned renderer's vertex buffer.
struct SkinnedVertex {
    Vec3 position{0.0f, 0.0f, 0.0f};  ///< bind pose, mesh space
    Vec3 normal{0.0f, 1.0f, 0.0f};
    std::array<float, 2> uv{0.0f, 0.0f};
    std::array<std::uint32_t, 4> joints{0, 0, 0, 0};       ///< indices into SkinnedModel::joints
    std::array<float, 4> weights{1.0f, 0.0f, 0.0f, 0.0f};  ///< sum 1
    std::array<float, 4> tangent{0.0f, 0.0f, 0.0f, 0.0f};  ///< xyz, handedness w; w 0: none yet

    bool operator==(const SkinnedVertex&) const = default;
};

static_assert(sizeof(SkinnedVertex) == 80, "skin vertices are uploaded as 80-byte records");

/// The largest vertex or index buffer of one model: the buffer size every device allows.
inline constexpr std::uint64_t kMaxModelBufferBytes = std::uint64_t{256} << 20;
inline constexpr std::size_t kMaxModelVertices = kMaxModelBufferBytes / sizeof(SkinnedVertex);
inline constexpr std::size_t kMaxModelIndices = kMaxModelBufferBytes / sizeof(std::uint32_t);
static_assert(offsetof(SkinnedVertex, uv) == 24 && offsetof(SkinnedVertex, joints) == 32 &&
              offsetof(SkinnedVertex, weights) == 48 && offsetof(SkinnedVertex, tangent) == 64);

/// A node's own transform.
struct Transform {
    Vec3 translation{0.0f, 0.0f, 0.0f};
    Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};
    Vec3 scale{1.0f, 1.0f, 1.0f};

    bool operator==(const Transform&) const = default;
};

struct Translations {
    std::vector<Vec3> values;
    bool operator==(const Translations&) const = default;
};
struct Rotations {
    std::vector<Quat> values;
    bool operator==(const Rotations&) const = default;
};
struct Scales {
    std::vector<Vec3> values;
    bool operator==(const Scales&) const = default;
};

/// One animated property of one node: one value per key (a channel may hold fewer values than
/// times; the last value then serves the later keys).
struct Channel {
    std::size_t node = 0;      ///< index in the model's node list
    std::vector<float> times;  ///< key times in seconds, as stored
    std::variant<Translations, Rotations, Scales> values;

    bool operator==(const Channel&) const = default;
};

/// One named clip.
struct Animation {
    std::vector<Channel> channels;  ///< file order; a later channel on the same property wins
    float duration = 0.0f;          ///< the largest last key time over the clip's channels

    bool operator==(const Animation&) const = default;
};

/// Storage of one pose, reused across calls so that posing many actors per frame does not
/// allocate once the buffers have grown. All lists are per node.
struct PoseScratch {
    std::vector<Transform> local;
    std::vector<Mat4> local_matrices;
    std::vector<Mat4> world;
    std::vector<std::size_t> stack;
};

class SkinnedModel {
public:
    std::vector<SkinnedVertex> vertices;
    std::vector<std::uint32_t> indices;        ///< triangle list over `vertices`
    std::vector<zone::SubMesh> submeshes;      ///< one draw range per primitive with indices
    std::vector<zone::MaterialDef> materials;  ///< entry 0: the default; i + 1: the file's material i
    std::filesystem::path base_dir;            ///< canonical directory of the model file
    std::vector<bool> drop_back_faces;         ///< per material: ZVF-shaded and not double-sided
    std::vector<std::optional<appearance::SkinTable>> material_skins;  ///< per material: ZVF skin table
    std::vector<std::size_t> joints;                                   ///< skin joints as node indices, 1..kMaxJoints
    std::vector<Mat4> inverse_bind;                                    ///< one per joint
    std::vector<Transform> rest_pose;                                  ///< per node
    std::vector<std::string> node_names;                               ///< per node, "" when unnamed
    std::vector<std::vector<std::size_t>> children;                    ///< per node, file order
    std::vector<std::size_t> roots;                                    ///< nodes without a parent, ascending
    std::map<std::string, std::size_t, std::less<>> mounts;            ///< lower-case "*_point" name -> node
    std::map<std::string, Animation, std::less<>> animations;
    Vec3 bounds_min{0.0f, 0.0f, 0.0f};  ///< bind-pose box of all vertex positions
    Vec3 bounds_max{0.0f, 0.0f, 0.0f};
    std::string name;  ///< the file stem the model was loaded from; names it in log lines

    // ---- Loading -----------------------------------------------------------------------

    /// Reads a ".gltf" or ".glb" model. Returns the model or one error text. Its buffers and
    /// textures are taken only from inside `folders` (a buffer outside fails the load naming the
    /// file); base-colour textures outside them are not used: one warning for the model on
    /// `ov_client::skinned`.
    static Result<SkinnedModel> load_gltf(const std::string& path, const gltf::AssetFolders& folders);

    /// load_gltf, then, for a model without clips whose code (the file stem up to its first
    /// "_") has a donor, the donor's clips grafted by node name. The donor file is looked for
    /// through the model's own "chars" ancestor folder first, then `chars_dir`. Logs the graft
    /// on `ov_client::skinned`.
    static Result<SkinnedModel> load_gltf_animated(const std::string& path, const std::filesystem::path& chars_dir,
                                                   const gltf::AssetFolders& folders);

    /// Copies the donor's clips onto a model without clips, channel by channel through node
    /// names, when at least four fifths of the model's joint names are donor node names (else a
    /// "rig mismatch" warning). Gives the number of clips added.
    std::size_t graft_animations_from(const SkinnedModel& donor);

    // ---- Posing ------------------------------------------------------------------------

    /// The clip's duration in seconds; 0 for an unknown clip.
    float animation_duration(std::string_view clip) const;
    /// Whether `mounts` holds exactly this name.
    bool has_mount(std::string_view name) const;

    /// Poses the clip at `time` (never wrapped) into `scratch`: local transforms, their
    /// matrices and the world matrix of every node. An unknown clip poses the rest pose.
    void pose(std::string_view clip, float time, PoseScratch& scratch) const;
    /// The joint palette (world x inverse bind per joint) of the clip at `time` into `out`
    /// (resized to the joint count), reusing `scratch`.
    void joint_matrices_into(std::string_view clip, float time, PoseScratch& scratch, std::vector<Mat4>& out) const;
    /// The joint palette as a new list.
    std::vector<Mat4> joint_matrices(std::string_view clip, float time) const;
    /// The model-space matrix of a mount node in that pose; nothing without a mount of exactly
    /// that name.
    std::optional<Mat4> joint_world(std::string_view mount, std::string_view clip, float time) const;
    /// The box of the skinned mesh in that pose, as (min, max); the bind-pose box when no
    /// posed vertex is finite.
    std::pair<Vec3, Vec3> posed_bounds(std::string_view clip, float time) const;
    /// The lowest y of the skinned mesh in that pose (`bounds_min` y when none is finite).
    float posed_min_y(std::string_view clip, float time) const { return posed_bounds(clip, time).first[1]; }
    /// Head height in the posture's clip (105, 110, 111, 115) at `time`, clamped to the clip,
    /// minus the head height of the idle pose; 0 when anything is missing.
    float posture_head_delta(std::uint8_t posture, float time) const;

    // ---- Clip choice -------------------------------------------------------------------

    /// The classic clip name of an action code when the model has that clip.
    std::optional<std::string> action_clip(std::uint8_t action) const;
    /// The smallest clip name starting with "{word}_" for the first word that has one.
    std::optional<std::string> zvf_action(std::span<const std::string_view> words) const;
    /// The clip of a posture that has one (105, 110, 111, 115).
    std::optional<std::string> appearance_clip(std::uint8_t posture) const;
    /// "p01" when present, else best_idle.
    std::string character_select_idle() const;
    std::string best_idle() const;  ///< may be empty (the rest pose)
    std::string best_move() const;
    std::string best_run() const;
    std::string best_swim() const;
    std::string best_attack() const;
    std::string best_death() const;

    // ---- Dressing (on a private copy, before the renderer is built) -------------------

    /// Swaps classic head textures for the face's variant files that exist. Gives the count of
    /// materials changed.
    std::size_t set_classic_face(std::uint8_t face);
    /// Selects the body skin: ZVF materials switch their maps, textures switch to the skin's
    /// file (ZVF skin table, else the classic name) when it exists. Gives the count changed.
    std::size_t set_classic_body_skin(std::uint8_t skin);
    /// On a model with a "clk" texture, swaps robe and feet textures for the robe's files that
    /// exist. Gives the count changed.
    std::size_t set_classic_robe(std::uint32_t robe);
    /// Multiplies the base colour of armour materials by their slot's active tint (once, on a
    /// freshly loaded model: tints compound).
    void apply_equipment_tints(const std::array<std::uint32_t, 9>& tints);
};

/// Fills the tangents (w 0) that the file did not supply from the triangles' texture axes.
void generate_tangents(std::span<SkinnedVertex> vertices, std::span<const std::uint32_t> indices);

/// A rotation channel at `time`: the shorter-arc spherical blend of the two keys around it,
/// normalised; the identity without values.
Quat sample_quat(std::span<const float> times, std::span<const Quat> rotations, float time);

/// world[node] = parent x local[node], then the same for its subtree, depth first. Iterative;
/// each node is visited at most once per node of `local`, so a malformed graph cannot loop.
void accumulate(std::size_t node, const Mat4& parent, std::span<const Mat4> local,
                const std::vector<std::vector<std::size_t>>& children, std::span<Mat4> world);

/// The classic clip name of an action code ("c01" ... "o03"), whatever the model has.
std::optional<std::string> classic_clip_name(std::uint8_t action);
/// The action code of a posture that has a clip of its own: 105 -> 36, 110 -> 33, 111 -> 24,
/// 115 -> 16.
std::optional<std::uint8_t> posture_action(std::uint8_t posture);

}  // namespace ov::skinned
