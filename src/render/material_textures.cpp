/*
 * CPU-side texture helpers. They cover mip counting and the 2 x 2 box filter shared by upload_rgba
 * and fit_within, the path rules for a material's own file and its shared-pool copy, and armour
 * remapping. remap_armor first decides whether the model is a robe model. It then either swaps in
 * each material's robe variant or renames slot textures by the equipped number. Each new path is
 * checked on disk, so a missing variant keeps the original texture.
 */
#include "render/material_textures.hpp"

#include <algorithm>
#include <bit>
#include <string>

#include "render/appearance_textures.hpp"
#include "world/zone_mesh.hpp"

namespace ov::render {

namespace fs = std::filesystem;

std::uint32_t mip_level_count(std::uint32_t width, std::uint32_t height) {
    // bit_width of the larger side is floor(log2) + 1, and the 1 in the max makes a 0 x 0 image
    // count as one level; 300 x 1 gives bit_width(300) = 9 levels, from 300 down to 1.
    return static_cast<std::uint32_t>(std::bit_width(std::max({width, height, 1u})));
}

RgbaImage next_mip_level(const RgbaImage& level) {
    const std::uint32_t w = level.width, h = level.height;
    RgbaImage out;
    out.width = std::max(w / 2, 1u);
    out.height = std::max(h / 2, 1u);
    out.pixels.resize(std::size_t{out.width} * out.height * 4);
    // A zero side or a short pixel buffer yields a correctly sized all-zero image instead of a
    // read out of bounds.
    if (w == 0 || h == 0 || level.pixels.size() < std::size_t{w} * h * 4) return out;
    auto at = [&](std::uint32_t x, std::uint32_t y, int c) -> unsigned {
        return level.pixels[(std::size_t{y} * w + x) * 4 + static_cast<std::size_t>(c)];
    };
    for (std::uint32_t y = 0; y < out.height; ++y) {
        // Clamping to the last row and column handles odd sizes: width 5 gives an output 2 wide
        // whose filter never samples the fifth column, and width 1 samples column 0 twice.
        const std::uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (std::uint32_t x = 0; x < out.width; ++x) {
            const std::uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            for (int c = 0; c < 4; ++c)
                out.pixels[(std::size_t{y} * out.width + x) * 4 + static_cast<std::size_t>(c)] =
                    static_cast<std::uint8_t>((at(x0, y0, c) + at(x1, y0, c) + at(x0, y1, c) + at(x1, y1, c)) / 4);
        }
    }
    return out;
}

RgbaImage fit_within(RgbaImage image, std::uint32_t max_side) {
    if (max_side == 0) return image;
    while (image.width > max_side || image.height > max_side) image = next_mip_level(image);
    return image;
}

fs::path texture_file(const fs::path& texture_dir, const fs::path& texture) {
    return texture.is_absolute() ? texture : texture_dir / texture;
}

std::optional<fs::path> pool_file(const fs::path& texture_dir, const fs::path& texture) {
    const fs::path name = texture.filename();
    // Without a usable file name there is nothing to look up in the pool.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    // A path has a parent unless it is empty or a root; "zones" has the empty path as parent.
    auto has_parent = [](const fs::path& p) { return !p.empty() && p != p.root_path(); };
    // A trailing separator leaves an empty last element: step over it like a parent walk would.
    const fs::path dir = texture_dir.has_filename() ? texture_dir : texture_dir.parent_path();
    if (!has_parent(dir)) return std::nullopt;
    const fs::path parent = dir.parent_path();
    if (!has_parent(parent)) return std::nullopt;
    // "data/zones/foo" gives "data/zone_textures/<name>", "zones/foo" gives the relative
    // "zone_textures/<name>", and "foo" alone gives none.
    return parent.parent_path() / "zone_textures" / name;
}

std::optional<std::size_t> armor_slot(std::string_view stem) {
    if (stem.size() < 6) return std::nullopt;
    const std::string_view digits = stem.substr(stem.size() - 4);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    static constexpr std::array<std::string_view, 7> kSlots{"he", "ch", "ua", "fa", "hn", "lg", "ft"};
    // The two letters just before the four digits name the slot: "humch0101" gives "ch", index 1,
    // in ArmorNumbers order.
    const std::string_view code = stem.substr(stem.size() - 6, 2);
    for (std::size_t i = 0; i < kSlots.size(); ++i)
        if (kSlots[i] == code) return i;
    return std::nullopt;
}

namespace {

/// The slot texture renamed for its slot's number, when that file exists.
std::optional<fs::path> slot_texture(const fs::path& texture, const ArmorNumbers& armor) {
    const std::string stem = texture.stem().string();
    const auto slot = armor_slot(stem);
    if (!slot) return std::nullopt;
    const std::uint32_t number = armor[*slot];
    // Only numbers 1..99 fit the two digits written below; any other number keeps the original
    // texture.
    if (number < 1 || number > 99) return std::nullopt;
    std::string extension = texture.extension().string();
    // A name without an extension gets ".png".
    extension = extension.empty() ? std::string("png") : extension.substr(1);
    const std::string digits = stem.substr(stem.size() - 4);
    std::string name = stem.substr(0, stem.size() - 4);
    name += static_cast<char>('0' + number / 10);
    name += static_cast<char>('0' + number % 10);
    // The first two digits become the number and the last two are kept, so "humch0101" with chest
    // 12 becomes "humch1201".
    name += digits.substr(2);
    name += '.';
    name += extension;
    fs::path candidate = texture.parent_path() / name;
    std::error_code ec;
    if (!fs::exists(candidate, ec)) return std::nullopt;
    return candidate;
}

bool starts_with_clk(const fs::path& texture) { return texture.filename().string().starts_with("clk"); }

}  // namespace

std::vector<zone::MaterialDef> remap_armor(std::span<const zone::MaterialDef> materials, const ArmorNumbers& armor) {
    const bool robe_model = std::any_of(materials.begin(), materials.end(), [](const zone::MaterialDef& m) {
        return m.texture && starts_with_clk(*m.texture);
    });
    std::vector<zone::MaterialDef> out(materials.begin(), materials.end());
    for (auto& m : out) {
        if (!m.texture) continue;
        // In a robe model, once robe_texture names a variant for the chest number the slot rename
        // is skipped, even when the robe file is missing and the original path stays.
        if (robe_model) {
            if (auto robe = appearance::robe_texture(*m.texture, armor[1])) {
                std::error_code ec;
                if (fs::is_regular_file(*robe, ec)) m.texture = std::move(*robe);
                continue;
            }
        }
        if (auto renamed = slot_texture(*m.texture, armor)) m.texture = std::move(*renamed);
    }
    return out;
}

}  // namespace ov::render
