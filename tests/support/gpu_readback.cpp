/*
 * Reads a texture back by copying it into a mappable buffer, waiting for the map, and repacking
 * the rows without padding. read_texels does all the GPU work. read_rgba8 and read_rgba16f only
 * fix the texel size, and the latter widens each half through half_to_float. A map failure comes
 * back as a Result error.
 */
#include "support/gpu_readback.hpp"

#include <cmath>
#include <cstring>

#include "platform/gpu_context.hpp"

namespace ov::test {
namespace {

void on_map(WGPUMapAsyncStatus status, WGPUStringView, void* u1, void*) {
    *static_cast<WGPUMapAsyncStatus*>(u1) = status;
}

}  // namespace

Result<std::vector<std::uint8_t>> read_texels(const gpu::Context& gpu, WGPUTexture texture, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t texel_bytes) {
    // Buffer copies need rows in multiples of 256 bytes.
    const std::uint32_t row_bytes = (width * texel_bytes + 255) / 256 * 256;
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

    // Starts as Error, so a wait that ends without the callback running still counts as failure.
    WGPUMapAsyncStatus status = WGPUMapAsyncStatus_Error;
    WGPUBufferMapCallbackInfo cb{};
    cb.mode = WGPUCallbackMode_WaitAnyOnly;
    cb.callback = on_map;
    cb.userdata1 = &status;
    // With this callback mode the map only completes through the wait on its future; both the wait
    // and the reported status must succeed.
    if (!gpu::wait(gpu.instance.get(), wgpuBufferMapAsync(readback.get(), WGPUMapMode_Read, 0, size, cb)) ||
        status != WGPUMapAsyncStatus_Success)
        return fail("readback: the buffer could not be mapped");
    const auto* bytes = static_cast<const std::uint8_t*>(wgpuBufferGetConstMappedRange(readback.get(), 0, size));
    if (!bytes) return fail("readback: no mapped range");
    // Copies the first `width * texel_bytes` bytes of each padded row; for 10 RGBA8 pixels, 40 of
    // every 256.
    const std::size_t tight = static_cast<std::size_t>(width) * texel_bytes;
    std::vector<std::uint8_t> texels(tight * height);
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(texels.data() + y * tight, bytes + static_cast<std::size_t>(y) * row_bytes, tight);
    wgpuBufferUnmap(readback.get());
    return texels;
}

Result<std::vector<std::uint8_t>> read_rgba8(const gpu::Context& gpu, WGPUTexture texture, std::uint32_t width,
                                             std::uint32_t height) {
    return read_texels(gpu, texture, width, height, 4);
}

float half_to_float(std::uint16_t h) {
    const int exponent = (h >> 10) & 0x1f;
    const int mantissa = h & 0x3ff;
    const float sign = (h & 0x8000) ? -1.0f : 1.0f;
    // Zero and subnormals scale the mantissa by 2^-24; e.g. 0x0001 gives about 5.96e-8.
    if (exponent == 0) return sign * std::ldexp(static_cast<float>(mantissa), -24);
    if (exponent == 31) return mantissa ? std::nanf("") : sign * INFINITY;
    // Normal values add the implicit 1024 and scale by 2^(exponent-25); e.g. 0x3c00 (exponent 15,
    // mantissa 0) gives 1024 * 2^-10 = 1.0.
    return sign * std::ldexp(static_cast<float>(mantissa + 1024), exponent - 25);
}

Result<std::vector<float>> read_rgba16f(const gpu::Context& gpu, WGPUTexture texture, std::uint32_t width,
                                        std::uint32_t height) {
    auto texels = read_texels(gpu, texture, width, height, 8);
    if (!texels) return fail(texels.error());
    std::vector<float> out(texels->size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        std::uint16_t h = 0;
        std::memcpy(&h, texels->data() + 2 * i, 2);
        out[i] = half_to_float(h);
    }
    return out;
}

}  // namespace ov::test
