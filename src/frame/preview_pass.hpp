// The character preview's targets and its pass: a 512 x 640 colour texture in the picture's
// format, which the interface shows as the named texture "char:preview", with its depth; and the
// "char preview pass" that draws the posed preview renderers into them.
//
// Include from .cpp files only: it pulls in the GPU header.
#pragma once

#include <span>

#include "common/result.hpp"
#include "platform/gpu_context.hpp"

namespace ov::render {
class SkinnedRenderer;
}

namespace ov::player_avatar {

struct PreviewTarget {
    gpu::Texture2D color;
    gpu::Texture2D depth;
};

/// The preview's colour target (render attachment and texture binding) and depth; fails when a
/// texture cannot be created.
Result<PreviewTarget> make_preview_color(const gpu::Context& gpu);

/// Records the "char preview pass" into `encoder`: the colour cleared to (0.04, 0.05, 0.07, 1)
/// and the depth to 1; every renderer's opaque draws, then every one's transparent draws, in
/// list order (the transparent draws of different renderers are not sorted against each other).
void preview_pass(WGPUCommandEncoder encoder, const PreviewTarget& target,
                  std::span<const render::SkinnedRenderer* const> renderers);

}  // namespace ov::player_avatar
