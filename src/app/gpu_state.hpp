// The GPU objects `State` owns for the whole run: instance, adapter, device with its queue, and
// the window's surface with its configuration. Include from .cpp files that draw (GPU header).
#pragma once

#include <vector>

#include "platform/gpu.hpp"
#include "platform/surface.hpp"

namespace ov::app {

struct GpuState {
    // Declaration order is release order reversed: the surface goes first, the instance last.
    gpu::Instance instance;
    gpu::AdapterChoice adapter;
    gpu::DeviceBundle device;
    gpu::Surface surface;
    WGPUSurfaceConfiguration surface_config{};
    std::vector<WGPUPresentMode> present_modes;  ///< offered by the surface, to choose again on a vsync change
};

}  // namespace ov::app
