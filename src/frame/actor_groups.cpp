/*
 * Sorts every actor other than the player into per-frame draw groups and works out the clip
 * timings those groups are drawn with. build_groups places each actor with placement(), picks its
 * group with choose() in a fixed priority (down, server action, swimming, moving, posture, idle),
 * and then attaches held items posed on the bearer's clip. Default groups are keyed by look and
 * worn materials, action groups also by action code and speed, and held items by material. The
 * new_* functions then list the group keys that still lack a renderer, in ascending key order,
 * within each cache cap.
 */
#include "frame/actor_groups.hpp"

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <glm/mat4x4.hpp>

#include "frame/actor_looks.hpp"
#include "game/appearance_origin.hpp"
#include "game/entity.hpp"
#include "render/appearance.hpp"
#include "render/skinned.hpp"
#include "world/zone_mesh.hpp"

namespace ov::actor_groups {

namespace {

constexpr float kTwoPi = 6.28318530718f;
// Base lifetime, in seconds, of a server action record at rate 1; a faster rate shortens it.
constexpr float kActionLifetime = 2.5f;
// The lowest rate used when dividing, so a small speed cannot stretch a lifetime or showing time
// without bound.
constexpr float kMinRate = 0.1f;

// Once a list holds kMaxGroupSize instances, further actors are dropped from that list and are not
// drawn in it this frame.
void append(Instances& list, std::uint16_t id, const Mat4& m) {
    if (list.size() < kMaxGroupSize) list.push_back({id, m});
}

/// Where an actor went this frame, and the clip its held items follow.
struct Placed {
    // Kind tells build_groups which clip to pose held items on: Action uses clip, start and rate;
    // Moving and Idle use the look's move or idle clip; Down gets no held items.
    enum class Kind { Idle, Moving, Down, Action } kind = Kind::Idle;
    std::string_view clip;  ///< for an action group
    float start = 0.0f;     ///< this actor's own start
    float rate = 1.0f;
};

// Files one actor into exactly one list of `out` and reports its placement. A returned clip views
// `clip_store`, so it stays valid only until the next call overwrites that string.
Placed choose(const Inputs& in, const entity::Entity& e, const actor_looks::Look& look, const std::string& key,
              const Worn& worn, const Mat4& m, std::string& clip_store, FrameGroups& out) {
    const bool down = actor_looks::drawn_lying(e);
    const bool moving = in.moving.contains(e.spawn_id);
    DefaultKey dkey{key, worn};
    // operator[] creates an empty group with start 0, which is why an empty member list, not the
    // stored start, decides whether this actor's start is taken as is.
    auto join_action = [&](std::uint8_t code, std::uint8_t speed, float start) {
        ActionGroup& g = out.actions[ActionKey{key, worn, code, speed}];
        // A new group takes this actor's start; an earlier start pulls the group back.
        if (g.members.empty() || start < g.start) g.start = start;
        append(g.members, e.spawn_id, m);
    };

    // 1. Down.
    if (down) {
        // Being down outranks everything, including a server action that is still playing.
        append(out.defaults[dkey].down, e.spawn_id, m);
        return {Placed::Kind::Down};
    }
    // 2. A server action whose clip is still playing.
    if (const auto it = in.actions.find(e.spawn_id); it != in.actions.end()) {
        const entity::AnimationRecord& a = it->second;
        // An action without its own clip in this model plays the look's attack clip.
        // ActorStage::build_new resolves the clip the same way, so the group and its renderer
        // agree.
        clip_store = look.model.action_clip(a.action).value_or(look.attack_clip);
        const float d = look.model.animation_duration(clip_store);
        // A record whose clip has finished showing, or that has no clip length, falls through to
        // the lower cases even before expire_actions removes it.
        if (d > 0.0f && action_showing(in.now, a.start, d, a.speed)) {
            join_action(a.action, a.speed, a.start);
            return {Placed::Kind::Action, clip_store, a.start, action_rate(a.speed)};
        }
    }
    // 3. Swimming, for the player races.
    if (appearance::is_player_race(e.race) && in.terrain) {
        const float size = appearance::usable_size(e.race, e.size);
        const auto it = in.positions.find(e.spawn_id);
        // The smoothed position is preferred; the stored one is used when no smoothed entry
        // exists.
        const std::array<float, 3> p = it != in.positions.end() ? it->second : std::array<float, 3>{e.x, e.y, e.z};
        // The stored z is taken back down by the race's server origin offset before it is compared
        // with the water.
        const float origin = p[2] - appearance::server_origin_offset(e.race, size).offset;
        // The terrain lookup takes the position's components in swapped order; only its second
        // result, the water, is used here.
        const auto water = in.terrain->floor_and_water(p[1], p[0], origin).second;
        if (const auto code = appearance::water_action(e.race, false, moving, origin, size, water)) {
            const auto swim = look.model.action_clip(*code);
            const float d = swim ? look.model.animation_duration(*swim) : 0.0f;
            if (d > 0.0f) {
                // Every swimmer loops in step with the others.
                const float start = in.now - std::fmod(in.now, d);
                join_action(*code, 0, start);
                clip_store = *swim;
                return {Placed::Kind::Action, clip_store, start, 1.0f};
            }
            // With a swim code but no swim clip, the actor stays in its default list and never
            // reaches the posture case.
            append(moving ? out.defaults[dkey].moving : out.defaults[dkey].idle, e.spawn_id, m);
            return {moving ? Placed::Kind::Moving : Placed::Kind::Idle};
        }
    }
    // 4. Moving.
    if (moving) {
        append(out.defaults[dkey].moving, e.spawn_id, m);
        return {Placed::Kind::Moving};
    }
    // 5. A posture with a clip of its own: its last frame.
    if (const auto code = posture_action_code(e.pose)) {
        if (auto clip = look.model.action_clip(*code)) {
            const float d = look.model.animation_duration(*clip);
            // Starting the group one clip length ago makes action_time clamp to the duration, so
            // the posture shows its last frame.
            join_action(*code, 0, in.now - d);
            clip_store = std::move(*clip);
            return {Placed::Kind::Action, clip_store, in.now - d, 1.0f};
        }
    }
    // 6. Idle.
    append(out.defaults[dkey].idle, e.spawn_id, m);
    return {Placed::Kind::Idle};
}

}  // namespace

// Only three poses have a clip; every other pose returns none and the actor is drawn idle.
std::optional<std::uint8_t> posture_action_code(std::uint8_t pose) {
    switch (pose) {
        case 105:
            return 36;
        case 110:
            return 33;
        case 111:
            return 24;
        default:
            return std::nullopt;
    }
}

Worn worn_materials(const std::array<std::uint32_t, 9>& equipment) {
    Worn w{};
    // Only slots 0 to 6 are copied; slots 7 and 8 keep the zero of Worn's value initialisation.
    std::copy_n(equipment.begin(), 7, w.begin());
    return w;
}

void FrameGroups::clear() {
    defaults.clear();
    actions.clear();
    held.clear();
}

// Example: speed 15 gives rate 1.5 and speed 5 gives 0.5, while speed 0 means normal speed.
float action_rate(std::uint8_t speed) { return speed == 0 ? 1.0f : static_cast<float>(speed) / 10.0f; }

float action_lifetime(std::uint8_t speed) {
    // Example: speed 20 gives a rate of 2 and a lifetime of 1.25 seconds; speed 1 hits the 0.1
    // floor, giving 25 seconds.
    return speed == 0 ? kActionLifetime : kActionLifetime / std::max(static_cast<float>(speed) / 10.0f, kMinRate);
}

void expire_actions(entity::AnimationRecords& actions, float now) {
    // A record is dropped once its age strictly exceeds its lifetime; a record exactly at its
    // lifetime is kept.
    std::erase_if(actions,
                  [now](const auto& entry) { return now - entry.second.start > action_lifetime(entry.second.speed); });
}

bool action_showing(float now, float start, float duration, std::uint8_t speed) {
    // The clip is shown for its length divided by the rate: a 2 second clip at speed 5 (rate 0.5)
    // shows for 4 seconds after its start.
    return duration > 0.0f && now - start <= duration / std::max(action_rate(speed), kMinRate);
}

float action_time(float now, float start, float duration, std::uint8_t speed) {
    if (!(duration > 0.0f)) return 0.0f;
    // The clamp keeps a time before the start at 0 and one past the end on the last frame.
    return std::clamp((now - start) * action_rate(speed), 0.0f, duration);
}

float loop_time(float now, float duration) { return duration > 0.0f ? std::fmod(now, duration) : 0.0f; }

float player_clip_time(float duration, float elapsed, bool held) {
    // A held clip stops on its last frame; with a duration of 0 and a positive elapsed time the
    // result is 0.
    if (held) return std::min(elapsed, duration);
    return duration > 0.0f ? std::fmod(elapsed, duration) : 0.0f;
}

Mat4 multiply(const Mat4& a, const Mat4& b) {
    // make_mat4 reads 16 floats in column order, which matches Mat4's layout, so no transposition
    // is needed.
    const glm::mat4 m = glm::make_mat4(a.data()) * glm::make_mat4(b.data());
    Mat4 out;
    std::copy_n(glm::value_ptr(m), 16, out.begin());
    return out;
}

std::optional<Mat4> mount_world(const skinned::SkinnedModel& model, std::string_view mount, std::string_view clip,
                                float time, skinned::PoseScratch& scratch) {
    const auto it = model.mounts.find(mount);
    if (it == model.mounts.end()) return std::nullopt;
    model.pose(clip, time, scratch);
    // The pose is computed into scratch first; a mount index outside the posed joints returns none
    // rather than reading past the end.
    if (it->second >= scratch.world.size()) return std::nullopt;
    return scratch.world[it->second];
}

Mat4 placement(const Inputs& in, const entity::Entity& e) {
    const auto pos = in.positions.find(e.spawn_id);
    const std::array<float, 3> p = pos != in.positions.end() ? pos->second : std::array<float, 3>{e.x, e.y, e.z};
    const auto head = in.headings.find(e.spawn_id);
    // The stored heading counts 512ths of a turn: for example, 128 gives a quarter turn (pi/2).
    // Smoothed headings are already radians.
    const float angle = head != in.headings.end() ? head->second : e.heading * (1.0f / 512.0f) * kTwoPi;
    // The position is reordered from stored order into the order the transform takes, and the size
    // falls back to the race's when the actor has none.
    return appearance::source_actor_transform({p[1], p[2], p[0]}, angle, appearance::usable_size(e.race, e.size));
}

void build_groups(const Inputs& in, FrameGroups& out, skinned::PoseScratch& scratch) {
    out.clear();
    // One string reused for every actor's clip; each Placed refers to it only until the next
    // choose call.
    std::string clip_store;
    for (const auto& [id, e] : in.world.actors) {
        // The player's own actor is drawn elsewhere and never joins a group.
        if (id == in.own_spawn_id) continue;
        const std::string own_key = e.appearance_key();
        // An actor whose key, untinted key and the fallback are all unloaded is skipped and not
        // drawn this frame.
        const auto key = actor_looks::resolve(own_key, [&](std::string_view k) { return in.look(k) != nullptr; });
        if (!key) continue;
        const actor_looks::Look& look = *in.look(*key);
        const Worn worn = worn_materials(e.equipment);
        const Mat4 m = placement(in, e);
        const Placed placed = choose(in, e, look, *key, worn, m, clip_store, out);
        // Down actors carry no held items.
        if (placed.kind == Placed::Kind::Down) continue;

        // Held items follow the bearer's clip.
        for (const auto& item : appearance::held_items(e.equipment)) {
            if (item.material == 0) continue;
            std::string_view clip;
            float t = 0.0f;
            if (placed.kind == Placed::Kind::Action) {
                clip = placed.clip;
                // An action's held-item time is not clamped at 0, but the later min caps it at the
                // clip length.
                t = (in.now - placed.start) * placed.rate;
            } else {
                clip = placed.kind == Placed::Kind::Moving ? look.move_clip : look.idle_clip;
                t = loop_time(in.now, look.model.animation_duration(clip));
            }
            const float d = look.model.animation_duration(clip);
            // Clamping to the duration keeps every held item on the bearer's pose, including the
            // last frame of a finished action.
            t = d > 0.0f ? std::min(t, d) : 0.0f;
            if (const auto j = mount_world(look.model, item.mount, clip, t, scratch))
                append(out.held[item.material], id, multiply(m, *j));
        }
    }
}

std::vector<DefaultKey> new_appearance_sets(const FrameGroups& groups, std::size_t stored,
                                            const std::function<bool(const DefaultKey&)>& has) {
    std::vector<DefaultKey> out;
    for (const auto& [key, group] : groups.defaults) {
        // Equipment-free groups are drawn by the race's own renderer set, so they never need an
        // appearance set. Keys already stored are skipped before the cap is checked, so they do
        // not count against it twice.
        if (wears_nothing(key.worn) || has(key)) continue;
        // Keys come in ascending map order, so when the cap is reached the highest-ordered new
        // keys wait for a later frame.
        if (stored + out.size() >= kMaxAppearanceSets) break;
        out.push_back(key);
    }
    return out;
}

std::vector<ActionKey> new_action_renderers(const FrameGroups& groups, std::size_t stored,
                                            const std::function<bool(const ActionKey&)>& has) {
    std::vector<ActionKey> out;
    for (const auto& [key, group] : groups.actions) {
        if (has(key)) continue;
        if (stored + out.size() >= kMaxActionRenderers) break;
        out.push_back(key);
    }
    return out;
}

std::vector<std::uint32_t> new_held_items(const FrameGroups& groups, std::size_t stored,
                                          const std::function<bool(std::uint32_t)>& has) {
    std::vector<std::uint32_t> out;
    for (const auto& [item, list] : groups.held) {
        if (has(item)) continue;
        if (stored + out.size() >= kMaxHeldItemModels) break;
        out.push_back(item);
    }
    return out;
}

}  // namespace ov::actor_groups
