/*
 * Runs the GPU library through its C interface at run time and records every outcome in a
 * SelfTestReport through Checker. run_self_test checks exported symbols and instance capabilities,
 * creates an instance, and requests an adapter twice: once through a raw callback and once through
 * request_adapter. It then probes the limit struct layouts and requests its own device, whose lost
 * and uncaptured-error callbacks write into local records. Every asynchronous request passes a
 * record as the first user pointer and kSentinel as the second, so each callback can show that
 * both pointers arrived. render_checks draws offscreen on that device and reads pixels back, and
 * the device is destroyed last so its lost callback reports the destroy.
 */
#include "platform/gpu_selftest.hpp"

#include <dlfcn.h>

#include <array>
#include <cmath>
#include <cstring>

#include "platform/gpu.hpp"

namespace ov::gpu {
namespace {

// A value no library would hand back by accident: each callback must deliver it untouched.
void* const kSentinel = reinterpret_cast<void*>(std::uintptr_t{0x5E17'1E1});

// Counts every check and appends the description of each failed one; it holds a reference, so the
// report must outlive it, as it does in run_self_test.
struct Checker {
    SelfTestReport& report;
    void check(bool ok, const std::string& what) {
        report.checks++;
        if (!ok) report.failures.push_back(what);
    }
};

// Status and type are kept as plain ints so one record serves every callback's enum; called stays
// false if the callback never ran, and the checks test that.
struct CallbackSeen {
    bool called = false;
    bool sentinel = false;
    int status = 0;
    int type = 0;
    std::string message;
};

// Each callback below casts its first user pointer back to the record the caller passed and writes
// what it received; sentinel becomes true only when the second pointer equals kSentinel.
void on_work_done(WGPUQueueWorkDoneStatus status, WGPUStringView, void* u1, void* u2) {
    auto* s = static_cast<CallbackSeen*>(u1);
    s->called = true;
    s->status = status;
    s->sentinel = u2 == kSentinel;
}
void on_map(WGPUMapAsyncStatus status, WGPUStringView, void* u1, void* u2) {
    auto* s = static_cast<CallbackSeen*>(u1);
    s->called = true;
    s->status = status;
    s->sentinel = u2 == kSentinel;
}
void on_pop(WGPUPopErrorScopeStatus status, WGPUErrorType type, WGPUStringView message, void* u1, void* u2) {
    auto* s = static_cast<CallbackSeen*>(u1);
    s->called = true;
    s->status = status;
    s->type = type;
    // The message is copied into an owned string so the checks can search it after the callback
    // returns.
    s->message = to_string(message);
    s->sentinel = u2 == kSentinel;
}
void on_error(const WGPUDevice*, WGPUErrorType type, WGPUStringView message, void* u1, void* u2) {
    auto* s = static_cast<CallbackSeen*>(u1);
    s->called = true;
    s->type = type;
    s->message = to_string(message);
    s->sentinel = u2 == kSentinel;
}
// Registered with AllowSpontaneous mode, so it can run inside wgpuDeviceDestroy without a wait;
// status holds the lost reason, which the final check compares with Destroyed.
void on_lost(const WGPUDevice*, WGPUDeviceLostReason reason, WGPUStringView, void* u1, void* u2) {
    auto* s = static_cast<CallbackSeen*>(u1);
    if (s->called) return;  // only the first report (the destroy) counts
    s->called = true;
    s->status = reason;
    s->sentinel = u2 == kSentinel;
}
// Pairs a callback record with the handle the callback delivered; the handle stays null if the
// callback never ran, and the caller hands it to an owning wrapper after the wait.
struct DeviceSeen {
    CallbackSeen seen;
    WGPUDevice device = nullptr;
};
// The device is stored whatever the status, so the caller tests both the record and bool(device).
void on_device(WGPURequestDeviceStatus status, WGPUDevice device, WGPUStringView, void* u1, void* u2) {
    auto* s = static_cast<DeviceSeen*>(u1);
    s->seen.called = true;
    s->seen.status = status;
    s->seen.sentinel = u2 == kSentinel;
    s->device = device;
}
struct PipelineSeen {
    CallbackSeen seen;
    WGPURenderPipeline pipeline = nullptr;
};
// Keeps the pipeline even on failure; a ValidationError result is expected to deliver a null
// pipeline and a message naming the bad entry point.
void on_pipeline(WGPUCreatePipelineAsyncStatus status, WGPURenderPipeline pipeline, WGPUStringView message, void* u1,
                 void* u2) {
    auto* s = static_cast<PipelineSeen*>(u1);
    s->seen.called = true;
    s->seen.status = status;
    s->seen.message = to_string(message);
    s->seen.sentinel = u2 == kSentinel;
    s->pipeline = pipeline;
}
struct AdapterSeen {
    CallbackSeen seen;
    WGPUAdapter adapter = nullptr;
};
void on_adapter(WGPURequestAdapterStatus status, WGPUAdapter adapter, WGPUStringView, void* u1, void* u2) {
    auto* s = static_cast<AdapterSeen*>(u1);
    s->seen.called = true;
    s->seen.status = status;
    s->seen.sentinel = u2 == kSentinel;
    s->adapter = adapter;
}

// A triangle covering the left half of the target, drawn in red over a blue clear.
constexpr const char* kTriangleWgsl = R"(
@vertex fn vs(@builtin(vertex_index) i: u32) -> @builtin(position) vec4<f32> {
    var p = array<vec2<f32>, 3>(vec2<f32>(-1.0, -3.0), vec2<f32>(0.0, 1.0), vec2<f32>(-1.0, 3.0));
    return vec4<f32>(p[i], 0.5, 1.0);
}
@fragment fn fs() -> @location(0) vec4<f32> { return vec4<f32>(1.0, 0.0, 0.0, 1.0); }
)";

// Targets are kSide by kSide texels; RGBA8 and Depth32Float both take 4 bytes per texel, so a row
// needs 16 bytes but is padded to kRowBytes, making each readback buffer 256 * 4 = 1024 bytes.
constexpr std::uint32_t kSide = 4;
constexpr std::uint32_t kRowBytes = 256;  // buffer copies need rows in multiples of 256 bytes

// Maps the first size bytes for reading, waits, copies them into out (which must hold size bytes)
// and unmaps; it returns false if the wait fails, the map status is not Success or the range is
// null, and seen still shows what the callback delivered.
bool read_buffer(WGPUInstance instance, WGPUBuffer buffer, std::size_t size, void* out, CallbackSeen& seen) {
    WGPUBufferMapCallbackInfo cb{};
    cb.mode = WGPUCallbackMode_WaitAnyOnly;
    cb.callback = on_map;
    cb.userdata1 = &seen;
    cb.userdata2 = kSentinel;
    // With WaitAnyOnly the callback runs only inside the wait, so seen.status is meaningful only
    // after wait returns.
    if (!wait(instance, wgpuBufferMapAsync(buffer, WGPUMapMode_Read, 0, size, cb))) return false;
    if (seen.status != WGPUMapAsyncStatus_Success) return false;
    const void* p = wgpuBufferGetConstMappedRange(buffer, 0, size);
    if (!p) return false;
    std::memcpy(out, p, size);
    // The mapped pointer is invalid after unmapping, which is why the copy comes first.
    wgpuBufferUnmap(buffer);
    return true;
}

// Builds a shader, a pipeline, colour and depth targets and two readback buffers on the given
// device, draws one triangle, copies both targets out and checks the bytes; any object that fails
// to build leaves a null handle, and the later checks then fail.
void render_checks(Checker& c, WGPUInstance instance, WGPUDevice device, WGPUQueue queue) {
    WGPUShaderSourceWGSL src{};
    src.chain.sType = WGPUSType_ShaderSourceWGSL;
    src.code = sv(kTriangleWgsl);
    WGPUShaderModuleDescriptor smd{};
    smd.nextInChain = &src.chain;
    smd.label = sv("self-test shader");
    ShaderModule module(wgpuDeviceCreateShaderModule(device, &smd));
    c.check(bool(module), "shader module from WGSL");

    WGPUColorTargetState target{};
    target.format = WGPUTextureFormat_RGBA8Unorm;
    target.writeMask = WGPUColorWriteMask_All;
    WGPUFragmentState frag{};
    frag.module = module.get();
    frag.entryPoint = sv("fs");
    frag.targetCount = 1;
    frag.targets = &target;
    // Depth is cleared to 1.0 and tested with Less, so the triangle at z 0.5 passes and writes 0.5
    // while uncovered texels keep 1.0.
    WGPUDepthStencilState depth{};
    depth.format = WGPUTextureFormat_Depth32Float;
    depth.depthWriteEnabled = WGPUOptionalBool_True;
    depth.depthCompare = WGPUCompareFunction_Less;
    WGPURenderPipelineDescriptor pd{};
    pd.label = sv("self-test pipeline");
    pd.vertex.module = module.get();
    pd.vertex.entryPoint = sv("vs");
    pd.primitive.topology = WGPUPrimitiveTopology_TriangleList;
    pd.depthStencil = &depth;
    pd.multisample.count = 1;
    pd.multisample.mask = 0xFFFFFFFFu;
    pd.fragment = &frag;
    // The validation scope around the synchronous creation turns a pipeline error into the popped
    // type and message instead of a call to the uncaptured-error callback.
    wgpuDevicePushErrorScope(device, WGPUErrorFilter_Validation);
    RenderPipeline pipeline(wgpuDeviceCreateRenderPipeline(device, &pd));
    CallbackSeen pipe_scope;
    WGPUPopErrorScopeCallbackInfo pop{};
    pop.mode = WGPUCallbackMode_WaitAnyOnly;
    pop.callback = on_pop;
    pop.userdata1 = &pipe_scope;
    pop.userdata2 = kSentinel;
    wait(instance, wgpuDevicePopErrorScope(device, pop));
    c.check(pipe_scope.type == WGPUErrorType_NoError, "render pipeline builds: " + pipe_scope.message);

    // The depth texture reuses this descriptor with only the label and format changed, so both
    // targets share size and usage, and CopySrc lets them be copied out.
    WGPUTextureDescriptor td{};
    td.label = sv("self-test colour");
    td.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
    td.dimension = WGPUTextureDimension_2D;
    td.size = {kSide, kSide, 1};
    td.format = WGPUTextureFormat_RGBA8Unorm;
    td.mipLevelCount = 1;
    td.sampleCount = 1;
    Texture color(wgpuDeviceCreateTexture(device, &td));
    td.label = sv("self-test depth");
    td.format = WGPUTextureFormat_Depth32Float;
    Texture depth_tex(wgpuDeviceCreateTexture(device, &td));
    TextureView color_view(wgpuTextureCreateView(color.get(), nullptr));
    TextureView depth_view(wgpuTextureCreateView(depth_tex.get(), nullptr));

    WGPUBufferDescriptor bd{};
    bd.label = sv("self-test readback");
    bd.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
    // 256 * 4 = 1024 bytes; both readback buffers come from this one descriptor.
    bd.size = kRowBytes * kSide;
    Buffer color_buf(wgpuDeviceCreateBuffer(device, &bd));
    Buffer depth_buf(wgpuDeviceCreateBuffer(device, &bd));

    WGPURenderPassColorAttachment ca{};
    ca.view = color_view.get();
    // The colour target is 2D, so no depth slice applies.
    ca.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    ca.loadOp = WGPULoadOp_Clear;
    ca.storeOp = WGPUStoreOp_Store;
    // Opaque blue; pixels the triangle misses keep this colour, which the cleared-pixel check
    // reads.
    ca.clearValue = {0.0, 0.0, 1.0, 1.0};
    WGPURenderPassDepthStencilAttachment da{};
    da.view = depth_view.get();
    da.depthLoadOp = WGPULoadOp_Clear;
    da.depthStoreOp = WGPUStoreOp_Store;
    da.depthClearValue = 1.0f;
    WGPURenderPassDescriptor rp{};
    rp.label = sv("self-test pass");
    rp.colorAttachmentCount = 1;
    rp.colorAttachments = &ca;
    rp.depthStencilAttachment = &da;

    // The same pipeline compiled on the library's worker threads, and one naming an entry point
    // the shader lacks: the status, the pipeline, the message and the user data in their places.
    auto compile = [&](PipelineSeen& seen) {
        WGPUCreateRenderPipelineAsyncCallbackInfo cb{};
        cb.mode = WGPUCallbackMode_WaitAnyOnly;
        cb.callback = on_pipeline;
        cb.userdata1 = &seen;
        cb.userdata2 = kSentinel;
        // True only when the wait succeeded and the callback ran; the caller checks status,
        // pipeline and sentinel itself.
        return wait(instance, wgpuDeviceCreateRenderPipelineAsync(device, &pd, cb)) && seen.seen.called;
    };
    PipelineSeen compiled;
    c.check(compile(compiled) && compiled.seen.sentinel &&
                compiled.seen.status == WGPUCreatePipelineAsyncStatus_Success && compiled.pipeline,
            "asynchronous render pipeline compiles");
    // Takes ownership of the asynchronously built pipeline, which is null if compilation failed.
    RenderPipeline async_pipeline(compiled.pipeline);
    // pd.fragment points at frag, so this rename changes what the second compile call reads; the
    // pipelines already built are unaffected.
    frag.entryPoint = sv("missing");
    PipelineSeen refused;
    c.check(compile(refused) && refused.seen.sentinel &&
                refused.seen.status == WGPUCreatePipelineAsyncStatus_ValidationError && !refused.pipeline &&
                refused.seen.message.find("missing") != std::string::npos,
            "asynchronous render pipeline reports a missing entry point");

    CommandEncoder enc(wgpuDeviceCreateCommandEncoder(device, nullptr));
    RenderPassEncoder pass(wgpuCommandEncoderBeginRenderPass(enc.get(), &rp));
    // Falls back to the synchronous pipeline when the asynchronous one is null, so the pixel
    // checks still test drawing.
    wgpuRenderPassEncoderSetPipeline(pass.get(), async_pipeline ? async_pipeline.get() : pipeline.get());
    // Three vertices, one instance; the vertex shader indexes its constant array by vertex_index.
    wgpuRenderPassEncoderDraw(pass.get(), 3, 1, 0, 0);
    wgpuRenderPassEncoderEnd(pass.get());
    // Releases the pass encoder once ended; the command encoder goes on to record the copies.
    pass.reset();
    WGPUTexelCopyTextureInfo from{};
    from.texture = color.get();
    from.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferInfo to{};
    // Rows in the buffer are kRowBytes apart, even though each row holds only 16 bytes of texels.
    to.layout.bytesPerRow = kRowBytes;
    to.layout.rowsPerImage = kSide;
    to.buffer = color_buf.get();
    WGPUExtent3D extent{kSide, kSide, 1};
    wgpuCommandEncoderCopyTextureToBuffer(enc.get(), &from, &to, &extent);
    from.texture = depth_tex.get();
    // Copying out of a depth texture needs the DepthOnly aspect; Depth32Float arrives as one
    // 4-byte float per texel.
    from.aspect = WGPUTextureAspect_DepthOnly;
    to.buffer = depth_buf.get();
    wgpuCommandEncoderCopyTextureToBuffer(enc.get(), &from, &to, &extent);
    CommandBuffer cmd(wgpuCommandEncoderFinish(enc.get(), nullptr));
    WGPUCommandBuffer raw = cmd.get();
    // cmd keeps ownership; submit only reads the one raw handle.
    wgpuQueueSubmit(queue, 1, &raw);

    CallbackSeen done;
    WGPUQueueWorkDoneCallbackInfo wd{};
    wd.mode = WGPUCallbackMode_WaitAnyOnly;
    wd.callback = on_work_done;
    wd.userdata1 = &done;
    wd.userdata2 = kSentinel;
    // Waiting here confirms the submitted draw and copies finished before any buffer is mapped,
    // and it tests the work-done callback's user data.
    wait(instance, wgpuQueueOnSubmittedWorkDone(queue, wd));
    c.check(done.called && done.sentinel && done.status == WGPUQueueWorkDoneStatus_Success,
            "queue work-done callback delivers its user data");

    std::array<std::uint8_t, kRowBytes * kSide> pixels{};
    CallbackSeen mapped;
    bool read = read_buffer(instance, color_buf.get(), pixels.size(), pixels.data(), mapped);
    c.check(read && mapped.sentinel, "buffer map callback delivers its user data");
    // Byte offset y * 256 + x * 4, e.g. (0,1) starts at byte 256 and (3,1) at byte 268.
    auto px = [&](std::uint32_t x, std::uint32_t y) { return pixels.data() + y * kRowBytes + x * 4; };
    // Row 1 samples at clip y 0.25, where the triangle's right edge (from (-1,-3) to (0,1)) lies
    // at x -0.1875; column 0 samples x -0.75 (inside) and column 3 samples x 0.75 (outside).
    const std::uint8_t* in = px(0, 1);
    const std::uint8_t* out = px(3, 1);
    // RGBA8Unorm stores 1.0 as 255, so the red output reads 255, 0, 0, 255.
    c.check(read && in[0] == 255 && in[1] == 0 && in[2] == 0 && in[3] == 255, "triangle pixel is red");
    c.check(read && out[0] == 0 && out[1] == 0 && out[2] == 255 && out[3] == 255, "cleared pixel is blue");

    // 1024 bytes as 256 floats; row 1 begins at float index kRowBytes / 4 = 64, so pixel (0,1) is
    // element 64 and (3,1) is element 67.
    std::array<float, kRowBytes * kSide / 4> depths{};
    CallbackSeen depth_mapped;
    bool dread = read_buffer(instance, depth_buf.get(), sizeof(depths), depths.data(), depth_mapped);
    // The vertex shader emits z 0.5 with w 1.0, so the stored depth is 0.5, compared within 1e-6.
    c.check(dread && std::fabs(depths[kRowBytes / 4] - 0.5f) < 1e-6f, "Depth32Float reads back 0.5 under the triangle");
    c.check(dread && depths[kRowBytes / 4 + 3] == 1.0f, "Depth32Float reads back the clear value 1.0");
}

}  // namespace

// Returns early when the instance, the adapter or the device is missing, because every later check
// needs them; the report then holds only the checks that ran.
SelfTestReport run_self_test() {
    SelfTestReport report;
    Checker c{report};

    // RTLD_DEFAULT searches the symbols already loaded into the process, so this shows the linked
    // library exports these names.
    for (const char* name : {"wgpuCreateInstance", "wgpuInstanceWaitAny", "wgpuSurfacePresent", "wgpuDeviceDestroy"})
        c.check(dlsym(RTLD_DEFAULT, name) != nullptr, std::string("export ") + name);

    WGPUInstanceCapabilities caps{};
    c.check(wgpuGetInstanceCapabilities(&caps) == WGPUStatus_Success && caps.timedWaitAnyEnable == 1,
            "instance capabilities offer timed waits");

    auto instance = create_instance();
    c.check(instance.ok(), "instance with timed waits");
    // Stops here with the failure already recorded; nothing below can run without an instance.
    if (!instance) return report;
    WGPUInstance inst = instance->get();

    // The adapter request through the raw callback, to see the sentinel arrive.
    AdapterSeen adapter_seen;
    WGPURequestAdapterOptions opts{};
    opts.featureLevel = WGPUFeatureLevel_Core;
    opts.backendType = WGPUBackendType_Vulkan;
    WGPURequestAdapterCallbackInfo acb{};
    acb.mode = WGPUCallbackMode_WaitAnyOnly;
    acb.callback = on_adapter;
    acb.userdata1 = &adapter_seen;
    acb.userdata2 = kSentinel;
    wait(inst, wgpuInstanceRequestAdapter(inst, &opts, acb));
    // probe owns whatever adapter arrived, possibly none, and is released right after the check;
    // the adapter actually used comes from request_adapter.
    Adapter probe(adapter_seen.adapter);
    c.check(adapter_seen.seen.called && adapter_seen.seen.sentinel, "adapter callback delivers its user data");
    probe.reset();

    auto choice = request_adapter(inst, nullptr);
    // The error text is appended only on failure, so a passing check carries the plain
    // description.
    c.check(choice.ok(), choice ? "adapter" : "adapter: " + choice.error());
    if (!choice) return report;
    report.adapter = choice->description;
    c.check(choice->backend == WGPUBackendType_Vulkan || choice->backend == WGPUBackendType_OpenGLES,
            "backend is Vulkan or OpenGL ES, never Null");

    // Limits: the library writes exactly the 152 bytes of our struct, no more.
    std::array<std::uint8_t, sizeof(WGPULimits) + 8> raw_limits;
    // The whole buffer gets a guard pattern, then only the chain pointer is zeroed, so any byte
    // the library writes past the struct shows up as a changed guard.
    raw_limits.fill(0xAB);
    std::memset(raw_limits.data(), 0, sizeof(void*));  // nextInChain: no chain
    WGPULimits limits{};
    bool got = wgpuAdapterGetLimits(choice->adapter.get(), reinterpret_cast<WGPULimits*>(raw_limits.data())) ==
               WGPUStatus_Success;
    // The fields are read from a proper WGPULimits copy instead of through the cast pointer.
    std::memcpy(&limits, raw_limits.data(), sizeof(limits));
    // Only the first byte past the struct is tested against the guard.
    c.check(got && raw_limits[sizeof(WGPULimits)] == 0xAB, "adapter limits stay inside 152 bytes");
    c.check(got && limits.maxTextureDimension2D >= 8192, "adapter allows 8192-texel textures");

    WGPUCompatibilityModeLimits compat{};
    compat.chain.sType = WGPUSType_CompatibilityModeLimits;
    WGPULimits chained{};
    chained.nextInChain = &compat.chain;
    // compat starts zeroed, so a positive field shows the library filled the chained struct.
    c.check(wgpuAdapterGetLimits(choice->adapter.get(), &chained) == WGPUStatus_Success &&
                compat.maxStorageBuffersInVertexStage > 0,
            "compatibility limits chain is understood");

    // A device of our own, to observe every device callback with the sentinel.
    CallbackSeen uncaptured, lost;
    WGPUDeviceDescriptor dd{};
    dd.label = sv("self-test device");
    // AllowSpontaneous lets the lost callback fire during wgpuDeviceDestroy itself; the final
    // check reads lost right after that call with no wait.
    dd.deviceLostCallbackInfo.mode = WGPUCallbackMode_AllowSpontaneous;
    dd.deviceLostCallbackInfo.callback = on_lost;
    dd.deviceLostCallbackInfo.userdata1 = &lost;
    dd.deviceLostCallbackInfo.userdata2 = kSentinel;
    // No error scope is open when the bad buffer is created, so its error goes to this callback.
    dd.uncapturedErrorCallbackInfo.callback = on_error;
    dd.uncapturedErrorCallbackInfo.userdata1 = &uncaptured;
    dd.uncapturedErrorCallbackInfo.userdata2 = kSentinel;
    DeviceSeen device_seen;
    WGPURequestDeviceCallbackInfo dcb{};
    dcb.mode = WGPUCallbackMode_WaitAnyOnly;
    dcb.callback = on_device;
    dcb.userdata1 = &device_seen;
    dcb.userdata2 = kSentinel;
    wait(inst, wgpuAdapterRequestDevice(choice->adapter.get(), &dd, dcb));
    Device device(device_seen.device);
    c.check(device_seen.seen.called && device_seen.seen.sentinel && bool(device),
            "device callback delivers its user data");
    // Stops when no device arrived, since every remaining check runs on it.
    if (!device) return report;
    Queue queue(wgpuDeviceGetQueue(device.get()));

    // An uncaptured error: a buffer mapped at creation needs a size that is a multiple of 4.
    WGPUBufferDescriptor bad{};
    bad.usage = WGPUBufferUsage_CopyDst;
    bad.size = 3;
    bad.mappedAtCreation = 1;
    Buffer bad_buffer(wgpuDeviceCreateBuffer(device.get(), &bad));
    // Checked right after the create call with no wait, so this expects the uncaptured-error
    // callback to have run during wgpuDeviceCreateBuffer.
    c.check(uncaptured.called && uncaptured.sentinel && uncaptured.type == WGPUErrorType_Validation,
            "uncaptured error callback reports a validation error");
    bad_buffer.reset();

    // Error scope round trip: sample count 2 is not supported by any backend.
    wgpuDevicePushErrorScope(device.get(), WGPUErrorFilter_Validation);
    WGPUTextureDescriptor td{};
    td.usage = WGPUTextureUsage_RenderAttachment;
    td.size = {4, 4, 1};
    td.format = WGPUTextureFormat_RGBA8Unorm;
    td.mipLevelCount = 1;
    td.sampleCount = 2;
    Texture two_samples(wgpuDeviceCreateTexture(device.get(), &td));
    CallbackSeen scope;
    WGPUPopErrorScopeCallbackInfo pop{};
    pop.mode = WGPUCallbackMode_WaitAnyOnly;
    pop.callback = on_pop;
    pop.userdata1 = &scope;
    pop.userdata2 = kSentinel;
    wait(inst, wgpuDevicePopErrorScope(device.get(), pop));
    // The message test depends on the library's wording containing "sample count".
    c.check(scope.called && scope.sentinel && scope.type == WGPUErrorType_Validation &&
                scope.message.find("sample count") != std::string::npos,
            "error scope catches an unsupported sample count");
    two_samples.reset();

    // Runs on the same device before it is destroyed; the device's callbacks stay registered
    // throughout.
    render_checks(c, inst, device.get(), queue.get());

    // The queue is released before the device is destroyed.
    queue.reset();
    // Destroying does not release the handle; the Device wrapper still releases it when it goes
    // out of scope.
    wgpuDeviceDestroy(device.get());
    // on_lost keeps only its first report, so a later one at release cannot overwrite the
    // Destroyed reason.
    c.check(lost.called && lost.sentinel && lost.status == WGPUDeviceLostReason_Destroyed,
            "device lost callback reports the destroy");
    return report;
}

}  // namespace ov::gpu
