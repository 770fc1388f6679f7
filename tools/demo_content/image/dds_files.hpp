// Writers of the image files the client decodes itself: uncompressed DDS with 32-bit RGBA channel
// masks. Used by the demo content generator (the sky's colour maps and star atlas) and by tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ov::demo {

/// A DDS file of `width` x `height` pixels from RGBA bytes (4 a pixel, rows top to bottom):
/// the 128-byte header with an RGB pixel format of 32 bits (red 0xFF, green 0xFF00, blue
/// 0xFF0000, alpha 0xFF000000) and a pitch of 4 x width, then the pixels.
std::string dds_rgba(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba);

}  // namespace ov::demo
