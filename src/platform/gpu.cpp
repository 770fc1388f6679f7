#include "platform/gpu.hpp"

#include <algorithm>
#include <cstring>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <fmt/format.h>

#include "platform/gpu_log.hpp"

namespace ov::gpu {
namespace {

// The library allows up to 64 futures per timed wait; we never wait on more than one.
constexpr std::size_t kTimedWaitMaxCount = 64;

const char* backend_name(WGPUBackendType b) {
    switch (b) {
        case WGPUBackendType_Null:
            return "Null";
        case WGPUBackendType_Vulkan:
            return "Vulkan";
        case WGPUBackendType_OpenGL:
            return "OpenGL";
        case WGPUBackendType_OpenGLES:
            return "OpenGLES";
        default:
            return "other";
    }
}

// What an adapter or device request hands its callback: the status, the object (null on
// failure) and the library's message. Starts as an error until the callback says otherwise.
template <class Status, class Handle, Status kError>
struct Reply {
    Status status = kError;
    Handle handle = nullptr;
    std::string message;

    static void on_reply(Status status, Handle handle, WGPUStringView message, void* u1, void*) {
        auto* r = static_cast<Reply*>(u1);
        r->status = status;
        r->handle = handle;
        r->message = to_string(message);
    }
};
using AdapterReply = Reply<WGPURequestAdapterStatus, WGPUAdapter, WGPURequestAdapterStatus_Error>;
using DeviceReply = Reply<WGPURequestDeviceStatus, WGPUDevice, WGPURequestDeviceStatus_Error>;

Result<AdapterChoice> try_backend(WGPUInstance instance, WGPUSurface surface, WGPUBackendType backend,
                                  WGPUFeatureLevel level) {
    WGPURequestAdapterOptions opts{};
    opts.featureLevel = level;
    opts.powerPreference = WGPUPowerPreference_HighPerformance;
    opts.forceFallbackAdapter = 0;
    opts.backendType = backend;
    opts.compatibleSurface = surface;
    AdapterReply reply;
    WGPURequestAdapterCallbackInfo cb{};
    cb.mode = WGPUCallbackMode_WaitAnyOnly;
    cb.callback = AdapterReply::on_reply;
    cb.userdata1 = &reply;
    if (!wait(instance, wgpuInstanceRequestAdapter(instance, &opts, cb)))
        return fail("adapter request did not complete");
    Adapter adapter(reply.handle);
    if (reply.status != WGPURequestAdapterStatus_Success || !adapter)
        return fail(std::string(backend_name(backend)) + ": " + reply.message);

    WGPUAdapterInfo info{};
    if (wgpuAdapterGetInfo(adapter.get(), &info) != WGPUStatus_Success)
        return fail(std::string(backend_name(backend)) + ": no adapter info");
    AdapterChoice choice;
    choice.backend = info.backendType;
    choice.level = level;
    choice.description =
        to_string(info.device) + " (" + to_string(info.description) + ", " + backend_name(info.backendType) + ")";
    wgpuAdapterInfoFreeMembers(info);
    // The library hands out its Null backend when nothing else works; it renders nothing.
    if (choice.backend != backend) return fail(std::string("got the ") + backend_name(choice.backend) + " backend");
    choice.adapter = std::move(adapter);
    return choice;
}

void on_uncaptured_error(const WGPUDevice*, WGPUErrorType type, WGPUStringView message, void* u1, void*) {
    auto* ev = static_cast<DeviceEvents*>(u1);
    if (const auto line = uncaptured_error_line(*ev, type, to_string(message))) gpu_log().error("{}", *line);
}

// Whether n is 100, 1,000, 10,000 ...
bool power_of_ten_from_100(std::uint32_t n) {
    if (n < 100) return false;
    while (n % 10 == 0) n /= 10;
    return n == 1;
}

void on_device_lost(const WGPUDevice*, WGPUDeviceLostReason reason, WGPUStringView message, void* u1, void*) {
    auto* ev = static_cast<DeviceEvents*>(u1);
    ev->lost = true;
    ev->lost_reason = reason;
    // Destroying the device at shutdown reports itself as a loss too; only others are errors.
    if (reason == WGPUDeviceLostReason_Destroyed || reason == WGPUDeviceLostReason_CallbackCancelled)
        gpu_log().debug("gpu device released: reason={}", static_cast<int>(reason));
    else
        gpu_log().error("gpu device lost: reason={} {}", static_cast<int>(reason), to_string(message));
}

// The software rasteriser shades vertices on its queue thread into buffers of some 30 to 70 KB
// that it allocates and frees again around a hundred times a frame for a crowd of 100 actors.
// Freed, they leave more than the C library's default 128 KB at the top of that thread's heap,
// which the library then hands back to the system, so each one faulted its pages in afresh:
// some 2,000 page faults and 20 ms a frame. The heaps keep up to 64 MB free for reuse instead,
// and blocks of up to 32 MB come from them (the most the library's own adaptive rule allows).
void keep_freed_memory_for_reuse() {
#if defined(__GLIBC__)
    static const bool once = [] {
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        return true;
    }();
    (void)once;
#endif
}

}  // namespace

std::optional<std::string> uncaptured_error_line(DeviceEvents& events, WGPUErrorType type, std::string message) {
    events.uncaptured_errors++;
    events.last_error = std::move(message);
    const std::string& text = events.last_error;
    auto& logged = events.logged_errors;
    if (logged.size() < kLoggedErrorTexts && std::find(logged.begin(), logged.end(), text) == logged.end()) {
        logged.push_back(text);
        return fmt::format("gpu error: type={} {}", static_cast<int>(type), text);
    }
    if (!power_of_ten_from_100(events.uncaptured_errors)) return std::nullopt;
    return fmt::format("gpu errors: {} so far (each text is logged once); the last: type={} {}",
                       events.uncaptured_errors, static_cast<int>(type), text);
}

Result<Instance> create_instance() {
    keep_freed_memory_for_reuse();
    WGPUInstanceDescriptor desc{};
    desc.capabilities.timedWaitAnyEnable = 1;
    desc.capabilities.timedWaitAnyMaxCount = kTimedWaitMaxCount;
    Instance instance(wgpuCreateInstance(&desc));
    if (!instance) return fail("cannot create the GPU instance");
    return instance;
}

bool wait(WGPUInstance instance, WGPUFuture future) { return wait_for(instance, future, UINT64_MAX) == Waited::Done; }

Waited wait_for(WGPUInstance instance, WGPUFuture future, std::uint64_t timeout_ns) {
    WGPUFutureWaitInfo info{future, 0};
    switch (wgpuInstanceWaitAny(instance, 1, &info, timeout_ns)) {
        case WGPUWaitStatus_Success:
            return info.completed ? Waited::Done : Waited::TimedOut;
        case WGPUWaitStatus_TimedOut:
            return Waited::TimedOut;
        default:
            return Waited::Failed;
    }
}

Result<AdapterChoice> request_adapter(WGPUInstance instance, WGPUSurface surface) {
    auto vulkan = try_backend(instance, surface, WGPUBackendType_Vulkan, WGPUFeatureLevel_Core);
    if (vulkan) return vulkan;
    gpu_log().info("gpu: no Vulkan adapter ({}); trying OpenGL ES", vulkan.error());
    auto gles = try_backend(instance, surface, WGPUBackendType_OpenGLES, WGPUFeatureLevel_Compatibility);
    if (gles) return gles;
    return fail(vulkan.error() + "; " + gles.error());
}

Result<DeviceBundle> request_device(WGPUInstance instance, const AdapterChoice& adapter) {
    DeviceBundle bundle;
    bundle.events = std::make_unique<DeviceEvents>();

    WGPUDeviceDescriptor desc{};
    desc.label = sv("device");
    desc.defaultQueue.label = sv("queue");
    desc.deviceLostCallbackInfo.mode = WGPUCallbackMode_AllowSpontaneous;
    desc.deviceLostCallbackInfo.callback = on_device_lost;
    desc.deviceLostCallbackInfo.userdata1 = bundle.events.get();
    desc.uncapturedErrorCallbackInfo.callback = on_uncaptured_error;
    desc.uncapturedErrorCallbackInfo.userdata1 = bundle.events.get();

    // Compatibility mode's default limits allow no storage buffer in the vertex stage and
    // 4096-texel textures: ask for what the adapter really has, through the compat chain.
    WGPULimits limits{};
    WGPUCompatibilityModeLimits compat{};
    if (adapter.level == WGPUFeatureLevel_Compatibility) {
        compat.chain.sType = WGPUSType_CompatibilityModeLimits;
        limits.nextInChain = &compat.chain;
        if (wgpuAdapterGetLimits(adapter.adapter.get(), &limits) != WGPUStatus_Success)
            return fail("cannot read the adapter's limits");
        desc.requiredLimits = &limits;
    }

    DeviceReply reply;
    WGPURequestDeviceCallbackInfo cb{};
    cb.mode = WGPUCallbackMode_WaitAnyOnly;
    cb.callback = DeviceReply::on_reply;
    cb.userdata1 = &reply;
    if (!wait(instance, wgpuAdapterRequestDevice(adapter.adapter.get(), &desc, cb)))
        return fail("device request did not complete");
    bundle.device.adopt(reply.handle);
    if (reply.status != WGPURequestDeviceStatus_Success || !bundle.device)
        return fail(reply.message.empty() ? std::string("device request failed") : reply.message);
    bundle.queue.adopt(wgpuDeviceGetQueue(bundle.device.get()));
    return bundle;
}

// The library's worker runs the compilation; its callback runs on this thread, inside the wait.
struct AsyncRenderPipeline::Request {
    WGPUInstance instance = nullptr;
    WGPUDevice device = nullptr;
    WGPUFuture future{};
    std::string label;
    WGPUCreatePipelineAsyncStatus status = WGPUCreatePipelineAsyncStatus_InternalError;
    WGPURenderPipeline handle = nullptr;
    std::string message;

    static void on_reply(WGPUCreatePipelineAsyncStatus status, WGPURenderPipeline handle, WGPUStringView message,
                         void* u1, void*) {
        auto* r = static_cast<Request*>(u1);
        r->status = status;
        r->handle = handle;
        r->message = to_string(message);
    }
};

AsyncRenderPipeline::AsyncRenderPipeline() = default;
AsyncRenderPipeline::AsyncRenderPipeline(AsyncRenderPipeline&&) noexcept = default;
AsyncRenderPipeline::~AsyncRenderPipeline() { (void)get(); }

AsyncRenderPipeline& AsyncRenderPipeline::operator=(AsyncRenderPipeline&& o) noexcept {
    if (this != &o) {
        (void)get();
        request_ = std::move(o.request_);
        pipeline_ = std::move(o.pipeline_);
        refused_ = std::exchange(o.refused_, false);
    }
    return *this;
}

AsyncRenderPipeline::AsyncRenderPipeline(WGPUInstance instance, WGPUDevice device,
                                         const WGPURenderPipelineDescriptor& descriptor)
    : request_(std::make_unique<Request>()) {
    Request& r = *request_;
    r.instance = instance;
    r.device = device;
    r.label = to_string(descriptor.label);
    WGPUCreateRenderPipelineAsyncCallbackInfo cb{};
    cb.mode = WGPUCallbackMode_WaitAnyOnly;
    cb.callback = Request::on_reply;
    cb.userdata1 = &r;
    r.future = wgpuDeviceCreateRenderPipelineAsync(device, &descriptor, cb);
}

WGPURenderPipeline AsyncRenderPipeline::get() const {
    if (!request_) return pipeline_.get();
    Request& r = *request_;
    if (!wait(r.instance, r.future)) {
        // The callback has not run and still may: its reply must stay where it points.
        gpu_log().error("render pipeline \"{}\": the wait for its compilation failed; drawn without it", r.label);
        (void)request_.release();
        refused_ = true;
        return nullptr;
    }
    pipeline_.adopt(r.handle);
    if (r.status != WGPUCreatePipelineAsyncStatus_Success || !pipeline_) {
        const WGPUErrorType type = r.status == WGPUCreatePipelineAsyncStatus_ValidationError ? WGPUErrorType_Validation
                                                                                             : WGPUErrorType_Internal;
        const std::string text = "render pipeline \"" + r.label + "\" refused, drawn without it: " + r.message;
        wgpuDeviceInjectError(r.device, type, sv(text.c_str()));
        pipeline_.reset();
        refused_ = true;
    }
    request_.reset();
    return pipeline_.get();
}

bool set_pipeline(WGPURenderPassEncoder pass, const AsyncRenderPipeline& pipeline) {
    WGPURenderPipeline p = pipeline.get();
    if (!p) return false;
    wgpuRenderPassEncoderSetPipeline(pass, p);
    return true;
}

}  // namespace ov::gpu
