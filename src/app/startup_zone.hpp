// Provisional start-up zone check: reads and parses the start-up zone's glTF and reports its
// size and bounds, so that a missing or broken zone ends start-up with "load zone mesh" before a
// window opens. The zone mesh loader replaces this with the real `zone::ZoneMesh::load`.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "common/result.hpp"

namespace ov::app {

struct StartupZoneSummary {
    std::size_t vertices = 0;
    std::size_t triangles = 0;
    std::array<float, 3> min{};  ///< render-space bounds of every position accessor
    std::array<float, 3> max{};
};

/// Reads the glTF (text or binary) with its buffers; an error names what failed.
Result<StartupZoneSummary> load_startup_zone_provisional(const std::string& path);

}  // namespace ov::app
