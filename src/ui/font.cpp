/*
 * Rasterises a fixed character set from a TrueType font into one RGBA texture with stb_truetype.
 * open_face parses a font and derives the scale that maps its ascender-to-descender span to 40
 * pixels. build_atlas clears the texture, paints a white block, then feeds each character through
 * one Packer, which keeps its pen position between calls. build_interface_atlases builds the sans
 * atlas first, then the serif atlas with the sans font as its fallback.
 */
#include "ui/font.hpp"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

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

// Rounds a pixel extent up to whole texels and treats a zero or negative extent as empty.
std::uint32_t non_negative(float v) { return v > 0.0f ? static_cast<std::uint32_t>(std::ceil(v)) : 0u; }

constexpr std::size_t kAtlasCharCount = 95 + 96 + kInterfaceMarks.size() + 1;

constexpr std::array<char32_t, kAtlasCharCount> make_atlas_characters() {
    std::array<char32_t, kAtlasCharCount> out{};
    std::size_t n = 0;
    for (char32_t c = 32; c <= 126; ++c) out[n++] = c;
    for (char32_t c = 0xA0; c <= 0xFF; ++c) out[n++] = c;
    for (char32_t c : kInterfaceMarks) out[n++] = c;
    out[n++] = kReplacementChar;
    return out;
}
constexpr std::array<char32_t, kAtlasCharCount> kAtlasCharacters = make_atlas_characters();

/// A parsed face with its scale to the 40-pixel ascender-to-descender span.
struct Face {
    stbtt_fontinfo info{};
    float scale = 0.0f;
    float ascent = 0.0f;
};

std::optional<Face> open_face(std::span<const std::uint8_t> font) {
    Face face;
    // The parser reads offsets from the file itself: refuse anything too small to hold a table
    // directory before handing it over.
    if (font.size() < 12 || font.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return std::nullopt;
    // Index 0 selects the first face of a font collection. A negative offset or a failed init
    // means the data is not a usable font.
    const int offset = stbtt_GetFontOffsetForIndex(font.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face.info, font.data(), offset)) return std::nullopt;
    int ascender = 0, descender = 0, line_gap = 0;
    stbtt_GetFontVMetrics(&face.info, &ascender, &descender, &line_gap);
    // A zero or inverted span would cause a division by zero or a negative scale. Example:
    // ascender 1900 and descender -500 give a span of 2400, a scale of about 0.0167 and an ascent
    // of about 31.7 pixels.
    if (ascender - descender <= 0) return std::nullopt;
    face.scale = kAtlasFontPx / static_cast<float>(ascender - descender);
    face.ascent = static_cast<float>(ascender) * face.scale;
    return face;
}

/// Packs glyphs left to right in rows below one another, from the right of the white block.
struct Packer {
    Atlas& atlas;
    // Packing starts at x 6 so the first row clears the 4-wide white block; each later row starts
    // at x 0.
    std::uint32_t pen_x = 6, row_top = 0, row_height = 0;
    std::vector<unsigned char> coverage{};

    Glyph add(const Face& face, int glyph) {
        const stbtt_fontinfo* info = &face.info;
        const float s = face.scale;
        int advance_units = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(info, glyph, &advance_units, &lsb);
        Glyph g;
        g.advance = static_cast<float>(advance_units) * s;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        // Blank glyphs such as the space take no atlas room. Their UV rectangle collapses onto the
        // white texel, their size and offset stay zero, and only the advance counts.
        if (stbtt_IsGlyphEmpty(info, glyph) || !stbtt_GetGlyphBox(info, glyph, &x0, &y0, &x1, &y1)) {
            g.uv_rect = {atlas.white_uv[0], atlas.white_uv[1], atlas.white_uv[0], atlas.white_uv[1]};
            return g;
        }
        const float min_x = std::floor(static_cast<float>(x0) * s);
        // Font units grow upward and the atlas grows downward, so the box top y1 is negated into
        // min_y. At scale 0.0167, a box from -200 to 1400 gives min_y -24, max_y 4 and a height of
        // 28.
        const float min_y = std::floor(-static_cast<float>(y1) * s);
        const float max_x = std::ceil(static_cast<float>(x1) * s);
        const float max_y = std::ceil(-static_cast<float>(y0) * s);
        const std::uint32_t w = non_negative(max_x - min_x);
        const std::uint32_t h = non_negative(max_y - min_y);
        // A new row starts when the glyph plus its padding would reach the right edge. Rows are
        // spaced by the tallest glyph plus two texels.
        if (pen_x + w + 3 >= kAtlasSize) {
            pen_x = 0;
            row_top += row_height + 2;
            row_height = 0;
        }
        if (w > 0 && h > 0) {
            coverage.assign(std::size_t{w} * h, 0);
            // Rasterised with the same floor-aligned box as above: the bitmap's origin is
            // (min x, min y), so no sub-pixel shift is needed.
            stbtt_MakeGlyphBitmapSubpixel(info, coverage.data(), static_cast<int>(w), static_cast<int>(h),
                                          static_cast<int>(w), s, s, 0.0f, 0.0f, glyph);
            for (std::uint32_t j = 0; j < h; ++j) {
                for (std::uint32_t i = 0; i < w; ++i) {
                    std::uint32_t tx = pen_x + i, ty = row_top + j;
                    // Texels past the bottom edge are skipped, so a full atlas clips glyphs.
                    if (tx >= kAtlasSize || ty >= kAtlasSize) continue;
                    std::uint8_t* texel = &atlas.rgba[(std::size_t{ty} * kAtlasSize + tx) * 4];
                    texel[0] = texel[1] = texel[2] = 255;
                    texel[3] = coverage[std::size_t{j} * w + i];
                }
            }
        }
        const float atlas_px = static_cast<float>(kAtlasSize);
        // The rectangle and size include one extra texel to the right and below. That texel stays
        // transparent because the next glyph starts two texels further on.
        g.uv_rect = {static_cast<float>(pen_x) / atlas_px, static_cast<float>(row_top) / atlas_px,
                     static_cast<float>(pen_x + w + 1) / atlas_px, static_cast<float>(row_top + h + 1) / atlas_px};
        g.size = {static_cast<float>(w + 1), static_cast<float>(h + 1)};
        g.offset = {min_x, min_y};
        pen_x += w + 3;
        row_height = std::max(row_height, h + 1);
        return g;
    }
};

}  // namespace

std::span<const char32_t> atlas_characters() { return kAtlasCharacters; }

Result<Atlas> build_atlas(std::span<const std::uint8_t> font, std::span<const std::uint8_t> fallback) {
    const auto face = open_face(font);
    if (!face) return fail("font");
    std::optional<Face> second;
    if (!fallback.empty()) {
        second = open_face(fallback);
        if (!second) return fail("font");
    }

    Atlas atlas;
    atlas.rgba.assign(std::size_t{kAtlasSize} * kAtlasSize * 4, 0);
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            std::fill_n(atlas.rgba.begin() + static_cast<std::ptrdiff_t>((y * kAtlasSize + x) * 4), 4,
                        std::uint8_t{255});
    // UV 1/256 is texel coordinate 2 of 512, which lies inside the opaque block painted above.
    atlas.white_uv = {1.0f / 256.0f, 1.0f / 256.0f};
    // Line metrics come from the main face, even for glyphs borrowed from the fallback.
    atlas.ascent = face->ascent;

    Packer packer{atlas};
    for (char32_t c : kAtlasCharacters) {
        const int codepoint = static_cast<int>(c);
        // A character the face lacks maps to glyph 0, its missing-glyph box.
        int glyph = stbtt_FindGlyphIndex(&face->info, codepoint);
        const Face* from = &*face;
        // The fallback is searched only for glyphs the main face lacks. When neither face has the
        // character, the main face's glyph 0 is packed.
        if (glyph == 0 && second) {
            if (const int other = stbtt_FindGlyphIndex(&second->info, codepoint); other != 0) {
                glyph = other;
                from = &*second;
            }
        }
        atlas.glyphs.emplace(c, packer.add(*from, glyph));
    }
    return atlas;
}

Result<InterfaceAtlases> build_interface_atlases() {
    auto sans = build_atlas(sans_font());
    if (!sans) return fail(sans.error());
    // The sans font is parsed a second time here as the serif fallback. Either failure returns its
    // error.
    auto serif = build_atlas(serif_font(), sans_font());
    if (!serif) return fail(serif.error());
    return InterfaceAtlases{std::move(*sans), std::move(*serif)};
}

}  // namespace ov::ui
