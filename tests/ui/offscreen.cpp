#include "offscreen.hpp"

#include <stb_image_write.h>

#include <cstdlib>
#include <cstring>

#include "platform/gpu.hpp"
#include "ui/ui.hpp"

namespace ov::test {

namespace fs = std::filesystem;
using namespace ov::gpu;

int Picture::count_red_above(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h,
                             int threshold) const {
    int n = 0;
    for (std::uint32_t y = y0; y < y0 + h && y < height; ++y)
        for (std::uint32_t x = x0; x < x0 + w && x < width; ++x) n += at(x, y)[0] > threshold;
    return n;
}

bool Picture::write_png(const fs::path& path) const {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    return stbi_write_png(path.c_str(), static_cast<int>(width), static_cast<int>(height), 4, rgba.data(),
                          static_cast<int>(width * 4)) != 0;
}

fs::path artefact_path(const std::string& file_name) {
    // CTest names the build tree; run by hand, the test program sits three levels below it.
    fs::path dir;
    if (const char* d = std::getenv("OV_BINARY_DIR"))
        dir = d;
    else
        dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path().parent_path();
    return dir / "artefacts" / file_name;
}

namespace {

void on_map(WGPUMapAsyncStatus status, WGPUStringView, void* u1, void*) {
    *static_cast<WGPUMapAsyncStatus*>(u1) = status;
}

}  // namespace

Result<Picture> render_offscreen(std::uint32_t width, std::uint32_t height,
                                 const std::function<void(ui::UiRenderer&)>& draw, const ClearColor& clear) {
    auto instance = create_instance();
    if (!instance) return fail(instance.error());
    auto adapter = request_adapter(instance->get(), nullptr);
    if (!adapter) return fail(adapter.error());
    auto device = request_device(instance->get(), *adapter);
    if (!device) return fail(device.error());
    WGPUDevice dev = device->device.get();

    constexpr WGPUTextureFormat kFormat = WGPUTextureFormat_RGBA8UnormSrgb;
    WGPUSurfaceConfiguration config{};
    config.format = kFormat;
    config.width = width;
    config.height = height;
    auto ui = ui::UiRenderer::create(dev, device->queue.get(), config, {});
    if (!ui) return fail(ui.error());

    WGPUTextureDescriptor td{};
    td.label = sv("offscreen target");
    td.usage = WGPUTextureUsage_RenderAttachment | WGPUTextureUsage_CopySrc;
    td.dimension = WGPUTextureDimension_2D;
    td.size = {width, height, 1};
    td.format = kFormat;
    td.mipLevelCount = 1;
    td.sampleCount = 1;
    Texture target(wgpuDeviceCreateTexture(dev, &td));
    TextureView view(wgpuTextureCreateView(target.get(), nullptr));

    // Buffer copies need rows in multiples of 256 bytes.
    const std::uint32_t row_bytes = (width * 4 + 255) / 256 * 256;
    WGPUBufferDescriptor bd{};
    bd.label = sv("offscreen readback");
    bd.usage = WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst;
    bd.size = static_cast<std::uint64_t>(row_bytes) * height;
    Buffer readback(wgpuDeviceCreateBuffer(dev, &bd));

    CommandEncoder encoder(wgpuDeviceCreateCommandEncoder(dev, nullptr));
    WGPURenderPassColorAttachment ca{};
    ca.view = view.get();
    ca.depthSlice = WGPU_DEPTH_SLICE_UNDEFINED;
    ca.loadOp = WGPULoadOp_Clear;
    ca.storeOp = WGPUStoreOp_Store;
    ca.clearValue = {clear[0], clear[1], clear[2], clear[3]};
    WGPURenderPassDescriptor rp{};
    rp.label = sv("offscreen clear");
    rp.colorAttachmentCount = 1;
    rp.colorAttachments = &ca;
    RenderPassEncoder clear_pass(wgpuCommandEncoderBeginRenderPass(encoder.get(), &rp));
    wgpuRenderPassEncoderEnd(clear_pass.get());
    clear_pass.reset();

    (*ui)->begin(width, height);
    draw(**ui);
    const bool ui_pass = (*ui)->flush(dev, encoder.get(), view.get());

    WGPUTexelCopyTextureInfo from{};
    from.texture = target.get();
    from.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferInfo to{};
    to.layout.bytesPerRow = row_bytes;
    to.layout.rowsPerImage = height;
    to.buffer = readback.get();
    WGPUExtent3D extent{width, height, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder.get(), &from, &to, &extent);
    CommandBuffer commands(wgpuCommandEncoderFinish(encoder.get(), nullptr));
    WGPUCommandBuffer raw = commands.get();
    wgpuQueueSubmit(device->queue.get(), 1, &raw);

    WGPUMapAsyncStatus status = WGPUMapAsyncStatus_Error;
    WGPUBufferMapCallbackInfo cb{};
    cb.mode = WGPUCallbackMode_WaitAnyOnly;
    cb.callback = on_map;
    cb.userdata1 = &status;
    if (!wait(instance->get(), wgpuBufferMapAsync(readback.get(), WGPUMapMode_Read, 0, bd.size, cb)) ||
        status != WGPUMapAsyncStatus_Success)
        return fail("offscreen: the readback buffer could not be mapped");
    const auto* bytes = static_cast<const std::uint8_t*>(wgpuBufferGetConstMappedRange(readback.get(), 0, bd.size));
    if (!bytes) return fail("offscreen: no mapped range");
    Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4), ui_pass,
                    device->events->uncaptured_errors};
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(picture.rgba.data() + static_cast<std::size_t>(y) * width * 4,
                    bytes + static_cast<std::size_t>(y) * row_bytes, static_cast<std::size_t>(width) * 4);
    wgpuBufferUnmap(readback.get());
    return picture;
}

}  // namespace ov::test
