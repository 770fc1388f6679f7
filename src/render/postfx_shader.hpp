// The WGSL of post-processing: the full-screen bright, blur and composite passes, and the
// screen-space ambient occlusion.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace ov::post {

/// Entry points "vs", "fs_bright", "fs_blur", "fs_composite". Group 0: binding 0 the source
/// colour, 1 the sampler, 2 the bloom (composite), 3 the post uniform, 4 the occlusion
/// (composite).
std::string_view postfx_shader_wgsl();

/// The composite's grading, as its uniform holds it.
struct Grading {
    float exposure = 1.0f;
    float contrast = 1.0f;
    float saturation = 1.0f;
    bool enabled = false;  ///< exposure, tone curve, contrast and saturation apply
};

/// What `fs_composite` makes of a pixel whose scene colour is `scene` (linear light), without
/// occlusion and bloom: with grading on, exposed, through the ACES curve and the contrast curve,
/// saturated and limited to 0..1; with it off, unchanged. The shader's own formulas in the same
/// single-precision steps, so that a picture of one colour can be had without drawing it.
std::array<float, 3> composite_of(const std::array<float, 3>& scene, const Grading& grading);

/// Samples of the occlusion kernel per pixel.
inline constexpr std::size_t kSsaoSamples = 12;

/// The occlusion kernel: for sample i, its direction in the pixel's tangent frame (x, y) and
/// along the normal (z), from the golden-angle spiral, and its length as a part of the radius
/// (w): with angle = i x 2.39996, k = (i + 0.5) / 12 and s = sqrt(1 - k^2) x sqrt(k), the
/// sample is (cos(angle) s, sin(angle) s, 0.4 + 0.6 k, 0.2 + 0.8 k).
std::array<std::array<float, 4>, kSsaoSamples> ssao_kernel();

/// Entry points "vs" and "fs". Group 0: binding 0 the single-sample scene depth (bound as an
/// unfilterable float texture, which every back end can load from), 1 the occlusion uniform.
std::string_view ssao_shader_wgsl();

}  // namespace ov::post
