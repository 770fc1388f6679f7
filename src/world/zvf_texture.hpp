// Texture decoding: DDS files in the three forms the sky uses (BC1, masked RGB/RGBA,
// luminance with optional alpha) by our own decoder, every other image through stb_image.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "common/result.hpp"

namespace ov::zvf_texture {

struct Image {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t channels = 4;        ///< 1 grey, 2 grey+alpha, 3 RGB, 4 RGBA; DDS forms are always 4
    std::vector<std::uint8_t> pixels;  ///< rows top to bottom, 8 bits per channel

    /// The image as 8-bit RGBA (grey spread to RGB, missing alpha 255).
    std::vector<std::uint8_t> to_rgba8() const;
};

/// Largest pixel count of a DDS image; checked before any pixel memory is reserved.
inline constexpr std::uint64_t kMaxDdsPixels = 16'777'216;

/// Decodes a whole image file's bytes; every failure is an error text.
Result<Image> decode(std::span<const std::uint8_t> bytes);

}  // namespace ov::zvf_texture
