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

/// Characters 32..126 only; any other character has no entry.
using GlyphTable = std::unordered_map<char32_t, Glyph>;

struct Atlas {
    std::vector<std::uint8_t> rgba;  ///< 512 x 512 x 4, white with coverage in alpha
    GlyphTable glyphs;
    std::array<float, 2> white_uv{};  ///< a texel inside the opaque white 4 x 4 corner block
    float ascent = 0.0f;              ///< ascender in pixels at size 40
};

/// Rasterises the printable ASCII characters of a TrueType font. Fails with "font" when the
/// bytes are not a font that can be parsed.
Result<Atlas> build_atlas(std::span<const std::uint8_t> font);

/// The fonts compiled into the program.
std::span<const std::uint8_t> sans_font();
std::span<const std::uint8_t> serif_font();

}  // namespace ov::ui
