// The GPU objects of a sun, for the renderers that bind them. Include from .cpp files only: it
// pulls in the GPU header.
#pragma once

#include <memory>

#include "platform/gpu_context.hpp"
#include "render/pipeline_cache.hpp"
#include "render/shadow.hpp"

namespace ov::shadow {

struct SunGpu {
    gpu::BindGroupLayout sample_layout;  ///< "sun sample bgl": uniform, shadow map, sampler, lights
    gpu::BindGroupLayout light_layout;   ///< "sun light bgl": uniform (shadow pipelines)
    gpu::Buffer uniform;                 ///< "sun light uniform", 144 bytes
    gpu::Texture2D shadow_map;           ///< "sun shadow map", Depth32Float
    gpu::Sampler compare_sampler;        ///< "sun shadow cmp"
    gpu::Buffer point_lights;            ///< "original zone point lights"
    /// The renderers' pipelines, built against the layouts above.
    std::shared_ptr<render::PipelineCache> pipelines = std::make_shared<render::PipelineCache>();
};

}  // namespace ov::shadow
