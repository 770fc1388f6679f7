/*
 * Keeps the zone's actor table. Spawn payloads decode into Entity values that World stores by
 * spawn id, replacing any entry with the same id. Later events (position, hit points, pose, fly
 * mode, light, state flags, death) find the actor and change its fields in place, and do nothing
 * when the id is absent. The dead flag is shared state: mark_dead sets it, and movement, a nonzero
 * hit point value or a living pose clear it again unless the actor is a corpse.
 */
#include "game/entity.hpp"

#include <algorithm>
#include <cmath>

#include "game/entity_records.hpp"

namespace ov::entity {

// Sums the absolute velocity components, so dx 0.01, dy -0.01, dz 0.01 gives 0.03, which counts as
// still because the test is inclusive.
bool Entity::still() const { return std::abs(dx) + std::abs(dy) + std::abs(dz) <= kStillVelocity; }

bool Entity::uses_ground_support() const {
    // Races 1 through 12 and 71 count as player-like here; appearance_key uses a different set of
    // races.
    const bool player_like = (race >= 1 && race <= 12) || race == 71;
    // Every condition must hold: a non-corpse NPC that is not dead or lying, with fly mode 0 or 3,
    // no movement animation and velocity at or below the threshold.
    return npc && !corpse && !dead && pose != kPoseLying && (fly_mode == 0 || fly_mode == 3) && player_like &&
           animation == 0 && still();
}

Entity* World::find(std::uint16_t spawn_id) {
    // The returned pointer stays valid until that entry is erased or the table is replaced,
    // because unordered_map keeps element addresses across rehashing.
    auto it = actors.find(spawn_id);
    return it == actors.end() ? nullptr : &it->second;
}
const Entity* World::find(std::uint16_t spawn_id) const {
    auto it = actors.find(spawn_id);
    return it == actors.end() ? nullptr : &it->second;
}

std::size_t World::ingest_spawns(std::span<const std::uint8_t> payload) {
    std::vector<Entity> decoded = parse_bulk(payload, kSpawnRecordSize);
    // Records move in parse order, so a payload holding the same id twice keeps the later record.
    for (Entity& e : decoded) actors.insert_or_assign(e.spawn_id, std::move(e));
    // The vector keeps its length after its elements are moved out, so this counts records
    // decoded, not new ids.
    return decoded.size();
}

std::optional<std::uint16_t> World::ingest_new_spawn(std::span<const std::uint8_t> payload) {
    std::optional<Entity> e = parse_spawn(payload, 0);
    if (!e) return std::nullopt;
    // The id is copied before the entity is moved into the table.
    const std::uint16_t id = e->spawn_id;
    actors.insert_or_assign(id, std::move(*e));
    return id;
}

bool World::ingest_pos(std::span<const std::uint8_t> payload) {
    const std::optional<ServerPos> pos = parse_server_pos(payload);
    // A payload that does not decode never reaches apply_pos and gives false.
    return pos && apply_pos(*pos);
}

bool World::apply_pos(const ServerPos& p) {
    Entity* e = find(p.spawn_id);
    if (!e) return false;
    e->x = p.x;
    e->y = p.y;
    e->z = p.z;
    // Only the heading is optional; every other field is overwritten, so a short update stores the
    // zero dx or dz the decoder left.
    if (p.heading) e->heading = *p.heading;
    e->animation = p.animation;
    e->dx = p.dx;
    e->dy = p.dy;
    e->dz = p.dz;
    e->delta_heading = p.delta_heading;
    // A still actor with no animation returns before the revive step, so a dead actor that only
    // receives its resting position stays dead.
    if (e->animation == 0 && e->still()) return true;
    // The server moves it: a dead actor it moves again is alive and standing.
    if (!e->corpse) {
        e->dead = false;
        if (e->pose == kPoseLying) e->pose = kPoseStanding;
    }
    return true;
}

void World::remove_spawn(std::span<const std::uint8_t> payload) {
    if (payload.size() < 2) return;
    // Little-endian: bytes 0x34 0x12 give id 0x1234. Erasing an absent id does nothing.
    actors.erase(static_cast<std::uint16_t>(payload[0] | payload[1] << 8));
}

void World::set_hp_pct(std::uint16_t spawn_id, std::uint8_t percent) {
    Entity* e = find(spawn_id);
    if (!e) return;
    // The stored value is capped at 100, but the revive test reads the raw percent.
    e->hp_pct = std::min<std::uint8_t>(percent, 100);
    if (percent != 0 && !e->corpse) e->dead = false;
}

std::optional<std::uint8_t> World::set_hp_exact(std::uint16_t spawn_id, std::int32_t current, std::int32_t maximum) {
    Entity* e = find(spawn_id);
    if (!e) return std::nullopt;
    // A zero or negative maximum gives 0 before any division and leaves the dead flag as it was.
    if (maximum <= 0) {
        e->hp_pct = 0;
        return 0;
    }
    // A negative current counts as 0, and 64 bits keep have × 100 from overflowing. For example,
    // current 150 with maximum 300 gives 15000 ÷ 300 = 50, and current 500 with maximum 300 gives
    // 166, capped to 100.
    const std::uint64_t have = current < 0 ? 0 : static_cast<std::uint64_t>(current);
    const auto pct =
        static_cast<std::uint8_t>(std::min<std::uint64_t>(have * 100 / static_cast<std::uint64_t>(maximum), 100));
    e->hp_pct = pct;
    if (current > 0 && !e->corpse) e->dead = false;
    return pct;
}

void World::set_pose(std::uint16_t spawn_id, std::uint8_t pose) {
    Entity* e = find(spawn_id);
    if (!e) return;
    e->pose = pose;
    // The pose is stored in every case, but only a living pose revives; lying does not set dead.
    if (!e->corpse && is_living_pose(pose)) e->dead = false;
}

void World::set_fly_mode(std::uint16_t spawn_id, std::uint32_t value) {
    if (Entity* e = find(spawn_id)) e->fly_mode = static_cast<std::uint8_t>(std::min<std::uint32_t>(value, 255));
}

void World::set_light(std::uint16_t spawn_id, std::uint32_t value) {
    Entity* e = find(spawn_id);
    if (e && value <= 255) e->light = static_cast<std::uint8_t>(value);
}

void World::update_player_state(std::uint16_t spawn_id, std::uint32_t mask, bool set) {
    Entity* e = find(spawn_id);
    if (!e) return;
    e->state_flags = set ? (e->state_flags | mask) : (e->state_flags & ~mask);
}

void World::mark_dead(std::uint16_t spawn_id) {
    Entity* e = find(spawn_id);
    if (!e) return;
    // Corpse, position and heading are left untouched. With animation and velocity cleared, a
    // repeated resting position update does not revive the actor through apply_pos.
    e->dead = true;
    e->hp_pct = 0;
    e->pose = kPoseLying;
    e->animation = 0;
    e->dx = e->dy = e->dz = 0;
}

void World::add_test(std::uint16_t spawn_id, std::string name, bool npc, std::uint32_t race, float x, float y, float z,
                     std::uint8_t gender) {
    Entity e;
    e.name = std::move(name);
    e.spawn_id = spawn_id;
    e.npc = npc;
    e.race = race;
    e.x = x;
    e.y = y;
    e.z = z;
    e.gender = gender;
    // Fixed defaults for a test actor: every field not set here keeps its Entity default.
    e.size = 6.0f;
    e.run_speed = 0.7f;
    e.walk_speed = 0.3f;
    e.level = 1;
    e.class_id = 1;
    e.hp_pct = 100;
    e.pose = kPoseStanding;
    actors.insert_or_assign(spawn_id, std::move(e));
}

}  // namespace ov::entity
