// The interface pass on a real device (offscreen): what the shader and the blending write into an
// sRGB target, and that a frame without drawing leaves the target alone.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gpu.hpp"
#include "support/isolated.hpp"
#include "ui/ui.hpp"

namespace {

using namespace ov;

constexpr std::uint32_t kSide = 8;
constexpr std::uint32_t kRowBytes = 256;  // texture-to-buffer copies need rows of 256 bytes

using Pixels = std::vector<std::uint8_t>;

// One device, an 8 x 8 sRGB target and an interface renderer drawing into it.
struct Offscreen {
    gpu::Instance instance;
    gpu::DeviceBundle device;
    gpu::Texture target;
    gpu::TextureView view;
    std::unique_ptr<ui::UiRenderer> ui;
    std::string error;

    Offscreen() {
        auto inst = gpu::create_instance();
        if (!inst) { error = "instance: " + inst.error(); return; }
        instance = std::move(*inst);
        auto adapter = gpu::request_adapter(instance.get(), nullptr);
        if (!adapter) { error = "adapter: " + adapter.error(); return; }
        auto dev = gpu::request_device(instance.get(), *adapter);
        if (!dev) { error = "device: " + dev.error(); return; }
        device = std::move(*dev);

        WGPUTextureDescriptor td{};
        td.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
        td.dimension = WGPUTextureDimension_2D;
        td.size = {kSide, kSide, 1};
        td.format = WGPUTextureFormat_RGBA8UnormSrgb;
        td.mipLevelCount = 1;
        td.sampleCount = 1;
        target = gpu::Texture(wgpuDeviceCreateTexture(device.device.get(), &td));
        view = gpu::TextureView(wgpuTextureCreateView(target.get(), nullptr));

        WGPUSurfaceConfiguration config{};
        config.format = WGPUTextureFormat_RGBA8UnormSrgb;
        config.width = config.height = kSide;
        auto r = ui::UiRenderer::create(device.device.get(), device.queue.get(), config, "");
        if (!r) { error = "ui: " + r.error(); return; }
        ui = std::move(*r);
    }

    // Clears the target to a linear colour, then lets `draw` add to the same encoder; returns the
    // pixels read back (row stride kRowBytes).
    template <class Draw>
    Pixels frame(const std::array<double, 4>& clear, Draw&& draw) {
        WGPUDevice dev = device.device.get();
        gpu::CommandEncoder enc(wgpuDeviceCreateCommandEncoder(dev, nullptr));
        WGPURenderPassColorAttachment ca{};
        ca.view = view.get();
        ca.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
        ca.loadOp = WGPULoadOp_Clear;
        ca.storeOp = WGPUStoreOp_Store;
        ca.clearValue = {clear[0], clear[1], clear[2], clear[3]};
        WGPURenderPassDescriptor rp{};
        rp.colorAttachmentCount = 1;
        rp.colorAttachments = &ca;
        gpu::RenderPassEncoder pass(wgpuCommandEncoderBeginRenderPass(enc.get(), &rp));
        wgpuRenderPassEncoderEnd(pass.get());
        pass.reset();

        draw(enc.get());

        WGPUBufferDescriptor bd{};
        bd.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
        bd.size = kRowBytes * kSide;
        gpu::Buffer buffer(wgpuDeviceCreateBuffer(dev, &bd));
        WGPUTexelCopyTextureInfo from{};
        from.texture = target.get();
        from.aspect = WGPUTextureAspect_All;
        WGPUTexelCopyBufferInfo to{};
        to.layout.bytesPerRow = kRowBytes;
        to.layout.rowsPerImage = kSide;
        to.buffer = buffer.get();
        WGPUExtent3D extent{kSide, kSide, 1};
        wgpuCommandEncoderCopyTextureToBuffer(enc.get(), &from, &to, &extent);
        gpu::CommandBuffer cmd(wgpuCommandEncoderFinish(enc.get(), nullptr));
        WGPUCommandBuffer raw = cmd.get();
        wgpuQueueSubmit(device.queue.get(), 1, &raw);

        struct Mapped {
            bool ok = false;
        } mapped;
        WGPUBufferMapCallbackInfo cb{};
        cb.mode = WGPUCallbackMode_WaitAnyOnly;
        cb.callback = [](WGPUMapAsyncStatus status, WGPUStringView, void* u1, void*) {
            static_cast<Mapped*>(u1)->ok = status == WGPUMapAsyncStatus_Success;
        };
        cb.userdata1 = &mapped;
        Pixels out;
        if (!gpu::wait(instance.get(), wgpuBufferMapAsync(buffer.get(), WGPUMapMode_Read, 0, bd.size, cb)) ||
            !mapped.ok)
            return out;
        const auto* p = static_cast<const std::uint8_t*>(wgpuBufferGetConstMappedRange(buffer.get(), 0, bd.size));
        if (p) out.assign(p, p + bd.size);
        wgpuBufferUnmap(buffer.get());
        return out;
    }
};

std::string pixel_text(const Pixels& px, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = px.data() + y * kRowBytes + x * 4;
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

// Whether pixel (x, y) is within one step of the expected 8-bit values.
bool near(const Pixels& px, std::uint32_t x, std::uint32_t y, std::array<int, 4> want) {
    const std::uint8_t* p = px.data() + y * kRowBytes + x * 4;
    for (int i = 0; i < 4; ++i)
        if (std::abs(int(p[i]) - want[i]) > 1) return false;
    return true;
}

TEST(UiPass, ALinearColourRectIsEncodedIntoTheSrgbTarget) {
    const auto result = test::run_isolated([] {
        Offscreen o;
        if (!o.error.empty()) return o.error;
        bool recorded = false;
        // Left half: linear (0.2, 0.5, 1.0); the right half keeps the black clear.
        const Pixels px = o.frame({0, 0, 0, 1}, [&](WGPUCommandEncoder enc) {
            o.ui->begin(kSide, kSide);
            o.ui->rect({0.2f, 0.5f, 1.0f, 1.0f}, 0.0f, 0.0f, kSide / 2.0f, kSide);
            recorded = o.ui->flush(o.device.device.get(), enc, o.view.get());
        });
        if (px.empty()) return std::string("read-back failed");
        std::string failures;
        if (!recorded) failures += "flush recorded no pass\n";
        // sRGB encoding: 0.2 -> 124, 0.5 -> 188, 1.0 -> 255.
        if (!near(px, 1, 4, {124, 188, 255, 255})) failures += "drawn pixel " + pixel_text(px, 1, 4) + "\n";
        if (!near(px, 6, 4, {0, 0, 0, 255})) failures += "clear pixel " + pixel_text(px, 6, 4) + "\n";
        if (o.device.events->uncaptured_errors) failures += "GPU error: " + o.device.events->last_error + "\n";
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

TEST(UiPass, HalfTransparentColourBlendsOverThePicture) {
    const auto result = test::run_isolated([] {
        Offscreen o;
        if (!o.error.empty()) return o.error;
        // Linear white at alpha 0.5 over linear black gives linear 0.5, encoded as 188.
        const Pixels px = o.frame({0, 0, 0, 1}, [&](WGPUCommandEncoder enc) {
            o.ui->begin(kSide, kSide);
            o.ui->rect({1.0f, 1.0f, 1.0f, 0.5f}, 0.0f, 0.0f, kSide, kSide);
            o.ui->flush(o.device.device.get(), enc, o.view.get());
        });
        if (px.empty()) return std::string("read-back failed");
        return near(px, 3, 3, {188, 188, 188, 255}) ? std::string() : "blended pixel " + pixel_text(px, 3, 3);
    });
    EXPECT_TRUE(result.passed) << result.report;
}

TEST(UiPass, AFrameWithoutDrawingRecordsNoPassAndLeavesTheTarget) {
    const auto result = test::run_isolated([] {
        Offscreen o;
        if (!o.error.empty()) return o.error;
        bool recorded = true;
        const Pixels px = o.frame({1, 0, 0, 1}, [&](WGPUCommandEncoder enc) {
            o.ui->begin(kSide, kSide);
            // An icon of a sheet that was never loaded draws nothing either.
            o.ui->item_icon(500, 0.0f, 0.0f, kSide);
            recorded = o.ui->flush(o.device.device.get(), enc, o.view.get());
        });
        if (px.empty()) return std::string("read-back failed");
        std::string failures;
        if (recorded) failures += "a pass was recorded\n";
        for (std::uint32_t y = 0; y < kSide; ++y)
            for (std::uint32_t x = 0; x < kSide; ++x)
                if (!near(px, x, y, {255, 0, 0, 255})) failures += "pixel " + pixel_text(px, x, y) + "\n";
        return failures;
    });
    EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
