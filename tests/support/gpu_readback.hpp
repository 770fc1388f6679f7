// Reads a 2-D RGBA8 texture back from the GPU for tests that check pixels: the copy is recorded,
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

/// The texture's pixels row by row, 4 bytes a pixel as stored.
Result<std::vector<std::uint8_t>> read_rgba8(const gpu::Context& gpu, WGPUTextureImpl* texture, std::uint32_t width,
                                             std::uint32_t height);

}  // namespace ov::test
