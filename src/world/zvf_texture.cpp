/*
 * Decodes texture file bytes into 8-bit pixels. `decode` checks the leading magic. DDS files go to
 * a luminance, BC1 or masked-RGB decoder here, each producing four channels. Everything else goes
 * through stb_image, which keeps the file's own channel count. Every path checks the header's size
 * against `Bounds` before pixel memory is reserved. PNGs are also pre-inflated into a scratch
 * buffer, so data that expands past their size is refused before the real decode. `to_rgba8` then
 * gives any result a uniform RGBA layout.
 */
#include "world/zvf_texture.hpp"

#include <fmt/format.h>
#include <stb_image.h>
#include <zlib.h>

#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <optional>
#include <string>

#include "world/pfs.hpp"

namespace ov::zvf_texture {
namespace {

// kFlagPitch is tested in the header flags word at offset 8. The other bits are tested in the
// pixel-format flags word at offset 80.
constexpr std::uint32_t kFlagPitch = 0x8;
constexpr std::uint32_t kPfAlpha = 0x1;
constexpr std::uint32_t kPfFourCc = 0x4;
constexpr std::uint32_t kPfRgb = 0x40;
constexpr std::uint32_t kPfLuminance = 0x20000;
// The row padding beyond a tight row that a stated pitch may add.
constexpr std::uint64_t kMaxPitchSlack = 65'536;
// The 4-byte "DDS " magic plus the 124-byte header each decoder checks; pixel or block data starts
// here.
constexpr std::size_t kData = 128;

// Reads a header word or returns its error ("Truncated PFS") from the calling function.
#define OV_DDS_WORD(var, offset)                      \
    auto var##_word = pfs::u32_at(bytes, offset);     \
    if (!var##_word) return fail(var##_word.error()); \
    const std::uint32_t var = *var##_word

/// Whether a `w` x `h` image fits the caller's bounds; the error names both.
Result<void> within(const Bounds& bounds, std::uint64_t w, std::uint64_t h) {
    // Both sides come from 32-bit values, so w * h cannot overflow 64 bits. A non-empty too_large
    // text replaces both specific messages. Otherwise the side check comes before the pixel count.
    const bool larger = w > bounds.max_side || h > bounds.max_side || w * h > bounds.max_pixels;
    if (larger && !bounds.too_large.empty()) return fail(std::string(bounds.too_large));
    if (w > bounds.max_side || h > bounds.max_side)
        return fail(fmt::format("image {}x{} is larger than {}x{}", w, h, bounds.max_side, bounds.max_side));
    if (w * h > bounds.max_pixels)
        return fail(fmt::format("image {}x{} has more than {} pixels", w, h, bounds.max_pixels));
    return {};
}

// PNG stores its numbers big-endian; the caller guarantees four readable bytes.
std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

/// For a PNG: whether its compressed image data expands to no more than the filtered rows of
/// its size need (plus the interlaced passes' extra filter bytes). The image decoder grows its
/// buffer for whatever the data expands to, so a small file could otherwise take gigabytes.
/// Compressed data that is not valid or not whole is refused too. Other files, and PNGs without
/// image data, pass: the decoder reports those.
Result<void> png_expansion_bounded(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 33 bytes covers the signature, the first chunk's length and type, 13 bytes of IHDR data and
    // its CRC. Anything that is not a PNG passes untouched.
    if (bytes.size() < 33 || std::memcmp(bytes.data(), kSignature, 8) != 0) return {};
    if (std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return {};
    const std::uint64_t w = be32(bytes.data() + 16), h = be32(bytes.data() + 20);
    const std::uint64_t depth = bytes[24], colour = bytes[25];
    // Colour type 2 is RGB, 4 is grey with alpha and 6 is RGBA. Grey and palette images have one
    // sample per pixel.
    const std::uint64_t channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    // A filter byte plus the pixel bits rounded up to whole bytes. For example, width 100 RGBA at
    // depth 8 gives 1 + 400 = 401. The max(depth, 1) keeps a zero depth from giving an empty row.
    const std::uint64_t row = 1 + (w * channels * std::max<std::uint64_t>(depth, 1) + 7) / 8;
    // For a 100x100 RGBA image, the limit is 100 * 401 + 1600 + 1024 = 42724 bytes.
    const std::uint64_t limit = h * row + 16 * h + 1024;

    z_stream z{};
    if (inflateInit(&z) != Z_OK) return fail("PNG: inflate unavailable");
    // The output is discarded into this scratch buffer; only the running total matters.
    std::array<std::uint8_t, 1 << 16> sink;
    std::uint64_t total = 0;
    bool over = false, done = false, damaged = false, ended = false, any = false;
    // Scanning stops on overflow, on stream end or error, or when fewer than the 12 bytes of a
    // chunk's length, type and CRC remain.
    for (std::size_t at = 8; !over && !done && bytes.size() - at >= 12;) {
        const std::uint64_t length = be32(bytes.data() + at);
        const std::uint8_t* type = bytes.data() + at + 4;
        // The decoder reserves a chunk's stated length before reading it.
        if (length > bytes.size() - at - 12) {
            // Every return after inflateInit calls inflateEnd, which releases zlib's state.
            inflateEnd(&z);
            return fail("PNG chunk runs past the end of the file");
        }
        // Chunks after IEND are ignored.
        if (std::memcmp(type, "IEND", 4) == 0) break;
        if (std::memcmp(type, "IDAT", 4) == 0) {
            any = true;
            // All IDAT chunks feed one continuing zlib stream, since the compressed data may be
            // split across several of them.
            z.next_in = const_cast<Bytef*>(bytes.data() + at + 8);
            z.avail_in = static_cast<uInt>(length);
            while (z.avail_in > 0 && !over && !done) {
                z.next_out = sink.data();
                z.avail_out = static_cast<uInt>(sink.size());
                const int rc = inflate(&z, Z_NO_FLUSH);
                total += sink.size() - z.avail_out;
                over = total > limit;
                // The image decoder's own inflater carries on over damaged data and may expand
                // it without bound: such data is refused here.
                damaged = rc != Z_OK && rc != Z_BUF_ERROR && rc != Z_STREAM_END;
                ended = rc == Z_STREAM_END;
                // A stream end or any error stops the scan. Z_BUF_ERROR means no progress is
                // possible without more input, so the loop moves on to the next chunk.
                if (rc != Z_OK && rc != Z_BUF_ERROR) done = true;
                if (rc == Z_BUF_ERROR) break;
            }
        }
        // Skips the length, type, data and CRC.
        at += 12 + length;
    }
    inflateEnd(&z);
    // Overflow is reported before damage, so data that both expands too far and is broken gets the
    // expansion message.
    if (over) return fail(fmt::format("PNG data expands beyond its {}x{} pixels", w, h));
    // Data cut short is refused as well: past its end the decoder's inflater reads zeros.
    if (damaged || (any && !ended)) return fail("PNG data damaged");
    return {};
}

Result<Image> general(std::span<const std::uint8_t> bytes, const Bounds& bounds) {
    // stb_image takes the length as an int.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("image too large");
    int w = 0, h = 0, n = 0;
    // The size first: the whole image is decoded in one allocation. A PNG's own header is read
    // here too, since the decoder refuses very large sizes with a misleading text.
    if (bytes.size() >= 24 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0 &&
        std::memcmp(bytes.data() + 12, "IHDR", 4) == 0)
        if (auto ok = within(bounds, be32(bytes.data() + 16), be32(bytes.data() + 20)); !ok) return fail(ok.error());
    // stbi_info reads only the header, so the size check below runs for every format before
    // anything is decoded.
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n)) {
        const char* reason = stbi_failure_reason();
        return fail(reason ? reason : "unknown image format");
    }
    if (auto ok = within(bounds, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h)); !ok)
        return fail(ok.error());
    // Runs after the bounds checks, so an oversized PNG gets the bounds message rather than the
    // expansion one.
    if (auto ok = png_expansion_bounded(bytes); !ok) return fail(ok.error());
    // Requesting 0 components keeps the file's own channel count n. The w*h*n buffer is copied,
    // then handed back to stb_image to free.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 0);
    if (!data) {
        const char* reason = stbi_failure_reason();
        return fail(reason ? reason : "unknown image format");
    }
    Image img;
    img.width = static_cast<std::uint32_t>(w);
    img.height = static_cast<std::uint32_t>(h);
    img.channels = static_cast<std::uint32_t>(n);
    img.pixels.assign(data, data + std::size_t(w) * std::size_t(h) * std::size_t(n));
    stbi_image_free(data);
    return img;
}

// Zero sides are refused. 4096x4096 is the largest square accepted, at exactly kMaxDdsPixels.
bool dims_ok(std::uint32_t w, std::uint32_t h) {
    return w != 0 && h != 0 && std::uint64_t(w) * std::uint64_t(h) <= kMaxDdsPixels;
}

/// One run of consecutive set bits with no bit at or above `bits`.
bool mask_ok(std::uint64_t m, std::uint32_t bits) {
    if (m == 0) return false;
    // The bits < 64 guard avoids shifting by 64.
    if (bits < 64 && (m >> bits) != 0) return false;
    const std::uint64_t shifted = m >> std::countr_zero(m);
    // Trailing zeros are shifted out, so a single run becomes 2^k-1, and adding one then clears
    // every bit. For example, 0xFF00 passes, while 0x0F0F gives 0x0F0F & 0x0F10 = 0x0F00 and is
    // refused.
    return (shifted & (shifted + 1)) == 0;
}

/// A channel value scaled to 0..255 from its mask; 255 for a zero mask.
std::uint8_t channel(std::uint64_t v, std::uint64_t m) {
    if (m == 0) return 255;
    const int s = std::countr_zero(m);
    const std::uint64_t max = m >> s;
    // Rounds to the nearest value. A 5-bit field holding 16 gives (16*255 + 15) / 31 = 132.
    return static_cast<std::uint8_t>((((v & m) >> s) * 255 + max / 2) / max);
}

std::array<std::uint8_t, 3> expand565(std::uint16_t c) {
    const unsigned r5 = (c >> 11) & 31, g6 = (c >> 5) & 63, b5 = c & 31;
    // Each channel's top bits are copied into its low bits, so 31 gives 255, 63 gives 255 and 0
    // gives 0.
    return {std::uint8_t(r5 * 8 + r5 / 4), std::uint8_t(g6 * 4 + g6 / 16), std::uint8_t(b5 * 8 + b5 / 4)};
}

Result<Image> bc1(std::span<const std::uint8_t> bytes, const Bounds& bounds) {
    OV_DDS_WORD(header_size, 4);
    OV_DDS_WORD(pf_size, 76);
    OV_DDS_WORD(pf_flags, 80);
    if (header_size != 124 || pf_size != 32 || !(pf_flags & kPfFourCc)) return fail("Invalid BC1 DDS header");
    OV_DDS_WORD(height, 12);
    OV_DDS_WORD(width, 16);
    if (!dims_ok(width, height)) return fail("Invalid BC1 DDS dimensions");
    if (auto ok = within(bounds, width, height); !ok) return fail(ok.error());
    OV_DDS_WORD(caps2, 112);
    OV_DDS_WORD(depth, 24);
    // Cubemaps and volumes are refused. Only the first image is read, since later mip levels lie
    // past the bytes required below.
    if (caps2 != 0 || depth > 1) return fail("Unsupported BC1 volume/cubemap");

    // Partial blocks are rounded up: a 5x3 image has 2x1 blocks and needs 16 bytes.
    const std::uint64_t across = (std::uint64_t(width) + 3) / 4, down = (std::uint64_t(height) + 3) / 4;
    // The size is compared with kData first, so the subtraction cannot wrap.
    if (bytes.size() < kData || bytes.size() - kData < across * down * 8) return fail("Truncated BC1 blocks");

    Image img;
    img.width = width;
    img.height = height;
    img.pixels.assign(std::size_t(width) * height * 4, 0);
    for (std::uint64_t by = 0; by < down; ++by)
        for (std::uint64_t bx = 0; bx < across; ++bx) {
            const std::uint8_t* b = bytes.data() + kData + (by * across + bx) * 8;
            const std::uint16_t c0 = std::uint16_t(b[0] | b[1] << 8), c1 = std::uint16_t(b[2] | b[3] << 8);
            const std::uint32_t bits =
                std::uint32_t(b[4]) | std::uint32_t(b[5]) << 8 | std::uint32_t(b[6]) << 16 | std::uint32_t(b[7]) << 24;
            const auto e0 = expand565(c0), e1 = expand565(c1);
            std::array<std::array<std::uint8_t, 4>, 4> colors{};
            colors[0] = {e0[0], e0[1], e0[2], 255};
            colors[1] = {e1[0], e1[1], e1[2], 255};
            for (int k = 0; k < 3; ++k) {
                // With c0 > c1 there are four opaque colours: e0 = 255 and e1 = 0 give 170 and 85.
                // Otherwise there are three colours, plus transparent black at index 3.
                if (c0 > c1) {
                    colors[2][k] = std::uint8_t((2 * e0[k] + e1[k]) / 3);
                    colors[3][k] = std::uint8_t((e0[k] + 2 * e1[k]) / 3);
                } else {
                    colors[2][k] = std::uint8_t((e0[k] + e1[k]) / 2);
                    colors[3][k] = 0;
                }
            }
            colors[2][3] = 255;
            colors[3][3] = c0 > c1 ? 255 : 0;
            for (unsigned j = 0; j < 4; ++j)
                for (unsigned i = 0; i < 4; ++i) {
                    const std::uint64_t x = bx * 4 + i, y = by * 4 + j;
                    // Edge blocks of images whose sides are not multiples of 4 skip the pixels
                    // outside the image.
                    if (x >= width || y >= height) continue;
                    // Two bits per pixel: row j sits in byte 4+j, and pixel i in that byte's bits
                    // 2i and 2i+1.
                    const unsigned index = (bits >> (2 * (4 * j + i))) & 3;
                    std::memcpy(&img.pixels[(y * width + x) * 4], colors[index].data(), 4);
                }
        }
    return img;
}

// The pixels of an uncompressed image: `bpp` little-endian bytes each, rows `pitch` apart from
// the end of the header (the caller has checked they are all there), each RGBA channel drawn
// through its mask (red, green, blue, alpha; a zero mask gives 255).
Image masked_pixels(std::span<const std::uint8_t> bytes, std::uint32_t width, std::uint32_t height, std::uint64_t pitch,
                    std::uint64_t bpp, const std::array<std::uint32_t, 4>& masks) {
    Image img;
    img.width = width;
    img.height = height;
    img.pixels.resize(std::size_t(width) * height * 4);
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x) {
            const std::uint8_t* p = bytes.data() + kData + y * pitch + x * bpp;
            std::uint64_t v = 0;
            // Little-endian assembly of one to four bytes, so v never exceeds 32 bits here.
            for (std::uint64_t k = 0; k < bpp; ++k) v |= std::uint64_t(p[k]) << (8 * k);
            std::uint8_t* out = &img.pixels[(y * width + x) * 4];
            for (std::size_t c = 0; c < 4; ++c) out[c] = channel(v, masks[c]);
        }
    return img;
}

Result<Image> rgb(std::span<const std::uint8_t> bytes, const Bounds& bounds) {
    OV_DDS_WORD(header_size, 4);
    OV_DDS_WORD(pf_size, 76);
    if (header_size != 124 || pf_size != 32) return fail("Invalid DDS header size");
    OV_DDS_WORD(height, 12);
    OV_DDS_WORD(width, 16);
    OV_DDS_WORD(bit_count, 88);
    if (!dims_ok(width, height) || (bit_count != 24 && bit_count != 32))
        return fail("Unsupported DDS RGB dimensions/bit depth");
    if (auto ok = within(bounds, width, height); !ok) return fail(ok.error());
    OV_DDS_WORD(caps2, 112);
    OV_DDS_WORD(depth, 24);
    if (caps2 != 0 || depth > 1) return fail("Unsupported DDS volume/cubemap");
    OV_DDS_WORD(red, 92);
    OV_DDS_WORD(green, 96);
    OV_DDS_WORD(blue, 100);
    OV_DDS_WORD(alpha, 104);
    // A zero alpha mask is allowed and gives opaque pixels; red, green and blue must each have
    // one.
    if (red == 0 || green == 0 || blue == 0) return fail("Missing DDS RGB channel mask");
    std::uint64_t seen = 0;
    for (std::uint64_t m : {std::uint64_t(red), std::uint64_t(green), std::uint64_t(blue), std::uint64_t(alpha)}) {
        if (m == 0) continue;
        // Each non-zero mask must be one run inside the pixel's bits, and `seen` collects the
        // masks so that no two overlap.
        if (!mask_ok(m, bit_count) || (m & seen)) return fail("Invalid DDS channel mask");
        seen |= m;
    }
    OV_DDS_WORD(flags, 8);
    OV_DDS_WORD(pitch_field, 20);
    const std::uint64_t bpp = bit_count / 8;
    const std::uint64_t row = std::uint64_t(width) * bpp;
    // The header's pitch is used only when the pitch flag is set; otherwise rows are tight.
    const std::uint64_t pitch = (flags & kFlagPitch) ? pitch_field : row;
    // For example, a 10-pixel 24-bit row is 30 bytes: a pitch of 32 passes, while 29 or 65567 is
    // refused.
    if (pitch < row || pitch > row + kMaxPitchSlack) return fail("Invalid DDS pitch");
    // pitch <= 2^32 * 4 + 2^16 and height < 2^32: the product fits 64 bits only with care.
    if (pitch != 0 && height > (UINT64_MAX - kData) / pitch) return fail("Truncated DDS pixels");
    // The guard above makes the product exact, so this compares whole sizes.
    if (kData + pitch * height > bytes.size()) return fail("Truncated DDS pixels");

    return masked_pixels(bytes, width, height, pitch, bpp, {red, green, blue, alpha});
}

Result<Image> luminance(std::span<const std::uint8_t> bytes, const Bounds& bounds) {
    OV_DDS_WORD(header_size, 4);
    OV_DDS_WORD(pf_size, 76);
    OV_DDS_WORD(pf_flags, 80);
    // Only the luminance and alpha flags may be set.
    if (header_size != 124 || pf_size != 32 || (pf_flags & ~(kPfLuminance | kPfAlpha)) != 0)
        return fail("Invalid luminance DDS header/flags");
    OV_DDS_WORD(height, 12);
    OV_DDS_WORD(width, 16);
    OV_DDS_WORD(bit_count, 88);
    if (!dims_ok(width, height) || (bit_count != 8 && bit_count != 16))
        return fail("Unsupported luminance DDS dimensions/bit depth");
    if (auto ok = within(bounds, width, height); !ok) return fail(ok.error());
    OV_DDS_WORD(caps2, 112);
    OV_DDS_WORD(depth, 24);
    if (caps2 != 0 || depth > 1) return fail("Unsupported luminance DDS volume/cubemap");
    OV_DDS_WORD(lum, 92);
    OV_DDS_WORD(green, 96);
    OV_DDS_WORD(blue, 100);
    OV_DDS_WORD(alpha, 104);
    const bool has_alpha = pf_flags & kPfAlpha;
    // Green and blue must be empty. An alpha mask must be present exactly when the alpha flag is,
    // and it must not share bits with luminance.
    if (lum == 0 || green != 0 || blue != 0 || (alpha != 0) != has_alpha || (lum & alpha) != 0)
        return fail("Invalid luminance DDS channel masks");
    if (!mask_ok(lum, bit_count) || (alpha != 0 && !mask_ok(alpha, bit_count)))
        return fail("Invalid luminance DDS channel mask");
    OV_DDS_WORD(flags, 8);
    OV_DDS_WORD(pitch_field, 20);
    const std::uint64_t bpp = bit_count / 8;
    const std::uint64_t row = std::uint64_t(width) * bpp;
    const std::uint64_t pitch = (flags & kFlagPitch) ? pitch_field : row;
    if (pitch < row || pitch > row + kMaxPitchSlack) return fail("Invalid luminance DDS pitch");
    if (pitch != 0 && height > (UINT64_MAX - kData) / pitch) return fail("Luminance DDS size overflow");
    if (bytes.size() < kData + pitch * height) return fail("Truncated luminance DDS pixels");

    // The luminance mask fills red, green and blue alike, and an empty alpha mask gives 255.
    return masked_pixels(bytes, width, height, pitch, bpp, {lum, lum, lum, alpha});
}

#undef OV_DDS_WORD

}  // namespace

std::vector<std::uint8_t> Image::to_rgba8() const {
    // Four channels are returned unchanged. For any other count, output starts at 255 and
    // fewer-channel pixels are spread over it.
    if (channels == 4) return pixels;
    const std::size_t count = std::size_t(width) * height;
    std::vector<std::uint8_t> out(count * 4, 255);
    // Stops where the pixel data runs out, leaving the remaining output white and opaque. A count
    // above 4 leaves every pixel at 255.
    for (std::size_t i = 0; i < count && (i + 1) * channels <= pixels.size(); ++i) {
        const std::uint8_t* p = &pixels[i * channels];
        std::uint8_t* o = &out[i * 4];
        switch (channels) {
            case 1:
                o[0] = o[1] = o[2] = p[0];
                break;
            case 2:
                o[0] = o[1] = o[2] = p[0];
                o[3] = p[1];
                break;
            case 3:
                o[0] = p[0];
                o[1] = p[1];
                o[2] = p[2];
                break;
            default:
                break;
        }
    }
    return out;
}

Result<Image> decode(std::span<const std::uint8_t> bytes, Bounds bounds) {
    // Anything without the "DDS " magic goes to stb_image.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "DDS ", 4) != 0) return general(bytes, bounds);
    // 84 bytes are needed to read the pixel-format flags word at offset 80.
    if (bytes.size() < 84) return fail("Truncated PFS");
    auto pf_flags = pfs::u32_at(bytes, 80);
    if (!pf_flags) return fail(pf_flags.error());
    // The luminance flag wins first. Then a "DXT1" code at offset 84 selects BC1. Then the RGB
    // flag without a FourCC selects the masked decoder. Any other DDS goes to stb_image.
    if (*pf_flags & kPfLuminance) return luminance(bytes, bounds);
    if (bytes.size() > 87 && std::memcmp(bytes.data() + 84, "DXT1", 4) == 0) return bc1(bytes, bounds);
    if (!(*pf_flags & kPfRgb) || (*pf_flags & kPfFourCc)) return general(bytes, bounds);
    return rgb(bytes, bounds);
}

}  // namespace ov::zvf_texture
