/*
 * Computes where a player with no spawn of its own starts in a terrain, using the centre of the
 * terrain's bounding box.
 */
#include "world/zone_world.hpp"

namespace ov::zone_world {

std::array<float, 3> start_position(const zone::ZoneMesh& terrain) {
    const auto& lo = terrain.bounds_min;
    const auto& hi = terrain.bounds_max;
    const float render_x = (lo[0] + hi[0]) * 0.5f;
    const float render_z = (lo[2] + hi[2]) * 0.5f;
    const float floor = terrain.floor_at(render_x, render_z, 100000.0f).value_or((lo[1] + hi[1]) * 0.5f);
    // Render z becomes game x and render x becomes game y; the height comes last.
    return {render_z, render_x, floor};
}

}  // namespace ov::zone_world
