// GPU objects: move-only owners of the library's handles, and the creation of the instance,
// adapter and device the renderers share.
//
// Adapter choice: the library silently falls back to a "Null" backend that renders nothing, so
// the backend is always forced and checked: Vulkan at the core feature level first, else the
// OpenGL ES backend in compatibility mode (with the adapter's limits requested, since the compat
// defaults are too small for the renderers), else no adapter at all.
//
// Include from .cpp files only: it pulls in the C interface header.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/result.hpp"
#include "platform/webgpu.h"

namespace ov::gpu {

/// Owner of one library handle; releases it when dropped. Move-only: a renderer owns its objects.
template <class T, void (*ReleaseFn)(T)>
class Handle {
public:
    Handle() = default;
    /// Adopts a freshly created handle (no reference is added).
    explicit Handle(T raw) : raw_(raw) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& o) noexcept : raw_(std::exchange(o.raw_, nullptr)) {}
    Handle& operator=(Handle&& o) noexcept {
        if (this != &o) {
            reset();
            raw_ = std::exchange(o.raw_, nullptr);
        }
        return *this;
    }

    explicit operator bool() const { return raw_ != nullptr; }
    T get() const { return raw_; }
    /// Gives ownership away: the caller releases the returned handle.
    [[nodiscard]] T release() { return std::exchange(raw_, nullptr); }
    void adopt(T raw) {
        reset();
        raw_ = raw;
    }
    void reset() {
        if (raw_) ReleaseFn(std::exchange(raw_, nullptr));
    }

private:
    T raw_ = nullptr;
};

using Instance = Handle<WGPUInstance, wgpuInstanceRelease>;
using Adapter = Handle<WGPUAdapter, wgpuAdapterRelease>;
using Device = Handle<WGPUDevice, wgpuDeviceRelease>;
using Queue = Handle<WGPUQueue, wgpuQueueRelease>;
using Buffer = Handle<WGPUBuffer, wgpuBufferRelease>;
using Texture = Handle<WGPUTexture, wgpuTextureRelease>;
using TextureView = Handle<WGPUTextureView, wgpuTextureViewRelease>;
using Sampler = Handle<WGPUSampler, wgpuSamplerRelease>;
using ShaderModule = Handle<WGPUShaderModule, wgpuShaderModuleRelease>;
using BindGroupLayout = Handle<WGPUBindGroupLayout, wgpuBindGroupLayoutRelease>;
using BindGroup = Handle<WGPUBindGroup, wgpuBindGroupRelease>;
using PipelineLayout = Handle<WGPUPipelineLayout, wgpuPipelineLayoutRelease>;
using RenderPipeline = Handle<WGPURenderPipeline, wgpuRenderPipelineRelease>;
using CommandEncoder = Handle<WGPUCommandEncoder, wgpuCommandEncoderRelease>;
using CommandBuffer = Handle<WGPUCommandBuffer, wgpuCommandBufferRelease>;
using RenderPassEncoder = Handle<WGPURenderPassEncoder, wgpuRenderPassEncoderRelease>;
using Surface = Handle<WGPUSurface, wgpuSurfaceRelease>;

/// A string view of a NUL-terminated or sized text ({NULL, 0} would be the empty string).
inline WGPUStringView sv(const char* text) { return WGPUStringView{text, WGPU_STRLEN}; }
inline std::string to_string(WGPUStringView v) {
    if (!v.data) return {};
    return v.length == WGPU_STRLEN ? std::string(v.data) : std::string(v.data, v.length);
}

/// A render pipeline that the library compiles on worker threads of its own while the caller goes
/// on: the request returns at once, and the first `get` waits for the compilation when it has
/// not finished yet. The descriptor is checked at the request, as for a pipeline made at once.
/// A pipeline the library refused is reported once through the device's error report (or the
/// error scope open at that `get`), naming it; a wait that fails is logged once. Either way `get`
/// gives null from then on, and what the pipeline would draw is left out (`set_pipeline`): a
/// pass that set the library's error object would fail the frame's whole command buffer, every
/// frame. Dropping a request still compiling waits for it.
class AsyncRenderPipeline {
public:
    AsyncRenderPipeline();
    /// Asks the library for the pipeline of `descriptor` (which need not outlive the call).
    AsyncRenderPipeline(WGPUInstance instance, WGPUDevice device, const WGPURenderPipelineDescriptor& descriptor);
    AsyncRenderPipeline(AsyncRenderPipeline&&) noexcept;
    AsyncRenderPipeline& operator=(AsyncRenderPipeline&&) noexcept;
    ~AsyncRenderPipeline();

    /// The pipeline, once compiled (waiting for it the first time); null when none was asked for,
    /// when the library refused it or when the wait for it failed.
    WGPURenderPipeline get() const;
    /// Whether a pipeline was asked for (whether or not the library made it).
    explicit operator bool() const { return request_ || pipeline_ || refused_; }

private:
    struct Request;
    mutable std::unique_ptr<Request> request_;  ///< until the first `get`
    mutable RenderPipeline pipeline_;
    mutable bool refused_ = false;  ///< asked for, but there is none to draw with
};

/// Sets `pipeline` on `pass` when there is one; false, setting nothing, when there is none. The
/// caller then records none of the draws meant for it: a draw with no pipeline set, or with one
/// set for something else, would fail the pass's command buffer.
[[nodiscard]] bool set_pipeline(WGPURenderPassEncoder pass, const AsyncRenderPipeline& pipeline);

/// An instance with timed waits enabled, so that asynchronous requests can be awaited.
Result<Instance> create_instance();

/// Blocks until `future` has completed (its callback has then run).
bool wait(WGPUInstance instance, WGPUFuture future);

/// How a wait of at most some time ended.
enum class Waited { Done, TimedOut, Failed };

/// Waits at most `timeout_ns` for `future` (0 only looks); on `Done` its callback has run.
Waited wait_for(WGPUInstance instance, WGPUFuture future, std::uint64_t timeout_ns);

struct AdapterChoice {
    Adapter adapter;
    WGPUBackendType backend = WGPUBackendType_Undefined;
    WGPUFeatureLevel level = WGPUFeatureLevel_Core;
    std::string description;  ///< vendor, device and driver text for the log
};

/// Vulkan at the core level, else OpenGL ES in compatibility mode; never the Null backend.
/// `surface` may be null (offscreen use).
Result<AdapterChoice> request_adapter(WGPUInstance instance, WGPUSurface surface);

/// What the device reports outside of any call's return value. Lives at a fixed address for the
/// device's whole life because the library's callbacks point at it.
struct DeviceEvents {
    std::uint32_t uncaptured_errors = 0;
    std::string last_error;
    std::vector<std::string> logged_errors;  ///< the distinct texts logged in full, at most `kLoggedErrorTexts`
    bool lost = false;
    WGPUDeviceLostReason lost_reason = WGPUDeviceLostReason_Unknown;
};

/// How many distinct error texts are logged in full.
inline constexpr std::size_t kLoggedErrorTexts = 16;

/// Counts an uncaptured error into `events` and says what to log of it, so that an error made
/// every frame does not flood the log: a text not seen before in full (up to `kLoggedErrorTexts`
/// texts), else, at the 100th, 1,000th, 10,000th ... error, how many there were so far and the
/// text of the last; nothing otherwise.
std::optional<std::string> uncaptured_error_line(DeviceEvents& events, WGPUErrorType type, std::string message);

struct DeviceBundle {
    std::unique_ptr<DeviceEvents> events;  ///< declared first: dropped after the device
    Device device;
    Queue queue;
};

/// The device (label "device") and its queue. Uncaptured errors and device loss are logged under
/// `ov_client::render` and counted in `events`. In compatibility mode the adapter's own limits
/// are requested.
Result<DeviceBundle> request_device(WGPUInstance instance, const AdapterChoice& adapter);

}  // namespace ov::gpu
