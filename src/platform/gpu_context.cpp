/*
 * Builds the one GPU context the client shares, for a window or offscreen, and gives the small
 * helpers that fill the library's descriptors. Construction runs in a fixed order: instance, then
 * surface (window only), adapter, device, then the surface configuration, then the scene's sample
 * count and the device's limits read from the new device. `present` and `finish` share
 * `frames_in_flight`, a list of work-done futures kept oldest first, which bounds how far the CPU
 * runs ahead of the GPU. The helpers return owning handles and leave error reporting to the
 * library's device errors.
 */
#include "platform/gpu_context.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

#include "common/log.hpp"
#include "platform/gpu_log.hpp"

namespace ov::gpu {
namespace {

Limits read_limits(WGPUDevice device) {
    WGPULimits l{};
    Limits out;
    // On failure every field keeps its zero default after the warning, so a renderer comparing a
    // size against these limits would see zero.
    if (wgpuDeviceGetLimits(device, &l) != WGPUStatus_Success) {
        gpu_log().warn("gpu: cannot read the device's limits");
        return out;
    }
    out.max_texture_side = l.maxTextureDimension2D;
    out.max_buffer_size = l.maxBufferSize;
    out.max_uniform_binding_size = l.maxUniformBufferBindingSize;
    out.max_bind_groups = l.maxBindGroups;
    out.max_color_attachments = l.maxColorAttachments;
    return out;
}

// Compatibility mode cannot multisample the 16-bit float scene colour.
std::uint32_t scene_sample_count(const AdapterChoice& adapter, std::uint32_t requested) {
    // The request is mapped first, then compatibility mode forces one sample: a request of 8
    // becomes 4 here, then 1 on an OpenGL ES adapter.
    const std::uint32_t n = supported_sample_count(requested);
    if (n > 1 && adapter.level == WGPUFeatureLevel_Compatibility) {
        gpu_log().info("gpu: multisampling is not available in compatibility mode; using 1 sample");
        return 1;
    }
    return n;
}

}  // namespace

std::uint32_t supported_sample_count(std::uint32_t requested) {
    // 0 and 1 both give 1 silently; 2 or 8 are logged and give 4; 4 gives 4 without a log.
    if (requested <= 1) return 1;
    if (requested != 4) gpu_log().info("gpu: {} samples are not supported; using 4", requested);
    return 4;
}

// Each step needs the one before: the adapter is chosen for this surface, and the surface is
// planned with that adapter and device. On any early return the partly filled `c` is dropped,
// releasing what it holds in reverse declaration order.
Result<Context> Context::for_window(const platform::XlibHandles& xlib, const WindowOptions& options) {
    Context c;
    auto instance = create_instance();
    // Instance and surface failures share the "surface: " prefix that `for_window`'s callers
    // expect.
    if (!instance) return fail("surface: " + instance.error());
    c.instance = std::move(*instance);
    auto surface = create_surface(c.instance.get(), xlib);
    if (!surface) return fail("surface: " + surface.error());
    c.surface = std::move(*surface);

    auto adapter = request_adapter(c.instance.get(), c.surface.get());
    if (!adapter) {
        gpu_log().error("gpu adapter: {}", adapter.error());
        return fail("no GPU adapter");
    }
    c.adapter = std::move(*adapter);
    log::get("ov_client").info("adapter: \"{}\"", c.adapter.description);

    auto device = request_device(c.instance.get(), c.adapter);
    if (!device) return fail("device: " + device.error());
    c.device_bundle = std::move(*device);

    // `plan_surface` gives both the configuration and the present modes the surface offers; the
    // modes are kept so that `set_vsync` can choose again later without asking the surface.
    auto setup = plan_surface(c.surface.get(), c.adapter.adapter.get(), c.device(), options.width, options.height,
                              options.vsync);
    if (!setup) return fail("surface: " + setup.error());
    c.surface_config = setup->config;
    c.present_modes = std::move(setup->present_modes);
    c.format = c.surface_config.format;
    // The surface must be configured before the first `acquire` can get an image from it.
    wgpuSurfaceConfigure(c.surface.get(), &c.surface_config);

    c.sample_count = scene_sample_count(c.adapter, options.sample_count);
    c.limits = read_limits(c.device());
    return c;
}

// Unlike `for_window`, errors are passed through without a prefix. Only the device and format of
// `surface_config` are filled, so code reading the format from the configuration sees the
// offscreen format too.
Result<Context> Context::offscreen(WGPUTextureFormat format, std::uint32_t sample_count) {
    Context c;
    auto instance = create_instance();
    if (!instance) return fail(instance.error());
    c.instance = std::move(*instance);
    auto adapter = request_adapter(c.instance.get(), nullptr);
    if (!adapter) return fail(adapter.error());
    c.adapter = std::move(*adapter);
    auto device = request_device(c.instance.get(), c.adapter);
    if (!device) return fail(device.error());
    c.device_bundle = std::move(*device);
    c.format = format;
    c.surface_config.device = c.device();
    c.surface_config.format = format;
    c.sample_count = scene_sample_count(c.adapter, sample_count);
    c.limits = read_limits(c.device());
    return c;
}

void Context::resize_surface(std::uint32_t width, std::uint32_t height) {
    // A zero side, as from a minimised window, is ignored and the last valid size stays
    // configured.
    if (width == 0 || height == 0 || !surface) return;
    surface_config.width = width;
    surface_config.height = height;
    wgpuSurfaceConfigure(surface.get(), &surface_config);
}

void Context::set_vsync(bool vsync) {
    if (!surface) return;
    // `choose_present_mode` picks from the stored modes, so a vsync toggle never asks for a mode
    // the surface did not offer.
    const WGPUPresentMode mode = choose_present_mode(present_modes, vsync);
    // Reconfiguring drops the swap chain's images: only a change of mode is worth it.
    if (mode == surface_config.presentMode) return;
    surface_config.presentMode = mode;
    wgpuSurfaceConfigure(surface.get(), &surface_config);
}

SurfaceFrame Context::acquire() const {
    SurfaceFrame frame;
    if (!surface) {
        frame.error = SurfaceError::Lost;
        return frame;
    }
    WGPUSurfaceTexture st{};
    wgpuSurfaceGetCurrentTexture(surface.get(), &st);
    // The texture is adopted even when the status is an error, so whatever the library returned is
    // still released with the frame.
    frame.texture.adopt(st.texture);
    frame.error = surface_error(st.status);
    // A view is only made for a usable image; on error `view` stays empty and `frame.error` says
    // why.
    if (!frame.error) frame.view.adopt(wgpuTextureCreateView(st.texture, nullptr));
    return frame;
}

namespace {

// Nothing is done in the callback: only the future's completion is used.
void on_frame_done(WGPUQueueWorkDoneStatus, WGPUStringView, void*, void*) {}

// A future that completes once the GPU has done everything submitted so far.
WGPUFuture work_done(WGPUQueue queue) {
    WGPUQueueWorkDoneCallbackInfo cb{};
    // With `WaitAnyOnly` the callback runs only inside a wait call, which is why `present` and
    // `finish` poll futures with a zero timeout.
    cb.mode = WGPUCallbackMode_WaitAnyOnly;
    cb.callback = on_frame_done;
    return wgpuQueueOnSubmittedWorkDone(queue, cb);
}

constexpr std::uint64_t kSlowFrameNs = 5'000'000'000;  // a frame's GPU work this long is logged

// Waits for one frame's work, however long it takes while the device lives; a frame slower than
// `kSlowFrameNs` is logged once. False when the wait failed or the device was lost meanwhile.
bool wait_for_frame(const Context& c, WGPUFuture future) {
    // Each timeout of `kSlowFrameNs` loops again; only device loss or a failed wait ends it
    // without the frame being done, and `logged` keeps the slow-frame warning to one per frame.
    for (bool logged = false;;) {
        switch (wait_for(c.instance.get(), future, kSlowFrameNs)) {
            case Waited::Done:
                return true;
            case Waited::Failed:
                gpu_log().warn("gpu: the wait for a frame's work failed");
                return false;
            case Waited::TimedOut:
                if (c.events().lost) return false;
                if (!std::exchange(logged, true)) gpu_log().warn("gpu: a frame's work is taking over 5 s");
                break;
        }
    }
}

}  // namespace

void Context::present() const {
    if (surface) wgpuSurfacePresent(surface.get());
    // Processing events here recycles the memory of finished frames even when their submission was
    // refused.
    wgpuInstanceProcessEvents(instance.get());
    auto& flight = frames_in_flight;
    flight.push_back(work_done(queue()));
    // Completed futures are counted from the front and counting stops at the first unfinished one,
    // since frames finish in submission order.
    std::size_t done = 0;
    while (done < flight.size() && wait_for(instance.get(), flight[done], 0) == Waited::Done) ++done;
    // Example: three futures, none done; 3 - 0 > 2, so the oldest is awaited, `done` becomes 1,
    // and 3 - 1 = 2 ends the loop, leaving two in flight.
    while (flight.size() - done > kFramesInFlight) {
        if (!wait_for_frame(*this, flight[done])) {
            // Nothing more can be waited for: the device is gone, or the library cannot wait.
            done = flight.size();
            break;
        }
        ++done;
    }
    flight.erase(flight.begin(), flight.begin() + static_cast<std::ptrdiff_t>(done));
    const std::uint64_t n = ++presented_frames;
    // `n & (n - 1)` is zero only at powers of two, so frames 1, 2, 4, 8 and so on are logged; `n`
    // is never zero after the increment.
    if ((n & (n - 1)) == 0) gpu_log().debug("gpu: {} frames presented", n);
}

bool Context::finish(std::uint64_t within_ns) const {
    // The future of all the work so far: once it is done, so is every frame before it.
    frames_in_flight.push_back(work_done(queue()));
    // On a timeout or loss the futures, the new one included, stay in the list for later `present`
    // or `finish` calls.
    if (wait_for(instance.get(), frames_in_flight.back(), within_ns) != Waited::Done || events().lost) return false;
    // The newest future is done, so every older one is too, and a zero-timeout poll completes each
    // before the list is cleared.
    for (const WGPUFuture f : frames_in_flight) (void)wait_for(instance.get(), f, 0);  // lets each go
    frames_in_flight.clear();
    return true;
}

// ---- Descriptor helpers ---------------------------------------------------------------------

WGPURenderPassColorAttachment color_attachment(WGPUTextureView view, std::optional<WGPUColor> clear,
                                               WGPUTextureView resolve) {
    WGPURenderPassColorAttachment a{};
    a.view = view;
    a.resolveTarget = resolve;
    // A 2-D view has no depth slice; the undefined marker must be set explicitly because zero is
    // read as slice 0.
    a.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    a.loadOp = clear ? WGPULoadOp_Clear : WGPULoadOp_Load;
    a.storeOp = WGPUStoreOp_Store;
    // `clearValue` stays zero when loading, where the library ignores it.
    if (clear) a.clearValue = *clear;
    return a;
}

WGPURenderPassDepthStencilAttachment depth_attachment(WGPUTextureView view, float clear_depth) {
    WGPURenderPassDepthStencilAttachment a{};
    a.view = view;
    // Depth is always cleared, so a pass cannot continue depth from an earlier pass through this
    // helper.
    a.depthLoadOp = WGPULoadOp_Clear;
    a.depthStoreOp = WGPUStoreOp_Store;
    a.depthClearValue = clear_depth;
    // Stencil operations stay undefined: the depth formats used have no stencil.
    return a;
}

RenderPassEncoder begin_render_pass(WGPUCommandEncoder encoder, const char* label,
                                    std::span<const WGPURenderPassColorAttachment> colors,
                                    const WGPURenderPassDepthStencilAttachment* depth) {
    WGPURenderPassDescriptor d{};
    d.label = sv(label);
    d.colorAttachmentCount = colors.size();
    d.colorAttachments = colors.data();
    d.depthStencilAttachment = depth;
    return RenderPassEncoder(wgpuCommandEncoderBeginRenderPass(encoder, &d));
}

Texture2D create_texture_2d(WGPUDevice device, const TextureSpec& wanted) {
    Texture2D out;
    // A zero side returns the empty texture without calling the library, so no device error is
    // raised for it.
    if (wanted.width == 0 || wanted.height == 0) return out;
    WGPUTextureDescriptor td{};
    td.label = sv(wanted.label);
    td.usage = wanted.usage;
    td.dimension = WGPUTextureDimension_2D;
    td.size = {wanted.width, wanted.height, 1};
    td.format = wanted.format;
    // Zero in the spec becomes 1, since the library rejects zero mip or sample counts.
    td.mipLevelCount = std::max<std::uint32_t>(wanted.mip_levels, 1);
    td.sampleCount = std::max<std::uint32_t>(wanted.sample_count, 1);
    out.texture.adopt(wgpuDeviceCreateTexture(device, &td));
    // When creation is refused no view is made and width and height stay 0, so the result tests
    // false.
    if (!out.texture) return out;
    out.view.adopt(wgpuTextureCreateView(out.texture.get(), nullptr));
    out.width = wanted.width;
    out.height = wanted.height;
    return out;
}

BindGroupLayout create_bind_group_layout(WGPUDevice device, const char* label,
                                         std::span<const WGPUBindGroupLayoutEntry> entries) {
    WGPUBindGroupLayoutDescriptor d{};
    d.label = sv(label);
    d.entryCount = entries.size();
    d.entries = entries.data();
    return BindGroupLayout(wgpuDeviceCreateBindGroupLayout(device, &d));
}

BindGroup create_bind_group(WGPUDevice device, const char* label, WGPUBindGroupLayout layout,
                            std::span<const WGPUBindGroupEntry> entries) {
    WGPUBindGroupDescriptor d{};
    d.label = sv(label);
    d.layout = layout;
    d.entryCount = entries.size();
    d.entries = entries.data();
    return BindGroup(wgpuDeviceCreateBindGroup(device, &d));
}

PipelineLayout create_pipeline_layout(WGPUDevice device, const char* label,
                                      std::span<const WGPUBindGroupLayout> groups) {
    WGPUPipelineLayoutDescriptor d{};
    d.label = sv(label);
    d.bindGroupLayoutCount = groups.size();
    d.bindGroupLayouts = groups.data();
    return PipelineLayout(wgpuDeviceCreatePipelineLayout(device, &d));
}

Sampler create_linear_sampler(WGPUDevice device, const char* label, WGPUAddressMode address,
                              WGPUMipmapFilterMode mipmaps, WGPUCompareFunction compare) {
    WGPUSamplerDescriptor sd{};
    sd.label = sv(label);
    sd.addressModeU = sd.addressModeV = sd.addressModeW = address;
    sd.magFilter = sd.minFilter = WGPUFilterMode_Linear;
    sd.mipmapFilter = mipmaps;
    sd.lodMinClamp = 0.0f;
    sd.lodMaxClamp = 32.0f;
    sd.compare = compare;
    // An anisotropy of 1 means plain linear filtering with no anisotropic sampling.
    sd.maxAnisotropy = 1;
    return Sampler(wgpuDeviceCreateSampler(device, &sd));
}

WGPUBindGroupEntry whole_buffer_entry(std::uint32_t binding, WGPUBuffer buffer) {
    WGPUBindGroupEntry e{};
    e.binding = binding;
    e.buffer = buffer;
    // The offset stays zero from value-initialisation, so the entry covers the buffer from its
    // start to its end.
    e.size = WGPU_WHOLE_SIZE;
    return e;
}

Buffer create_buffer(WGPUDevice device, const char* label, WGPUBufferUsage usage, std::uint64_t size) {
    WGPUBufferDescriptor bd{};
    bd.label = sv(label);
    bd.usage = usage;
    bd.size = size;
    return Buffer(wgpuDeviceCreateBuffer(device, &bd));
}

Buffer create_buffer_with_data(WGPUDevice device, const char* label, WGPUBufferUsage usage,
                               std::span<const std::byte> data) {
    // Example: 5 bytes give (5 + 3) / 4 * 4 = 8; 0 bytes give 0, raised to the 4-byte minimum.
    const std::uint64_t size = std::max<std::uint64_t>((data.size() + 3) / 4 * 4, 4);
    WGPUBufferDescriptor bd{};
    bd.label = sv(label);
    bd.usage = usage;
    bd.size = size;
    bd.mappedAtCreation = 1;
    Buffer buffer(wgpuDeviceCreateBuffer(device, &bd));
    if (!buffer) return buffer;
    // When the library returns no mapped range, the buffer is still unmapped and returned, without
    // the data copied in.
    if (void* p = wgpuBufferGetMappedRange(buffer.get(), 0, size)) {
        // The whole range is zeroed first so the rounding padding is zero, then the data is copied
        // over its start.
        std::memset(p, 0, size);
        if (!data.empty()) std::memcpy(p, data.data(), data.size());
    }
    // A buffer mapped at creation cannot be used by the queue until it is unmapped.
    wgpuBufferUnmap(buffer.get());
    return buffer;
}

ShaderModule create_shader_module(WGPUDevice device, const char* label, std::string_view wgsl) {
    WGPUShaderSourceWGSL src{};
    src.chain.sType = WGPUSType_ShaderSourceWGSL;
    // A sized view, so the WGSL text needs no terminating NUL.
    src.code = WGPUStringView{wgsl.data(), wgsl.size()};
    WGPUShaderModuleDescriptor d{};
    d.nextInChain = &src.chain;
    d.label = sv(label);
    return ShaderModule(wgpuDeviceCreateShaderModule(device, &d));
}

AsyncRenderPipeline create_render_pipeline(const Context& ctx, const WGPURenderPipelineDescriptor& descriptor) {
    // Only the vertex entry point of a copy is changed, so the refused pipeline keeps the label
    // that the error report names.
    if (ctx.refuse_pipeline && to_string(descriptor.label) == *ctx.refuse_pipeline) {
        WGPURenderPipelineDescriptor refused = descriptor;
        refused.vertex.entryPoint = sv("refused_on_purpose");
        return AsyncRenderPipeline(ctx.instance.get(), ctx.device(), refused);
    }
    return AsyncRenderPipeline(ctx.instance.get(), ctx.device(), descriptor);
}

CommandEncoder create_encoder(WGPUDevice device, const char* label) {
    WGPUCommandEncoderDescriptor d{};
    d.label = sv(label);
    return CommandEncoder(wgpuDeviceCreateCommandEncoder(device, &d));
}

void submit(WGPUQueue queue, CommandEncoder& encoder) {
    // The encoder is released right after finishing in every case, since a finished encoder cannot
    // record any more commands.
    CommandBuffer commands(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    encoder.reset();
    // A refused finish yields no command buffer; nothing is submitted and the library reports the
    // error through the device.
    if (!commands) return;
    WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(queue, 1, &raw);
}

}  // namespace ov::gpu
