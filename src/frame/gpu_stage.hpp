// The GPU half of the frame's stages (see frame/frame.hpp): the acquisition of the swap-chain
// image with the frame's one encoder, the passes recorded before the interface, and the
// submission. The render-pass descriptors live with the renderers and post-processing; these
// stages only decide what is recorded, where and in which order, and note each pass's label in
// the frame's pass log.
//
//   phase            recorded before the interface
//   login .. select  "postfx composite": the picture cleared to the front door's colour as the
//                    composite grades it (else the clear-only "world pass" and the passes)
//   in world         [sky], "sun shadow pass" (shadows on), "world pass", "postfx pass" x0-4,
//                    "postfx composite"
//   + "char preview pass" with the inventory open or in character select, once the preview
//     renderer exists; the interface's "ui pass" follows.
//
// Include from .cpp files only: it pulls in the GPU header.
#pragma once

#include <cstdint>
#include <string_view>
#include <variant>

#include "frame/frame.hpp"
#include "platform/gpu_context.hpp"
#include "render/postfx.hpp"

namespace ov::sky {
class Sky;
}

namespace ov::frame {

struct Renderers;

/// The swap-chain image of this frame and the encoder labelled "frame" all passes go into.
struct GpuFrame {
    gpu::SurfaceFrame image;
    gpu::CommandEncoder encoder;
};

/// 7.1 Acquisition: the image and its view, and the encoder; or why there is no image.
std::variant<GpuFrame, gpu::SurfaceError> acquire(const gpu::Context& gpu);

/// Points the context at the frame's encoder and image.
void attach(FrameContext& f, GpuFrame& g);

/// The post-processing settings as the frame reads them (percent values as stored).
struct PostSettings {
    bool postfx = true;
    bool ssao = true;
    float bloom = 55.0f;
    float saturation = 108.0f;
};

/// SSAO kernel radius (world units) and strength.
inline constexpr float kSsaoRadius = 7.0f;
inline constexpr float kSsaoIntensity = 0.85f;

/// The grading record: exposure 1.05, threshold 0.68, contrast 1.08; bloom = bloom / 100 within
/// 0..1.5 with post-processing on, else 0; saturation = saturation / 100 within 0..2 either way;
/// enabled 1 or 0.
post::Params post_params(const PostSettings& s);

/// 7.2 The sky's own pass ("original sky layers", `sky::Sky::prepare`) at the window's size, when
/// `sky` is given: the caller passes it in world without the reference-lighting override and with
/// a sky (Environment::sky_shown); nothing is recorded when the sky was not updated this frame.
void sky_pass(FrameContext& f, sky::Sky* sky, WGPUDevice device);

/// 7.3 The "sun shadow pass": in world with the shadows setting on, the sun's map cleared to 1
/// and the static meshes drawn depth-only (terrain, doors, objects).
void shadow_pass(FrameContext& f, const Renderers& r, bool shadows_setting);

/// 7.4 The "world pass": colour cleared to `world_clear_color`, depth to 1; in world the sky's
/// image (when `sky` is given, as for the sky pass), the terrain, doors and objects, the blobs,
/// then every renderer's translucent draws sorted far to near into one queue. Outside the world
/// nothing is drawn: the clear is left to post-processing (`FrameContext::scene_clear_pending`).
void world_pass(FrameContext& f, Renderers& r, const sky::Sky* sky);

/// 7.5 Post-processing, always: occlusion (in world with the setting on) and grading set for
/// this frame, then the scene colour into the swap-chain image. A scene the world pass left
/// cleared to one colour becomes a picture cleared to that colour as the composite grades it,
/// when `post::PostFx::uniform_picture` can work it out; else the clear is recorded first.
void post_processing(FrameContext& f, Renderers& r, WGPUQueue queue, const PostSettings& s);

/// What the character preview's pass reads of the interface.
struct PreviewState {
    std::uint8_t open_window = 0;
    bool character_select = false;
    bool creation_open = false;    ///< the creation screen: the draft's model without held items
    bool roster_rotating = false;  ///< the roster's rotation toggle
    std::string_view player_clip;  ///< the player's current clip (elsewhere than the roster)
};

/// 7.6 The "char preview pass": with the inventory window open (code 1) or in character
/// select, when the preview renderer and the player's model exist: the preview turned and posed
/// (with its held items except on the creation screen), then drawn into the preview target.
void preview_pass(FrameContext& f, Renderers& r, WGPUQueue queue, const PreviewState& s);

/// 9. Finishes the encoder, submits its one command buffer and presents the image.
void submit_and_present(const gpu::Context& gpu, FrameContext& f, GpuFrame& g);

}  // namespace ov::frame
