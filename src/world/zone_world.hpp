// The zone's geometry as the application holds it: the terrain of the current zone (the start-up
// zone until the first zone loads), the folder its textures come from, the door and ground-object
// scenes, and the collision copy of the movable geometry (doors and ground objects; never the
// terrain). The zone load cycle replaces them; the movement, the camera and the picking read them.
// Beside them, what the cycle finds its files by: the executable's folder and the client's own
// zone points table.
#pragma once

#include <array>
#include <filesystem>
#include <optional>

#include "world/doors.hpp"
#include "world/gltf.hpp"
#include "world/world_objects.hpp"
#include "world/zone_mesh.hpp"
#include "world/zone_points.hpp"

namespace ov::zone_world {

struct ZoneWorld {
    zone::ZoneMesh terrain;
    std::filesystem::path folder;                 ///< the terrain file's folder ("." when it has none)
    std::optional<zone::ZoneMesh> collision;      ///< doors and ground objects merged; none without any
    std::optional<doors::DoorScene> doors;        ///< the zone's doors, once the door list has placed one
    std::optional<world_objects::Scene> objects;  ///< the zone's ground objects, once one is placed
    world_objects::ModelCache object_models;      ///< their models, paths and reported issues in this zone
    /// The zone's own character models ("chars" in the terrain's folder); none before a zone load.
    std::optional<std::filesystem::path> chars_dir;
    /// The executable's folder (the zone files are under its "assets"); none when its path is
    /// unknown, and the zone load then looks in ".".
    std::optional<std::filesystem::path> executable_folder;
    /// The folders the client was given: every zone, door, ground-object and character model's
    /// buffers and textures are taken only from inside them.
    gltf::AssetFolders asset_folders;
    zone_points::Table zone_points;  ///< read once at start-up; consulted for terrains without BSP data

    const zone::ZoneMesh* collision_mesh() const { return collision ? &*collision : nullptr; }
};

/// Where a player with no spawn of its own stands in a terrain: the middle of the box on the
/// ground plane, on the floor found there searching down from height 100000, or at the box's
/// mid-height when there is no floor. Game coordinates (x, y, z up): game x is the middle of the
/// render-space z axis and game y that of the render-space x axis, so the point is the box's
/// centre whatever its shape.
std::array<float, 3> start_position(const zone::ZoneMesh& terrain);

}  // namespace ov::zone_world
