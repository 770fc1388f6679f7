/*
 * Tests image decoding in four parts. The DDS forms are decoded directly: BC1 blocks, masked RGB
 * and luminance. Other formats go to a general decoder. Callers can set size bounds, and malformed
 * or oversized input is refused. Dds builds the 128-byte DDS header as little-endian words, with
 * fields at the standard's offsets; add appends pixel or block data after the header, and pixel
 * reads one RGBA texel. PNGs are written with stb_image_write and then patched in place to claim
 * other sizes or to carry oversized data.
 */
#include "world/zvf_texture.hpp"

#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <zlib.h>

#include <cstring>

#include "world/pfs.hpp"

namespace ov::zvf_texture {
namespace {

struct Dds {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(128, 0);
    // Offset 4 holds the header size, 12 and 16 the height and width, 76 the pixel-format size and
    // 80 its flags.
    Dds(std::uint32_t width, std::uint32_t height, std::uint32_t pf_flags) {
        std::memcpy(bytes.data(), "DDS ", 4);
        set(4, 124);
        set(12, height);
        set(16, width);
        set(76, 32);
        set(80, pf_flags);
    }
    // Writes v little-endian; the offset must fall inside the header or inside data already added.
    void set(std::size_t offset, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[offset + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    }
    void fourcc(const char* cc) { std::memcpy(bytes.data() + 84, cc, 4); }
    // The bit count sits at 88, followed by the red, green, blue and alpha masks in four words.
    void masks(std::uint32_t bits, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
        set(88, bits);
        set(92, r);
        set(96, g);
        set(100, b);
        set(104, a);
    }
    void add(std::initializer_list<std::uint8_t> data) { bytes.insert(bytes.end(), data); }
    std::array<std::uint8_t, 4> pixel(const Image& img, std::uint32_t x, std::uint32_t y) const {
        std::array<std::uint8_t, 4> p;
        // Reads 4 bytes per pixel, so it suits only decoded images stored as RGBA8.
        std::memcpy(p.data(), &img.pixels[(y * img.width + x) * 4], 4);
        return p;
    }
};

using Px = std::array<std::uint8_t, 4>;

TEST(DdsDecode, Bc1FourColourBlockAndEdgeCrop) {
    // 5 × 3 pixels need two BC1 blocks across and one down; the decoded block pixels beyond the
    // image edge are cropped.
    Dds d(5, 3, 0x4);
    d.fourcc("DXT1");
    // block 0: c0 pure red > c1 pure blue; row 0 uses indices 0,1,2,3
    d.add({0x00, 0xF8, 0x1F, 0x00, 0b11100100, 0, 0, 0});
    // block 1: c0 == c1: three-colour mode, pixel (4, 0) takes index 3 (transparent black)
    d.add({0x00, 0xF8, 0x00, 0xF8, 0b00000011, 0, 0, 0});
    auto img = decode(d.bytes);
    ASSERT_TRUE(img) << img.error();
    EXPECT_EQ(img->width, 5u);
    EXPECT_EQ(img->height, 3u);
    EXPECT_EQ(img->pixels.size(), 5u * 3 * 4);
    EXPECT_EQ(d.pixel(*img, 0, 0), (Px{255, 0, 0, 255}));
    EXPECT_EQ(d.pixel(*img, 1, 0), (Px{0, 0, 255, 255}));
    // Index 2 blends two thirds of c0 with one third of c1: 255 × 2/3 = 170 red and 255 × 1/3 = 85
    // blue.
    EXPECT_EQ(d.pixel(*img, 2, 0), (Px{170, 0, 85, 255}));
    EXPECT_EQ(d.pixel(*img, 3, 0), (Px{85, 0, 170, 255}));
    EXPECT_EQ(d.pixel(*img, 4, 0), (Px{0, 0, 0, 0}));
    // Pixel (4, 1) has index 0 in block 1, which gives c0, red.
    EXPECT_EQ(d.pixel(*img, 4, 1), (Px{255, 0, 0, 255}));

    // Removing one byte leaves the second block 7 bytes long.
    d.bytes.pop_back();
    auto truncated = decode(d.bytes);
    ASSERT_FALSE(truncated);
    EXPECT_EQ(truncated.error(), "Truncated BC1 blocks");
}

TEST(DdsDecode, MaskedRgb) {
    Dds bgr(2, 1, 0x40);
    // With 24 bits and a red mask of 0xFF0000, the bytes 1, 2, 3 read as 0x030201, so red is 3 and
    // blue is 1; with no alpha mask, alpha is 255.
    bgr.masks(24, 0xFF0000, 0xFF00, 0xFF, 0);
    bgr.add({1, 2, 3, 4, 5, 6});
    auto img = decode(bgr.bytes);
    ASSERT_TRUE(img) << img.error();
    EXPECT_EQ(bgr.pixel(*img, 0, 0), (Px{3, 2, 1, 255}));
    EXPECT_EQ(bgr.pixel(*img, 1, 0), (Px{6, 5, 4, 255}));

    Dds five(2, 1, 0x41);
    five.masks(32, 0x1F, 0x3E0, 0x7C00, 0xFF000000u);  // 5-bit channels, alpha in the top byte
    // 5-bit red is scaled to 8 bits: 31 becomes 255, and 16 becomes 16 × 255 / 31 ≈ 131.6, rounded
    // to 132.
    five.add({31, 0, 0, 0x80, 16, 0, 0, 0xFF});
    auto f = decode(five.bytes);
    ASSERT_TRUE(f) << f.error();
    EXPECT_EQ(five.pixel(*f, 0, 0), (Px{255, 0, 0, 0x80}));
    EXPECT_EQ(five.pixel(*f, 1, 0), (Px{132, 0, 0, 255}));

    Dds pitched(1, 2, 0x40);
    // The pitch flag at offset 8 and a pitch of 5 at offset 20 make each row 5 bytes, 3 of pixel
    // and 2 of padding, so row 1 starts at byte 5.
    pitched.set(8, 0x8);
    pitched.set(20, 5);
    pitched.masks(24, 0xFF0000, 0xFF00, 0xFF, 0);
    pitched.add({1, 2, 3, 0, 0, 7, 8, 9, 0, 0});
    auto p = decode(pitched.bytes);
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(pitched.pixel(*p, 0, 1), (Px{9, 8, 7, 255}));
}

TEST(DdsDecode, Luminance) {
    // Luminance with alpha: the low byte fills red, green and blue, and the high byte becomes
    // alpha.
    Dds l(2, 1, 0x20001);
    l.masks(16, 0xFF, 0, 0, 0xFF00);
    l.add({10, 20, 30, 40});
    auto img = decode(l.bytes);
    ASSERT_TRUE(img) << img.error();
    EXPECT_EQ(l.pixel(*img, 0, 0), (Px{10, 10, 10, 20}));
    EXPECT_EQ(l.pixel(*img, 1, 0), (Px{30, 30, 30, 40}));

    Dds grey(1, 1, 0x20000);
    grey.masks(8, 0xFF, 0, 0, 0);
    grey.add({77});
    EXPECT_EQ(grey.pixel(decode(grey.bytes).value(), 0, 0), (Px{77, 77, 77, 255}));
}

TEST(DdsDecode, Errors) {
    struct Case {
        const char* what;
        Dds dds;
        const char* error;
    };
    auto rgb = [](std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
        Dds d(1, 1, 0x41);
        d.masks(32, r, g, b, a);
        d.add({0, 0, 0, 0});
        return d;
    };
    Dds huge(65536, 65536, 0x4);  // 2^32 pixels: a 32-bit product would wrap to 0
    huge.fourcc("DXT1");
    Dds no_alpha_mask(1, 1, 0x20001);
    no_alpha_mask.masks(8, 0xFF, 0, 0, 0);
    Dds volume(1, 1, 0x40);
    volume.masks(32, 0xFF, 0xFF00, 0xFF0000, 0);
    // Caps2 at offset 112 marks a cubemap.
    volume.set(112, 0x200);
    // No pixel bytes follow the header, although 4 × 4 × 4 are needed.
    Dds short_pixels(4, 4, 0x40);
    short_pixels.masks(32, 0xFF, 0xFF00, 0xFF0000, 0);
    Dds wide_pitch(1, 1, 0x40);
    wide_pitch.masks(32, 0xFF, 0xFF00, 0xFF0000, 0);
    wide_pitch.set(8, 0x8);
    // The pitch is far wider than the 4-byte row of one pixel.
    wide_pitch.set(20, 4 + 65537);
    Dds bad_bits(1, 1, 0x40);
    bad_bits.masks(16, 0xF, 0xF0, 0xF00, 0);
    Case cases[] = {
        {"overlapping alpha", rgb(0xFF, 0xFF00, 0xFF0000, 0xFF), "Invalid DDS channel mask"},
        {"split mask", rgb(0x101, 0xFF00, 0xFF0000, 0), "Invalid DDS channel mask"},
        {"zero green", rgb(0xFF, 0, 0xFF0000, 0), "Missing DDS RGB channel mask"},
        {"2^32 pixels", huge, "Invalid BC1 DDS dimensions"},
        {"alpha flag without mask", no_alpha_mask, "Invalid luminance DDS channel masks"},
        {"volume", volume, "Unsupported DDS volume/cubemap"},
        {"short pixels", short_pixels, "Truncated DDS pixels"},
        {"wide pitch", wide_pitch, "Invalid DDS pitch"},
        {"16-bit rgb", bad_bits, "Unsupported DDS RGB dimensions/bit depth"},
    };
    for (const auto& c : cases) {
        auto img = decode(c.dds.bytes);
        ASSERT_FALSE(img) << c.what;
        EXPECT_EQ(img.error(), c.error) << c.what;
    }
    Dds dxt1(4, 4, 0x4);
    dxt1.fourcc("DXT1");
    // At 100 bytes the header ends before the caps2 word at 112.
    dxt1.bytes.resize(100);
    EXPECT_EQ(decode(dxt1.bytes).error(), "Truncated PFS");  // its caps2 word lies beyond the end
    // 83 bytes end before the four-character code at 84.
    EXPECT_EQ(decode(std::vector<std::uint8_t>(dxt1.bytes.begin(), dxt1.bytes.begin() + 83)).error(), "Truncated PFS");
    // An offset this close to SIZE_MAX makes offset plus 4 wrap; u32_at reports that instead of
    // reading.
    EXPECT_EQ(pfs::u32_at(dxt1.bytes, SIZE_MAX - 2).error(), "Offset overflow");
}

TEST(ImageDecode, OtherFormatsGoToTheGeneralDecoder) {
    Dds dxt5(4, 4, 0x4);
    dxt5.fourcc("DXT5");
    // A DXT5 header goes to the general decoder, which does not accept this one.
    dxt5.bytes.resize(128 + 16);
    EXPECT_FALSE(decode(dxt5.bytes));

    const std::uint8_t rgb[] = {255, 0, 0, 0, 255, 0};
    std::vector<std::uint8_t> png;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
            out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &png, 2, 1, 3, rgb, 6);
    auto img = decode(png);
    ASSERT_TRUE(img) << img.error();
    EXPECT_EQ(img->width, 2u);
    EXPECT_EQ(img->channels, 3u);
    // The 2 × 1 RGB PNG keeps its 3 channels, and to_rgba8 adds opaque alpha.
    EXPECT_EQ(img->to_rgba8(), (std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
}

/// A PNG of a few dozen bytes whose header claims `w` x `h` pixels.
std::vector<std::uint8_t> png_claiming(std::uint32_t w, std::uint32_t h) {
    std::vector<std::uint8_t> png;
    const std::uint8_t one[] = {255, 0, 0, 255};
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
            out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &png, 1, 1, 4, one, 4);
    for (int i = 0; i < 4; ++i) {
        // The PNG header chunk keeps width and height as big-endian words at bytes 16 and 20,
        // after the 8-byte signature and the chunk's length and type.
        png[16 + std::size_t(i)] = std::uint8_t(w >> (24 - 8 * i));
        png[20 + std::size_t(i)] = std::uint8_t(h >> (24 - 8 * i));
    }
    return png;  // the header's checksum no longer matches; the size is read before it matters
}

TEST(ImageDecode, ImagesLargerThanTheirUseAreRefusedFromTheHeader) {
    // 40000 x 40000 would be 6.4 GB of pixels: refused before any is decoded.
    auto huge = decode(png_claiming(40000, 40000));
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error(), "image 40000x40000 has more than 16777216 pixels");
    const struct {
        std::vector<std::uint8_t> bytes;
        Bounds bounds;
        std::string error;
    } cases[] = {
        {png_claiming(64, 64), square(32), "image 64x64 is larger than 32x32"},
        {png_claiming(33, 1), square(32, "expected 32x32"), "expected 32x32"},
        {png_claiming(5000, 2), Bounds{4096, UINT64_MAX, {}}, "image 5000x2 is larger than 4096x4096"},
    };
    for (const auto& c : cases) {
        // Bounds hold a largest side, a largest pixel count and an optional message that replaces
        // the default text; 5000 breaks the 4096 side limit even though the pixel count fits.
        auto img = decode(c.bytes, c.bounds);
        ASSERT_FALSE(img) << c.error;
        EXPECT_EQ(img.error(), c.error);
    }
    // The DDS forms are held to the same bounds, after their own checks.
    Dds big(64, 64, 0x4);
    big.fourcc("DXT1");
    // 64 × 64 BC1 takes 16 × 16 blocks of 8 bytes each.
    big.bytes.resize(128 + 16 * 16 * 8);
    EXPECT_TRUE(decode(big.bytes));
    // The same image passes the default bounds but fails the 32 square.
    EXPECT_EQ(decode(big.bytes, square(32)).error(), "image 64x64 is larger than 32x32");
}

TEST(ImageDecode, APngWhoseDataExpandsPastItsSizeIsRefused) {
    // An 8 x 8 grey image needs 8 x 9 bytes of rows; this one's data expands to a megabyte.
    std::vector<std::uint8_t> png;
    const std::uint8_t grey[64] = {};
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(ctx);
            out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
        },
        &png, 8, 8, 1, grey, 8);
    ASSERT_TRUE(decode(png));
    // A megabyte of zeros, deflated at level 9, takes the place of the 72 bytes of rows that the
    // header allows.
    std::vector<std::uint8_t> rows(1 << 20, 0);
    std::vector<std::uint8_t> deflated(compressBound(static_cast<uLong>(rows.size())));
    uLongf deflated_size = static_cast<uLongf>(deflated.size());
    ASSERT_EQ(compress2(deflated.data(), &deflated_size, rows.data(), static_cast<uLong>(rows.size()), 9), Z_OK);
    // Replace the image data chunk (after the 8-byte signature and the 25-byte header chunk).
    std::vector<std::uint8_t> bomb(png.begin(), png.begin() + 33);
    const auto be = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bomb.push_back(std::uint8_t(v >> (24 - 8 * i)));
    };
    be(static_cast<std::uint32_t>(deflated_size));
    bomb.insert(bomb.end(), {'I', 'D', 'A', 'T'});
    bomb.insert(bomb.end(), deflated.begin(), deflated.begin() + static_cast<std::ptrdiff_t>(deflated_size));
    // The IDAT checksum is left zero, and the IEND chunk that follows has length zero.
    be(0);
    be(0);
    bomb.insert(bomb.end(), {'I', 'E', 'N', 'D'});
    // The IEND checksum is also left zero.
    be(0);
    auto img = decode(bomb);
    ASSERT_FALSE(img);
    // The refusal names the size taken from the header.
    EXPECT_EQ(img.error(), "PNG data expands beyond its 8x8 pixels");
}

}  // namespace
}  // namespace ov::zvf_texture
