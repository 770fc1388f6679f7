/*
 * Applies door and ground-object messages. Object changes set objects_dirty so the per-frame step
 * rebuilds the scene, while a door list replacement does not set it.
 */
#include "game/zone_objects.hpp"

#include "common/log.hpp"

namespace ov::zone_objects {

void apply(State& state, const connect::Event::Doors& e) {
    log::get("ov_client").info("zone doors: {}", e.doors.size());
    state.doors = e.doors;
}

void apply(State& state, const connect::Event::GroundSpawn& e) {
    state.objects.insert_or_assign(e.object.id, e.object);
    state.objects_dirty = true;
}

void apply(State& state, const connect::Event::GroundSpawnRemoved& e) {
    // Erasing an unknown id still marks the scene dirty.
    state.objects.erase(e.object_id);
    state.objects_dirty = true;
}

}  // namespace ov::zone_objects
