// The WGSL of post-processing: the full-screen bright, blur and composite passes, and the
// screen-space ambient occlusion.
#pragma once

#include <string_view>

namespace ov::post {

/// Entry points "vs", "fs_bright", "fs_blur", "fs_composite". Group 0: binding 0 the source
/// colour, 1 the sampler, 2 the bloom (composite), 3 the post uniform, 4 the occlusion
/// (composite).
std::string_view postfx_shader_wgsl();

/// Entry points "vs" and "fs". Group 0: binding 0 the single-sample scene depth (bound as an
/// unfilterable float texture, which every back end can load from), 1 the occlusion uniform.
std::string_view ssao_shader_wgsl();

}  // namespace ov::post
