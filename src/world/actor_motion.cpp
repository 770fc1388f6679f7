/*
 * Runs the per-frame motion stage over the entity table's actors. The optional test motion writes
 * into the table itself. track then rebuilds the moving set from how far each actor moved since
 * the previous frame, and smooth eases the drawn positions and headings toward the table's values.
 * Every map in State is keyed by spawn id and pruned against the table at the end of its pass, so
 * an actor that leaves and reappears starts fresh. track must run before smooth within a frame
 * because target_height reads the moving set.
 */
#include "world/actor_motion.hpp"

#include <cmath>
#include <numbers>

#include "game/appearance_origin.hpp"
#include "world/zone_mesh.hpp"

namespace ov::actor_motion {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;
/// Headings of the table are in 512ths of a turn.
constexpr float kHeadingUnits = 512.0f;

// A running animation or a non-still entity counts as motion even when its position did not change
// this frame.
bool has_velocity(const entity::Entity& e) { return e.animation != 0 || !e.still(); }

// Lying actors, corpses and dead actors never join the moving set.
bool trackable(const entity::Entity& e) { return e.pose != entity::kPoseLying && !e.corpse && !e.dead; }

template <class Map>
void drop_missing(Map& map, const entity::World& world) {
    for (auto it = map.begin(); it != map.end();) {
        if (world.find(it->first))
            ++it;
        else
            it = map.erase(it);
    }
}

// Only still actors that use ground support are set onto the mesh floor; without a mesh, or while
// moving, the server's z is used as it is.
float target_height(const State& state, const entity::Entity& e, const zone::ZoneMesh* terrain) {
    if (!terrain || !e.uses_ground_support() || state.moving_actors.contains(e.spawn_id)) return e.z;
    const float size = appearance::usable_size(e.race, e.size);
    const float offset = appearance::server_origin_offset(e.race, size).offset;
    // Mesh axes: the server point (x, y, z) is the mesh point (y, z, x).
    return terrain->supported_actor_origin(e.y, e.x, e.z, offset);
}

}  // namespace

void fake_move(entity::World& world, float now, float dt) {
    for (auto& [id, e] : world.actors) {
        // The spawn id gives each actor its own phase; at 0.5 radians a second and 60 units a
        // second the circle's radius is 120. The heading is the angle wrapped to one turn and
        // scaled to 0..512.
        const float angle = static_cast<float>(id) + now * 0.5f;
        e.x += std::cos(angle) * 60.0f * dt;
        e.y += std::sin(angle) * 60.0f * dt;
        e.heading = std::fmod(angle, kTwoPi) / kTwoPi * kHeadingUnits;
    }
}

void track(State& state, const entity::World& world, float now) {
    state.moving_actors.clear();
    for (const auto& [id, e] : world.actors) {
        auto [it, added] = state.actor_motion.try_emplace(id, Seen{e.x, e.y, kNeverMoved});
        Seen& seen = it->second;
        // The last seen point of an untracked actor still follows it, so it does not count one
        // long jump as movement when it becomes trackable again.
        if (!trackable(e)) {
            seen.x = e.x;
            seen.y = e.y;
            continue;
        }
        const float mx = e.x - seen.x, my = e.y - seen.y;
        // Squared distances avoid a square root. For example, a move of 0.8 units with no
        // animation leaves the time unchanged, and the actor drops out of the set 0.4 s after its
        // last real move.
        if (mx * mx + my * my > kMovedDistance * kMovedDistance || has_velocity(e)) seen.time = now;
        seen.x = e.x;
        seen.y = e.y;
        if (now - seen.time < kMovingHoldSeconds) state.moving_actors.insert(id);
    }
    drop_missing(state.actor_motion, world);
}

void smooth(State& state, const entity::World& world, const zone::ZoneMesh* terrain, float dt) {
    // The share of the remaining gap closed this frame, 1 - exp(-dt/0.1), does not depend on the
    // frame rate: at dt = 1/60 it is about 0.154, and two half frames close as much as one whole
    // frame.
    const float k = 1.0f - std::exp(-dt / kGlideSeconds);
    for (const auto& [id, e] : world.actors) {
        const std::array<float, 3> target{e.x, e.y, target_height(state, e, terrain)};
        // A new entry starts at the target, so an actor's first frame is drawn without a glide.
        auto [pos, new_pos] = state.smoothed_positions.try_emplace(id, target);
        if (!new_pos) {
            std::array<float, 3>& p = pos->second;
            const float ddx = target[0] - p[0], ddy = target[1] - p[1], ddz = target[2] - p[2];
            if (std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz) > kSnapDistance) {
                p = target;
            } else {
                p[0] += ddx * k;
                p[1] += ddy * k;
                p[2] += ddz * k;
            }
        }

        const float heading = e.heading * kTwoPi / kHeadingUnits;
        auto [head, new_head] = state.smoothed_headings.try_emplace(id, heading);
        if (!new_head) {
            float& h = head->second;
            // The short way round: the difference brought into -π..π.
            float d = std::fmod(heading - h, kTwoPi);
            if (d < 0.0f) d += kTwoPi;
            if (d > kPi) d -= kTwoPi;
            h = std::fmod(h + d * k, kTwoPi);
            if (h < 0.0f) h += kTwoPi;
        }
    }
    // Pruning comes after the loop so the loop itself never erases from maps it may have just
    // inserted into.
    drop_missing(state.smoothed_positions, world);
    drop_missing(state.smoothed_headings, world);
}

void update(State& state, entity::World& world, const zone::ZoneMesh* terrain, float now, float dt, bool fake) {
    if (fake) fake_move(world, now, dt);
    track(state, world, now);
    smooth(state, world, terrain, dt);
}

}  // namespace ov::actor_motion
