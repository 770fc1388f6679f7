// The WGSL of the skinned renderer: the lit skin shader of the opaque and transparent pipelines
// and the depth-only skin shadow shader.
//
// The skin shader comes in two forms. The ZVF form is two texts joined by one newline: the ZVF
// pixel equations (the per-vertex tangent-space light set-up and the per-pixel CBS, CBSG and
// CBSGE shading of materials that carry ZVF data), then the skin module (bindings, `vs_main`,
// `fs_main`) with its ZVF outputs and branches. Materials without ZVF data, or with the ZVF
// equations switched off, get all-zero ZVF parameters and the classic lit path. The plain form,
// for renderers none of whose materials has ZVF shading, is the skin module without any of the
// ZVF work: the same classic lit path, pixel for pixel. As in the world shader, every colour is
// computed in encoded units and only the final colour is decoded to linear light.
#pragma once

#include <string>
#include <string_view>

namespace ov::render {

/// The whole skin shader, with the ZVF work or without it. Groups: 0 camera, 1 skin material
/// (texture, sampler, material factor, ZVF normal map, ZVF environment map, ZVF parameters; the
/// plain form reads only the first three), 2 skin (joint palette, actor lights), 3 the sun's
/// sample layout.
std::string skin_shader_wgsl(bool zvf);

/// Groups: 0 the sun's light layout, 1 skin, 2 skin material. Entry points `vs` and `fs`.
std::string skin_shadow_shader_wgsl();

}  // namespace ov::render
