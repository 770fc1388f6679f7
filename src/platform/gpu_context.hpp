// The GPU context the whole client shares: instance, adapter, device and queue, the window's
// surface (absent for offscreen contexts: tests, benchmarks, tools), the format every final
// picture is drawn in, the scene's sample count and the device's limits. It is built once at
// start-up (`for_window`) and handed by reference to every renderer's `create`.
//
// Below it, small helpers for the descriptor code every renderer repeats: colour and depth
// attachments, a labelled render pass, 2-D textures with their view, buffers with initial data,
// shader modules from WGSL text, command encoders and submission. They set the fields the
// library silently misreads when left zero (depth slice, depth clear value, sample count, mip
// count), so a renderer never writes those by hand.
//
// Include from .cpp files only: it pulls in the GPU header. Headers forward-declare
// `ov::gpu::Context`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"
#include "platform/gpu.hpp"
#include "platform/surface.hpp"

namespace ov::gpu {

/// The limits renderers check before they create something large.
struct Limits {
    std::uint32_t max_texture_side = 0;  ///< largest width or height of a 2-D texture
    std::uint64_t max_buffer_size = 0;
    std::uint64_t max_uniform_binding_size = 0;
    std::uint32_t max_bind_groups = 0;
    std::uint32_t max_color_attachments = 0;
};

/// The scene's sample count for a requested one: only 1 and 4 work on every backend, so 2, 8
/// and anything above 1 become 4 (0 becomes 1). A changed request is logged once here.
std::uint32_t supported_sample_count(std::uint32_t requested);

struct WindowOptions {
    std::uint32_t width = 1, height = 1;  ///< the window's inner size in pixels
    bool vsync = true;
    std::uint32_t sample_count = 1;  ///< requested; see `supported_sample_count`
};

/// A swap-chain image for one frame, or why there is none. The texture is released after the
/// surface has presented it.
struct SurfaceFrame {
    Texture texture;
    TextureView view;
    std::optional<SurfaceError> error;
};

/// Frames whose GPU work may still be running when `present` returns. The surface's own queue of
/// images cannot be given a latency here, and without a surface (or when the library refuses a
/// frame's submission) nothing else would stop the frame loop from recording frames far ahead
/// of a slow GPU, each keeping its uploads and buffers until the GPU is done with it.
inline constexpr std::size_t kFramesInFlight = 2;

struct Context {
    // Declaration order is release order reversed: the surface goes first, the instance last.
    Instance instance;
    AdapterChoice adapter;
    DeviceBundle device_bundle;
    Surface surface;                             ///< empty in an offscreen context
    WGPUSurfaceConfiguration surface_config{};   ///< the surface's configuration (format set offscreen too)
    std::vector<WGPUPresentMode> present_modes;  ///< offered by the surface, to choose again on a vsync change
    WGPUTextureFormat format = WGPUTextureFormat_Undefined;  ///< of the final picture (sRGB when offered)
    std::uint32_t sample_count = 1;                          ///< of the scene targets: 1 or 4
    Limits limits;
    /// Test mode: render pipelines of this label are asked for with a vertex entry point their
    /// shader lacks, so that the library refuses them (see `create_render_pipeline`).
    std::optional<std::string> refuse_pipeline;
    mutable std::uint64_t presented_frames = 0;  ///< counted by `present`
    /// The work-done futures of the frames presented whose work the GPU may not have finished,
    /// oldest first; `present` keeps at most `kFramesInFlight`.
    mutable std::vector<WGPUFuture> frames_in_flight;

    /// The context of a window. Errors start with the start-up failure's word: "surface: ..."
    /// (instance or surface), "no GPU adapter", "device: ...".
    static Result<Context> for_window(const platform::XlibHandles& xlib, const WindowOptions& options);
    /// A context without a surface whose pictures are drawn in `format` (tests, benchmarks).
    static Result<Context> offscreen(WGPUTextureFormat format = WGPUTextureFormat_RGBA8UnormSrgb,
                                     std::uint32_t sample_count = 1);

    WGPUDevice device() const { return device_bundle.device.get(); }
    WGPUQueue queue() const { return device_bundle.queue.get(); }
    const DeviceEvents& events() const { return *device_bundle.events; }

    /// Reconfigures the surface for a new size; a zero side or a missing surface does nothing.
    void resize_surface(std::uint32_t width, std::uint32_t height);
    /// Chooses the present mode again from what the surface offered, and reconfigures when it
    /// differs from the configured one.
    void set_vsync(bool vsync);
    /// The current swap-chain image and its default view (an offscreen context has none and
    /// reports `SurfaceError::Lost`).
    SurfaceFrame acquire() const;
    /// Presents the image acquired last, then lets the library do its deferred work: recycling
    /// the command buffers, staging memory and released objects of the frames the GPU finished.
    /// Only a submission the library took does that work otherwise, so without it frames that it
    /// refused (a pipeline or a bind group it found invalid) would keep every frame's memory.
    /// Then, with `kFramesInFlight` frames still running on the GPU, it waits for the oldest.
    /// The frames presented are counted, and logged at debug level at each power of two.
    void present() const;
    /// Waits at most `within_ns` until the GPU has done all the work submitted so far; false when
    /// it has not by then, the wait failed or the device is lost.
    bool finish(std::uint64_t within_ns) const;
};

// ---- Descriptor helpers ---------------------------------------------------------------------

/// A colour attachment of a 2-D view: cleared to `clear` when given, else loaded; always stored.
/// With `resolve`, the multisampled `view` is resolved into it at the end of the pass.
WGPURenderPassColorAttachment color_attachment(WGPUTextureView view, std::optional<WGPUColor> clear,
                                               WGPUTextureView resolve = nullptr);

/// A depth attachment (no stencil) cleared to `clear_depth` and stored.
WGPURenderPassDepthStencilAttachment depth_attachment(WGPUTextureView view, float clear_depth = 1.0f);

/// Begins a labelled render pass on `encoder`; `depth` may be null. End it with
/// `wgpuRenderPassEncoderEnd` before the encoder is finished.
RenderPassEncoder begin_render_pass(WGPUCommandEncoder encoder, const char* label,
                                    std::span<const WGPURenderPassColorAttachment> colors,
                                    const WGPURenderPassDepthStencilAttachment* depth = nullptr);

struct TextureSpec {
    const char* label = "texture";
    std::uint32_t width = 1, height = 1;
    WGPUTextureFormat format = WGPUTextureFormat_RGBA8Unorm;
    WGPUTextureUsage usage = WGPUTextureUsage_TextureBinding;
    std::uint32_t sample_count = 1;
    std::uint32_t mip_levels = 1;
};

/// A 2-D texture and its default view.
struct Texture2D {
    Texture texture;
    TextureView view;
    std::uint32_t width = 0, height = 0;
    explicit operator bool() const { return static_cast<bool>(view); }
};

/// Creates a 2-D texture with its default view; empty when a side is zero or the library
/// refuses it (the device then reports why).
Texture2D create_texture_2d(WGPUDevice device, const TextureSpec& wanted);

/// A buffer of `size` bytes, not mapped.
Buffer create_buffer(WGPUDevice device, const char* label, WGPUBufferUsage usage, std::uint64_t size);

/// A buffer holding `data`: created mapped, filled and unmapped. Its size is rounded up to a
/// multiple of 4 (the library requires it of mapped creation); the padding is zero. Empty data
/// gives a 4-byte buffer.
Buffer create_buffer_with_data(WGPUDevice device, const char* label, WGPUBufferUsage usage,
                               std::span<const std::byte> data);

template <class T>
Buffer create_buffer_with(WGPUDevice device, const char* label, WGPUBufferUsage usage, std::span<const T> items) {
    return create_buffer_with_data(device, label, usage, std::as_bytes(items));
}

/// A bind group layout of `entries`.
BindGroupLayout create_bind_group_layout(WGPUDevice device, const char* label,
                                         std::span<const WGPUBindGroupLayoutEntry> entries);

/// A bind group of `entries` in `layout`.
BindGroup create_bind_group(WGPUDevice device, const char* label, WGPUBindGroupLayout layout,
                            std::span<const WGPUBindGroupEntry> entries);

/// A pipeline layout of the bind group layouts `groups`, in group order.
PipelineLayout create_pipeline_layout(WGPUDevice device, const char* label,
                                      std::span<const WGPUBindGroupLayout> groups);

/// A linear-filtered sampler over all three axes with `address`, mip levels chosen by
/// `mipmaps`; `compare` other than undefined makes it a comparison sampler (shadow maps).
Sampler create_linear_sampler(WGPUDevice device, const char* label, WGPUAddressMode address,
                              WGPUMipmapFilterMode mipmaps,
                              WGPUCompareFunction compare = WGPUCompareFunction_Undefined);

/// A bind group entry for the whole of `buffer`.
WGPUBindGroupEntry whole_buffer_entry(std::uint32_t binding, WGPUBuffer buffer);

/// A shader module from WGSL text; compilation errors arrive through the device's error report.
ShaderModule create_shader_module(WGPUDevice device, const char* label, std::string_view wgsl);

/// Starts compiling a render pipeline on the library's worker threads; the first draw with it
/// waits for it when it is not ready yet (see `AsyncRenderPipeline`). A pipeline labelled as the
/// context's `refuse_pipeline` names a vertex entry point that no shader has.
AsyncRenderPipeline create_render_pipeline(const Context& ctx, const WGPURenderPipelineDescriptor& descriptor);

/// A command encoder with a label ("frame" for the frame's one encoder).
CommandEncoder create_encoder(WGPUDevice device, const char* label);

/// Finishes the encoder and submits its one command buffer.
void submit(WGPUQueue queue, CommandEncoder& encoder);

}  // namespace ov::gpu
