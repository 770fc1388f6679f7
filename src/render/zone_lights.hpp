// The zone's fixed point lights handed to the sun: read from "light_instances.txt" beside the
// zone's glTF file at start-up and at every zone change.
#pragma once

#include <string>

struct WGPUQueueImpl;

namespace ov::shadow {
class Sun;
}

namespace ov::lighting {

/// Empties the sun's zone lights, then uploads the zone's; logs the outcome on
/// `ov_client::lighting` ("original point lights: {} from {}", or the warning "original point
/// lights unavailable: {}" and no zone lights).
void configure(shadow::Sun& sun, WGPUQueueImpl* queue, const std::string& zone_gltf);

}  // namespace ov::lighting
