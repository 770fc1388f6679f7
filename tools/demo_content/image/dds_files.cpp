#include "dds_files.hpp"

#include <array>

namespace ov::demo {
namespace {

void put_u32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

std::string dds_rgba(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rgba) {
    // Header fields by byte offset: magic "DDS ", size 124 at 4, flags at 8 (caps, height, width,
    // pitch, pixel format), height 12, width 16, pitch 20, mip count 28, pixel format at 76
    // (size 32, flags 80, bit count 88, masks 92..107), caps 108.
    constexpr std::uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000;
    constexpr std::uint32_t kAlphaPixels = 0x1, kRgb = 0x40, kTexture = 0x1000;
    std::string out(128, '\0');
    out.replace(0, 4, "DDS ");
    put_u32(out, 4, 124);
    put_u32(out, 8, kCaps | kHeight | kWidth | kPitch | kPixelFormat);
    put_u32(out, 12, height);
    put_u32(out, 16, width);
    put_u32(out, 20, width * 4);
    put_u32(out, 28, 1);
    put_u32(out, 76, 32);
    put_u32(out, 80, kRgb | kAlphaPixels);
    put_u32(out, 88, 32);
    put_u32(out, 92, 0x000000FF);
    put_u32(out, 96, 0x0000FF00);
    put_u32(out, 100, 0x00FF0000);
    put_u32(out, 104, 0xFF000000);
    put_u32(out, 108, kTexture);
    out.append(reinterpret_cast<const char*>(rgba.data()), rgba.size());
    return out;
}

}  // namespace ov::demo
