// The zone's doors and ground objects as the server lists them: the door list and the ground
// objects by id, with the flag that tells the per-frame step to rebuild the ground-object scene.
// Pure data: the door and object scenes built from it belong to the zone world.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "net/event.hpp"
#include "net/records.hpp"

namespace ov::zone_objects {

/// Zone-scoped: the new-zone event empties it.
struct State {
    std::vector<net::DoorInfo> doors;                            ///< as the server sent them
    std::unordered_map<std::uint32_t, net::ObjectInfo> objects;  ///< dropped items and world containers by id
    bool objects_dirty = false;                                  ///< the ground-object scene is out of date
};

/// The door list is replaced; logs "zone doors: {}". The caller then rebuilds the door scene.
void apply(State& state, const connect::Event::Doors& e);
/// The object is stored under its id, replacing an older one.
void apply(State& state, const connect::Event::GroundSpawn& e);
/// The object is removed (a world container's pending open request is the crafting state's).
void apply(State& state, const connect::Event::GroundSpawnRemoved& e);

}  // namespace ov::zone_objects
