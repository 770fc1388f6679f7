#include "support/gpu_readback.hpp"

#include <cstring>

#include "platform/gpu_context.hpp"

namespace ov::test {
namespace {

void on_map(WGPUMapAsyncStatus status, WGPUStringView, void* u1, void*) {
    *static_cast<WGPUMapAsyncStatus*>(u1) = status;
}

}  // namespace

Result<std::vector<std::uint8_t>> read_rgba8(const gpu::Context& gpu, WGPUTexture texture, std::uint32_t width,
                                             std::uint32_t height) {
    // Buffer copies need rows in multiples of 256 bytes.
    const std::uint32_t row_bytes = (width * 4 + 255) / 256 * 256;
    const std::uint64_t size = static_cast<std::uint64_t>(row_bytes) * height;
    gpu::Buffer readback =
        gpu::create_buffer(gpu.device(), "test readback", WGPUBufferUsage_MapRead | WGPUBufferUsage_CopyDst, size);
    gpu::CommandEncoder encoder = gpu::create_encoder(gpu.device(), "test readback");
    WGPUTexelCopyTextureInfo from{};
    from.texture = texture;
    from.aspect = WGPUTextureAspect_All;
    WGPUTexelCopyBufferInfo to{};
    to.layout.bytesPerRow = row_bytes;
    to.layout.rowsPerImage = height;
    to.buffer = readback.get();
    WGPUExtent3D extent{width, height, 1};
    wgpuCommandEncoderCopyTextureToBuffer(encoder.get(), &from, &to, &extent);
    gpu::submit(gpu.queue(), encoder);

    WGPUMapAsyncStatus status = WGPUMapAsyncStatus_Error;
    WGPUBufferMapCallbackInfo cb{};
    cb.mode = WGPUCallbackMode_WaitAnyOnly;
    cb.callback = on_map;
    cb.userdata1 = &status;
    if (!gpu::wait(gpu.instance.get(), wgpuBufferMapAsync(readback.get(), WGPUMapMode_Read, 0, size, cb)) ||
        status != WGPUMapAsyncStatus_Success)
        return fail("readback: the buffer could not be mapped");
    const auto* bytes = static_cast<const std::uint8_t*>(wgpuBufferGetConstMappedRange(readback.get(), 0, size));
    if (!bytes) return fail("readback: no mapped range");
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(rgba.data() + static_cast<std::size_t>(y) * width * 4,
                    bytes + static_cast<std::size_t>(y) * row_bytes, static_cast<std::size_t>(width) * 4);
    wgpuBufferUnmap(readback.get());
    return rgba;
}

}  // namespace ov::test
