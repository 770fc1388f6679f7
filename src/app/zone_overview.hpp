// The whole-zone view: the renderers' camera at start-up and after a zone load, until the camera
// stage places the first frame's.
#pragma once

#include <cstdint>
#include <glm/mat4x4.hpp>
#include <utility>

namespace ov::zone {
class ZoneMesh;
}

namespace ov::app {

/// The zone's box framed from the fixed angle 0.7 round it, for a window of `size`.
glm::mat4 zone_overview(const zone::ZoneMesh& mesh, std::pair<std::uint32_t, std::uint32_t> size);

}  // namespace ov::app
