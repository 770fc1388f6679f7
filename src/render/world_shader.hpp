// The WGSL of the world renderer: the lit shader of the opaque and transparent pipelines and the
// depth-only shader of the sun shadow pipeline.
//
// Lighting is computed on encoded (non-linear) colour values, the way the original client's
// fixed-function and vertex-shader lighting did; only the finished colour is decoded to linear
// light, since the scene target is linear and the final picture is sRGB.
#pragma once

#include <string>
#include <string_view>

namespace ov::render {

/// Groups: 0 camera, 1 material, 2 the sun's sample layout, 3 the per-draw selected lights.
/// Entry points `vs_main` and `fs_main`.
std::string world_shader_wgsl();

/// The WGSL function `shadow_filter(map, cmp, uv, reference)`: the sun shadow map's 3x3
/// percentage-closer filter, which the world and skin shaders share.
std::string_view shadow_filter_wgsl();
/// Groups: 0 the sun's light layout, 1 material. Entry points `vs` and `fs`.
std::string_view world_shadow_shader_wgsl();

}  // namespace ov::render
