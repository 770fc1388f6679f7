#include "ui/font.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ov::embedded {
extern const std::uint8_t font_dejavu[];
extern const std::size_t font_dejavu_size;
extern const std::uint8_t font_fell[];
extern const std::size_t font_fell_size;
}  // namespace ov::embedded

namespace ov::ui {

std::span<const std::uint8_t> sans_font() { return {embedded::font_dejavu, embedded::font_dejavu_size}; }
std::span<const std::uint8_t> serif_font() { return {embedded::font_fell, embedded::font_fell_size}; }

namespace {

std::uint32_t non_negative(float v) { return v > 0.0f ? static_cast<std::uint32_t>(std::ceil(v)) : 0u; }

}  // namespace

Result<Atlas> build_atlas(std::span<const std::uint8_t> font) {
    stbtt_fontinfo info{};
    // The parser reads offsets from the file itself: refuse anything too small to hold a table
    // directory before handing it over.
    if (font.size() < 12 || font.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return fail("font");
    int offset = stbtt_GetFontOffsetForIndex(font.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info, font.data(), offset)) return fail("font");

    int ascender = 0, descender = 0, line_gap = 0;
    stbtt_GetFontVMetrics(&info, &ascender, &descender, &line_gap);
    if (ascender - descender <= 0) return fail("font");
    const float s = kAtlasFontPx / static_cast<float>(ascender - descender);

    Atlas atlas;
    atlas.rgba.assign(std::size_t{kAtlasSize} * kAtlasSize * 4, 0);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            std::fill_n(atlas.rgba.begin() + static_cast<std::ptrdiff_t>((y * kAtlasSize + x) * 4), 4,
                        std::uint8_t{255});
    atlas.white_uv = {1.0f / 256.0f, 1.0f / 256.0f};
    atlas.ascent = static_cast<float>(ascender) * s;

    std::uint32_t pen_x = 6, row_top = 0, row_height = 0;
    std::vector<unsigned char> coverage;
    for (char32_t c = 32; c <= 126; ++c) {
        int glyph = stbtt_FindGlyphIndex(&info, static_cast<int>(c));
        int advance_units = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, glyph, &advance_units, &lsb);
        Glyph g;
        g.advance = static_cast<float>(advance_units) * s;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (stbtt_IsGlyphEmpty(&info, glyph) || !stbtt_GetGlyphBox(&info, glyph, &x0, &y0, &x1, &y1)) {
            g.uv_rect = {atlas.white_uv[0], atlas.white_uv[1], atlas.white_uv[0], atlas.white_uv[1]};
            atlas.glyphs.emplace(c, g);
            continue;
        }
        const float min_x = std::floor(static_cast<float>(x0) * s);
        const float min_y = std::floor(-static_cast<float>(y1) * s);
        const float max_x = std::ceil(static_cast<float>(x1) * s);
        const float max_y = std::ceil(-static_cast<float>(y0) * s);
        const std::uint32_t w = non_negative(max_x - min_x);
        const std::uint32_t h = non_negative(max_y - min_y);
        if (pen_x + w + 3 >= kAtlasSize) {
            pen_x = 0;
            row_top += row_height + 2;
            row_height = 0;
        }
        if (w > 0 && h > 0) {
            coverage.assign(std::size_t{w} * h, 0);
            // Rasterised with the same floor-aligned box as above: the bitmap's origin is
            // (min x, min y), so no sub-pixel shift is needed.
            stbtt_MakeGlyphBitmapSubpixel(&info, coverage.data(), static_cast<int>(w), static_cast<int>(h),
                                          static_cast<int>(w), s, s, 0.0f, 0.0f, glyph);
            for (std::uint32_t j = 0; j < h; ++j) {
                for (std::uint32_t i = 0; i < w; ++i) {
                    std::uint32_t tx = pen_x + i, ty = row_top + j;
                    if (tx >= kAtlasSize || ty >= kAtlasSize) continue;
                    std::uint8_t* texel = &atlas.rgba[(std::size_t{ty} * kAtlasSize + tx) * 4];
                    texel[0] = texel[1] = texel[2] = 255;
                    texel[3] = coverage[std::size_t{j} * w + i];
                }
            }
        }
        const float atlas_px = static_cast<float>(kAtlasSize);
        g.uv_rect = {static_cast<float>(pen_x) / atlas_px, static_cast<float>(row_top) / atlas_px,
                     static_cast<float>(pen_x + w + 1) / atlas_px, static_cast<float>(row_top + h + 1) / atlas_px};
        g.size = {static_cast<float>(w + 1), static_cast<float>(h + 1)};
        g.offset = {min_x, min_y};
        atlas.glyphs.emplace(c, g);
        pen_x += w + 3;
        row_height = std::max(row_height, h + 1);
    }
    return atlas;
}

}  // namespace ov::ui
