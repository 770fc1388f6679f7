// Reads a 2-D texture back from the GPU for tests that check pixels: the copy is recorded,
// submitted and awaited here. The texture needs copy-source use.
#pragma once

#include <cstdint>
#include <vector>

#include "common/result.hpp"

struct WGPUTextureImpl;
namespace ov::gpu {
struct Context;
}

namespace ov::test {

/// The texture's texels row by row, `texel_bytes` a texel as stored.
Result<std::vector<std::uint8_t>> read_texels(const gpu::Context& gpu, WGPUTextureImpl* texture, std::uint32_t width,
                                              std::uint32_t height, std::uint32_t texel_bytes);

/// The texture's pixels row by row, 4 bytes a pixel as stored.
Result<std::vector<std::uint8_t>> read_rgba8(const gpu::Context& gpu, WGPUTextureImpl* texture, std::uint32_t width,
                                             std::uint32_t height);

/// An RGBA16Float texture's pixels row by row, 4 floats a pixel.
Result<std::vector<float>> read_rgba16f(const gpu::Context& gpu, WGPUTextureImpl* texture, std::uint32_t width,
                                        std::uint32_t height);

/// A 16-bit IEEE half as a float.
float half_to_float(std::uint16_t h);

}  // namespace ov::test
