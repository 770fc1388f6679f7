// Glyph atlases of the two interface faces: each face is rasterised once, at 40 pixels, into a
// 512 x 512 RGBA atlas; text of any size is drawn by scaling those glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "common/result.hpp"

namespace ov::ui {

inline constexpr std::uint32_t kAtlasSize = 512;
inline constexpr float kAtlasFontPx = 40.0f;

/// One character of a face, in pixels at size 40.
struct Glyph {
    std::array<float, 4> uv_rect{};  ///< u0, v0, u1, v1 in the atlas
    std::array<float, 2> size{};     ///< bitmap width + 1, height + 1
    std::array<float, 2> offset{};   ///< top-left corner from the pen on the baseline (y down)
    float advance = 0.0f;
};
static_assert(sizeof(Glyph) == 36);

/// The characters of `atlas_characters`; any other character has no entry.
using GlyphTable = std::unordered_map<char32_t, Glyph>;

/// Drawn in place of any character a table lacks, so that the player sees something was there.
inline constexpr char32_t kReplacementChar = U'\uFFFD';

/// The signs the interface's own texts use beyond Latin-1: dashes, bullet, ellipsis, arrows and
/// the target markers.
inline constexpr std::array<char32_t, 10> kInterfaceMarks = {U'\u2013', U'\u2014', U'\u2022', U'\u2026', U'\u2190',
                                                             U'\u2191', U'\u2192', U'\u2193', U'\u25B6', U'\u25C0'};

/// Every character of a glyph table, in packing order: printable ASCII (32..126) first, so those
/// glyphs keep their places, then the Latin-1 letters and signs (U+00A0..U+00FF), the interface
/// marks and the replacement character.
std::span<const char32_t> atlas_characters();

struct Atlas {
    std::vector<std::uint8_t> rgba;  ///< 512 x 512 x 4, white with coverage in alpha
    GlyphTable glyphs;
    std::array<float, 2> white_uv{};  ///< a texel inside the opaque white 4 x 4 corner block
    float ascent = 0.0f;              ///< ascender in pixels at size 40
};

/// Rasterises the characters of `atlas_characters` from a TrueType font. A character the font
/// lacks is taken from `fallback` when that font has it (the serif face borrows the sans face's
/// arrows, markers and replacement character), at the same 40-pixel span; otherwise from the
/// font's missing-glyph box. Fails with "font" when either is not a font that can be parsed.
Result<Atlas> build_atlas(std::span<const std::uint8_t> font, std::span<const std::uint8_t> fallback = {});

/// Both faces of the interface: the sans face, and the serif face falling back to the sans face.
struct InterfaceAtlases {
    Atlas sans, serif;
};
Result<InterfaceAtlases> build_interface_atlases();

/// The fonts compiled into the program.
std::span<const std::uint8_t> sans_font();
std::span<const std::uint8_t> serif_font();

}  // namespace ov::ui
