// The formats every 3-D renderer draws in, and the attachments of a pass that draws the scene.
//
// The world is never drawn into the swap-chain image directly: renderers draw into a 16-bit
// float scene colour (through a multisampled colour that resolves into it when the sample count
// is 4) with a 32-bit float depth, owned by post-processing (render/postfx.hpp), which then
// writes the final sRGB picture. The interface draws after it, straight over the final picture.
//
// Include from .cpp files that draw: it pulls in the GPU header.
#pragma once

#include "platform/gpu_context.hpp"

namespace ov::render {

inline constexpr WGPUTextureFormat kSceneColorFormat = WGPUTextureFormat_RGBA16Float;
inline constexpr WGPUTextureFormat kSceneDepthFormat = WGPUTextureFormat_Depth32Float;

/// The attachments of a pass that draws the 3-D scene. Holds the arrays the pass descriptor
/// points into: keep it alive until the pass has begun.
struct SceneAttachments {
    WGPURenderPassColorAttachment color{};
    WGPURenderPassDepthStencilAttachment depth{};
};

}  // namespace ov::render
