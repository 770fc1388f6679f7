// Which clip every other actor shows, where it stands, and which renderer draws it. Actors that
// look alike and do the same thing share one renderer and so one pose: every idle actor of one
// look and equipment shows the same frame of the idle clip, every dead one the last frame of the
// death clip, and actors playing the same server action (or swimming, or sitting) are drawn
// together from the earliest start among them. The groups are rebuilt from nothing every frame;
// this module decides them on the CPU, and the actor stage (frame/actor_stage.hpp) uploads them.
//
// Also here: the timing of server actions (how long a clip stays drawn at a speed, when the
// record of an action expires), the clip time of the player's own pose, and the choice of which
// appearance sets, action renderers and held-item models a frame newly needs within their caps.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/entity_events.hpp"

namespace ov::entity {
struct World;
}
namespace ov::zone {
class ZoneMesh;
}
namespace ov::skinned {
class SkinnedModel;
struct PoseScratch;
}  // namespace ov::skinned
namespace ov::actor_looks {
struct Look;
}

namespace ov::actor_groups {

using Mat4 = std::array<float, 16>;  ///< column-major
/// The equipment materials that select armour textures: slots 0..6, then two zeros (the held
/// items of slots 7 and 8 are models of their own).
using Worn = std::array<std::uint32_t, 9>;

/// A list holds at most this many actors, the renderer's instance limit.
inline constexpr std::size_t kMaxGroupSize = 256;
/// Cache limits of the renderers built on demand.
inline constexpr std::size_t kMaxAppearanceSets = 96;
inline constexpr std::size_t kMaxActionRenderers = 192;
inline constexpr std::size_t kMaxHeldItemModels = 64;

/// Posture poses drawn with an action clip's last frame: 105, 110 (sitting), 111 (crouching).
std::optional<std::uint8_t> posture_action_code(std::uint8_t pose);

Worn worn_materials(const std::array<std::uint32_t, 9>& equipment);
constexpr bool wears_nothing(const Worn& w) {
    for (auto m : w)
        if (m) return false;
    return true;
}

struct DefaultKey {
    std::string look;
    Worn worn{};
    auto operator<=>(const DefaultKey&) const = default;
};

struct ActionKey {
    std::string look;
    Worn worn{};
    std::uint8_t action = 0;
    std::uint8_t speed = 0;
    auto operator<=>(const ActionKey&) const = default;
};

struct Instance {
    std::uint16_t spawn_id = 0;
    Mat4 model{};
    bool operator==(const Instance&) const = default;
};
using Instances = std::vector<Instance>;

struct DefaultGroup {
    Instances idle, moving, down;
};

struct ActionGroup {
    Instances members;
    float start = 0.0f;  ///< the earliest start among the members, clock seconds
};

struct FrameGroups {
    std::map<DefaultKey, DefaultGroup> defaults;
    std::map<ActionKey, ActionGroup> actions;
    std::map<std::uint32_t, Instances> held;  ///< by item model number: bearer x mount node

    void clear();
};

// ---- Action timing ---------------------------------------------------------------------------

/// Clip speed of a server action: speed / 10, or 1 at speed 0.
float action_rate(std::uint8_t speed);
/// Seconds an action record lives: 2.5 at speed 0, else 2.5 / max(speed / 10, 0.1).
float action_lifetime(std::uint8_t speed);
/// Removes the records older than their lifetime at clock seconds `now`.
void expire_actions(entity::AnimationRecords& actions, float now);
/// Whether an action started at `start` still draws its clip of `duration` seconds at `now`.
bool action_showing(float now, float start, float duration, std::uint8_t speed);
/// Time into a clip of `duration` that an action group shows: (now - start) x rate within
/// 0..duration; 0 without a duration.
float action_time(float now, float start, float duration, std::uint8_t speed);
/// Time into a looping clip: now mod duration; 0 without a duration.
float loop_time(float now, float duration);

/// Time into the player's clip: held clips (a posture or death) stop on their last frame,
/// others loop; 0 without a duration.
float player_clip_time(float duration, float elapsed, bool held);

// ---- Grouping --------------------------------------------------------------------------------

/// What the grouping reads of the frame.
struct Inputs {
    const entity::World& world;
    std::uint16_t own_spawn_id = 0;
    const entity::AnimationRecords& actions;
    const std::unordered_set<std::uint16_t>& moving;
    const std::unordered_map<std::uint16_t, std::array<float, 3>>& positions;  ///< smoothed, stored order
    const std::unordered_map<std::uint16_t, float>& headings;                  ///< smoothed, radians
    const zone::ZoneMesh* terrain = nullptr;                                   ///< for swimming
    float now = 0.0f;
    /// The loaded look of a key, or null.
    std::function<const actor_looks::Look*(std::string_view)> look;
};

/// The model matrix of an actor placed at its smoothed (else stored) position and heading, at
/// its size (else its race's).
Mat4 placement(const Inputs& in, const entity::Entity& e);

/// Sorts every actor but the player into this frame's groups (`out` is cleared first).
void build_groups(const Inputs& in, FrameGroups& out, skinned::PoseScratch& scratch);

/// The world matrix of a mount node of `model` in a pose, reusing `scratch`; none without a
/// mount of exactly that name.
std::optional<Mat4> mount_world(const skinned::SkinnedModel& model, std::string_view mount, std::string_view clip,
                                float time, skinned::PoseScratch& scratch);

/// a x b, column-major.
Mat4 multiply(const Mat4& a, const Mat4& b);

// ---- What a frame newly builds ---------------------------------------------------------------

/// The default groups with equipment that have no appearance set yet, while the stored sets
/// plus the new ones stay below 96.
std::vector<DefaultKey> new_appearance_sets(const FrameGroups& groups, std::size_t stored,
                                            const std::function<bool(const DefaultKey&)>& has);
/// The action groups without a renderer yet, while the stored ones plus the new stay below 192.
std::vector<ActionKey> new_action_renderers(const FrameGroups& groups, std::size_t stored,
                                            const std::function<bool(const ActionKey&)>& has);
/// The held items without an entry yet, while the stored entries plus the new stay below 64.
std::vector<std::uint32_t> new_held_items(const FrameGroups& groups, std::size_t stored,
                                          const std::function<bool(std::uint32_t)>& has);

}  // namespace ov::actor_groups
