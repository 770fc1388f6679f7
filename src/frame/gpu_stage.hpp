// The GPU half of the frame's stages (see frame/frame.hpp): the acquisition of the swap-chain
// image with the frame's one encoder, the passes recorded before the interface, and the
// submission. The render-pass descriptors live with the renderers and the scene; these stages
// only decide what is recorded, where and in which order.
//
// Include from .cpp files only: it pulls in the GPU header.
#pragma once

#include <cstdint>
#include <variant>

#include "frame/frame.hpp"
#include "platform/gpu_context.hpp"

namespace ov::render {
class Scene;
}
namespace ov::sky {
class Sky;
}

namespace ov::frame {

/// The swap-chain image of this frame and the encoder labelled "frame" all passes go into.
struct GpuFrame {
    gpu::SurfaceFrame image;
    gpu::CommandEncoder encoder;
};

/// 7.1 Acquisition: the image and its view, and the encoder; or why there is no image.
std::variant<GpuFrame, gpu::SurfaceError> acquire(const gpu::Context& gpu);

/// Points the context at the frame's encoder and image.
void attach(FrameContext& f, GpuFrame& g);

/// 7.2 The sky's own pass (`sky::Sky::prepare`) at the window's size, when `sky` is given: the
/// caller passes it in world without the reference override (Environment::sky_shown).
void sky_pass(const FrameContext& f, sky::Sky* sky, WGPUDevice device);

/// 7.3 The "sun shadow pass": in world with the shadows setting on (no shadow map yet).
void shadow_pass(const FrameContext& f, bool shadows_setting);

/// 7.4 The "world pass", always: clears the scene's colour to `world_clear_color` and its depth
/// to 1; in world the sky image first (when `sky` is given, as for the sky pass), then the
/// renderers draw into it.
void world_pass(const FrameContext& f, const render::Scene& scene, const sky::Sky* sky);

/// 7.5 Post-processing, always: the scene colour into the swap-chain image.
void post_processing(const FrameContext& f, const render::Scene& scene);

/// 7.6 The "char preview pass": with the inventory window open (code 1) or in character
/// select, when the preview renderer and the player's model exist (not yet).
void preview_pass(const FrameContext& f, std::uint8_t open_window, bool character_select);

/// 9. Finishes the encoder, submits its one command buffer and presents the image.
void submit_and_present(const gpu::Context& gpu, FrameContext& f, GpuFrame& g);

}  // namespace ov::frame
