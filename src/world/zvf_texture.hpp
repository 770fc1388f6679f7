// Texture decoding: DDS files in the three forms the sky uses (BC1, masked RGB/RGBA,
// luminance with optional alpha) by our own decoder, every other image through stb_image.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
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

/// The largest image a use takes, checked from the file's header before any pixel is decoded:
/// a file of a few hundred bytes can claim tens of thousands of pixels a side.
struct Bounds {
    std::uint32_t max_side = UINT32_MAX;       ///< widest and tallest
    std::uint64_t max_pixels = kMaxDdsPixels;  ///< width x height
    std::string_view too_large;                ///< the error text of a larger image; empty: the decoder's
};

/// The bounds of an image of `side` x `side` pixels (sky colour maps, the star atlas).
constexpr Bounds square(std::uint32_t side, std::string_view too_large = {}) {
    return {side, std::uint64_t{side} * side, too_large};
}

/// Decodes a whole image file's bytes; every failure is an error text. An image larger than
/// `bounds` fails with its `too_large` text, else "image {w}x{h} is larger than {side}x{side}"
/// or "image {w}x{h} has more than {n} pixels"; a PNG whose compressed data expands beyond what its size needs fails
/// before it is decoded.
Result<Image> decode(std::span<const std::uint8_t> bytes, Bounds bounds = {});

}  // namespace ov::zvf_texture
