// The scene targets every 3-D renderer draws into, and the pass that turns them into the window's
// picture.
//
// The world is never drawn into the swap-chain image directly: renderers draw into a 16-bit float
// scene colour (through a multisampled colour that resolves into it when the sample count is 4)
// with a 32-bit float depth, and a composite pass then writes the scene colour into the final
// sRGB picture. The interface draws after the composite, straight over the final picture. The
// composite here passes the colour through; post-processing (bloom, occlusion, grading) takes its
// place later behind the same two calls: `world_attachments` and `composite`.
//
// Include from .cpp files that draw: it pulls in the GPU header.
#pragma once

#include <cstdint>

#include "common/result.hpp"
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

/// Scene colour, optional multisampled colour and depth, all of one size and sample count, and
/// the composite pipeline that reads the scene colour.
class Scene {
public:
    /// Builds the targets for `width` x `height` (each side at least 1) at the context's sample
    /// count, and the composite pipeline for the context's picture format.
    static Result<Scene> create(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height);

    /// Rebuilds the targets (and the composite's view of them) for a new size; a zero side is
    /// ignored. Nothing else of the object changes.
    void resize(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height);

    /// Attachments of the world pass: the colour cleared to `clear` (multisampled, resolving into
    /// the scene colour, when the sample count is above 1) and the depth cleared to 1.
    SceneAttachments world_attachments(const WGPUColor& clear) const;

    /// Records the composite pass: the scene colour drawn over all of `target` (the final
    /// picture's view), labelled "postfx composite".
    void composite(WGPUCommandEncoder encoder, WGPUTextureView target) const;

    std::uint32_t width() const { return color_.width; }
    std::uint32_t height() const { return color_.height; }
    std::uint32_t sample_count() const { return sample_count_; }
    WGPUTextureView color_view() const { return color_.view.get(); }
    WGPUTextureView depth_view() const { return depth_.view.get(); }

private:
    bool build_targets(const gpu::Context& gpu, std::uint32_t width, std::uint32_t height);

    std::uint32_t sample_count_ = 1;
    gpu::Texture2D color_;       ///< single-sample: read by the composite
    gpu::Texture2D msaa_color_;  ///< only with more than one sample
    gpu::Texture2D depth_;
    gpu::Sampler sampler_;
    gpu::BindGroupLayout layout_;
    gpu::RenderPipeline pipeline_;
    gpu::BindGroup bind_group_;
};

}  // namespace ov::render
