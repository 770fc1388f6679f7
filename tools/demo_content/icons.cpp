// Demo interface images: the spell icon sheets "spells01.png".."spells07.png" and the first item
// icon sheets "dragitem1.png".."dragitem4.png" (the demo items' icons lie on them), each 256 x 256
// with 6 x 6 cells of 40 x 40 pixels from the top-left corner. Every cell gets a framed emblem
// of its own colour and shape so icons can be told apart on screen.
#include <stb_image_write.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "generator.hpp"

namespace ov::demo {
namespace {

constexpr int kSheet = 256;
constexpr int kCell = 40;

using Rgb = std::array<float, 3>;

Rgb hue(float h) {
    const float r = std::fabs(h * 6 - 3) - 1, g = 2 - std::fabs(h * 6 - 2), b = 2 - std::fabs(h * 6 - 4);
    auto c = [](float v) { return std::fmin(std::fmax(v, 0.0f), 1.0f); };
    return {c(r), c(g), c(b)};
}

/// One cell: a dark frame, a tinted field and an emblem chosen by `index` (disc, diamond, bar).
void draw_cell(std::vector<std::uint8_t>& px, int cx, int cy, int index, bool spell) {
    const Rgb base = hue(std::fmod(static_cast<float>(index) * 0.137f + (spell ? 0.0f : 0.5f), 1.0f));
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x) {
            const float u = (static_cast<float>(x) - 19.5f) / 19.5f, v = (static_cast<float>(y) - 19.5f) / 19.5f;
            float shade = 0.35f + 0.25f * (1.0f - v);  // the field, lighter at the top
            const bool frame = x < 2 || y < 2 || x >= kCell - 2 || y >= kCell - 2;
            bool emblem = false;
            switch (index % 3) {
                case 0:
                    emblem = u * u + v * v < 0.36f;
                    break;
                case 1:
                    emblem = std::fabs(u) + std::fabs(v) < 0.62f;
                    break;
                default:
                    emblem = std::fabs(u) < 0.22f || std::fabs(v) < 0.22f;
                    break;
            }
            if (emblem) shade = 1.0f;
            if (frame) shade = 0.12f;
            const std::size_t at = (static_cast<std::size_t>(cy + y) * kSheet + static_cast<std::size_t>(cx + x)) * 4;
            for (int c = 0; c < 3; ++c)
                px[at + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(std::lround(
                    255.0f * std::fmin(base[static_cast<std::size_t>(c)] * shade + (emblem ? 0.25f : 0.0f), 1.0f)));
            px[at + 3] = 255;
        }
}

Result<void> write_sheet(const std::filesystem::path& path, int first_index, bool spell) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kSheet) * kSheet * 4, 0);
    for (int cell = 0; cell < 36; ++cell)
        draw_cell(px, (cell % 6) * kCell, (cell / 6) * kCell, first_index + cell, spell);
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            static_cast<std::string*>(ctx)->append(static_cast<char*>(data), static_cast<std::size_t>(size));
        },
        &out, kSheet, kSheet, 4, px.data(), kSheet * 4);
    if (out.empty()) return fail("cannot encode " + path.string());
    return write_file(path, out);
}

}  // namespace

static Register register_icons("icons", [](const Context& ctx) -> Result<void> {
    for (int n = 1; n <= 7; ++n) {
        const std::string name = std::string("spells0") + std::to_string(n) + ".png";
        if (auto r = write_sheet(ctx.assets / name, 36 * (n - 1), true); !r) return r;
    }
    for (int n = 1; n <= 4; ++n)
        if (auto r = write_sheet(ctx.assets / ("dragitem" + std::to_string(n) + ".png"), 36 * (n - 1), false); !r)
            return r;
    return {};
});

}  // namespace ov::demo
