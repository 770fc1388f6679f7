/*
 * Hands the sun the fixed point lights listed for a zone and logs whether they arrived.
 */
#include "render/zone_lights.hpp"

#include "common/log.hpp"
#include "render/shadow.hpp"
#include "world/light_sources.hpp"

namespace ov::lighting {

void configure(shadow::Sun& sun, WGPUQueueImpl* queue, const std::string& zone_gltf) {
    auto& out = log::get("ov_client::lighting");
    // The last zone's lights go first, whatever becomes of this zone's.
    (void)sun.set_point_lights(queue, {});
    // load_instances yields either the light list or an error whose text goes into the warning.
    auto lights = load_instances(zone_gltf);
    if (!lights) {
        out.warn("original point lights unavailable: {}", lights.error());
        return;
    }
    // Both failures return after the clearing call above, with only a warning logged.
    if (auto set = sun.set_point_lights(queue, *lights); !set) {
        out.warn("original point lights unavailable: {}", set.error());
        return;
    }
    out.info("original point lights: {} from {}", lights->size(), zone_gltf);
}

}  // namespace ov::lighting
