// The zone's geometry as the application holds it: the terrain of the current zone (the start-up
// zone until the first zone loads), the folder its textures come from, and the collision copy
// of the movable geometry (doors and ground objects; never the terrain). The zone load cycle
// replaces them; the movement, the camera and the picking read them.
#pragma once

#include <array>
#include <filesystem>
#include <optional>

#include "world/zone_mesh.hpp"

namespace ov::zone_world {

struct ZoneWorld {
    zone::ZoneMesh terrain;
    std::filesystem::path folder;             ///< the terrain file's folder ("." when it has none)
    std::optional<zone::ZoneMesh> collision;  ///< doors and ground objects merged; none without any

    const zone::ZoneMesh* collision_mesh() const { return collision ? &*collision : nullptr; }
};

/// Where a player with no spawn of its own stands in a terrain: the middle of the box on the
/// ground plane, on the floor found there searching down from height 100000, or at the box's
/// mid-height when there is no floor. Game coordinates (x, y, z up): game x is the middle of the
/// render-space z axis and game y that of the render-space x axis, so the point is the box's
/// centre whatever its shape.
std::array<float, 3> start_position(const zone::ZoneMesh& terrain);

}  // namespace ov::zone_world
